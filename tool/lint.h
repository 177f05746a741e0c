// The lint pass of `tq571res check`: what the utility's reader accepts but
// will never work, and the reader's first failure explained in the words
// of the file. The utility never runs it. It walks the file with the
// reader's own walk and value rule, and judges timings with the commit's
// own decoding; it allocates only through the heap helper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resdata/arena.h"
#include "tool/lint/rule_table.h"

struct Diagnostic {
  std::uint32_t line;  // 0: the diagnostic has none
  Severity severity;
  const char* code;     // a warning's or error's stable code; nullptr for a note
  const char* message;  // UTF-8, the file's texts quoted
  Diagnostic* next;
};

struct LintReport {
  bool complete;  // false: memory ran out, and the diagnostics are those found before
  Diagnostic* first;  // the error and its notes first, then the warnings in line order
  std::size_t warnings;
  Arena arena;
};

// Lints the bytes of a data file. The Catalogue must hold what the
// utility's reader made of the same bytes, and `loaded` be its result: the
// failure is explained from it, and the default-mode check runs on it.
void LintDataFile(const void* data, std::size_t size, bool loaded, LintReport* report);

// Gives the report's memory back.
void ReleaseLintReport(LintReport* report);
