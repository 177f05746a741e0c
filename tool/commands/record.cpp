// tq571res record: the Crttiming record the commit would write for a
// monitor and a default mode, and why each of the monitor's timings was or
// was not taken.
#include <algorithm>
#include <string>
#include <vector>

#include "settings/device_key.h"
#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/io/output_file.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/catalogue_view.h"
#include "tool/model/timing_choice.h"
#include "tool/output/format.h"
#include "tool/output/timing_picture.h"
#include "tool/text/text_form.h"
#include "tool/timings/standard_timing.h"

namespace {

std::string CandidateLine(const Candidate& c, const ModeText& mode) {
  std::string line = Printf("  mode line %ld ", c.index) + Quoted(c.mode->Text()) +
                     Printf(" (line %u)", static_cast<unsigned>(c.mode->line));
  if (c.mode->Timing()) line += " -> timing " + Quoted(c.mode->Timing()->name);
  line += ": ";
  switch (c.outcome) {
    case Outcome::kChosen:
      return line + "chosen\n";
    case Outcome::kOtherResolution:
      return line +
             Printf("other resolution (%ux%u)\n", static_cast<unsigned>(c.width), static_cast<unsigned>(c.height));
    case Outcome::kRefreshMismatch:
      return line + Printf("refresh value %ld, not the default %u Hz\n",
                           static_cast<long>(static_cast<std::int32_t>(c.refresh)),
                           static_cast<unsigned>(mode.refresh));
    case Outcome::kTooFewValues:
      return line + "fewer than fourteen values, never accepted\n";
    case Outcome::kNotLinked:
      return line + "not linked, since the file did not load\n";
    case Outcome::kNotReached:
      return line + "not reached\n";
  }
  return line + "\n";
}

Json ChosenJson(const TimingChoice& r) {
  if (!r.chosen) return Json();
  Json words = Json::array();
  for (std::uint32_t w : r.record.words) words.push_back(w);
  return Json{{"index", r.chosenIndex},
              {"name", JsonText(r.chosen->Timing()->name)},
              {"words", words},
              {"hex", RecordHex(r.record)}};
}

Json CandidatesJson(const TimingChoice& r) {
  Json list = Json::array();
  for (const Candidate& c : r.candidates) {
    Json candidate = {{"index", c.index},
                      {"text", JsonText(c.mode->Text())},
                      {"line", c.mode->line},
                      {"timing", c.mode->Timing() ? JsonText(c.mode->Timing()->name) : Json()},
                      {"outcome", OutcomeCode(c.outcome)}};
    if (c.outcome == Outcome::kRefreshMismatch) candidate["refresh"] = static_cast<std::int32_t>(c.refresh);
    list.push_back(candidate);
  }
  return list;
}

Json ReasonJson(const TimingChoice& r) {
  if (r.chosen) return Json();
  return Json{{"code", r.why.code}, {"message", r.why.message}};
}

struct RecordOptions {
  std::string monitor;
  ModeText mode{0, 0, 0};
  bool json = false;
  bool all = false;
  std::string svg;  // where to draw the chosen timing; empty: nowhere
};

std::string ModeHeading(const ModeText& mode) {
  return Printf("default mode %ux%u, refresh ", static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height)) +
         (mode.refresh ? Printf("%u Hz", static_cast<unsigned>(mode.refresh)) : std::string("any"));
}

int RecordOne(Catalogue& catalogue, const RecordOptions& o, bool loaded, const ToolStreams& streams) {
  const MonitorEntry* monitor = FindMonitorArgument(catalogue, o.monitor);
  const std::string name = monitor ? monitor->name : o.monitor;
  const TimingChoice r = ChooseFor(catalogue, name, monitor, o.mode, loaded);
  std::string& out = *streams.out;
  if (o.json) {
    Json result = Json::object();
    result["chosen"] = ChosenJson(r);
    result["candidates"] = CandidatesJson(r);
    result["reason"] = ReasonJson(r);
    out += JsonDocument(result);
    return r.chosen ? kExitOk : kExitFailed;
  }
  out += "monitor " + Quoted(name) + ", " + ModeHeading(o.mode) + "\n";
  for (const Candidate& c : r.candidates) out += CandidateLine(c, o.mode);
  if (!r.chosen) {
    out += "no timing chosen: " + r.why.message + "; Crttiming would stay deleted\n";
    return kExitFailed;
  }
  out += Printf("chosen: mode line %ld ", r.chosenIndex) + Quoted(r.chosen->Text()) + ", timing " +
         Quoted(r.chosen->Timing()->name) + "\n";
  out += "record (56 bytes): " + RecordHex(r.record) + "\n";
  out += RecordWordLines(r.record);
  if (!o.svg.empty()) {
    // Beside the standard of its size and rate, where one holds it.
    const StandardTiming drawn = TimingOfRecord(r.record);
    const std::uint32_t rate = r.record.words[kRefreshWord];
    StandardTiming standard{};
    const bool haveStandard = StandardTimingFor(drawn.width, drawn.height, rate, std::string_view(), &standard);
    const std::string standardName = haveStandard ? StandardTimingComment(standard) : std::string();
    const TimingPicture picture{"[" + std::string(r.chosen->Text()) + "]",      drawn, rate, haveStandard, standard,
                                standardName.substr(0, standardName.find(',')), {}};
    std::string why;
    if (!WriteOutputFile(o.svg, TimingSvg(picture), &why)) return Failure(why, streams);
  }
  return kExitOk;
}

// Every monitor's outcome for one default mode.
int RecordAll(Catalogue& catalogue, const RecordOptions& o, bool loaded, const ToolStreams& streams) {
  std::string& out = *streams.out;
  Json list = Json::array();
  std::size_t width = 7;  // "monitor"
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) width = std::max(width, Quoted(m->name).size());
  if (!o.json) {
    out += ModeHeading(o.mode) + "\n" + Printf("%-*s  %s\n", static_cast<int>(width), "monitor", kCrttimingValue);
  }
  bool anyChosen = false;
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) {
    const TimingChoice r = ChooseFor(catalogue, m->name, m, o.mode, loaded);
    anyChosen = anyChosen || r.chosen;
    if (o.json) {
      list.push_back({{"monitor", JsonText(m->name)}, {"chosen", ChosenJson(r)}, {"reason", ReasonJson(r)}});
      continue;
    }
    const std::string outcome = r.chosen ? Printf("mode line %ld ", r.chosenIndex) + Quoted(r.chosen->Text()) +
                                               " (timing " + Quoted(r.chosen->Timing()->name) + ")"
                                         : "none: " + r.why.message;
    const std::string shown = Quoted(m->name);
    out += shown + std::string(width - shown.size() + 2, ' ') + outcome + "\n";
  }
  if (o.json) out += JsonDocument(list);
  if (!loaded && !o.json) {
    out += "the file does not load (" + std::string(GetLoadFailure(catalogue).reason->text) +
           "): no monitor gets a timing\n";
  }
  return anyChosen ? kExitOk : kExitFailed;
}

int Record(const ParsedArguments& arguments, const ToolStreams& streams);

const OptionSpec kOptions[] = {
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"},
    {"--monitor", nullptr, OptionKind::kValue, "NAME", "Monitor name, as the dialog would commit it"},
    {"--all", nullptr, OptionKind::kFlag, nullptr, "Every monitor's outcome for the default mode, as a table"},
    {"--mode", nullptr, OptionKind::kValue, "WxH[xR]", "The default mode as WxH or WxHxR, for the three below"},
    {"--width", nullptr, OptionKind::kValue, "N", "DefaultSettings.XResolution"},
    {"--height", nullptr, OptionKind::kValue, "N", "DefaultSettings.YResolution"},
    {"--refresh", nullptr, OptionKind::kValue, "N", "DefaultSettings.VRefresh; 0 or absent: any rate"},
    {"--svg", nullptr, OptionKind::kValue, "FILE",
     "Also draw the chosen timing to scale, as SVG, into FILE, beside the standard of its size and rate"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{
    "record", "Show the Crttiming record the commit would write for a monitor and default mode, and why",
    kOptions, sizeof kOptions / sizeof *kOptions,
    "FILE",   1,
    1,        "Data file; - reads standard input"};

constexpr int kDecimalBase = 10;

// A whole number of 32 bits for --width, --height and --refresh.
bool ReadNumberOption(const ParsedArguments& arguments, const char* name, std::uint32_t* value, std::string* why) {
  const std::string text = arguments.Value(name);
  if (ReadWholeNumber(text, kDecimalBase, value)) return true;
  *why = std::string(name) + ": " + Quoted(text) + " is not a whole number from 0 to 4294967295";
  return false;
}

bool ReadRecordOptions(const ParsedArguments& arguments, RecordOptions* o, std::string* why) {
  o->monitor = arguments.Value("--monitor");
  o->json = arguments.Has("--json");
  o->all = arguments.Has("--all");
  o->svg = arguments.Value("--svg");
  if (o->all && !o->svg.empty()) {
    *why = "--svg draws one monitor's timing: give --monitor";
    return false;
  }
  if (arguments.Has("--monitor") == o->all) {
    *why = o->all ? "--monitor and --all exclude each other" : "needs --monitor NAME or --all";
    return false;
  }
  const bool anyNumber = arguments.Has("--width") || arguments.Has("--height") || arguments.Has("--refresh");
  if (arguments.Has("--mode")) {
    if (anyNumber) {
      *why = "--mode gives the whole mode: leave out --width, --height and --refresh";
      return false;
    }
    if (ParseModeText(arguments.Value("--mode"), &o->mode)) return true;
    *why = "--mode: " + Quoted(arguments.Value("--mode")) + " is not WxH or WxHxR (such as 800x600 or 800x600x60)";
    return false;
  }
  if (!arguments.Has("--width") || !arguments.Has("--height")) {
    *why = "needs the default mode: --mode WxH[xR], or --width and --height";
    return false;
  }
  if (!ReadNumberOption(arguments, "--width", &o->mode.width, why)) return false;
  if (!ReadNumberOption(arguments, "--height", &o->mode.height, why)) return false;
  return !arguments.Has("--refresh") || ReadNumberOption(arguments, "--refresh", &o->mode.refresh, why);
}

int Record(const ParsedArguments& arguments, const ToolStreams& streams) {
  RecordOptions o;
  std::string why;
  if (!ReadRecordOptions(arguments, &o, &why)) return UsageError(kSpec, why, streams);
  DataInput input;
  if (!ReadDataInput(arguments.operands[0], streams.in, &input, &why)) return Failure(input.name + ": " + why, streams);
  OwnedCatalogue catalogue;
  const bool loaded = LoadDataInput(input, catalogue);
  return o.all ? RecordAll(catalogue, o, loaded, streams) : RecordOne(catalogue, o, loaded, streams);
}

}  // namespace

const Command kRecordCommand{&kSpec, Record};
