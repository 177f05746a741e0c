// The checks, grouped by what they look at, and the tables that run them,
// made from the rows of checks.def. Within a group a check runs after the
// checks whose findings it reads, causes first, so that a consequence
// finds the diagnostic it belongs to; it can find no other's.
#pragma once

#include <cstddef>

#include "tool/lint/facts.h"
#include "tool/lint/report.h"

template <class Facts>
struct RuleRow {
  RuleId rule;  // kRuleIdCount: the load's failure, whichever rule it is
  void (*check)(const Facts& facts, const FileFacts& file, Reporter& report);
  RuleSet reads;  // the rule itself and those its row names
};

template <class Facts>
struct RuleGroup {
  const RuleRow<Facts>* rows;
  std::size_t count;
};

template <class Facts>
void RunRules(const RuleGroup<Facts>& group, const Facts& facts, const FileFacts& file, Reporter& report) {
  for (std::size_t i = 0; i < group.count && !report.OutOfMemory(); ++i) {
    const RuleRow<Facts>& row = group.rows[i];
    if (row.rule == RuleId::kRuleIdCount || report.Enabled(row.rule) || RuleOf(row.rule).severity == Severity::kError) {
      report.Reading(&row.reads);
      row.check(facts, file, report);
      report.Reading(nullptr);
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
// After the walk, over the whole file.
extern const RuleGroup<FileFacts> kEndRules;
// The load's failure (explain_failure.cpp), as the error of its rule under
// the cause it may have.
extern const RuleGroup<FileFacts> kFailureRules;
// Then what may follow from the load's failure, which is reported by now.
extern const RuleGroup<FileFacts> kAfterFailureRules;

// The checks are declared from their rows in rule_groups.cpp and defined
// in rules_lines.cpp, rules_header.cpp, rules_monitors.cpp,
// rules_timing_values.cpp, rules_timing_rates.cpp and explain_failure.cpp.

// The line end the file's own lines have: CR LF when it has any, else LF.
const char* FileLineEnd(const FileFacts& file);
