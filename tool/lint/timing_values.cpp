#include "tool/lint/timing_values.h"

#include <cstring>

#include "common/text_number.h"
#include "tool/text/text_form.h"
#include "tool/timings/mode_text.h"
#include "tool/timings/standard_timing.h"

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
const Diagnostic* Consequence(const TimingFacts& t, Reporter& report, std::size_t value, RuleId rule, Location line,
                              const Message& m, const Diagnostic* valueCause) {
  bool explained = false;
  const Diagnostic* cause = value >= t.shiftValue ? ShiftCause(t.shift, t.shiftLine, report, &explained) : nullptr;
  if (explained) return nullptr;
  return report.ReportUnder(cause ? cause : valueCause, rule, line, m);
}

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
      // At the line out of its place, or at the missing value's own line above it, written without "=".
      if (const Diagnostic* at = report.Find(RuleId::kMisplacedValue, line)) return at;
      return line > 1 ? report.Find(RuleId::kMisplacedValue, line - 1) : nullptr;
    case ValueShift::kExtraValue:
    case ValueShift::kSwappedValues:
    case ValueShift::kReorderedValues:
      return report.Find(RuleId::kMisplacedValue, line);
    case ValueShift::kNone:
      break;
  }
  return nullptr;
}

const Diagnostic* RefreshNumberCause(const TimingFacts& t, const Reporter& report) {
  if (t.shift != ValueShift::kNone && kRefreshValue >= t.shiftValue) return nullptr;
  return CauseOnValue(t, report, RuleId::kBadNumber, kRefreshValue);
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
  if (const Diagnostic* fraction = RefreshNumberCause(t, report)) return fraction;
  if (const Diagnostic* lineRate = CauseOnValue(t, report, RuleId::kRefreshMismatch, kRefreshValue)) return lineRate;
  return report.Find(RuleId::kRefreshMismatch, t.headerLine);
}
