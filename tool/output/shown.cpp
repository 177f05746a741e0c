#include "tool/output/shown.h"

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
    shown.push_back(Shown{d->line, d->column, d->endColumn, d->severity, d->code, d->message, d->parent != nullptr, d});
  }
  return shown;
}
