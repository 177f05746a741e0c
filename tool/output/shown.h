// The diagnostics of one file as every format of check shows them: the
// reader's or the file's own error first when the lint left it unexplained,
// then the lint's, each note under its diagnostic. Shared by the emitters of
// this folder only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/output/diagnostic_output.h"

// One diagnostic as shown; a load failure the lint did not explain is one of its own.
struct Shown {
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t endColumn;
  Severity severity;
  const char* code;
  std::string_view ownMessage;  // a load failure's or read error's; a diagnostic's is put together when shown
  bool note;
  const Diagnostic* source;  // nullptr for a load failure the lint left unexplained
};

std::vector<Shown> ShownDiagnostics(const FileCheck& c);

inline std::string ShownMessage(const Shown& d) {
  return d.source ? DiagnosticMessage(*d.source) : std::string(d.ownMessage);
}

// Whether the diagnostic has a fix that check --fix can make.
inline bool HasFix(const Shown& d) { return d.source && d.source->fix && !d.note; }

// What its fix replaces, as the file holds it: the bytes of its span on its
// line, or empty (line-ends' fix mends every such line end, and has none).
std::string_view FixedBytes(const FileCheck& c, const Shown& d);

// What every text form ends a file's report with: that the lint ran out of
// memory, and whether the file loaded, with its counts.
void AppendFileSummary(const FileCheck& c, std::string* text);
