// check's report in each of its forms: for people (the source line with a
// caret under the span, colour on a terminal), one line per diagnostic,
// JSON, SARIF, and the workflow commands that GitHub Actions reads. All are
// views of one list of diagnostics per file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "tool/io/console.h"
#include "tool/lint/lint.h"
#include "tool/output/format.h"
#include "tool/text/line_index.h"

struct FileCheck {
  std::string name;          // as shown
  std::string path;          // as given, for URIs
  const std::string* bytes;  // the file's, for its source lines; nullptr when it could not be read
  bool read;                 // false: the file could not be read, for readError
  std::string readError;
  bool loaded;
  LoadFailure failure;
  std::size_t monitors;
  std::size_t timings;
  std::vector<const Diagnostic*> diagnostics;
  std::size_t warnings;
  bool lintComplete;
  // bytes' lines, made once when a fix's span is first shown.
  mutable std::optional<LineIndex> lines;
  const MonitorLimits* limits;  // check --edid's monitor, whose own timings its pictures are drawn beside
};

// One file's JSON object.
Json CheckJson(const FileCheck& c);

// The SARIF log of the files (one run), from each file's results.
Json CheckSarif(const Json& results);
// One file's SARIF results, appended to the run's array.
void AppendSarifResults(const FileCheck& c, Json* results);

// The error lines check prints for a file that does not load.
void AppendErrors(const FileCheck& c, bool errorsOnly, std::string* text);
