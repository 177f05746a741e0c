// check's report as JSON: an object per file.
#include <algorithm>

#include "tool/output/diagnostic_output.h"
#include "tool/output/emitters.h"
#include "tool/output/shown.h"
#include "tool/text/text_form.h"

namespace {

// What check --fix would do for it: the span it replaces and with what; the
// line ends' fix mends every CR CR LF, and has no span.
Json FixJson(const FileCheck& c, const Shown& d) {
  const Diagnostic& source = *d.source;
  const Rule& rule = RuleOf(source.rule);
  Json fix = {{"safe", source.fix->safe}, {"description", rule.fix ? rule.fix : ""}};
  if (source.rule == RuleId::kLineEnds) return fix;
  fix["line"] = source.fix->line;
  fix["column"] = source.fix->column;
  fix["end_column"] = std::max(source.fix->endColumn, source.fix->column);
  fix["replaces"] = AnsiToUtf8(FixedBytes(c, d));
  fix["replacement"] = AnsiToUtf8(source.fix->text);
  return fix;
}

}  // namespace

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
                 {"message", ShownMessage(d)}};
    // A note's "of" is its diagnostic's index in this list.
    if (d.note) item["of"] = parentIndex;
    if (HasFix(d)) item["fix"] = FixJson(c, d);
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

void EmitJson(const FileCheck& c, const EmitTarget&, Json* run) { run->push_back(CheckJson(c)); }

void EndJson(const EmitTarget& to, Json* run) { *to.text += JsonDocument(*run); }
