// Rules over a timing's totals, rates and name: what the values make
// together, held against the name and the standards.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text_number.h"
#include "settings/settings_store.h"
#include "tool/lint/rules.h"
#include "tool/lint/timing_values.h"
#include "tool/text/text_form.h"
#include "tool/timings/standard_timing.h"
#include "tool/timings/video_formats.h"

namespace {

// Divides a line rate in hertz down to whole kilohertz; half of it, 500, is what
// CheckRefreshMismatch adds to round to the nearest.
constexpr long long kHertzPerKilohertz = 1000;

}  // namespace

// Splits on what ModeOfName made of the name. A name it did not rename is reported with the part
// it lacks, the colon or the lower-case "x"; a renamed one is reported only when the size read
// from it has a 0. CheckNameSizeMismatch skips both kinds of name, so this is the rule that speaks
// of them.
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
  // Both sides have to be nonzero: a name that yields a width but no height is reported as well.
  if (named.size.width != 0 && named.size.height != 0) return;
  m.Add("timing name "_static).Quote(t.fullName).Add(" becomes "_static).Quote(named.name);
  m.Add(", which never matches a resolution (names read T:WxHxR)"_static);
  report.Report(RuleId::kUnrenamedTiming, NameSpan(t), m);
}

// Judges value 8 alone, without the name or the clock. CheckRefreshMismatch and
// CheckClockRefreshMismatch look this finding up, so that a bad value 8 can be named as the cause
// of what they see.
void CheckRefreshRange(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount < kRefreshValue) return;
  const std::int32_t refresh = Word(t, kRefreshValue);
  // A text that does not read whole is a matter for CheckBadNumbers: the number taken from its
  // start is not what was written, so its range says little.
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

// Holds value 8 against the rate in the name, with two outcomes. When value 8 is the line rate in
// kHz, the finding stands at the value and carries a fix; otherwise it stands at the name, under a
// cause if value 8 already has one. CheckClockRefreshMismatch therefore looks for it in both
// places.
void CheckRefreshMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kRefreshValue || !mode.renamed) return;
  const std::uint32_t named = mode.rate;
  const std::int32_t refresh = Word(t, kRefreshValue);
  // Widened before comparing: the rate is unsigned and the value signed, so a value of -1 would
  // otherwise be compared as 4294967295.
  if (!mode.hasRate || static_cast<long long>(named) == refresh) return;
  // The line rate in kHz where the frame's rate belongs: the cause is the value, which says what to write.
  const long long clock = static_cast<long long>(t.record.words[kClockValue - 1]);
  const long long total = t.valueCount >= kHorizontalTotalValue ? Word(t, kHorizontalTotalValue) : 0;
  // The total is a divisor and must be above 0. A refresh of 0 is kept out too, as a very low
  // clock gives a line rate of 0 kHz, which would match it.
  if (clock > 0 && total > 0 && refresh > 0 && ReadsWhole(t, kRefreshValue)) {
    // The clock word counts steps of 10 kHz: 14850 over a horizontal total of 2200 is 148500000 /
    // 2200 = 67500 Hz.
    const long long lineHertz = clock * kHertzPerClockUnit / total;
    const long long lineKilohertz = lineHertz / kHertzPerKilohertz;
    // Value 8 may hold the line rate cut off or rounded, and either counts as a match: 67500 Hz
    // gives 67 and 68.
    const long long rounded = (lineHertz + kHertzPerKilohertz / 2) / kHertzPerKilohertz;
    if (refresh == lineKilohertz || refresh == rounded) {
      Message m;
      AddValueName(m, kRefreshValue).Add(" is "_static).Number(refresh).Add(": the line rate in kHz ("_static);
      m.Number(lineHertz / kHertzPerKilohertz).Add("."_static);
      // The decimals are cut, not rounded. 48077 Hz leaves 77 and then 7, which needs the 0 before
      // it to print as 48.07 and not 48.7.
      const long long hundredths = lineHertz % kHertzPerKilohertz / 10;
      if (hundredths < 10) m.Add("0"_static);
      m.Number(hundredths).Add(" kHz), where the frame's rate belongs: the timing is named for "_static);
      m.Number(named).Add(" Hz; write "_static).Number(named);
      const Diagnostic* d =
          Consequence(t, report, kRefreshValue, RuleId::kRefreshMismatch, ValueSpan(t, kRefreshValue), m);
      report.Fix(d, std::to_string(named), false);
      return;
    }
  }
  Message m;
  m.Add("timing "_static)
      .Quote(t.fullName)
      .Add(" is named for "_static)
      .Number(named)
      .Add(" Hz, but its refresh value (value 8) is "_static);
  m.Number(refresh).Add(": the driver's default rate is tested against value 8, so it is chosen for "_static);
  m.Number(refresh).Add(" Hz"_static);
  // A refresh value out of range, or with a fraction the commit drops, is the mistake.
  const Diagnostic* valueCause = CauseOnValue(t, report, RuleId::kRefreshOutOfRange, kRefreshValue);
  if (!valueCause) valueCause = RefreshNumberCause(t, report);
  Consequence(t, report, kRefreshValue, RuleId::kRefreshMismatch, NameSpan(t), m, valueCause);
}

// Needs the body only as far as value 9, so a timing that ends early is still compared. Either
// side differing is enough for a finding.
void CheckNameSizeMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kVerticalActiveValue || !mode.renamed) return;
  const TimingResolution size = mode.size;
  const std::int32_t width = Word(t, kHorizontalActiveValue);
  const std::int32_t height = Word(t, kVerticalActiveValue);
  // A 0 in the name's size is already CheckUnrenamedTiming's finding. The widening keeps a
  // negative value from equalling a large unsigned size.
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
  // One side is asked for a cause: the width if it is 0, otherwise the height. With neither at 0,
  // CheckZeroSizes has reported nothing there and the finding stands by itself.
  const Diagnostic* valueCause =
      CauseOnValue(t, report, RuleId::kZeroSize, width == 0 ? kHorizontalActiveValue : kVerticalActiveValue);
  Consequence(t, report, kVerticalActiveValue, RuleId::kNameSizeMismatch, NameSpan(t), m, valueCause);
}

// Takes the two directions apart, so a timing can get a finding for each. 640 + 16 + 96 + 48
// against a total of 800 passes.
void CheckTotalMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  static const struct {
    std::size_t active;
    const char* what;
  } kDirections[] = {{kHorizontalActiveValue, "horizontal"}, {kVerticalActiveValue, "vertical"}};
  for (const auto& direction : kDirections) {
    // Rests on the record's order: active, front porch, sync, back porch and total stand in a row,
    // so value 2 leads to 6 and value 9 to 13.
    const std::size_t total = direction.active + 4;
    if (t.valueCount < total) continue;
    // Wide enough that four 32-bit values cannot overflow it; negative parts are added with their
    // sign.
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
    // Stops at the first part that has a finding of its own, since the mismatch is put under a
    // single cause.
    for (std::size_t v = direction.active; v < total && !wrongValue; ++v) {
      wrongValue = CauseOnValue(t, report, RuleId::kZeroSize, v);
      if (!wrongValue) wrongValue = CauseOnValue(t, report, RuleId::kNegativeCount, v);
    }
    Consequence(t, report, total, RuleId::kTotalMismatch, ValueSpan(t, total), m, wrongValue);
  }
}

// Works out the frame rate the clock really gives and compares it with value 8, in whole
// hundredths of a hertz. It then goes down a chain of possible causes and keeps the first one
// found, so the order of the look-ups decides which finding this one is put under. The rules that
// report those causes have to run before it.
void CheckClockRefreshMismatch(const TimingFacts& t, const FileFacts&, Reporter& report) {
  if (t.valueCount < kVerticalTotalValue) return;
  const long long clock = static_cast<long long>(t.record.words[kClockValue - 1]);
  const long long horizontal = Word(t, kHorizontalTotalValue);
  const long long vertical = Word(t, kVerticalTotalValue);
  const long long refresh = Word(t, kRefreshValue);
  // The totals are divisors, and without a positive clock and refresh there are no two rates to
  // compare.
  if (clock <= 0 || horizontal <= 0 || vertical <= 0 || refresh <= 0) return;
  // In hundredths of a hertz, rounded: clock x 10 kHz x 100 over both totals.
  const long long frame = horizontal * vertical;
  // Half the frame is added to round to the nearest: a clock word of 2517 over 800 x 525 gives
  // (2517000000 + 210000) / 420000 = 5993, which is 59.93 Hz and 7 hundredths away from a refresh
  // of 60.
  const long long rate = (clock * kHertzPerClockUnit * 100 + frame / 2) / frame;
  if (std::llabs(rate - refresh * 100) <= kMostRefreshDifferenceHundredths) return;
  Message m;
  m.Add("a pixel clock of "_static).Number(clock / 100).Add("."_static);
  // Keeps two decimals: a word of 2505 prints as 25.05.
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
  // A clock in another unit ("25175 kHz") is read as a number of megahertz.
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kBadNumber, kClockValue);
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kRefreshOutOfRange, kRefreshValue);
  if (!valueCause) valueCause = RefreshNumberCause(t, report);
  // CheckRefreshMismatch reports at the name or, for a line rate in kHz, at value 8; the two
  // look-ups cover both places.
  if (!valueCause) valueCause = report.Find(RuleId::kRefreshMismatch, t.headerLine);
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kRefreshMismatch, kRefreshValue);
  // A total that is not the sum of its parts gives the clock another rate.
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kTotalMismatch, kHorizontalTotalValue);
  if (!valueCause) valueCause = CauseOnValue(t, report, RuleId::kTotalMismatch, kVerticalTotalValue);
  Consequence(t, report, kRefreshValue, RuleId::kClockRefreshMismatch, NameSpan(t), m, valueCause);
}

// Finds a sync and back porch that hold each other's standard numbers: with a standard sync of 96
// and back porch of 48, a body with 48 and 96 is reported. CheckNonstandardTiming sees the same
// two values as differences and puts its finding under this one.
void CheckSwappedSync(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kCrtTimingWordCount || !mode.renamed || !mode.hasRate || mode.rate == 0) return;
  StandardTiming standard{};
  if (!NamedStandardTiming(mode.size.width, mode.size.height, mode.rate, t.headerComment, &standard)) return;
  std::uint32_t words[kCrtTimingWordCount];
  StandardWords(standard, mode.rate, words);
  for (const std::size_t sync : {kHorizontalSyncValue, kVerticalSyncValue}) {
    // Values count from 1 and words from 0, hence the "- 1" at each index below.
    const std::size_t back = sync + 1;
    const std::uint32_t standardSync = words[sync - 1];
    const std::uint32_t standardBack = words[back - 1];
    // Equal standard numbers cannot show a swap. Otherwise both have to match crosswise, as one
    // changed value alone is no exchange.
    if (standardSync == standardBack || t.record.words[sync - 1] != standardBack ||
        t.record.words[back - 1] != standardSync) {
      continue;
    }
    Message m;
    AddValueName(m, sync).Add(" is "_static).Number(standardBack).Add(" and "_static);
    AddValueName(m, back).Add(" is "_static).Number(standardSync).Add(": "_static);
    m.Add(TimingMethodName(standard.method)).Add(" has them the other way round, a sync of "_static);
    m.Number(standardSync).Add(" and a back porch of "_static).Number(standardBack);
    m.Add(": the monitor sees the pulse where the blanking should be"_static);
    Consequence(t, report, sync, RuleId::kSwappedSync, ValueSpan(t, sync), m);
  }
}

// Writes the message while it compares, one entry for each differing word, and drops it if nothing
// differed. Only a full record whose name gives a nonzero rate and leads to a standard is
// compared.
void CheckNonstandardTiming(const TimingFacts& t, const FileFacts&, Reporter& report) {
  const NamedMode mode = ModeOfName(t.fullName);
  if (t.valueCount < kCrtTimingWordCount || !mode.renamed || !mode.hasRate || mode.rate == 0) return;
  const std::uint32_t rate = mode.rate;
  StandardTiming standard{};
  if (!NamedStandardTiming(mode.size.width, mode.size.height, rate, t.headerComment, &standard)) return;
  std::uint32_t words[kCrtTimingWordCount];
  StandardWords(standard, rate, words);
  Message m;
  m.Add("timing "_static).Quote(t.fullName).Add(" is not "_static).Add(TimingMethodName(standard.method));
  if (standard.method == TimingMethod::kDmt) {
    // Splits the id into its two hex digits: 0x52 gives "5" from the shift and "2" from the mask.
    // The shifted part is used as an index without a mask, so the id has to fit in eight bits.
    const char id[] = {' ', '0', 'x', kUpperHexDigits[standard.dmtId >> 4], kUpperHexDigits[standard.dmtId & 15], '\0'};
    m.Add(std::string_view(id));  // a local array: copied
  }
  m.Add(":"_static);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    // The rate is the name's; refresh-mismatch holds value 8 against it.
    if (i == kRefreshWord || t.record.words[i] == words[i]) continue;
    m.Add(differ++ ? ", " : " ").Add(kTimingValueNames[i]).Add(" "_static);
    // Word 0 is the clock in hundredths of a megahertz, printed with its point: 14850 becomes
    // 148.50.
    if (i == 0) {
      m.Number(t.record.words[i] / 100).Add("."_static);
      if (t.record.words[i] % 100 < 10) m.Add("0"_static);
      m.Number(t.record.words[i] % 100).Add(" (the standard's "_static).Number(words[i] / 100).Add("."_static);
      if (words[i] % 100 < 10) m.Add("0"_static);
      m.Number(words[i] % 100).Add(")"_static);
      continue;
    }
    // Shown with its sign, so a count written as -3 appears as -3 and not as 4294967293.
    m.Number(static_cast<std::int32_t>(t.record.words[i]))
        .Add(" (the standard's "_static)
        .Number(words[i])
        .Add(")"_static);
  }
  if (differ == 0) return;
  m.Add(": tq571res timing writes the standard's section"_static);
  // Two lines swapped are the cause, named at the sync.
  const Diagnostic* swapped = CauseOnValue(t, report, RuleId::kSwappedSync, kHorizontalSyncValue);
  if (!swapped) swapped = CauseOnValue(t, report, RuleId::kSwappedSync, kVerticalSyncValue);
  // Passes Whole(t) where most rules pass one value's number, because the differences can be
  // spread over the body.
  Consequence(t, report, Whole(t), RuleId::kNonstandardTiming, NameSpan(t), m, swapped);
}
