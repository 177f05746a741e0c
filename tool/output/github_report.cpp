// check's report as the workflow commands that GitHub Actions shows on the
// changed lines.
#include "tool/output/emitters.h"
#include "tool/output/shown.h"

#include <vector>

namespace {

// The escapes of the workflow commands: in a value, and more in a property.
std::string GithubEscaped(std::string_view text, bool property) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

// One command for the diagnostic, its notes folded into its message.
void AppendGithubCommand(const std::string& name, const Shown& d, const std::vector<const Shown*>& notes,
                         std::string* text) {
  *text += d.severity == Severity::kError ? "::error" : d.severity == Severity::kWarning ? "::warning" : "::notice";
  *text += " file=" + GithubEscaped(name, true);
  if (d.line) *text += ",line=" + std::to_string(d.line);
  if (d.column) *text += ",col=" + std::to_string(d.column);
  if (d.endColumn > d.column && d.column) *text += ",endColumn=" + std::to_string(d.endColumn);
  if (d.code) *text += ",title=" + GithubEscaped(d.code, true);
  // Its notes go into its message, each on a line of its own with its place.
  std::string message = ShownMessage(d);
  for (const Shown* note : notes) {
    message += "\n";
    if (note->line) message += "line " + std::to_string(note->line) + ": ";
    message += ShownMessage(*note);
  }
  *text += "::" + GithubEscaped(message, false) + "\n";
}

}  // namespace

void EmitGithub(const FileCheck& c, const EmitTarget& to, Json*) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].note) continue;
    std::vector<const Shown*> notes;
    for (std::size_t k = i + 1; k < shown.size() && shown[k].note; ++k) notes.push_back(&shown[k]);
    AppendGithubCommand(c.name, shown[i], notes, to.text);
    if (to.passOn) PassOn(to.passOn, kPassOnSize);
  }
  AppendFileSummary(c, to.text);
}
