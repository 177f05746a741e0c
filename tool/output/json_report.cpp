// check's report as JSON: an object per file.
#include <algorithm>

#include "tool/output/diagnostic_output.h"
#include "tool/output/shown.h"

Json CheckJson(const FileCheck& c) {
  const bool failed = !c.read || !c.loaded;
  Json diagnostics = Json::array();
  std::size_t parentIndex = 0;
  const std::vector<Shown> shown = ShownDiagnostics(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& d = shown[i];
    if (!d.note) parentIndex = i;
    Json item = {{"line", d.line ? Json(d.line) : Json()},
                 {"column", d.column ? Json(d.column) : Json()},
                 {"end_column", d.column ? Json(std::max(d.endColumn, d.column + 1)) : Json()},
                 {"severity", SeverityName(d.severity)},
                 {"code", d.code},
                 {"message", d.message}};
    // A note's "of" is its diagnostic's index in this list.
    if (d.note) item["of"] = parentIndex;
    diagnostics.push_back(item);
  }
  Json file = Json::object();
  file["file"] = c.name;
  file["loaded"] = !failed;
  file["status"] = static_cast<int>(c.read ? c.failure.reason->status : LoadStatus::kCannotOpen);
  file["line"] = failed && c.read && c.failure.line ? Json(c.failure.line) : Json();
  file["reason"] = failed ? Json(c.read ? std::string(c.failure.reason->text) : c.readError) : Json();
  file["diagnostics"] = diagnostics;
  return file;
}
