// tq571res monitor: a monitor section and the timing sections of its modes,
// from the monitor's own EDID, ready to paste into a data file.
#include <cmath>
#include <string>
#include <vector>

#include "common/text_number.h"
#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/model/edid_input.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"
#include "tool/timings/edid.h"

namespace {

const OptionSpec kOptions[] = {
    {"--edid", nullptr, OptionKind::kValue, "FILE",
     "The monitor's EDID: its bytes (on Linux /sys/class/drm/*/edid), a hex dump of them as edid-decode or "
     "xrandr --verbose prints it, or a registry export of its EDID value (reg export of the monitor's Device "
     "Parameters); - for standard input"},
    {"--from-system", nullptr, OptionKind::kOptionalValue, "N",
     "Windows: list the EDIDs of the monitors the system knows (Enum\\DISPLAY); with N, take the Nth"},
    {"--name", nullptr, OptionKind::kValue, "NAME", "The monitor's name instead of the EDID's"},
    {"--force", nullptr, OptionKind::kFlag, nullptr, "Read an EDID whose header or checksum is wrong"},
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"},
};

const CommandSpec kSpec{"monitor",
                        "Write a monitor section and its timing sections from the monitor's EDID: its name, the "
                        "modes it says it takes, and its range limits as comments",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

std::string TimingName(const EdidMode& mode) {
  return Printf("T:%ux%ux%ld", static_cast<unsigned>(mode.timing.width), static_cast<unsigned>(mode.timing.height),
                std::lround(mode.timing.Rate()));
}

// The EDID of a monitor the system knows into *input; without N the list
// of them goes out instead, and *listed says so.
int FromSystem(const ParsedArguments& arguments, const ToolStreams& streams, DataInput* input, bool* listed) {
  *listed = false;
  std::vector<SystemEdid> edids;
  std::string why;
  if (!ListSystemEdids(&edids, &why)) return Failure(why, streams);
  const std::string pick = arguments.Value("--from-system");
  if (pick.empty()) {
    std::string list;
    for (std::size_t i = 0; i < edids.size(); ++i) {
      Edid edid;
      std::string reason;
      const bool reads = DecodeEdid(edids[i].bytes, false, &edid, &reason);
      list += Printf("%lu  %s  ", static_cast<unsigned long>(i + 1), edids[i].key.c_str()) +
              (reads ? Quoted(EdidMonitorName(edid, &reason)) : reason) + "\n";
    }
    *streams.out += list.empty() ? std::string("the system keeps no monitor's EDID\n") : list;
    *listed = true;
    return kExitOk;
  }
  std::uint32_t n = 0;
  if (!ReadWholeNumber(pick, kDecimal, &n) || n == 0 || n > edids.size()) {
    return UsageError(kSpec,
                      "--from-system: " + Quoted(pick) +
                          Printf(" is not a number from 1 to %lu", static_cast<unsigned long>(edids.size())),
                      streams);
  }
  input->name = edids[n - 1].key;
  input->bytes = edids[n - 1].bytes;
  return kExitOk;
}

int Monitor(const ParsedArguments& arguments, const ToolStreams& streams) {
  const bool fromSystem = arguments.Has("--from-system");
  if (fromSystem == arguments.Has("--edid")) return UsageError(kSpec, "needs --edid FILE or --from-system", streams);
  std::string why;
  DataInput input;
  if (fromSystem) {
    bool listed = false;
    const int code = FromSystem(arguments, streams, &input, &listed);
    if (code != kExitOk || listed) return code;
  } else if (!ReadDataInput(arguments.Value("--edid"), streams.in, &input, &why)) {
    return Failure(input.name + ": " + why, streams);
  }
  std::string bytes;
  Edid edid;
  if (!ReadMonitorEdid(input.bytes, &bytes, &why) || !DecodeEdid(bytes, arguments.Has("--force"), &edid, &why)) {
    return Failure(input.name + ": " + why, streams);
  }
  std::vector<std::string> leftOut;
  const std::vector<EdidMode> modes = EdidSectionModes(edid, &leftOut);
  std::string nameWhy;
  const std::string name = arguments.Value("--name", EdidMonitorName(edid, &nameWhy));
  for (const std::string& note : edid.notes) *streams.err += "tq571res: note: " + note + "\n";

  std::string text = "; From the EDID of " + edid.vendor +
                     Printf(" %04X (EDID %u.%u)", static_cast<unsigned>(edid.product), edid.version, edid.revision) +
                     "\n";
  if (edid.ranges.present) {
    text += Printf("; its range limits: %u to %u Hz vertical, %u to %u kHz horizontal", edid.ranges.minVerticalHz,
                   edid.ranges.maxVerticalHz, edid.ranges.minHorizontalKhz, edid.ranges.maxHorizontalKhz);
    if (edid.ranges.maxClockMhz) text += Printf(", a pixel clock of at most %u MHz", edid.ranges.maxClockMhz);
    text += "\n";
  }
  for (const std::string& out : leftOut) text += "; left out: " + out + "\n";
  if (!nameWhy.empty() && !arguments.Has("--name")) text += "; named by its maker and product: " + nameWhy + "\n";
  for (const std::string& note : edid.notes) text += "; " + note + "\n";
  text += "[M]\nName=" + name + "\n";
  for (const EdidMode& mode : modes) text += "Mode=" + TimingName(mode) + "\n";
  text += "\n";
  Json jsonModes = Json::array();
  for (const EdidMode& mode : modes) {
    const auto rate = static_cast<std::uint32_t>(std::lround(mode.timing.Rate()));
    const std::string section = TimingSectionText(
        TimingName(mode),
        mode.origin + Printf(", %.2f Hz", mode.timing.Rate()) + (mode.note.empty() ? "" : ", ") + mode.note,
        mode.timing, rate);
    text += section;
    Json values = Json::object();
    for (const TimingValueText& v : TimingValueTexts(mode.timing, rate)) values[v.key] = v.text;
    jsonModes.push_back({{"name", TimingName(mode)},
                         {"origin", mode.origin},
                         {"rate", mode.timing.Rate()},
                         {"clock_khz", mode.timing.clockKhz},
                         {"values", values}});
  }
  if (modes.empty()) return Failure(input.name + ": the EDID names no mode that a timing section can hold", streams);
  if (arguments.Has("--json")) {
    Json left = Json::array();
    for (const std::string& out : leftOut) left.push_back(out);
    Json notes = Json::array();
    for (const std::string& note : edid.notes) notes.push_back(note);
    Json ranges = edid.ranges.present ? Json{{"min_vertical_hz", edid.ranges.minVerticalHz},
                                             {"max_vertical_hz", edid.ranges.maxVerticalHz},
                                             {"min_horizontal_khz", edid.ranges.minHorizontalKhz},
                                             {"max_horizontal_khz", edid.ranges.maxHorizontalKhz},
                                             {"max_clock_mhz", edid.ranges.maxClockMhz}}
                                      : Json();
    *streams.out += JsonDocument({{"name", AnsiToUtf8(name)},
                                  {"vendor", edid.vendor},
                                  {"product", edid.product},
                                  {"version", Printf("%u.%u", edid.version, edid.revision)},
                                  {"ranges", ranges},
                                  {"modes", jsonModes},
                                  {"left_out", left},
                                  {"notes", notes},
                                  {"text", AnsiToUtf8(text)}});
    return kExitOk;
  }
  *streams.out += text;
  return kExitOk;
}

}  // namespace

const Command kMonitorCommand{&kSpec, Monitor};
