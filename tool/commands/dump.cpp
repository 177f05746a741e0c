// tq571res dump: the Catalogue after loading, also after a failed load.
#include <cstring>
#include <string>

#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/catalogue_view.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

Json DumpJson(const Catalogue& catalogue, bool loaded) {
  const LoadFailure failure = GetLoadFailure(catalogue);
  const TimingPositions positions = TimingIndexes(catalogue);
  Json header = Json::object();
  for (int i = 0; i < kHeaderKeyCount; ++i)
    header[kHeaderKeyNames[i]] = JsonText(GetHeaderValue(catalogue, static_cast<HeaderKey>(i)));
  Json monitors = Json::array();
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) {
    Json modes = Json::array();
    for (const ModeRef& r : m->modes) {
      modes.push_back({{"text", JsonText(r.Text())}, {"timing", r.Timing() ? Json(positions.at(r.Timing())) : Json()}});
    }
    monitors.push_back({{"name", JsonText(m->name)}, {"modes", modes}});
  }
  Json timings = Json::array();
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) {
    timings.push_back({{"name", JsonText(t->name)}, {"block", JsonText(t->block)}});
  }
  Json dump = Json::object();
  dump["loaded"] = loaded;
  dump["status"] = static_cast<int>(failure.reason->status);
  dump["line"] = !loaded && failure.line ? Json(failure.line) : Json();
  dump["reason"] = loaded ? Json() : Json(failure.reason->text);
  dump["header"] = header;
  dump["monitors"] = monitors;
  dump["timings"] = timings;
  return dump;
}

std::string DumpText(const Catalogue& catalogue, const std::string& file, bool loaded) {
  const TimingPositions positions = TimingIndexes(catalogue);
  std::string text;
  if (loaded) {
    text += file + ": loaded\n";
  } else {
    text += FailureLocation(catalogue, file) + ": not loaded: " + GetLoadFailure(catalogue).reason->text +
            Printf(" (status %d); what follows is what the utility would use\n",
                   static_cast<int>(GetLoadStatus(catalogue)));
  }
  text += "\nheader\n";
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    const char* value = GetHeaderValue(catalogue, static_cast<HeaderKey>(i));
    text += Printf("  %-8s ", kHeaderKeyNames[i]) + (value ? Quoted(value) : std::string("(absent)")) + "\n";
  }
  text += Printf("\nmonitors (%lu)\n", static_cast<unsigned long>(CountMonitors(catalogue)));
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) {
    text += "  " + Quoted(m->name) + "\n";
    for (const ModeRef& r : m->modes) {
      text += "    mode " + Quoted(r.Text()) + " -> " +
              (r.Timing() ? Printf("timing %ld ", positions.at(r.Timing())) + Quoted(r.Timing()->name)
                          : std::string("(not linked)")) +
              "\n";
    }
  }
  text += Printf("\ntimings (%lu)\n", static_cast<unsigned long>(CountTimings(catalogue)));
  long index = 0;
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next, ++index) {
    text += Printf("  %ld ", index) + Quoted(t->name) + "\n";
    for (const char* line = t->block; *line;) {
      const char* end = std::strchr(line, '\n');
      const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
      text += "    | " + std::string(line, length) + "\n";
      line += length + (end ? 1 : 0);
    }
  }
  return text;
}

const OptionSpec kOptions[] = {
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{"dump",   "Show the catalogue after loading, also after a failed load",
                        kOptions, sizeof kOptions / sizeof *kOptions,
                        "FILE",   1,
                        1,        "Data file; - reads standard input"};

int Dump(const ParsedArguments& arguments, const ToolStreams& streams) {
  DataInput input;
  std::string error;
  if (!ReadDataInput(arguments.operands[0], streams.in, &input, &error))
    return Failure(input.name + ": " + error, streams);
  OwnedCatalogue catalogue;
  const bool loaded = LoadDataInput(input, catalogue);
  *streams.out +=
      arguments.Has("--json") ? JsonDocument(DumpJson(catalogue, loaded)) : DumpText(catalogue, input.name, loaded);
  return loaded ? kExitOk : kExitFailed;
}

}  // namespace

const Command kDumpCommand{&kSpec, Dump};
