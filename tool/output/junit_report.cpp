// check's report as JUnit XML, which CI systems show as test results: one
// test case per file, a failure per error, the warnings as its output.
#include "tool/output/emitters.h"
#include "tool/output/shown.h"

namespace {

// "file:line:column: code: message", a diagnostic as one line of text.
std::string Described(const FileCheck& c, const Shown& d) {
  std::string where = c.name;
  if (d.line) where += ":" + std::to_string(d.line);
  if (d.line && d.column) where += ":" + std::to_string(d.column);
  return where + ": " + (d.code ? std::string(d.code) + ": " : std::string()) + ShownMessage(d);
}

}  // namespace

void EmitJunit(const FileCheck& c, const EmitTarget&, Json* run) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  std::string failures;
  std::string warnings;
  std::size_t failed = 0;
  for (const Shown& d : shown) {
    if (d.severity == Severity::kError && !d.note) {
      ++failed;
      failures += "      <failure message=\"" + XmlEscaped(ShownMessage(d)) + "\" type=\"" +
                  XmlEscaped(d.code ? d.code : "error") + "\">" + XmlEscaped(Described(c, d)) + "</failure>\n";
    } else {
      warnings += XmlEscaped(Described(c, d)) + "\n";
    }
  }
  std::string testcase = "    <testcase name=\"" + XmlEscaped(c.name) + "\" classname=\"tq571res.check\">\n" + failures;
  if (!warnings.empty()) testcase += "      <system-out>" + warnings + "</system-out>\n";
  testcase += "    </testcase>\n";
  (*run)["cases"] = (*run)["cases"].get<std::string>() + testcase;
  (*run)["tests"] = (*run)["tests"].get<std::size_t>() + 1;
  (*run)["failures"] = (*run)["failures"].get<std::size_t>() + (failed != 0 ? 1 : 0);
}

void BeginJunit(Json* run) { *run = Json{{"cases", ""}, {"tests", 0}, {"failures", 0}}; }

void EndJunit(const EmitTarget& to, Json* run) {
  const std::string tests = std::to_string((*run)["tests"].get<std::size_t>());
  const std::string failures = std::to_string((*run)["failures"].get<std::size_t>());
  *to.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"tq571res check\" tests=\"" + tests +
              "\" failures=\"" + failures + "\" errors=\"0\">\n  <testsuite name=\"tq571res check\" tests=\"" + tests +
              "\" failures=\"" + failures + "\" errors=\"0\" skipped=\"0\">\n" + (*run)["cases"].get<std::string>() +
              "  </testsuite>\n</testsuites>\n";
}
