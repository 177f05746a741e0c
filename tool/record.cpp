// tq571res record: the Crttiming record the commit would write for a
// monitor and a default mode.
#include <memory>
#include <string>

#include "settings/settings_store.h"
#include "tool/commands.h"
#include "tool/text_form.h"

namespace {

struct RecordChoice {
  std::uint32_t refresh;
  CrtTimingRecord record;
};

bool DecodeForChoice(void* context, const char* block) {
  auto* choice = static_cast<RecordChoice*>(context);
  return DecodeCrtTiming(block, choice->refresh, &choice->record) == TimingDecode::kAccepted;
}

struct RecordOptions {
  std::string file;
  std::string monitor;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refresh = 0;
  bool json = false;
};

// Position of a mode line in its monitor's list, from 0.
long ModeIndex(const std::string& monitor, const ModeRef* chosen) {
  long index = 0;
  for (const ModeRef* r = FindMonitor(monitor)->modes.first; r != chosen; r = r->next) ++index;
  return index;
}

int Record(const RecordOptions& o, const ToolStreams& streams) {
  LoadDataFile(o.file);
  RecordChoice choice{o.refresh, {}};
  const ModeRef* chosen = ChooseTiming(o.monitor.c_str(), o.width, o.height, DecodeForChoice, &choice);
  std::string& out = *streams.out;

  if (o.json) {
    Json result = Json::object();
    if (!chosen) {
      result["chosen"] = nullptr;
    } else {
      Json words = Json::array();
      for (std::uint32_t w : choice.record.words) words.push_back(w);
      result["chosen"] = {{"index", ModeIndex(o.monitor, chosen)},
                          {"name", JsonText(chosen->timing->name)},
                          {"words", words},
                          {"hex", RecordHex(choice.record)}};
    }
    out += result.dump(2) + "\n";
    return chosen ? kExitOk : kExitFailed;
  }

  out += "monitor " + Quoted(o.monitor) +
         Printf(", default mode %ux%u, refresh ", static_cast<unsigned>(o.width), static_cast<unsigned>(o.height)) +
         (o.refresh ? Printf("%u Hz", static_cast<unsigned>(o.refresh)) : std::string("any")) + "\n";
  if (!chosen) {
    out += "no timing chosen: Crttiming would stay deleted\n";
    return kExitFailed;
  }
  out += Printf("chosen: mode line %ld ", ModeIndex(o.monitor, chosen)) + Quoted(chosen->text) + ", timing " +
         Quoted(chosen->timing->name) + "\n";
  out += "record (56 bytes): " + RecordHex(choice.record) + "\n";
  out += RecordWordLines(choice.record);
  return kExitOk;
}

}  // namespace

Command AddRecordCommand(CLI::App& app) {
  auto o = std::make_shared<RecordOptions>();
  CLI::App* record =
      app.add_subcommand("record", "Show the Crttiming record the commit would write for a monitor and default mode");
  record->add_flag("--json", o->json, "Print JSON");
  record->add_option("FILE", o->file, "Data file")->required();
  record->add_option("--monitor", o->monitor, "Monitor name, as the dialog would commit it")->required();
  record->add_option("--width", o->width, "DefaultSettings.XResolution")->required();
  record->add_option("--height", o->height, "DefaultSettings.YResolution")->required();
  record->add_option("--refresh", o->refresh, "DefaultSettings.VRefresh; 0 or absent: any rate");
  return Command{record, [o](const ToolStreams& streams) { return Record(*o, streams); }};
}
