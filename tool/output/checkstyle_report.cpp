// check's report as Checkstyle XML, which many CI systems and editors read:
// each file an element, each diagnostic an error of it with its severity.
#include "tool/output/emitters.h"
#include "tool/output/shown.h"

void EmitCheckstyle(const FileCheck& c, const EmitTarget&, Json* run) {
  std::string file = "  <file name=\"" + XmlEscaped(c.name) + "\">\n";
  for (const Shown& d : ShownDiagnostics(c)) {
    if (d.note) continue;
    file += "    <error line=\"" + std::to_string(d.line) + "\"";
    if (d.column) file += " column=\"" + std::to_string(d.column) + "\"";
    file += std::string(" severity=\"") + (d.severity == Severity::kError ? "error" : "warning") + "\" message=\"" +
            XmlEscaped(ShownMessage(d)) + "\" source=\"tq571res." + XmlEscaped(d.code ? d.code : "error") + "\"/>\n";
  }
  file += "  </file>\n";
  *run = run->get<std::string>() + file;
}

void BeginCheckstyle(Json* run) { *run = std::string(); }

void EndCheckstyle(const EmitTarget& to, Json* run) {
  *to.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n" + run->get<std::string>() +
              "</checkstyle>\n";
}
