// The rules, grouped by what they look at, and the tables that run them:
// a rule is one function here and one row of its group's table
// (rule_groups.cpp). Within a group the rows run in order, causes first,
// so that a consequence finds the diagnostic it belongs to.
#pragma once

#include <cstddef>

#include "tool/lint/facts.h"
#include "tool/lint/report.h"

template <class Facts>
struct RuleRow {
  RuleId rule;
  void (*check)(const Facts& facts, const FileFacts& file, Reporter& report);
};

template <class Facts>
struct RuleGroup {
  const RuleRow<Facts>* rows;
  std::size_t count;
};

template <class Facts>
void RunRules(const RuleGroup<Facts>& group, const Facts& facts, const FileFacts& file, Reporter& report) {
  for (std::size_t i = 0; i < group.count && !report.OutOfMemory(); ++i) {
    if (report.Enabled(group.rows[i].rule) || RuleOf(group.rows[i].rule).severity == Severity::kError) {
      group.rows[i].check(facts, file, report);
    }
  }
}

// Before the walk, over the file's facts: its line ends, a byte-order mark.
extern const RuleGroup<FileFacts> kStartRules;
// Each physical line once it is complete.
extern const RuleGroup<LineFacts> kLineRules;
// Each line outside the sections that is no header or section.
extern const RuleGroup<TopLevelFacts> kTopLevelRules;
extern const RuleGroup<HeaderFacts> kHeaderRules;
extern const RuleGroup<MonitorFacts> kMonitorRules;
extern const RuleGroup<TimingFacts> kTimingRules;
// After the walk, over the whole file; the load failure last.
extern const RuleGroup<FileFacts> kEndRules;

// rules_lines.cpp
void CheckLineEnds(const FileFacts&, const FileFacts&, Reporter&);
void CheckByteOrderMark(const FileFacts&, const FileFacts&, Reporter&);
void CheckLongLine(const LineFacts&, const FileFacts&, Reporter&);
void CheckNulInLine(const LineFacts&, const FileFacts&, Reporter&);
void CheckIgnoredLine(const TopLevelFacts&, const FileFacts&, Reporter&);
void CheckAfterEndMark(const FileFacts&, const FileFacts&, Reporter&);

// rules_header.cpp
void CheckHeaderWithoutValue(const HeaderFacts&, const FileFacts&, Reporter&);
void CheckUnclosedQuote(const HeaderFacts&, const FileFacts&, Reporter&);
void CheckHeaderTrailingBlank(const HeaderFacts&, const FileFacts&, Reporter&);
void CheckBadDefMode(const FileFacts&, const FileFacts&, Reporter&);
void CheckUnknownBusType(const FileFacts&, const FileFacts&, Reporter&);

// rules_monitors.cpp
void CheckUnendedMonitor(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckEmptyMonitor(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckEmptyName(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckNameTrailingBlank(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckUtf8Name(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckModeWithoutValue(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckCommentAsMode(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckForeignComment(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckModeTrailingBlank(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckMonitorCutOffLine(const MonitorFacts&, const FileFacts&, Reporter&);
void CheckNoDefaultMode(const FileFacts&, const FileFacts&, Reporter&);
void CheckNoMonitor(const FileFacts&, const FileFacts&, Reporter&);
void CheckUnusedTimings(const FileFacts&, const FileFacts&, Reporter&);
void CheckNoSuchTiming(const FileFacts&, const FileFacts&, Reporter&);

// rules_timings.cpp
void CheckUnendedTiming(const TimingFacts&, const FileFacts&, Reporter&);
void CheckEqualsInComment(const TimingFacts&, const FileFacts&, Reporter&);
void CheckUnrenamedTiming(const TimingFacts&, const FileFacts&, Reporter&);
void CheckTooFewValues(const TimingFacts&, const FileFacts&, Reporter&);
void CheckTooManyValues(const TimingFacts&, const FileFacts&, Reporter&);
void CheckBadNumbers(const TimingFacts&, const FileFacts&, Reporter&);
void CheckBadPolarities(const TimingFacts&, const FileFacts&, Reporter&);
void CheckNegativeCounts(const TimingFacts&, const FileFacts&, Reporter&);
void CheckRefreshMismatch(const TimingFacts&, const FileFacts&, Reporter&);
void CheckNameSizeMismatch(const TimingFacts&, const FileFacts&, Reporter&);
void CheckTotalMismatch(const TimingFacts&, const FileFacts&, Reporter&);
void CheckClockRefreshMismatch(const TimingFacts&, const FileFacts&, Reporter&);
void CheckTimingCutOffLine(const TimingFacts&, const FileFacts&, Reporter&);
void CheckNonstandardTiming(const TimingFacts&, const FileFacts&, Reporter&);

// explain_failure.cpp
void ExplainLoadFailure(const FileFacts&, const FileFacts&, Reporter&);

// The line end the file's own lines have: CR LF when it has any, else LF.
const char* FileLineEnd(const FileFacts& file);

// Whether text names a timing section whose lines another section took.
bool NamesSwallowedSection(const FileFacts& file, std::string_view text);

// The diagnostic of what shifted a timing's values, when it is reported;
// *explained when another section's lines explain it whole (rules_timings.cpp).
const Diagnostic* ShiftCause(ValueShift shift, std::uint32_t line, const Reporter& report, bool* explained);

// The timing name nearest to text, when one is near enough to be a slip;
// empty otherwise (rules_monitors.cpp).
std::string_view NearestTimingName(const FileFacts& file, std::string_view text);
