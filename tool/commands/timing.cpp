// tq571res timing: a timing section from the VESA standards, ready to paste
// into a data file: DMT, CVT (normal or reduced blanking) or GTF.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "resdata/line_source.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"
#include "tool/cli/commands.h"
#include "tool/io/output_file.h"
#include "tool/output/format.h"
#include "tool/output/timing_picture.h"
#include "tool/text/text_form.h"
#include "tool/timings/mode_text.h"
#include "tool/timings/edid.h"
#include "tool/timings/standard_timing.h"
#include "tool/timings/video_formats.h"

namespace {

struct MethodOption {
  const char* option;
  TimingMethod method;
};
constexpr MethodOption kMethodOptions[] = {{"--dmt", TimingMethod::kDmt},
                                           {"--cvt", TimingMethod::kCvt},
                                           {"--cvt-rb", TimingMethod::kCvtRb},
                                           {"--cvt-rb2", TimingMethod::kCvtRb2},
                                           {"--cvt-rb3", TimingMethod::kCvtRb3},
                                           {"--gtf", TimingMethod::kGtf}};

const OptionSpec kOptions[] = {
    {"--dmt", nullptr, OptionKind::kFlag, nullptr,
     "The VESA Display Monitor Timing list's entry, by its mode or its ID (0x55); with --list, the list"},
    {"--cvt", nullptr, OptionKind::kFlag, nullptr, "VESA Coordinated Video Timings, normal blanking"},
    {"--cvt-rb", nullptr, OptionKind::kFlag, nullptr, "CVT with reduced blanking"},
    {"--cvt-rb2", nullptr, OptionKind::kFlag, nullptr, "CVT with reduced blanking, version 2"},
    {"--cvt-rb3", nullptr, OptionKind::kFlag, nullptr,
     "CVT with reduced blanking, version 3 (CVT 2.0): version 2's blanking, its clock rounded up to 1 kHz"},
    {"--gtf", nullptr, OptionKind::kFlag, nullptr, "The Generalized Timing Formula, default parameters"},
    {"--vic", nullptr, OptionKind::kValue, "N",
     "The CTA-861 video format of VIC N (1 to 127, 193 to 219), instead of a mode: the timing HDMI and its TVs use"},
    {"--list", nullptr, OptionKind::kFlag, nullptr, "With --dmt: every entry of the list, with its ID"},
    {"--name", nullptr, OptionKind::kValue, "NAME",
     "The section's name instead of T:WxHxR: one the reader renames to that size, such as T:1920x1080x60 or with a "
     "suffix after the rate"},
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"},
    {"--svg", nullptr, OptionKind::kValue, "FILE", "Also draw the timing to scale, as SVG, into FILE"},
};

const CommandSpec kSpec{"timing",
                        "Write a timing section from the VESA standards: the DMT entry of normal blanking of a mode "
                        "when there is one, else CVT; reduced blanking, where a monitor takes it, is the author's "
                        "choice (--cvt-rb, --cvt-rb2, --cvt-rb3, or a DMT entry's ID)",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        "WxHxR",
                        0,
                        1,
                        "The mode, such as 1024x768x60 or with a fractional rate 1920x1080x59.94, or a DMT entry's ID, such as 0x10"};

// The section's comment names the standard it was made by, and the CTA-861
// video format it equals where it is another's ("DMT 0x04, 59.94 Hz, CTA-861 VIC 1").
std::string Section(const std::string& name, const StandardTiming& t, std::uint32_t rate) {
  std::string comment = StandardTimingComment(t);
  const unsigned vic = VicOfTiming(t);
  if (vic != 0 && t.method != TimingMethod::kCta) comment += ", CTA-861 VIC " + std::to_string(vic);
  return TimingSectionText(name, comment, t, rate);
}

// A section name the reader takes for a timing and renames to a size:
// "T:" and WxH before the rate's lower-case x; anything after the rate the
// rename leaves out. *why says what is wrong with another.
bool IsTimingNameTheReaderRenames(const std::string& name, const std::string& section, std::string* why) {
  constexpr char kForm[] = "a timing section is named T:WxHxR, such as T:1920x1080x60 (a suffix after R is kept)";
  std::string_view renamed;
  char size[kLineBufferSize] = {};
  if (name.empty() || name[0] != 'T') {
    *why = std::string("is no timing section's name, which begins with an upper-case T: ") + kForm;
  } else if (name.find_first_of("];\r\n") != std::string::npos) {
    *why = std::string("holds a character that ends the header: ") + kForm;
  } else if (section.find('\n') >= kLongestPiece) {
    *why = "makes a header line of 255 characters or more, which the reader cuts";
  } else if (!RenamedTimingName(name, &renamed) || renamed.size() >= sizeof size) {
    *why = std::string("is never renamed to a size, which needs a colon and a lower-case x after it: ") + kForm;
  } else {
    std::memcpy(size, renamed.data(), renamed.size());
    const TimingResolution resolution = ReadTimingResolution(size);
    if (resolution.width != 0 && resolution.height != 0) return true;
    *why =
        "is renamed " + Quoted(std::string(renamed)) + ", which reads as no size and matches no resolution: " + kForm;
  }
  return false;
}

std::string DmtList() {
  std::string text = "ID    mode               rate        clock\n";
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    const DmtEntry& e = kDmtEntries[i];
    const std::string mode =
        Printf("%ux%u%s", static_cast<unsigned>(e.width), static_cast<unsigned>(e.height), e.interlaced ? "i" : "");
    const std::string kind = e.interlaced ? Printf("  interlaced: a field rate, %.3f Hz a frame", DmtFrameRate(e))
                             : e.reducedBlanking ? std::string("  reduced blanking")
                                                 : std::string();
    text += Printf(kDmtIdFormat, static_cast<unsigned>(e.id)) +
            Printf("  %-17s  %9.3f Hz  %8.3f MHz", mode.c_str(), DmtRate(e), e.clockKhz / 1000.0) + kind + "\n";
  }
  return text;
}

// The DMT entries nearest to a size that has none, for the refusal.
std::string NearestDmtEntries(std::uint32_t width, std::uint32_t height) {
  std::vector<std::pair<long, const DmtEntry*>> ranked;
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    const DmtEntry& e = kDmtEntries[i];
    if (e.interlaced) continue;
    ranked.emplace_back(std::labs(static_cast<long>(e.width) - static_cast<long>(width)) +
                            std::labs(static_cast<long>(e.height) - static_cast<long>(height)),
                        &e);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) {
    const DmtEntry& e = *ranked[i].second;
    text += Printf("%s%ux%ux%.0f%s", i ? ", " : "", static_cast<unsigned>(e.width), static_cast<unsigned>(e.height),
                   DmtRate(e), e.reducedBlanking ? " (reduced blanking)" : "");
  }
  return text;
}

// From how far apart two rates are another rate, in hertz: a DMT entry's
// 59.94 is the 59.94 asked for.
constexpr double kSameRateHertz = 0.005;
constexpr std::size_t kMostRateFractionDigits = 3;

// WxHxR, the rate whole or with a fraction ("1920x1080x59.94"): the mode
// with its rate rounded, as the data file holds it, and the rate asked for.
bool ParseRateMode(const std::string& text, ModeText* mode, double* rate) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    if (!ParseModeText(text, mode)) return false;
    *rate = mode->refresh;
    return true;
  }
  const std::string fraction = text.substr(point + 1);
  if (fraction.empty() || fraction.size() > kMostRateFractionDigits ||
      fraction.find_first_not_of("0123456789") != std::string::npos || !ParseModeText(text.substr(0, point), mode) ||
      mode->refresh == 0) {
    return false;
  }
  const std::string rateText = text.substr(text.rfind('x') + 1);
  const RealResult read = ReadRealDecimal(rateText.data(), rateText.data() + rateText.size());
  if (read.status != RealStatus::kNumber) return false;
  *rate = read.value;
  mode->refresh = static_cast<std::uint32_t>(std::lround(read.value));
  return mode->refresh != 0;
}

// The section, or its JSON, and its picture where asked, named T:WxHxR for
// the whole rate unless --name gives another.
int WriteTiming(const ParsedArguments& arguments, const ToolStreams& streams, const StandardTiming& t,
                TimingMethod method, std::uint32_t rate) {
  const std::string name =
      arguments.Value("--name", Printf("T:%ux%ux%u", static_cast<unsigned>(t.width), static_cast<unsigned>(t.height),
                                       static_cast<unsigned>(rate)));
  std::string why;
  if (!IsTimingNameTheReaderRenames(name, Section(name, t, rate), &why)) {
    return UsageError(kSpec, "--name: " + Quoted(name) + " " + why, streams);
  }
  if (arguments.Has("--svg")) {
    const std::string section = Section(name, t, rate);
    const TimingPicture picture{section.substr(0, section.find('\n')), t, rate, false, {}, "", {}};
    if (!WriteOutputFile(arguments.Value("--svg"), TimingSvg(picture), &why)) return Failure(why, streams);
  }
  if (arguments.Has("--json")) {
    Json values = Json::object();
    for (const TimingValueText& v : TimingValueTexts(t, rate)) values[v.key] = v.text;
    Json json = {{"name", name},
                 {"method", TimingMethodName(method)},
                 {"dmt_id", method == TimingMethod::kDmt ? Json(t.dmtId) : Json()},
                 {"vic", method == TimingMethod::kCta ? Json(t.dmtId) : VicOfTiming(t) ? Json(VicOfTiming(t)) : Json()},
                 {"rate", t.Rate()},
                 {"clock_khz", t.clockKhz},
                 {"values", values},
                 {"section", Section(name, t, rate)}};
    *streams.out += JsonDocument(json);
    return kExitOk;
  }
  *streams.out += Section(name, t, rate);
  return kExitOk;
}


int Timing(const ParsedArguments& arguments, const ToolStreams& streams) {
  const MethodOption* chosen = nullptr;
  for (const MethodOption& m : kMethodOptions) {
    if (!arguments.Has(m.option)) continue;
    if (chosen)
      return UsageError(kSpec, std::string(chosen->option) + " and " + m.option + " exclude each other", streams);
    chosen = &m;
  }
  if (arguments.Has("--list")) {
    if (!chosen || chosen->method != TimingMethod::kDmt || !arguments.operands.empty()) {
      return UsageError(kSpec, "--list goes with --dmt alone", streams);
    }
    *streams.out += DmtList();
    return kExitOk;
  }
  if (arguments.Has("--vic")) {
    if (chosen || !arguments.operands.empty()) {
      return UsageError(kSpec, "--vic names the timing: give it without a mode or a method", streams);
    }
    std::uint32_t vic = 0;
    StandardTiming t{};
    bool interlaced = false;
    if (!ReadWholeNumber(arguments.Value("--vic"), kDecimal, &vic)) {
      return UsageError(kSpec, "--vic: " + Quoted(arguments.Value("--vic")) + " is not a number", streams);
    }
    if (!VideoFormatTiming(vic, &t, &interlaced)) {
      return Failure(Printf("VIC %lu is no video format of the CTA-861 table this tool holds (%s)",
                            static_cast<unsigned long>(vic), kVicsKnown),
                     streams);
    }
    if (interlaced) {
      return Failure(Printf("VIC %lu is interlaced: the driver's record has no interlace", static_cast<unsigned long>(vic)),
                     streams);
    }
    return WriteTiming(arguments, streams, t, TimingMethod::kCta, static_cast<std::uint32_t>(std::lround(t.Rate())));
  }
  if (arguments.operands.empty()) return UsageError(kSpec, "needs a mode, such as 1024x768x60", streams);
  const std::string& text = arguments.operands[0];
  // A DMT entry may be named by its ID, as the list shows it.
  const DmtEntry* byId = nullptr;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned id = 0;
    if (!ReadDmtId(text, &id)) {
      return UsageError(kSpec, Quoted(text) + " is not a DMT ID: hex digits after 0x, such as 0x55", streams);
    }
    byId = FindDmtEntryById(id);
    if (!byId)
      return UsageError(kSpec, "no DMT entry has the ID " + text + " ('tq571res timing --dmt --list')", streams);
  }
  if (!text.empty() && (text.back() == 'i' || text.back() == 'I')) {
    return Failure(text +
                       " is interlaced: the driver's record has no interlace, so no interlaced timing can be "
                       "written",
                   streams);
  }
  ModeText mode;
  double exactRate = 0;  // the rate asked for, with its fraction; the data file holds it whole
  if (byId) {
    mode = ModeText{byId->width, byId->height, static_cast<std::uint32_t>(std::lround(DmtRate(*byId)))};
    exactRate = DmtRate(*byId);
  } else if (!ParseRateMode(text, &mode, &exactRate) || mode.refresh == 0 || mode.width == 0 || mode.height == 0) {
    return UsageError(kSpec, Quoted(text) + " is not WxHxR (such as 1024x768x60 or 1920x1080x59.94)", streams);
  }
  const bool fractional = !byId && exactRate != static_cast<double>(mode.refresh);
  const DmtEntry* entry = byId ? byId : FindDmtEntry(mode.width, mode.height, mode.refresh);
  // An entry of the whole rate is that mode only where its own rate is the fraction asked for.
  if (fractional && entry && std::fabs(DmtRate(*entry) - exactRate) > kSameRateHertz) entry = nullptr;
  if (byId && chosen && chosen->method != TimingMethod::kDmt) {
    return UsageError(kSpec, "a DMT ID goes with --dmt or no method", streams);
  }
  // Unasked, the DMT entry of normal blanking, else CVT: reduced blanking is the author's choice.
  const TimingMethod method = byId || (chosen && chosen->method == TimingMethod::kDmt) ? TimingMethod::kDmt
                              : chosen                                                 ? chosen->method
                                                                                       : UnaskedMethod(entry);
  StandardTiming t{};
  bool made = false;
  if (method == TimingMethod::kDmt) {
    if (!entry) {
      return Failure(text + " is no DMT entry; the nearest sizes there: " + NearestDmtEntries(mode.width, mode.height) +
                         " ('tq571res timing --dmt --list' lists them)",
                     streams);
    }
    if (entry->interlaced) {
      return Failure(text + " is DMT " + Printf(kDmtIdFormat, static_cast<unsigned>(entry->id)) +
                         ", which is interlaced: the driver's record has no interlace",
                     streams);
    }
    t = DmtTiming(*entry);
    made = true;
  } else if (method == TimingMethod::kGtf) {
    made = GtfTiming(mode.width, mode.height, exactRate, &t);
  } else {
    made = CvtTiming(mode.width, mode.height, exactRate, method, &t);
  }
  if (!made) return Failure(text + " is too small, or its rate too low, for " + TimingMethodName(method), streams);
  // GTF rounds the width to whole cells: the name says the size the body has.
  if (t.width != mode.width) {
    *streams.err += Printf("tq571res: note: %s gives %u pixels, not %u: the section is named for them\n",
                           TimingMethodName(method), static_cast<unsigned>(t.width), static_cast<unsigned>(mode.width));
  }
  return WriteTiming(arguments, streams, t, method, mode.refresh);
}

}  // namespace

const Command kTimingCommand{&kSpec, Timing};
