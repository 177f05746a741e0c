// check's report as JSON Lines: one object per diagnostic, each on a line
// of its own as it is found, for tools that read a stream.
#include "tool/output/emitters.h"
#include "tool/output/shown.h"

#include <algorithm>

void EmitJsonLines(const FileCheck& c, const EmitTarget& to, Json*) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].note) continue;
    const Shown& d = shown[i];
    Json notes = Json::array();
    for (std::size_t k = i + 1; k < shown.size() && shown[k].note; ++k) {
      notes.push_back({{"line", shown[k].line ? Json(shown[k].line) : Json()}, {"message", ShownMessage(shown[k])}});
    }
    Json line = {{"file", c.name},
                 {"line", d.line ? Json(d.line) : Json()},
                 {"column", d.column ? Json(d.column) : Json()},
                 {"end_column", d.column ? Json(std::max(d.endColumn, d.column + 1)) : Json()},
                 {"severity", SeverityName(d.severity)},
                 {"code", d.code},
                 {"message", ShownMessage(d)},
                 {"notes", notes}};
    *to.text += JsonLine(line);
    if (to.passOn) PassOn(to.passOn, kPassOnSize);
  }
}
