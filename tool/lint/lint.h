// The lint pass of `tq571res check`: what the utility's reader accepts but
// will never work, and the reader's first failure explained in the words
// of the file. The utility never runs it. A sink of the reader's own walk
// gathers the facts (walk.cpp), beside the reader's sink or on a walk of
// its own; rules, one function each and one row of a table, read them
// (rules_*.cpp) and report through the Reporter, which puts a mistake's
// consequences under it as notes. It allocates only through the heap helper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resdata/arena.h"
#include "resdata/catalogue.h"
#include "settings/timing_record.h"
#include "tool/lint/rule_table.h"
#include "tool/timings/standard_timing.h"

// Where in the file: a line, and a span of it in bytes of the physical line
// as the file holds it, counted from 1 (a tab is one; a long line's later
// pieces count from the line's start). endColumn is just past the span.
struct Location {
  std::uint32_t line;    // 0: none
  std::uint32_t column;  // 0: the whole line, or none
  std::uint32_t endColumn;
  Location(std::uint32_t at = 0, std::uint32_t from = 0, std::uint32_t to = 0)
      : line(at), column(from), endColumn(to) {}
};

// A fix: the span's bytes become text. A safe fix changes nothing the
// commit writes; --fix applies only those unless unsafe ones are asked for
// too. Its span may differ from its diagnostic's.
struct DiagnosticFix {
  const char* text;
  bool safe;
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t endColumn;
};

struct Diagnostic {
  std::uint32_t line;       // 0: the diagnostic has none
  std::uint32_t column;     // 0: none
  std::uint32_t endColumn;  // just past the span
  Severity severity;
  RuleId rule;                        // a note of a consequence carries its own rule; its code is the rule's
  const unsigned char* messageParts;  // its text's parts: DiagnosticMessage puts them together
  const Diagnostic* parent;           // a note's diagnostic; nullptr for the others
  Diagnostic* next;
  const DiagnosticFix* fix;  // nullptr: none
};

inline const char* CodeOf(const Diagnostic& d) { return RuleOf(d.rule).code; }

// A diagnostic's text: UTF-8, the file's texts quoted.
std::string DiagnosticMessage(const Diagnostic& d);
void AppendDiagnosticMessage(const Diagnostic& d, std::string* text);

// A warning that a cause's claim left out of the report, as the proof of a
// fix weighs it: a fix that removes the cause did not add it.
struct LeftOutFinding {
  std::uint32_t line;
  RuleId rule;
  const LeftOutFinding* next;
};

struct LintReport {
  bool complete;  // false: memory ran out, and the diagnostics are those found before
  // Errors, then warnings, each in line order and followed by its notes.
  Diagnostic* first;
  std::size_t errors;    // not counting notes
  std::size_t warnings;  // not counting notes
  Arena arena;
  const LeftOutFinding* leftOut;  // the warnings left out, last first
};

// A monitor's limits from its EDID, which check --edid holds its timings
// against: the range-limits descriptor, and the EDID's own detailed
// timings, which never count as outside them.
struct MonitorLimits {
  std::uint32_t minVerticalHz, maxVerticalHz;
  std::uint32_t minHorizontalKhz, maxHorizontalKhz;
  std::uint32_t maxClockMhz;  // 0: none given
  const char* edidName;       // the EDID's monitor name
  const char* monitor;        // the data file's monitor to hold, nullptr: the one of the EDID's name, else all
  const StandardTiming* own;  // the modes the EDID lists itself
  std::size_t ownCount;
};

// A section as the walk leaves it, for whoever shows the file's structure
// (an editor's outline, its links from a mode line to its timing). Lines
// and columns as in Location; the texts point into the walk's memory and
// last only for the call.
struct OutlineMode {
  std::uint32_t line;
  std::uint32_t column;  // of the mode text
  std::string_view text;
};

struct SectionOutline {
  bool timing;  // else a monitor
  std::uint32_t headerLine;
  std::uint32_t lastLine;  // the section's last line, its header's when it has no other
  // A monitor's name and where its value stands (line 0: no name line),
  // or a timing's full name on its header line.
  std::string_view name;
  std::uint32_t nameLine;
  std::uint32_t nameColumn;
  const OutlineMode* modes;  // a monitor's mode texts, in file order
  std::size_t modeCount;
  std::string_view comment;       // a timing's header comment, after its ";"
  std::size_t valueCount;         // a timing's values found, at most kCrtTimingWordCount
  const CrtTimingRecord* record;  // a timing's values as the commit reads them, at any refresh
};

// Told once before each walk (a file that does not load is walked again),
// and of each section at its end.
struct SectionObserver {
  void* context;
  void (*started)(void* context);
  void (*section)(void* context, const SectionOutline& section);
};

// Rules that are off: their consequences then stand as diagnostics of their
// own. With limits, the timings are held against a monitor's. An observer
// hears of every section at its end.
struct LintOptions {
  bool off[kRuleSlots];
  const MonitorLimits* limits = nullptr;
  SectionObserver* sections = nullptr;
};

// Every rule as the table has it: on, but for those off by default.
void SetDefaultRules(LintOptions* options);

// Lints the bytes of a data file, given what the utility's reader made of
// the same bytes and why that load failed (nullptr: it loaded): the
// failure is explained from it, and the default-mode check runs on a
// loaded Catalogue.
void LintDataFile(const Catalogue& catalogue, const void* data, std::size_t size, const LoadFailure* failure,
                  LintReport* report, const LintOptions* options = nullptr);

// Loads the bytes into an empty Catalogue as the utility's reader does, and
// lints them in the same walk: the load's result, and the report
// LintDataFile would give after that load.
bool LoadAndLintDataFile(Catalogue& catalogue, const void* data, std::size_t size, LintReport* report,
                         const LintOptions* options = nullptr);

// Gives the report's memory back.
void ReleaseLintReport(LintReport* report);
