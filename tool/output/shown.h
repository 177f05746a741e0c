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
  std::string_view message;  // lives as long as the FileCheck and its report
  bool note;
  const Diagnostic* source;  // nullptr for a load failure the lint left unexplained
};

std::vector<Shown> ShownDiagnostics(const FileCheck& c);

// One GitHub Actions workflow command for the diagnostic (github_report.cpp).
void AppendGithubCommand(const std::string& name, const Shown& d, std::string* text);
