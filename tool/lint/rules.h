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
// rules_timings.cpp and explain_failure.cpp.

// The line end the file's own lines have: CR LF when it has any, else LF.
const char* FileLineEnd(const FileFacts& file);

// Whether text names a timing section whose lines another section took.
bool NamesSwallowedSection(const FileFacts& file, std::string_view text);

// The diagnostic of what shifted a timing's values, when it is reported;
// *explained when another section's lines explain it whole (rules_timings.cpp).
const Diagnostic* ShiftCause(ValueShift shift, std::uint32_t line, const Reporter& report, bool* explained);

// The diagnostic that says why the commit takes the timing at no rate
// its name gives (too few values, a refresh value of another rate), once
// its rules have run; nullptr when there is none (rules_timings.cpp).
const Diagnostic* RejectionOf(const TimingFacts& t, const Reporter& report);

// The end-of-file mark's diagnostic, when it hides a timing of that full
// name, which a mode text then names in vain (rules_lines.cpp).
const Diagnostic* HiddenByEndMark(const FileFacts& file, const Reporter& report, std::string_view text);

// The unknown section's diagnostic, when its header names a timing of that
// full name but for case, or one of its lines would be a mode line naming
// it (rules_monitors.cpp).
const Diagnostic* HiddenByUnknownSection(const FileFacts& file, const Reporter& report, std::string_view text);

// What an unknown section's header was meant to be, when it is a monitor
// or timing header in the wrong case: "[M..." or "[T..."; empty otherwise.
std::string_view MeantSectionLetter(std::string_view header);

// The note under an unknown section's error: how many of its lines are
// read outside the sections (rules_monitors.cpp).
void NoteSectionLines(const Diagnostic* error, const Seen& section, Reporter& report);

// What a mode text that names no timing was meant to name, weighed by the
// file: a timing that no mode line names, whose body is the text's mode,
// is renamed for it; else the nearest name that the text's monitor does not
// list already, one that no mode line names first (rules_monitors.cpp).
constexpr std::size_t kMostAlsoNamed = 3;
struct TimingSuggestion {
  std::string_view name;  // the timing meant; empty: none
  const Seen* rename;     // when its header is to take the mode text
  // Others as near, named beside it, when there are: then there is no fix.
  std::string_view also[kMostAlsoNamed];
  std::size_t alsoCount;
  bool moreAlso = false;  // and more than those
};
TimingSuggestion SuggestTiming(const FileFacts& file, std::string_view text, std::uint32_t monitor);
// " (did you mean ...?)", or how the timing is to be renamed.
void AddSuggestion(Message& m, const TimingSuggestion& suggestion, std::string_view text);
// Its fix on d: the mode text becomes the name, or the header the text.
void FixBySuggestion(Reporter& report, const Diagnostic* d, const TimingSuggestion& suggestion, std::string_view text);
// The monitor, counted from 1, whose mode line gives the text first.
std::uint32_t MonitorOfModeText(const FileFacts& file, std::uint32_t line);
