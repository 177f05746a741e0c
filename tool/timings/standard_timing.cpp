#include "tool/timings/standard_timing.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/text_number.h"
#include "tool/text/text_form.h"

namespace {

constexpr double kCellGranularity = 8;
constexpr double kMinVerticalFrontPorch = 3;   // lines, CVT
constexpr double kMinVsyncAndBackPorch = 550;  // microseconds, CVT and GTF
// Lines. CVT 1.x reads 6 in one place and 7 in another; edid-decode, the
// reference here, takes 7 (xcvt 6: 720x400x60 and 640x480x24 reduced differ).
constexpr double kMinVerticalBackPorch = 7;
constexpr double kRb2MinVerticalBackPorch = 6;
constexpr double kHsyncPercent = 8;          // CVT and GTF
constexpr double kBlankingOffset = 30;       // C', from C = 40, J = 20, K = 128
constexpr double kBlankingGradient = 300;    // M', from M = 600, K = 128
constexpr double kLeastDutyCycle = 20;       // percent, CVT
constexpr double kClockStepMhz = 0.25;       // CVT and CVT-RB
constexpr double kRbMinVerticalBlank = 460;  // microseconds
constexpr double kRbHorizontalBlank = 160;
constexpr double kRbHsync = 32;
constexpr double kRb2HorizontalBlank = 80;
constexpr double kRb2HFront = 8;
constexpr double kRb2Vsync = 8;
constexpr double kRb2MinVerticalFront = 1;
constexpr double kRb2ClockStepMhz = 0.001;
constexpr double kRoundingMargin = 1e-9;  // in clock steps
constexpr double kGtfMinPorch = 1;
constexpr double kGtfVsync = 3;

// The vertical sync CVT gives for the aspect ratio of the size.
double CvtVsync(std::uint32_t width, std::uint32_t height) {
  const auto is = [&](std::uint32_t w, std::uint32_t h) { return width * h == height * w; };
  if (is(4, 3)) return 4;
  if (is(16, 9)) return 5;
  if (is(16, 10)) return 6;
  if (is(5, 4) || is(15, 9)) return 7;
  return 10;
}

std::uint32_t Whole(double value) { return static_cast<std::uint32_t>(value); }

}  // namespace

void StandardWords(const StandardTiming& t, std::uint32_t rate, std::uint32_t (&words)[kCrtTimingWordCount]) {
  const std::uint32_t all[kCrtTimingWordCount] = {t.clockKhz / 10, t.width,     t.hFront,   t.hSync,    t.hBack,
                                                  t.HTotal(),      t.hPositive, rate,       t.height,   t.vFront,
                                                  t.vSync,         t.vBack,     t.VTotal(), t.vPositive};
  for (std::size_t i = 0; i < 14; ++i) words[i] = all[i];
}

const char* TimingMethodName(TimingMethod method) {
  switch (method) {
    case TimingMethod::kDmt:
      return "DMT";
    case TimingMethod::kCvt:
      return "CVT";
    case TimingMethod::kCvtRb:
      return "CVT-RB";
    case TimingMethod::kCvtRb2:
      return "CVT-RB2";
    case TimingMethod::kCvtRb3:
      return "CVT-RB3";
    case TimingMethod::kGtf:
      return "GTF";
    case TimingMethod::kCta:
      return "CTA-861";
  }
  return "CVT";
}

StandardTiming DmtTiming(const DmtEntry& e) {
  return StandardTiming{TimingMethod::kDmt, e.id,    e.width, e.hFront,   e.hSync,     e.hBack,    e.height,
                        e.vFront,           e.vSync, e.vBack, e.clockKhz, e.hPositive, e.vPositive};
}

bool ReadDmtId(std::string_view text, unsigned* id) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  unsigned read = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 2, end, read, kHex);
  if (error != std::errc() || stop != end) return false;
  *id = read;
  return true;
}

const DmtEntry* FindDmtEntryById(unsigned id) {
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    if (kDmtEntries[i].id == id) return &kDmtEntries[i];
  }
  return nullptr;
}

const DmtEntry* FindDmtEntryByStdCode(std::uint8_t first, std::uint8_t second) {
  const auto code = static_cast<std::uint16_t>(first << 8 | second);
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    if (kDmtEntries[i].stdCode == code) return &kDmtEntries[i];
  }
  return nullptr;
}

const DmtEntry* FindDmtEntryByCvtCode(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
  const std::uint32_t code = static_cast<std::uint32_t>(first) << 16 | static_cast<std::uint32_t>(second) << 8 | third;
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    if (kDmtEntries[i].cvtCode == code) return &kDmtEntries[i];
  }
  return nullptr;
}

double DmtRate(const DmtEntry& e) {
  if (!e.interlaced) return DmtTiming(e).Rate();
  // A field has half the frame's active lines, its porches and sync, and the half line interlace adds.
  const double fieldLines = e.height / 2.0 + e.vFront + e.vSync + e.vBack + 0.5;
  const double lineTotal = static_cast<double>(e.width) + e.hFront + e.hSync + e.hBack;
  return e.clockKhz * 1000.0 / (lineTotal * fieldLines);
}

double DmtFrameRate(const DmtEntry& e) { return e.interlaced ? DmtRate(e) / 2 : DmtRate(e); }

const DmtEntry* FindDmtEntry(std::uint32_t width, std::uint32_t height, std::uint32_t rate) {
  const DmtEntry* nearest = nullptr;
  double best = 1.0;
  for (const bool reducedBlanking : {false, true}) {
    for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
      const DmtEntry& e = kDmtEntries[i];
      if (e.width != width || e.height != height || e.reducedBlanking != reducedBlanking) continue;
      const double off = std::fabs(DmtRate(e) - rate);
      if (off < best) {
        best = off;
        nearest = &e;
      }
    }
    if (nearest) return nearest;
  }
  return nearest;
}

bool CvtTiming(std::uint32_t width, std::uint32_t height, double rate, TimingMethod method, StandardTiming* t) {
  if (width < kCellGranularity || height < 1 || rate < 1) return false;
  // Version 3 has version 2's blanking; only its clock is rounded up, not down.
  const bool rb3 = method == TimingMethod::kCvtRb3;
  const bool rb2 = method == TimingMethod::kCvtRb2 || rb3;
  const double hPixels = rb2 ? width : std::floor(width / kCellGranularity) * kCellGranularity;
  const double vLines = height;
  const double vsync = rb2 ? kRb2Vsync : CvtVsync(width, height);
  // The active width stays the one asked for; the blank is worked out on the rounded one.
  *t = StandardTiming{method, 0, width, 0, 0, 0, height, 0, Whole(vsync), 0, 0, false, false};
  if (method == TimingMethod::kCvt) {
    const double hPeriod = (1.0 / rate - kMinVsyncAndBackPorch / 1e6) / (vLines + kMinVerticalFrontPorch) * 1e6;
    if (hPeriod <= 0) return false;
    double vsyncAndBack = std::floor(kMinVsyncAndBackPorch / hPeriod) + 1;
    if (vsyncAndBack < vsync + kMinVerticalBackPorch) vsyncAndBack = vsync + kMinVerticalBackPorch;
    double duty = kBlankingOffset - kBlankingGradient * hPeriod / 1000;
    if (duty < kLeastDutyCycle) duty = kLeastDutyCycle;
    const double hBlank = std::floor(hPixels * duty / (100 - duty) / (2 * kCellGranularity)) * (2 * kCellGranularity);
    const double totalPixels = hPixels + hBlank;
    const double clock = kClockStepMhz * std::floor(totalPixels / hPeriod / kClockStepMhz);
    const double hsync = std::floor(kHsyncPercent / 100 * totalPixels / kCellGranularity) * kCellGranularity;
    t->hBack = Whole(hBlank / 2);
    t->hSync = Whole(hsync);
    t->hFront = Whole(hBlank - hsync - hBlank / 2);
    t->vFront = Whole(kMinVerticalFrontPorch);
    t->vBack = Whole(vsyncAndBack - vsync);
    t->clockKhz = Whole(std::round(clock * 1000));
    t->vPositive = true;
    return true;
  }
  // Reduced blanking: a fixed horizontal blank, and the vertical blank the least time allows.
  const double hPeriod = (1e6 / rate - kRbMinVerticalBlank) / vLines;
  if (hPeriod <= 0) return false;
  const double vbiLines = std::floor(kRbMinVerticalBlank / hPeriod) + 1;
  const double front = rb2 ? kRb2MinVerticalFront : kMinVerticalFrontPorch;
  const double leastBack = rb2 ? kRb2MinVerticalBackPorch : kMinVerticalBackPorch;
  const double leastVbi = front + vsync + leastBack;
  const double vbi = vbiLines < leastVbi ? leastVbi : vbiLines;
  const double hBlank = rb2 ? kRb2HorizontalBlank : kRbHorizontalBlank;
  const double totalPixels = hPixels + hBlank;
  const double step = rb2 ? kRb2ClockStepMhz : kClockStepMhz;
  const double exact = rate * (vLines + vbi) * totalPixels / 1e6;
  // A tiny margin, so that an exact product does not round up a step.
  const double clock = rb3 ? step * std::ceil(exact / step - kRoundingMargin) : step * std::floor(exact / step);
  t->hSync = Whole(kRbHsync);
  t->hFront = Whole(rb2 ? kRb2HFront : hBlank / 2 - kRbHsync);
  t->hBack = Whole(hBlank - t->hSync - t->hFront);
  t->vBack = Whole(leastBack);
  t->vFront = Whole(rb2 ? vbi - vsync - leastBack : front);
  if (!rb2) t->vBack = Whole(vbi - front - vsync);
  t->clockKhz = Whole(std::round(clock * 1000));
  t->hPositive = true;
  return true;
}

bool GtfTiming(std::uint32_t width, std::uint32_t height, double rate, StandardTiming* t) {
  if (width < kCellGranularity || height < 1 || rate < 1) return false;
  const double hPixels = std::round(width / kCellGranularity) * kCellGranularity;
  const double vLines = height;
  const double hPeriodEstimate = (1.0 / rate - kMinVsyncAndBackPorch / 1e6) / (vLines + kGtfMinPorch) * 1e6;
  if (hPeriodEstimate <= 0) return false;
  const double vsyncAndBack = std::round(kMinVsyncAndBackPorch / hPeriodEstimate);
  const double totalLines = vLines + vsyncAndBack + kGtfMinPorch;
  const double rateEstimate = 1.0 / hPeriodEstimate / totalLines * 1e6;
  const double hPeriod = hPeriodEstimate / (rate / rateEstimate);
  const double duty = kBlankingOffset - kBlankingGradient * hPeriod / 1000;
  const double hBlank = std::round(hPixels * duty / (100 - duty) / (2 * kCellGranularity)) * (2 * kCellGranularity);
  const double totalPixels = hPixels + hBlank;
  const double clock = totalPixels / hPeriod;
  const double hsync = std::round(kHsyncPercent / 100 * totalPixels / kCellGranularity) * kCellGranularity;
  // At so low a rate the blank leaves no front porch: the formula gives no timing.
  if (hBlank / 2 < hsync || vsyncAndBack < kGtfVsync || hBlank <= 0) return false;
  *t = StandardTiming{TimingMethod::kGtf,
                      0,
                      Whole(hPixels),
                      Whole(hBlank / 2 - hsync),
                      Whole(hsync),
                      Whole(hBlank / 2),
                      height,
                      Whole(kGtfMinPorch),
                      Whole(kGtfVsync),
                      Whole(vsyncAndBack - kGtfVsync),
                      Whole(std::round(clock * 1000)),
                      false,
                      true};
  return true;
}

std::string ClockText(std::uint32_t clockKhz) {
  std::string text =
      Printf("%lu.%03lu", static_cast<unsigned long>(clockKhz / 1000), static_cast<unsigned long>(clockKhz % 1000));
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (ReadClockHundredths(text.data(), text.data() + text.size()) != clockKhz / 10) {
    text =
        Printf("%lu.%03lu5", static_cast<unsigned long>(clockKhz / 1000), static_cast<unsigned long>(clockKhz % 1000));
  }
  return text;
}

std::vector<TimingValueText> TimingValueTexts(const StandardTiming& t, std::uint32_t rate) {
  constexpr std::size_t kFirstPolarity = 6, kSecondPolarity = 13;  // indexes into the words
  std::uint32_t words[kCrtTimingWordCount];
  StandardWords(t, rate, words);
  std::vector<TimingValueText> values;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const bool polarity = i == kFirstPolarity || i == kSecondPolarity;
    values.push_back(
        TimingValueText{kTimingValueNames[i], i == 0     ? ClockText(t.clockKhz)
                                              : polarity ? std::string(words[i] ? kPositivePolarity : kNegativePolarity)
                                                         : std::to_string(words[i])});
  }
  return values;
}

std::string TimingSectionText(const std::string& name, const std::string& comment, const StandardTiming& t,
                              std::uint32_t rate) {
  std::string text = "[" + name + "] ; " + comment + "\n";
  for (const TimingValueText& v : TimingValueTexts(t, rate)) text += std::string(v.key) + "=" + v.text + "\n";
  return text + "\n";
}

bool StandardTimingFor(std::uint32_t width, std::uint32_t height, std::uint32_t rate, std::string_view comment,
                       StandardTiming* standard) {
  const auto names = [&comment](const char* method) {
    const std::size_t n = std::strlen(method);
    return StartsWithIgnoreCase(comment, method) && (comment.size() == n || comment[n] == ',' || comment[n] == ' ');
  };
  // Longest names first: "CVT-RB2" begins with "CVT".
  for (const TimingMethod method :
       {TimingMethod::kCvtRb3, TimingMethod::kCvtRb2, TimingMethod::kCvtRb, TimingMethod::kCvt}) {
    if (names(TimingMethodName(method))) return CvtTiming(width, height, rate, method, standard);
  }
  if (names("GTF")) return GtfTiming(width, height, rate, standard);
  // "DMT 0x55" names the entry, where a size and rate has two (with and without reduced blanking).
  const DmtEntry* entry = nullptr;
  unsigned id = 0;
  constexpr std::size_t kIdAt = sizeof "DMT " - 1;
  const std::size_t idEnd = comment.find_first_of(", ", kIdAt);
  if (names("DMT") && comment.size() > kIdAt &&
      ReadDmtId(comment.substr(kIdAt, idEnd == std::string_view::npos ? idEnd : idEnd - kIdAt), &id)) {
    entry = FindDmtEntryById(id);
    if (entry && (entry->width != width || entry->height != height)) entry = nullptr;
  }
  if (!entry) entry = FindDmtEntry(width, height, rate);
  if (!entry || entry->interlaced) return false;
  *standard = DmtTiming(*entry);
  return true;
}

TimingMethod UnaskedMethod(const DmtEntry* entry) {
  return entry && !entry->interlaced && !entry->reducedBlanking ? TimingMethod::kDmt : TimingMethod::kCvt;
}

bool UnaskedStandardTiming(std::uint32_t width, std::uint32_t height, std::uint32_t rate, StandardTiming* timing) {
  const DmtEntry* entry = FindDmtEntry(width, height, rate);
  if (UnaskedMethod(entry) == TimingMethod::kDmt) {
    *timing = DmtTiming(*entry);
    return true;
  }
  return CvtTiming(width, height, rate, TimingMethod::kCvt, timing);
}

std::string StandardTimingComment(const StandardTiming& t) {
  std::string text = TimingMethodName(t.method);
  bool reducedBlanking =
      t.method == TimingMethod::kCvtRb || t.method == TimingMethod::kCvtRb2 || t.method == TimingMethod::kCvtRb3;
  if (t.method == TimingMethod::kDmt) {
    text += " " + Printf(kDmtIdFormat, static_cast<unsigned>(t.dmtId));
    const DmtEntry* entry = FindDmtEntryById(t.dmtId);
    reducedBlanking = entry && entry->reducedBlanking;
  }
  if (t.method == TimingMethod::kCta) text += " VIC " + std::to_string(t.dmtId);
  // Reduced blanking suits only monitors that take it: the section says so.
  if (reducedBlanking) text += ", reduced blanking";
  return text + ", " + Printf("%.2f Hz", t.Rate());
}
