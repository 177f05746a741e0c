#include "tool/output/check_report.h"

#include "resdata/catalogue.h"
#include "tool/lint/lint.h"
#include "tool/output/diagnostic_output.h"

std::string LoadFailureText(const Catalogue& catalogue, const DataInput& input) {
  LintReport report{};
  const LoadFailure failure = GetLoadFailure(catalogue);
  LintDataFile(catalogue, input.bytes.data(), input.bytes.size(), &failure, &report);
  FileCheck c{input.name, input.path, &input.bytes, true, "", false, failure, 0, 0, {}, 0, true, {}, nullptr};
  for (const Diagnostic* d = report.first; d; d = d->next) c.diagnostics.push_back(d);
  std::string text;
  AppendErrors(c, true, &text);
  ReleaseLintReport(&report);
  return text;
}
