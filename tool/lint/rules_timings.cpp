// Rules over timing sections: the name, and the body as the record reads it.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text_number.h"
#include "settings/settings_store.h"
#include "tool/lint/rules.h"
#include "tool/text/text_form.h"
#include "tool/timings/standard_timing.h"

namespace {

constexpr long long kHertzPerClockUnit = 10000;              // word 1 holds the clock in units of 10 kHz
constexpr long long kMostRefreshDifferenceHundredths = 100;  // 1 Hz
constexpr std::size_t kLongestPlainClock = 30;               // digits
// What a monitor can show: refresh rates in Hz, and the clock in MHz past
// which a value was typed in kHz (or, a thousand times more, in Hz).
constexpr long long kLowestRefresh = 1;
constexpr long long kHighestRefresh = 500;
constexpr double kHighestClockMhz = 1000.0;
constexpr double kUnitStep = 1000.0;
constexpr double kHertzPerMhz = 1e6;
constexpr double kHundredthsPerMhz = 100.0;
constexpr double kWordLimit = 4294967296.0;  // 2^32: past it the commit's word wraps

std::int32_t Word(const TimingFacts& t, std::size_t value) {
  return static_cast<std::int32_t>(t.record.words[value - 1]);
}

bool IsCount(std::size_t value) {
  return (value >= kHorizontalActiveValue && value <= kHorizontalTotalValue) ||
         (value >= kVerticalActiveValue && value <= kVerticalTotalValue);
}

std::uint32_t LineOf(const TimingFacts& t, const char* at) {
  const auto offset = static_cast<std::size_t>(at - t.body);
  std::size_t i = 0;
  while (i + 1 < t.lineCount && t.lines[i + 1].start <= offset) ++i;
  return t.lineCount ? t.lines[i].line : t.headerLine;
}

// Where a byte of the body stands in the file.
std::uint32_t ColumnOf(const TimingFacts& t, const char* at) {
  const auto offset = static_cast<std::size_t>(at - t.body);
  std::size_t i = 0;
  while (i + 1 < t.lineCount && t.lines[i + 1].start <= offset) ++i;
  return t.lineCount ? t.lines[i].column + static_cast<std::uint32_t>(offset - t.lines[i].start) : 1;
}

Location SpanOf(const TimingFacts& t, std::string_view text) {
  return Span(LineOf(t, text.data()), ColumnOf(t, text.data()), text.size());
}

// The section header's name, for what concerns the whole timing.
Location NameSpan(const TimingFacts& t) { return Span(t.headerLine, t.nameColumn, t.fullName.size()); }

// A value's text on its own line, up to a comment.
std::string_view ValueText(const TimingFacts& t, std::size_t value) {
  const char* start = t.values[value - 1];
  const char* blockEnd = t.body + t.used;
  const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(blockEnd - start)));
  if (!lineEnd) lineEnd = blockEnd;
  const char* semicolon = static_cast<const char*>(std::memchr(start, ';', static_cast<std::size_t>(lineEnd - start)));
  return TrimBlanks(std::string_view(start, static_cast<std::size_t>((semicolon ? semicolon : lineEnd) - start)));
}

Location ValueSpan(const TimingFacts& t, std::size_t value) {
  const std::string_view text = ValueText(t, value);
  return text.empty() ? Span(LineOf(t, t.values[value - 1]), ColumnOf(t, t.values[value - 1] - 1), 1) : SpanOf(t, text);
}

// "HSync (value 4)": a value by its key and its place.
Message& AddValueName(Message& m, std::size_t value) {
  return m.Add(kTimingValueNames[value - 1])
      .Add(" (value "_static)
      .Number(static_cast<long long>(value))
      .Add(")"_static);
}

// The clock word as a clock: "25.17 MHz".
Message& AddClockWord(Message& m, std::uint32_t hundredths) {
  m.Number(hundredths / 100).Add("."_static);
  if (hundredths % 100 < 10) m.Add("0"_static);
  return m.Number(hundredths % 100).Add(" MHz"_static);
}

// The diagnostic of rule on the line of value `value`, that a consequence
// of the same value goes under.
const Diagnostic* CauseOnValue(const TimingFacts& t, const Reporter& report, RuleId rule, std::size_t value) {
  return value <= t.valueCount ? report.Find(rule, LineOf(t, t.values[value - 1])) : nullptr;
}

// Reports a diagnostic about value `value` (from 1) of the body: under the
// mistake that shifted the values, when one reaches it; left out when
// another section's lines explain it whole.
// Under valueCause, when there is no shift to go under.
void Consequence(const TimingFacts& t, Reporter& report, std::size_t value, RuleId rule, Location line,
                 const Message& m, const Diagnostic* valueCause = nullptr) {
  bool explained = false;
  const Diagnostic* cause = value >= t.shiftValue ? ShiftCause(t.shift, t.shiftLine, report, &explained) : nullptr;
  if (!explained) report.ReportUnder(cause ? cause : valueCause, rule, line, m);
}

// What a timing's name says: the name the rename gives it, the size that
// name reads as, and the rate after its last lower-case x.
struct NamedMode {
  bool renamed;  // false: the name has not the shape the rename takes
  std::string_view name;
  TimingResolution size;
  bool hasRate;
  std::uint32_t rate;
};

NamedMode ModeOfName(std::string_view fullName) {
  NamedMode mode{false, {}, {0, 0}, false, 0};
  if (!RenamedTimingName(fullName, &mode.name)) return mode;
  mode.renamed = true;
  char name[kLineBufferSize];
  std::memcpy(name, mode.name.data(), mode.name.size());
  name[mode.name.size()] = '\0';
  mode.size = ReadTimingResolution(name);
  const char* after = fullName.data() + fullName.rfind('x') + 1;
  const char* stop = after;
  const char* end = fullName.data() + fullName.size();
  mode.rate = ReadUnsignedDecimal(after, end, &stop);
  // Only digits to the end name a rate: "1080@60" names none, whatever its size reads as.
  mode.hasRate = stop != after && stop == end;
  return mode;
}

// For what concerns the whole body: any shift reaches it.
std::size_t Whole(const TimingFacts& t) { return t.shift != ValueShift::kNone ? t.shiftValue : SIZE_MAX; }

// Digits, and for a clock one point between digits: what nearly every value
// is, and what the readers take whole. Telling it costs far less than
// reading the number.
bool IsPlainNumber(std::string_view text, bool clock) {
  std::size_t digits = 0;
  bool point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsDecimalDigit(static_cast<unsigned char>(text[i]))) {
      ++digits;
    } else if (clock && text[i] == '.' && !point && digits != 0 && i + 1 < text.size()) {
      point = true;
    } else {
      return false;
    }
  }
  // A clock's digits stay far below what a double cannot hold.
  return digits != 0 && (!clock || digits <= kLongestPlainClock);
}

// Whether a number value reads whole as its number, as the commit reads it.
bool ReadsWhole(const TimingFacts& t, std::size_t value) {
  const bool clock = KindOfTimingValue(value) == TimingValueKind::kClock;
  const std::string_view text = ValueText(t, value);
  if (IsPlainNumber(text, clock)) return true;
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const char* stop = first;
  if (clock) return ReadRealDecimal(first, last, &stop).status == RealStatus::kNumber && stop == last;
  ReadSignedDecimal(first, last, &stop);
  return stop != first && stop == last;
}

}  // namespace

const Diagnostic* ShiftCause(ValueShift shift, std::uint32_t line, const Reporter& report, bool* explained) {
  *explained = false;
  switch (shift) {
    case ValueShift::kSectionHeader:
      *explained = true;
      return nullptr;
    case ValueShift::kEqualsInComment:
      return report.Find(RuleId::kEqualsInComment, line);
    case ValueShift::kLongLinePiece:
      return report.Find(RuleId::kLongLine, line);
    case ValueShift::kMissingValue:
    case ValueShift::kExtraValue:
    case ValueShift::kSwappedValues:
      return report.Find(RuleId::kMisplacedValue, line);
    case ValueShift::kNone:
      break;
  }
  return nullptr;
}

void CheckUnendedTiming(const TimingFacts& t, const FileFacts& file, Reporter& report) {
  if (t.shift != ValueShift::kSectionHeader) return;
  std::string_view header;
  Location where{};
  std::string_view blanks;  // a line of only blanks just before it, meant as the empty line
  const auto lineText = [&t](std::size_t i) {
    const char* start = t.body + t.lines[i].start;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', t.used - t.lines[i].start));
    return std::string_view(start, end ? static_cast<std::size_t>(end - start) : t.used - t.lines[i].start);
  };
  for (std::size_t i = 0; i < t.lineCount; ++i) {
    if (t.lines[i].line != t.shiftLine) continue;
    header = lineText(i);
    where = SpanOf(t, header);
    if (i > 0 && t.lines[i - 1].line + 1 == t.shiftLine && !t.lines[i - 1].laterPiece) {
      const std::string_view before = WithoutLineEnd(lineText(i - 1));
      if (!before.empty() && IsBlankLine(before)) blanks = before;
    }
    break;
  }
  // A header past the end of a body too long to keep is known by its own record.
  for (const Seen* s = file.swallowed; s && !header.data(); s = s->next) {
    if (s->line != t.shiftLine) continue;
    header = s->text;
    where = Span(s->line, s->column, header.size());
  }
  Message m;
  const std::uint32_t last = t.cutOffLine ? t.cutOffLine : (t.lineCount ? t.lines[t.lineCount - 1].line : t.shiftLine);
  if (!blanks.empty()) {
    m.Add("a line of only blanks ends no section: "_static)
        .Quote(header)
        .Add(" after it is read as a line of timing "_static);
    m.Quote(t.fullName).Add(", and every line of its section with it: make the line empty"_static);
    const Diagnostic* d = report.Report(RuleId::kUnendedSection, SpanOf(t, blanks), m);
    report.Fix(d, "", false);
    report.Claim(d, t.shiftLine - 1, last, ClaimKind::kErrorsOnly);
    return;
  }
  m.Quote(header).Add(" is read as a line of timing "_static).Quote(t.fullName);
  m.Add(", and every line of its section with it: only an empty line ends a section"_static);
  m.Add(": end the timing with an empty line"_static);
  report.Claim(report.Report(RuleId::kUnendedSection, where, m), t.shiftLine, last, ClaimKind::kErrorsOnly);
}

void CheckMisplacedValue(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.shift != ValueShift::kMissingValue && t.shift != ValueShift::kExtraValue &&
      t.shift != ValueShift::kSwappedValues) {
    return;
  }
  Message m;
  const std::size_t value = t.shiftValue;
  if (t.shift == ValueShift::kMissingValue) {
    m.Add("the keys say "_static);
    AddValueName(m, t.missingValue).Add(" is missing: "_static).Quote(t.keyLine).Add(" is read as value "_static);
    m.Number(static_cast<long long>(value)).Add(", and every value after it one place early"_static);
  } else if (t.shift == ValueShift::kExtraValue) {
    m.Quote(t.keyLine).Add(" is no value of the record here: it is read as "_static);
    AddValueName(m, value).Add(", and every value after it one place late"_static);
  } else {
    m.Quote(t.keyLine).Add(" stands in the place of "_static);
    AddValueName(m, value).Add(", and the line after it in its own: the two trade their values"_static);
  }
  report.Report(RuleId::kMisplacedValue, Span(t.shiftLine, t.keyColumn, t.keyLine.size()), m);
}

void CheckEqualsInComment(const TimingFacts& t, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < t.lineCount; ++i) {
    const BodyLineFacts& line = t.lines[i];
    // This piece only: a long line's later pieces are long-line's.
    const char* start = t.body + line.start;
    const std::size_t left = (i + 1 < t.lineCount ? t.lines[i + 1].start : t.used) - line.start;
    const std::string_view text(start, left);
    if (line.laterPiece || text.empty() || text[0] != ';' || text.find('=') == std::string_view::npos) continue;
    Message m;
    m.Add("comment "_static).Quote(WithoutLineEnd(text));
    m.Add(" holds \"=\": in a timing body it counts as a value and shifts every value after it"_static);
    m.Add(": write the comment without \"=\""_static);
    report.Fix(report.Report(RuleId::kEqualsInComment, SpanOf(t, text.substr(text.find('='), 1)), m), ":", false);
  }
}

void CheckUnrenamedTiming(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode named = ModeOfName(t.fullName);
  Message m;
  if (!named.renamed) {
    m.Add("timing name "_static).Quote(t.fullName);
    m.Add(t.fullName.find(':') == std::string_view::npos ? " has no colon"
                                                         : " has no lower-case \"x\" after its colon");
    m.Add(": it keeps its full name and never matches a resolution (names read T:WxHxR)"_static);
    report.Report(RuleId::kUnrenamedTiming, NameSpan(t), m);
    return;
  }
  if (named.size.width != 0 && named.size.height != 0) return;
  m.Add("timing name "_static).Quote(t.fullName).Add(" becomes "_static).Quote(named.name);
  m.Add(", which never matches a resolution (names read T:WxHxR)"_static);
  report.Report(RuleId::kUnrenamedTiming, NameSpan(t), m);
}

namespace {

Message TooFewValues(const TimingFacts& t) {
  Message m;
  m.Add("timing "_static).Quote(t.fullName).Add(" has "_static).Number(static_cast<long long>(t.valueCount));
  m.Add(t.valueCount == 1 ? " value" : " values")
      .Add(" of the "_static)
      .Number(static_cast<long long>(kCrtTimingWordCount));
  m.Add(" a record needs: the commit never accepts it"_static);
  return m;
}

}  // namespace

void CheckTooFewValues(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount >= kCrtTimingWordCount) return;
  if (t.valueLinesAfter != 0) {
    // The empty line is the mistake; the lines after it follow from it.
    Message empty;
    empty.Add(t.emptyIsLongLinesEnd ? "its last piece is read as an empty line, which ends timing "
                                    : "an empty line ends timing ");
    empty.Quote(t.fullName).Add(" after "_static);
    empty.Number(static_cast<long long>(t.valueCount)).Add(" of its "_static);
    empty.Number(static_cast<long long>(kCrtTimingWordCount)).Add(" values: the "_static);
    empty.Number(static_cast<long long>(t.valueLinesAfter)).Add(t.valueLinesAfter == 1 ? " line" : " lines");
    empty.Add(" of values after it are read outside the sections, and the commit never accepts the timing"_static);
    // A line of 255 characters ends in a piece that is read as an empty line.
    const Diagnostic* longLine = t.emptyIsLongLinesEnd ? report.Find(RuleId::kLongLine, t.emptyLine) : nullptr;
    const Diagnostic* d = report.ReportUnder(longLine, RuleId::kTooFewValues, Location(t.emptyLine), empty);
    report.Claim(longLine ? longLine : d, t.emptyLine + 1, t.emptyLine + t.valueLinesAfter, ClaimKind::kErrorsOnly);
    return;
  }
  // A last line the reader drops is the cause; its check says so.
  if (t.end == SectionEnd::kCutOffLine && t.shift == ValueShift::kNone) return;
  Consequence(t, report, Whole(t), RuleId::kTooFewValues, NameSpan(t), TooFewValues(t));
}

void CheckTooManyValues(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.equalsCount <= kCrtTimingWordCount) return;
  Message m;
  m.Add("timing "_static).Quote(t.fullName).Add(" has "_static).Number(static_cast<long long>(t.equalsCount));
  m.Add(" values: a record takes "_static).Number(static_cast<long long>(kCrtTimingWordCount));
  m.Add(", and what comes after the "_static)
      .Number(static_cast<long long>(kCrtTimingWordCount))
      .Add("th is never read"_static);
  Consequence(t, report, Whole(t), RuleId::kTooManyValues, NameSpan(t), m);
}

void CheckBadNumbers(const TimingFacts& t, const FileFacts&, Reporter& report) {
  for (std::size_t value = 1; value <= t.valueCount; ++value) {
    const TimingValueKind kind = KindOfTimingValue(value);
    if (kind == TimingValueKind::kPolarity) continue;
    if (ReadsWhole(t, value)) continue;
    const std::string_view text = ValueText(t, value);
    Message m;
    AddValueName(m, value).Add(" "_static);
    if (text.empty()) {
      m.Add("has no number on its line: it reads from what follows"_static);
    } else {
      m.Quote(text).Add(kind == TimingValueKind::kClock ? " is not a number such as 25.175" : " is not a whole number");
    }
    m.Add(", and the commit writes "_static);
    if (kind == TimingValueKind::kClock) {
      AddClockWord(m, t.record.words[value - 1]);
    } else {
      m.Number(Word(t, value));
    }
    // A decimal comma in the clock, between digits, is meant as its point.
    const std::size_t comma = text.find(',');
    const bool decimalComma = kind == TimingValueKind::kClock && comma != std::string_view::npos && comma > 0 &&
                              comma + 1 < text.size() && text.find(',', comma + 1) == std::string_view::npos &&
                              ReadRealDecimal(text.data(), text.data() + comma).status == RealStatus::kNumber;
    const bool shifted = t.shift != ValueShift::kNone && value >= t.shiftValue;
    if (decimalComma && !shifted) {
      report.Fix(report.Report(RuleId::kBadNumber, ValueSpan(t, value), m), ".", false,
                 SpanOf(t, text.substr(comma, 1)));
      continue;
    }
    Consequence(t, report, value, RuleId::kBadNumber, ValueSpan(t, value), m);
  }
}

void CheckBadPolarities(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const char* blockEnd = t.body + t.used;
  for (std::size_t value = 1; value <= t.valueCount; ++value) {
    if (KindOfTimingValue(value) != TimingValueKind::kPolarity) continue;
    const std::string_view text = PolarityText(t.values[value - 1], blockEnd);
    if (EqualsIgnoreCase(text, kPositivePolarity) || EqualsIgnoreCase(text, kNegativePolarity)) continue;
    Message m;
    m.Add("polarity "_static).Quote(text).Add(" (value "_static).Number(static_cast<long long>(value));
    m.Add(") is neither "_static).Quote(kPositivePolarity).Add(" nor "_static).Quote(kNegativePolarity);
    m.Add(" in its eight characters: it reads as "_static);
    m.Add(t.record.words[value - 1] ? kPositivePolarity : kNegativePolarity);
    Consequence(t, report, value, RuleId::kBadPolarity, SpanOf(t, text), m);
  }
}

void CheckNegativeCounts(const TimingFacts& t, const FileFacts&, Reporter& report) {
  for (std::size_t value = 1; value <= t.valueCount; ++value) {
    if (!IsCount(value) || Word(t, value) >= 0) continue;
    Message m;
    AddValueName(m, value).Add(" is "_static).Number(Word(t, value));
    m.Add(": pixels and lines cannot be negative, and the driver reads it as "_static);
    m.Number(static_cast<long long>(t.record.words[value - 1]));
    Consequence(t, report, value, RuleId::kNegativeCount, ValueSpan(t, value), m);
  }
}

void CheckBadClock(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount < kClockValue) return;
  // Nearly every clock: a plain number whose word is a clock a monitor takes.
  const std::uint32_t written = t.record.words[kClockValue - 1];
  if (written > 0 && written <= kHighestClockMhz * kHundredthsPerMhz &&
      IsPlainNumber(ValueText(t, kClockValue), true)) {
    return;
  }
  const std::string_view text = ValueText(t, kClockValue);
  const char* stop = text.data();
  const RealResult clock = ReadRealDecimal(text.data(), text.data() + text.size(), &stop);
  // What does not read whole as a number is bad-number's.
  if (text.empty() || clock.status == RealStatus::kNoNumber || stop != text.data() + text.size()) return;
  const double mhz = clock.status == RealStatus::kNumber ? clock.value : kWordLimit;
  // The unit follows from the totals and the refresh where the body has
  // them: a clock is in kHz only where the value over 1,000 gives the
  // refresh and the value as MHz does not; by its size only where they are
  // missing.
  const long long horizontal = t.valueCount >= kHorizontalTotalValue ? Word(t, kHorizontalTotalValue) : 0;
  const long long vertical = t.valueCount >= kVerticalTotalValue ? Word(t, kVerticalTotalValue) : 0;
  const long long refresh = t.valueCount >= kRefreshValue ? Word(t, kRefreshValue) : 0;
  const bool weighed = horizontal > 0 && vertical > 0 && refresh > 0;
  const auto givesRefresh = [&](double clockMhz) {
    const double rate = clockMhz * kHertzPerMhz / static_cast<double>(horizontal * vertical);
    return std::fabs(rate - static_cast<double>(refresh)) * 100 <= kMostRefreshDifferenceHundredths;
  };
  if (weighed && mhz > 0 && mhz * kHundredthsPerMhz < kWordLimit && givesRefresh(mhz)) return;
  Message m;
  AddValueName(m, kClockValue).Add(" is "_static).Quote(text);
  // A clock in Hz or kHz, when what it means in MHz is one a monitor takes.
  double meant = 0;
  const char* unit = nullptr;
  const bool hz = mhz >= kUnitStep * kUnitStep && mhz / (kUnitStep * kUnitStep) <= kHighestClockMhz;
  const bool khz = mhz >= kHighestClockMhz && mhz / kUnitStep <= kHighestClockMhz;
  if (hz && (!weighed || givesRefresh(mhz / (kUnitStep * kUnitStep)))) {
    meant = mhz / (kUnitStep * kUnitStep);
    unit = "Hz";
  } else if (khz && (!weighed || givesRefresh(mhz / kUnitStep))) {
    meant = mhz / kUnitStep;
    unit = "kHz";
  }
  std::string meantText;
  if (unit) {
    meantText = ClockText(static_cast<std::uint32_t>(meant * kUnitStep + 0.5));
    m.Add(": a clock in "_static)
        .Add(unit)
        .Add(", where the data file takes MHz ("_static)
        .Add(meantText)
        .Add(")"_static);
  } else if (mhz == 0) {
    m.Add(": the driver gets no pixel clock"_static);
  } else if (mhz < 0) {
    m.Add(": a clock cannot be below 0"_static);
  } else if (mhz * kHundredthsPerMhz >= kWordLimit) {
    m.Add(": more than the record's word holds"_static);
  } else if (mhz > kHighestClockMhz) {
    m.Add(": far past any monitor's pixel clock"_static);
  } else {
    return;
  }
  if (mhz != 0) AddClockWord(m.Add(", and the commit writes "_static), written);
  const Diagnostic* d = nullptr;
  bool explained = false;
  const Diagnostic* cause = t.shift != ValueShift::kNone && kClockValue >= t.shiftValue
                                ? ShiftCause(t.shift, t.shiftLine, report, &explained)
                                : nullptr;
  if (explained) return;
  d = report.ReportUnder(cause, RuleId::kBadClock, ValueSpan(t, kClockValue), m);
  if (unit && !cause) report.Fix(d, meantText, false);
}

void CheckZeroSizes(const TimingFacts& t, const FileFacts&, Reporter& report) {
  static const struct {
    std::size_t value;
    const char* what;
  } kSizes[] = {{kHorizontalActiveValue, "a mode of no pixels across"},
                {kHorizontalSyncValue, "no horizontal sync pulse for the monitor to lock to"},
                {kVerticalActiveValue, "a mode of no lines"},
                {kVerticalSyncValue, "no vertical sync pulse for the monitor to lock to"}};
  for (const auto& size : kSizes) {
    if (t.valueCount < size.value || Word(t, size.value) != 0 || !ReadsWhole(t, size.value)) continue;
    Message m;
    AddValueName(m, size.value).Add(" is 0: "_static).Add(size.what);
    Consequence(t, report, size.value, RuleId::kZeroSize, ValueSpan(t, size.value), m);
  }
}

void CheckRefreshRange(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount < kRefreshValue) return;
  const std::int32_t refresh = Word(t, kRefreshValue);
  if ((refresh >= kLowestRefresh && refresh <= kHighestRefresh) || !ReadsWhole(t, kRefreshValue)) return;
  Message m;
  AddValueName(m, kRefreshValue).Add(" is "_static).Number(refresh).Add(" Hz: a monitor takes "_static);
  m.Number(kLowestRefresh)
      .Add(" to "_static)
      .Number(kHighestRefresh)
      .Add(" Hz, and no default rate of the driver picks "_static);
  m.Add(refresh < kLowestRefresh ? "it" : "so high a rate");
  Consequence(t, report, kRefreshValue, RuleId::kRefreshOutOfRange, ValueSpan(t, kRefreshValue), m);
}

void CheckRefreshMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kRefreshValue || !mode.renamed) return;
  const std::uint32_t named = mode.rate;
  const std::int32_t refresh = Word(t, kRefreshValue);
  if (!mode.hasRate || static_cast<long long>(named) == refresh) return;
  Message m;
  m.Add("timing "_static)
      .Quote(t.fullName)
      .Add(" is named for "_static)
      .Number(named)
      .Add(" Hz, but its refresh value (value 8) is "_static);
  m.Number(refresh).Add(": the driver's default rate is tested against value 8, so it is chosen for "_static);
  m.Number(refresh).Add(" Hz"_static);
  Consequence(t, report, kRefreshValue, RuleId::kRefreshMismatch, NameSpan(t), m,
              CauseOnValue(t, report, RuleId::kRefreshOutOfRange, kRefreshValue));
}

void CheckNameSizeMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kVerticalActiveValue || !mode.renamed) return;
  const TimingResolution size = mode.size;
  const std::int32_t width = Word(t, kHorizontalActiveValue);
  const std::int32_t height = Word(t, kVerticalActiveValue);
  if (size.width == 0 || size.height == 0 ||
      (static_cast<long long>(size.width) == width && static_cast<long long>(size.height) == height)) {
    return;
  }
  Message m;
  m.Add("timing "_static)
      .Quote(t.fullName)
      .Add(" is named for "_static)
      .Number(size.width)
      .Add("x"_static)
      .Number(size.height);
  m.Add(", but its body is "_static).Number(width).Add("x"_static).Number(height);
  m.Add(" (values 2 and 9): the commit chooses it for the name's size, and the driver gets the body's"_static);
  const Diagnostic* valueCause =
      CauseOnValue(t, report, RuleId::kZeroSize, width == 0 ? kHorizontalActiveValue : kVerticalActiveValue);
  Consequence(t, report, kVerticalActiveValue, RuleId::kNameSizeMismatch, NameSpan(t), m, valueCause);
}

void CheckTotalMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  static const struct {
    std::size_t active;
    const char* what;
  } kDirections[] = {{kHorizontalActiveValue, "horizontal"}, {kVerticalActiveValue, "vertical"}};
  for (const auto& direction : kDirections) {
    const std::size_t total = direction.active + 4;
    if (t.valueCount < total) continue;
    long long sum = 0;
    for (std::size_t v = direction.active; v < total; ++v) sum += Word(t, v);
    if (sum == Word(t, total)) continue;
    Message m;
    m.Add("the "_static)
        .Add(direction.what)
        .Add(" total (value "_static)
        .Number(static_cast<long long>(total))
        .Add(") is "_static);
    m.Number(Word(t, total)).Add(", but active, front porch, sync and back porch (values "_static);
    m.Number(static_cast<long long>(direction.active)).Add(" to "_static).Number(static_cast<long long>(total - 1));
    m.Add(") add up to "_static).Number(sum);
    const Diagnostic* wrongValue = nullptr;
    for (std::size_t v = direction.active; v < total && !wrongValue; ++v) {
      wrongValue = CauseOnValue(t, report, RuleId::kZeroSize, v);
      if (!wrongValue) wrongValue = CauseOnValue(t, report, RuleId::kNegativeCount, v);
    }
    Consequence(t, report, total, RuleId::kTotalMismatch, ValueSpan(t, total), m, wrongValue);
  }
}

void CheckClockRefreshMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount < kVerticalTotalValue) return;
  const long long clock = static_cast<long long>(t.record.words[kClockValue - 1]);
  const long long horizontal = Word(t, kHorizontalTotalValue);
  const long long vertical = Word(t, kVerticalTotalValue);
  const long long refresh = Word(t, kRefreshValue);
  if (clock <= 0 || horizontal <= 0 || vertical <= 0 || refresh <= 0) return;
  // In hundredths of a hertz, rounded: clock x 10 kHz x 100 over both totals.
  const long long frame = horizontal * vertical;
  const long long rate = (clock * kHertzPerClockUnit * 100 + frame / 2) / frame;
  if (std::llabs(rate - refresh * 100) <= kMostRefreshDifferenceHundredths) return;
  Message m;
  m.Add("a pixel clock of "_static).Number(clock / 100).Add("."_static);
  if (clock % 100 < 10) m.Add("0"_static);
  m.Number(clock % 100)
      .Add(" MHz over "_static)
      .Number(horizontal)
      .Add(" x "_static)
      .Number(vertical)
      .Add(" gives "_static);
  m.Number(rate / 100).Add("."_static);
  if (rate % 100 < 10) m.Add("0"_static);
  m.Number(rate % 100)
      .Add(" Hz, but value 8 says "_static)
      .Number(refresh)
      .Add(": the monitor sees the clock's rate"_static);
  // The mistake in the clock, or in value 8 when it says another rate than the name.
  const Diagnostic* valueCause = CauseOnValue(t, report, RuleId::kBadClock, kClockValue);
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kRefreshOutOfRange, kRefreshValue);
  if (!valueCause) valueCause = report.Find(RuleId::kRefreshMismatch, t.headerLine);
  // A total that is not the sum of its parts gives the clock another rate.
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kTotalMismatch, kHorizontalTotalValue);
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kTotalMismatch, kVerticalTotalValue);
  Consequence(t, report, kRefreshValue, RuleId::kClockRefreshMismatch, NameSpan(t), m, valueCause);
}

const Diagnostic* RejectionOf(const TimingFacts& t, const Reporter& report) {
  if (const Diagnostic* few = report.Find(RuleId::kTooFewValues, t.headerLine)) return few;
  if (t.end == SectionEnd::kCutOffLine) {
    if (const Diagnostic* cut = report.Find(RuleId::kCutOffLine, t.cutOffLine)) return cut;
  }
  if (t.emptyLine != 0) {
    if (const Diagnostic* empty = report.Find(RuleId::kTooFewValues, t.emptyLine)) return empty;
    if (t.emptyIsLongLinesEnd) return report.Find(RuleId::kLongLine, t.emptyLine);
  }
  if (const Diagnostic* range = CauseOnValue(t, report, RuleId::kRefreshOutOfRange, kRefreshValue)) return range;
  return report.Find(RuleId::kRefreshMismatch, t.headerLine);
}

void CheckTimingCutOffLine(const TimingFacts& t, const FileFacts& file, Reporter& report) {
  if (t.end != SectionEnd::kCutOffLine) return;
  Message m;
  m.Quote(t.cutOffText).Add(" is not taken: the last body line of the file needs its line end"_static);
  const Diagnostic* d = report.Report(RuleId::kCutOffLine, Span(t.cutOffLine, t.cutOffColumn, t.cutOffText.size()), m);
  const auto end = t.cutOffColumn + static_cast<std::uint32_t>(t.cutOffLength);
  report.Fix(d, FileLineEnd(file), true, Location(t.cutOffLine, end, end));
  // Without that line the body is short, and the commit never takes the timing.
  if (t.valueCount < kCrtTimingWordCount && t.shift == ValueShift::kNone) {
    report.ReportUnder(d, RuleId::kTooFewValues, NameSpan(t), TooFewValues(t));
  }
}

void CheckNonstandardTiming(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kCrtTimingWordCount || !mode.renamed || !mode.hasRate || mode.rate == 0) return;
  const std::uint32_t rate = mode.rate;
  StandardTiming standard{};
  if (!StandardTimingFor(mode.size.width, mode.size.height, rate, t.headerComment, &standard)) return;
  std::uint32_t words[kCrtTimingWordCount];
  StandardWords(standard, rate, words);
  Message m;
  m.Add("timing "_static).Quote(t.fullName).Add(" is not "_static).Add(TimingMethodName(standard.method));
  if (standard.method == TimingMethod::kDmt) {
    const char id[] = {' ', '0', 'x', kUpperHexDigits[standard.dmtId >> 4], kUpperHexDigits[standard.dmtId & 15], '\0'};
    m.Add(std::string_view(id));  // a local array: copied
  }
  m.Add(":"_static);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    // The rate is the name's; refresh-mismatch holds value 8 against it.
    if (i == kRefreshWord || t.record.words[i] == words[i]) continue;
    m.Add(differ++ ? ", " : " ").Add(kTimingValueNames[i]).Add(" "_static);
    if (i == 0) {
      m.Number(t.record.words[i] / 100).Add("."_static);
      if (t.record.words[i] % 100 < 10) m.Add("0"_static);
      m.Number(t.record.words[i] % 100).Add(" (the standard's "_static).Number(words[i] / 100).Add("."_static);
      if (words[i] % 100 < 10) m.Add("0"_static);
      m.Number(words[i] % 100).Add(")"_static);
      continue;
    }
    m.Number(static_cast<std::int32_t>(t.record.words[i]))
        .Add(" (the standard's "_static)
        .Number(words[i])
        .Add(")"_static);
  }
  if (differ == 0) return;
  m.Add(": tq571res timing writes the standard's section"_static);
  Consequence(t, report, Whole(t), RuleId::kNonstandardTiming, NameSpan(t), m);
}
