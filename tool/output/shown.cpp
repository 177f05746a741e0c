#include "tool/output/shown.h"

#include "tool/text/line_index.h"

std::vector<Shown> ShownDiagnostics(const FileCheck& c) {
  std::vector<Shown> shown;
  bool errorShown = false;
  for (const Diagnostic* d : c.diagnostics) errorShown = errorShown || d->severity == Severity::kError;
  if (!c.read) {
    shown.push_back(Shown{0, 0, 0, Severity::kError,
                          c.readError.rfind("cannot open", 0) == 0 ? "cannot-open" : "read-error", c.readError, false,
                          nullptr});
  } else if (!c.loaded && !errorShown) {
    shown.push_back(
        Shown{c.failure.line, 0, 0, Severity::kError, c.failure.reason->code, c.failure.reason->text, false, nullptr});
  }
  for (const Diagnostic* d : c.diagnostics) {
    shown.push_back(Shown{d->line, d->column, d->endColumn, d->severity, CodeOf(*d), {}, d->parent != nullptr, d});
  }
  return shown;
}

std::string_view FixedBytes(const FileCheck& c, const Shown& d) {
  if (!HasFix(d) || !c.bytes || d.source->rule == RuleId::kLineEnds || d.source->fix->column == 0) return {};
  if (!c.lines) c.lines.emplace(*c.bytes, LineSpan::kContent);
  const std::string_view line = c.lines->Content(d.source->fix->line);
  const std::size_t from = d.source->fix->column - 1;
  const std::size_t to = d.source->fix->endColumn > d.source->fix->column ? d.source->fix->endColumn - 1 : from;
  return from <= line.size() && to <= line.size() ? line.substr(from, to - from) : std::string_view();
}
