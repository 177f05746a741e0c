// Rules over a timing body's values: where they stand and how the record
// reads each.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text_number.h"
#include "settings/settings_store.h"
#include "tool/lint/rules.h"
#include "tool/lint/timing_values.h"
#include "tool/text/text_form.h"
#include "tool/timings/standard_timing.h"

// Handles a timing that ran on into the next section's header because no empty line stood between
// them. If a line of only blanks stands directly before the header, that line is reported and
// fixed; otherwise the header itself is. Either way the report claims the lines down to the last
// one the timing took in.
void CheckUnendedTiming(const TimingFacts& t, const FileFacts& file, Reporter& report) {
  if (t.shift != ValueShift::kSectionHeader) return;
  std::string_view header;
  Location where{};
  std::string_view blanks;  // a line of only blanks just before it, meant as the empty line
  // The text of one kept line without its "\n"; the last line may have none, and then ends where
  // the used part of the body ends. A "\r" before the "\n" stays in, which is why the blank test
  // goes through WithoutLineEnd.
  const auto lineText = [&t](std::size_t i) {
    const char* start = t.body + t.lines[i].start;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', t.used - t.lines[i].start));
    return std::string_view(start, end ? static_cast<std::size_t>(end - start) : t.used - t.lines[i].start);
  };
  for (std::size_t i = 0; i < t.lineCount; ++i) {
    // A long line is kept in several pieces with the same line number; the first match is its
    // first piece, where the header starts.
    if (t.lines[i].line != t.shiftLine) continue;
    header = lineText(i);
    where = SpanOf(t, header);
    // The line before must be the direct neighbour in the file and a line's first piece: the blank
    // tail of a long line does not make that line blank.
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
  // The claim's last line: a cut-off line if there is one, as it comes after the kept lines,
  // otherwise the last kept line, otherwise the header's own.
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

// Turns the kind of shift already found in the facts into one message at the first line whose
// value lands in the wrong place. A section header as the shift belongs to CheckUnendedTiming.
// Only a missing value gets a closer look, as its line may be there but lack the "=".
void CheckMisplacedValue(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.shift != ValueShift::kMissingValue && t.shift != ValueShift::kExtraValue &&
      t.shift != ValueShift::kSwappedValues && t.shift != ValueShift::kReorderedValues) {
    return;
  }
  Message m;
  const std::size_t value = t.shiftValue;
  if (t.shift == ValueShift::kMissingValue) {
    // The missing value's own line, written without "=" ("HSync: 96"), is where the mistake is.
    const std::string_view missingKey = kTimingValueNames[t.missingValue - 1];
    // Starts at 1 because each round looks at the line before the one where the shift shows.
    for (std::size_t i = 1; i < t.lineCount; ++i) {
      if (t.lines[i].line != t.shiftLine || t.lines[i - 1].laterPiece) continue;
      const BodyLineFacts& before = t.lines[i - 1];
      const std::string_view text =
          WithoutLineEnd(std::string_view(t.body + before.start, t.lines[i].start - before.start));
      // The key ends at a colon or a blank: "HSync: 96" gives 5, and its first five characters are
      // compared with the missing value's name.
      const std::size_t keyEnd = text.find_first_of(": \t");
      // Any of these means the line before is not the missing value's, and the general message
      // after the loop is used instead.
      if (text.find('=') != std::string_view::npos || keyEnd == std::string_view::npos ||
          !EqualsIgnoreCase(text.substr(0, keyEnd), missingKey)) {
        break;
      }
      m.Quote(text).Add(" has no \"=\": the reader finds no value on it, so "_static).Quote(t.keyLine);
      m.Add(" is read as "_static);
      AddValueName(m, t.missingValue).Add(", and every value after it one place early"_static);
      const Diagnostic* d = report.Report(RuleId::kMisplacedValue, Span(before.line, before.column, text.size()), m);
      // Only a colon can be exchanged for "=" one for one, at the line's column plus keyEnd. For
      // "HSync 96" the mistake is reported without a fix.
      if (text[keyEnd] == ':') {
        report.Fix(d, "=", false, Span(before.line, before.column + static_cast<std::uint32_t>(keyEnd), 1));
      }
      return;
    }
    m.Add("the keys say "_static);
    AddValueName(m, t.missingValue).Add(" is missing: "_static).Quote(t.keyLine).Add(" is read as value "_static);
    m.Number(static_cast<long long>(value)).Add(", and every value after it one place early"_static);
  } else if (t.shift == ValueShift::kExtraValue) {
    m.Quote(t.keyLine).Add(" is no value of the record here: it is read as "_static);
    AddValueName(m, value).Add(", and every value after it one place late"_static);
  } else if (t.shift == ValueShift::kReorderedValues) {
    m.Add("the keys name every value, but in another order than the record's, and the reader takes values by "
          "their place: "_static);
    m.Quote(t.keyLine).Add(" is read as "_static);
    AddValueName(m, value).Add(": write the lines in the record's order, PixelClock to VPolarity"_static);
  } else {
    m.Quote(t.keyLine).Add(" stands in the place of "_static);
    AddValueName(m, value).Add(", and the line after it in its own: the two trade their values"_static);
  }
  // Shared by all the forms that reach the end: they point at the key where the shift begins. The
  // line without "=" has returned before this, with its own place.
  report.Report(RuleId::kMisplacedValue, Span(t.shiftLine, t.keyColumn, t.keyLine.size()), m);
}

// Looks at lines whose first character is ";". The reader takes values by their "=", so one inside
// a comment moves every later value on by a place. The finding stands at the first "=" itself, and
// the fix puts a colon there.
void CheckEqualsInComment(const TimingFacts& t, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < t.lineCount; ++i) {
    const BodyLineFacts& line = t.lines[i];
    // This piece only: a long line's later pieces are long-line's.
    const char* start = t.body + line.start;
    // A line runs to the start of the next one, or to the end of the used body for the last; the
    // line end is still in it and is taken off only for the message.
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

namespace {

// Shared by CheckTooFewValues and CheckTimingCutOffLine, so that a short body is worded the same
// whether or not a cut-off line made it short.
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

// Tells three cases apart: an empty line that split the body, a last line that was dropped, and a
// body that is simply short. Only the first and the third are reported here.
void CheckTooFewValues(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount >= kCrtTimingWordCount) return;
  // Lines of values found after the empty line show that the body was split, so the finding goes
  // to the empty line and not to the name.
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
    // With a long line as the cause, this finding is put under it and the claim below is made for
    // the long line; otherwise this finding stands alone and makes the claim itself.
    const Diagnostic* d = report.ReportUnder(longLine, RuleId::kTooFewValues, Location(t.emptyLine), empty);
    report.Claim(longLine ? longLine : d, t.emptyLine + 1, t.emptyLine + t.valueLinesAfter, ClaimKind::kErrorsOnly);
    return;
  }
  // A last line the reader drops is the cause; its check says so.
  if (t.end == SectionEnd::kCutOffLine && t.shift == ValueShift::kNone) return;
  Consequence(t, report, Whole(t), RuleId::kTooFewValues, NameSpan(t), TooFewValues(t));
}

// Goes by equalsCount and not by valueCount, as the surplus beyond the record is what it has to
// see.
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

namespace {

// What follows the number the commit reads at the start of a value's text;
// false when no number starts it.
bool TextAfterNumber(const TimingFacts& t, std::size_t value, bool clock, std::string_view* rest) {
  const std::string_view text = ValueText(t, value);
  const char* end = text.data() + text.size();
  const char* stop = text.data();
  if (clock) {
    // A clock may have a fraction, so it is read as a real; any status but kNumber, one out of
    // range included, counts as no number here.
    if (ReadRealDecimal(text.data(), end, &stop).status != RealStatus::kNumber) return false;
  } else {
    ReadSignedDecimal(text.data(), end, &stop);
  }
  // The reader has not moved, so the text starts with no number: "1024px" leaves "px", while "px"
  // alone ends here.
  if (stop == text.data()) return false;
  *rest = std::string_view(stop, static_cast<std::size_t>(end - stop));
  return true;
}

// A number with its unit after it ("1024px", "60 Hz", "25.175 MHz"), which
// the commit reads as the number: it writes what was meant, so it is no
// mistake. Only the units of the values count: "80O" is a mistyped 800.
bool NumberWithUnit(const TimingFacts& t, std::size_t value, bool clock) {
  std::string_view unit;
  // A bare number has no unit and gives false; the caller has already let it pass through
  // ReadsWhole.
  if (!TextAfterNumber(t, value, clock, &unit) || unit.empty()) return false;
  while (!unit.empty() && IsBlank(unit.front())) unit.remove_prefix(1);
  // A clock's unit must be MHz, as the data file counts it; a count's, one of a count's.
  if (clock) return EqualsIgnoreCase(unit, "MHz");
  for (const char* known : {"px", "pixels", "lines", "Hz"}) {
    if (EqualsIgnoreCase(unit, known)) return true;
  }
  return false;
}

// A number with the next value's key after it on its line ("96 HBackPorch=48"):
// the commit reads the number, and the next value after that "=", so both
// are read as meant.
bool NumberBeforeNextKey(const TimingFacts& t, std::size_t value, bool clock) {
  std::string_view rest;
  // The blank is required: in "96HBackPorch=48" the letters run on from the number and are not
  // taken for a key.
  if (!TextAfterNumber(t, value, clock, &rest) || rest.empty() || !IsBlank(rest.front())) return false;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  std::size_t key = 0;
  while (key < rest.size() && ((rest[key] >= 'A' && rest[key] <= 'Z') || (rest[key] >= 'a' && rest[key] <= 'z'))) ++key;
  // The "=" has to follow the letters directly. For "HBackPorch=48" the count stops at 10, where
  // the "=" stands.
  return key != 0 && key < rest.size() && rest[key] == '=';
}

}  // namespace

// Goes through the clock, counts and rate in turn, lets pass what reads as it was meant, and
// reports the rest with the number the commit writes. Two kinds of text get a fix, a clock with a
// decimal comma and a whole value with a fraction; what is left goes through Consequence.
void CheckBadNumbers(const TimingFacts& t, const FileFacts&, Reporter& report) {
  for (std::size_t value = 1; value <= t.valueCount; ++value) {
    const TimingValueKind kind = KindOfTimingValue(value);
    // Polarities are words and not numbers; CheckBadPolarities judges them.
    if (kind == TimingValueKind::kPolarity) continue;
    if (ReadsWhole(t, value)) continue;
    if (NumberWithUnit(t, value, kind == TimingValueKind::kClock)) continue;
    if (NumberBeforeNextKey(t, value, kind == TimingValueKind::kClock)) continue;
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
    // One comma, with a number before it and something after it: in "25,175" the comma is at 2 and
    // "25" reads as a number, so the fix gives 25.175. A second comma rules this out.
    const bool decimalComma = kind == TimingValueKind::kClock && comma != std::string_view::npos && comma > 0 &&
                              comma + 1 < text.size() && text.find(',', comma + 1) == std::string_view::npos &&
                              ReadRealDecimal(text.data(), text.data() + comma).status == RealStatus::kNumber;
    // From the shifted value on, a text was written for another value, so a fix made for this one
    // would change the wrong thing.
    const bool shifted = t.shift != ValueShift::kNone && value >= t.shiftValue;
    if (decimalComma && !shifted) {
      report.Fix(report.Report(RuleId::kBadNumber, ValueSpan(t, value), m), ".", false,
                 SpanOf(t, text.substr(comma, 1)));
      continue;
    }
    // A count or rate with a fraction (59.94): the commit drops it, so the
    // whole number nearest is what was meant.
    const char* stop = text.data();
    const RealResult real = ReadRealDecimal(text.data(), text.data() + text.size(), &stop);
    // The whole text must be the number, or the fix would throw away what follows it. The range
    // test also keeps the cast below within what the integer can hold.
    if (kind != TimingValueKind::kClock && !shifted && !text.empty() && real.status == RealStatus::kNumber &&
        stop == text.data() + text.size() && real.value >= 0 && real.value < kWordLimit) {
      // Adding a half and cutting rounds to the nearest: 59.94 becomes 60.44 and then 60, while
      // 59.4 becomes 59.9 and then 59.
      const auto nearest = static_cast<long long>(real.value + 0.5);
      m.Add(": write "_static).Number(nearest);
      report.Fix(report.Report(RuleId::kBadNumber, ValueSpan(t, value), m), std::to_string(nearest), false);
      continue;
    }
    Consequence(t, report, value, RuleId::kBadNumber, ValueSpan(t, value), m);
  }
}

// Compares each polarity text with the two accepted words, whatever their case. The message names
// the word the commit falls back on, taken from the record: anything but 0 is the positive one.
void CheckBadPolarities(const TimingFacts& t, const FileFacts&, Reporter& report) {
  // PolarityText is given the end of the used body, so that a value near the end has a limit to
  // its characters.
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

// Reads each count with its sign to find those below 0, then shows the same 32 bits without it: -1
// is what the driver reads as 4294967295.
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

// Weighs the clock in three steps. A plain number in range passes at once, a number that gives the
// body's own refresh passes next, and what is left is tried as Hz or kHz before it is called zero,
// negative or too large. A unit that fits brings a fix in MHz, unless a shift is the cause.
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
  // A text that reads whole but is beyond the reader's range has no usable value; the word limit
  // stands in for it, so that it counts as too large.
  const double mhz = clock.status == RealStatus::kNumber ? clock.value : kWordLimit;
  // The unit follows from the totals and the refresh where the body has
  // them: a clock is in kHz only where the value over 1,000 gives the
  // refresh and the value as MHz does not; by its size only where they are
  // missing.
  const long long horizontal = t.valueCount >= kHorizontalTotalValue ? Word(t, kHorizontalTotalValue) : 0;
  const long long vertical = t.valueCount >= kVerticalTotalValue ? Word(t, kVerticalTotalValue) : 0;
  const long long refresh = t.valueCount >= kRefreshValue ? Word(t, kRefreshValue) : 0;
  // All three must be above 0: the totals are multiplied into a divisor, and the refresh is what
  // the result is held against.
  const bool weighed = horizontal > 0 && vertical > 0 && refresh > 0;
  // Uses the same tolerance as CheckClockRefreshMismatch. With totals of 800 and 525 and a refresh
  // of 60, 25.175 gives 59.94 Hz and fits, while 25175 taken as MHz gives about 59940 and does
  // not.
  const auto givesRefresh = [&](double clockMhz) {
    const double rate = clockMhz * kHertzPerMhz / static_cast<double>(horizontal * vertical);
    return std::fabs(rate - static_cast<double>(refresh)) * 100 <= kMostRefreshDifferenceHundredths;
  };
  // A clock that agrees with the totals and refresh is right as written, even above the highest
  // clock, as long as the record's word can hold it.
  if (weighed && mhz > 0 && mhz * kHundredthsPerMhz < kWordLimit && givesRefresh(mhz)) return;
  Message m;
  AddValueName(m, kClockValue).Add(" is "_static).Quote(text);
  // A clock in Hz or kHz, when what it means in MHz is one a monitor takes.
  double meant = 0;
  const char* unit = nullptr;
  const bool hz = mhz >= kUnitStep * kUnitStep && mhz / (kUnitStep * kUnitStep) <= kHighestClockMhz;
  const bool khz = mhz >= kHighestClockMhz && mhz / kUnitStep <= kHighestClockMhz;
  // Hz is tried before kHz, so it wins where both would fit. With totals and refresh at hand the
  // size alone does not decide: the converted clock must also give the refresh.
  if (hz && (!weighed || givesRefresh(mhz / (kUnitStep * kUnitStep)))) {
    meant = mhz / (kUnitStep * kUnitStep);
    unit = "Hz";
  } else if (khz && (!weighed || givesRefresh(mhz / kUnitStep))) {
    meant = mhz / kUnitStep;
    unit = "kHz";
  }
  std::string meantText;
  if (unit) {
    // ClockText is handed whole thousandths of a megahertz, rounded: 25.175 becomes 25175.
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
  // Left out for a clock of 0, where the message has already said what the driver gets.
  if (mhz != 0) AddClockWord(m.Add(", and the commit writes "_static), written);
  const Diagnostic* d = nullptr;
  bool explained = false;
  // The clock counts as shifted only if the shift starts at or before it; then the text may have
  // been meant for another value.
  const Diagnostic* cause = t.shift != ValueShift::kNone && kClockValue >= t.shiftValue
                                ? ShiftCause(t.shift, t.shiftLine, report, &explained)
                                : nullptr;
  // The shift's own finding already accounts for this clock, so a second one is not made.
  if (explained) return;
  d = report.ReportUnder(cause, RuleId::kBadClock, ValueSpan(t, kClockValue), m);
  // The fix needs a known unit and no shift behind it: converting a text that belongs to another
  // value would not mend the clock.
  if (unit && !cause) report.Fix(d, meantText, false);
}

// Checks the two active sizes and the two syncs. CheckNameSizeMismatch and CheckTotalMismatch look
// these findings up as causes of their own.
void CheckZeroSizes(const TimingFacts& t, const FileFacts&, Reporter& report) {
  static const struct {
    std::size_t value;
    const char* what;
  } kSizes[] = {{kHorizontalActiveValue, "a mode of no pixels across"},
                {kHorizontalSyncValue, "no horizontal sync pulse for the monitor to lock to"},
                {kVerticalActiveValue, "a mode of no lines"},
                {kVerticalSyncValue, "no vertical sync pulse for the monitor to lock to"}};
  for (const auto& size : kSizes) {
    // ReadsWhole separates a written 0 from a text that merely reads as 0, which CheckBadNumbers
    // reports.
    if (t.valueCount < size.value || Word(t, size.value) != 0 || !ReadsWhole(t, size.value)) continue;
    Message m;
    AddValueName(m, size.value).Add(" is 0: "_static).Add(size.what);
    Consequence(t, report, size.value, RuleId::kZeroSize, ValueSpan(t, size.value), m);
  }
}

void CheckZeroPorches(const TimingFacts& t, const FileFacts&, Reporter& report) {
  static const struct {
    std::size_t value;
    const char* what;
  } kPorches[] = {{kHorizontalSyncValue - 1, "the line's picture runs into its sync pulse"},
                  {kHorizontalSyncValue + 1, "the line's picture starts as its sync pulse ends"}};
  // Not the frame's: flat panels take a vertical porch of 0 (their EDIDs give one).
  for (const auto& porch : kPorches) {
    if (t.valueCount < porch.value || Word(t, porch.value) != 0 || !ReadsWhole(t, porch.value)) continue;
    Message m;
    AddValueName(m, porch.value).Add(" is 0: "_static).Add(porch.what).Add(", and the monitor has no time to retrace"_static);
    Consequence(t, report, porch.value, RuleId::kZeroPorch, ValueSpan(t, porch.value), m);
  }
}

// Reports a last body line that the reader dropped for want of a line end, and offers to add one.
// If the dropped line leaves the body short, that is reported here too, under the same cause, and
// CheckTooFewValues keeps quiet.
void CheckTimingCutOffLine(const TimingFacts& t, const FileFacts& file, Reporter& report) {
  if (t.end != SectionEnd::kCutOffLine) return;
  Message m;
  m.Quote(t.cutOffText).Add(" is not taken: the last body line of the file needs its line end"_static);
  const Diagnostic* d = report.Report(RuleId::kCutOffLine, Span(t.cutOffLine, t.cutOffColumn, t.cutOffText.size()), m);
  // The column just past the line's text, taken from cutOffLength: a line at column 1 with a
  // length of 12 ends at 13. Start and end of the fix are the same, so the line end is inserted
  // and no character is replaced.
  const auto end = t.cutOffColumn + static_cast<std::uint32_t>(t.cutOffLength);
  report.Fix(d, FileLineEnd(file), true, Location(t.cutOffLine, end, end));
  // Without that line the body is short, and the commit never takes the timing.
  if (t.valueCount < kCrtTimingWordCount && t.shift == ValueShift::kNone) {
    report.ReportUnder(d, RuleId::kTooFewValues, NameSpan(t), TooFewValues(t));
  }
}
