// The lint pass of `tq571res check`: what the utility's reader accepts but
// will never work, and the reader's first failure explained in the words
// of the file. The utility never runs it. A walk with the reader's own
// walk and value rule gathers the facts (walk.cpp); rules, one function
// each and one row of a table, read them (rules_*.cpp) and report through
// the Reporter, which puts a mistake's consequences under it as notes. It
// allocates only through the heap helper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resdata/arena.h"
#include "tool/lint/rule_table.h"

struct Diagnostic {
  std::uint32_t line;  // 0: the diagnostic has none
  Severity severity;
  const char* code;     // the rule's; a note of a consequence carries its own rule's
  const char* message;  // UTF-8, the file's texts quoted
  const Diagnostic* parent;  // a note's diagnostic; nullptr for the others
  Diagnostic* next;
};

struct LintReport {
  bool complete;  // false: memory ran out, and the diagnostics are those found before
  // Errors, then warnings, each in line order and followed by its notes.
  Diagnostic* first;
  std::size_t errors;    // not counting notes
  std::size_t warnings;  // not counting notes
  Arena arena;
};

// Rules that are off: their consequences then stand as diagnostics of their own.
struct LintOptions {
  bool off[kRuleSlots];
};

// Lints the bytes of a data file. The Catalogue must hold what the
// utility's reader made of the same bytes, and `loaded` be its result: the
// failure is explained from it, and the default-mode check runs on it.
void LintDataFile(const void* data, std::size_t size, bool loaded, LintReport* report,
                  const LintOptions* options = nullptr);

// Gives the report's memory back.
void ReleaseLintReport(LintReport* report);
