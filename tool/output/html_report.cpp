// check's report as one self-contained HTML page: the summary, each
// diagnostic with its source line, its notes and its fix as a diff, and a
// picture of each timing that has one. No script, no file beside it; every
// text it quotes is escaped, so a data file's text cannot become markup.
#include "tool/output/emitters.h"
#include "tool/output/shown.h"
#include "tool/output/timing_picture.h"
#include "tool/text/text_form.h"

namespace {

std::string SourceLine(const FileCheck& c, std::uint32_t line) {
  if (!c.bytes || line == 0) return std::string();
  if (!c.lines) c.lines.emplace(*c.bytes, LineSpan::kContent);
  if (line > c.lines->Count()) return std::string();
  std::string_view text = c.lines->Content(line);
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return AnsiToUtf8(text);
}

}  // namespace

void BeginHtml(Json* run) { *run = Json{{"body", ""}, {"files", 0}, {"errors", 0}, {"warnings", 0}}; }

void EmitHtml(const FileCheck& c, const EmitTarget&, Json* run) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::string body = "<section>\n<h2>" + XmlEscaped(c.name) + "</h2>\n";
  std::string list;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& d = shown[i];
    if (d.note) continue;
    const bool error = d.severity == Severity::kError;
    ++(error ? errors : warnings);
    list += std::string("<div class=\"d ") + (error ? "error" : "warning") + "\">\n<p><b>" +
            XmlEscaped(SeverityName(d.severity)) + "</b> " + (d.line ? "line " + std::to_string(d.line) : "the file") +
            (d.column ? ":" + std::to_string(d.column) : "") + ": " + XmlEscaped(ShownMessage(d)) +
            (d.code ? " <code>[" + XmlEscaped(d.code) + "]</code>" : "") + "</p>\n";
    const std::string source = SourceLine(c, d.line);
    if (!source.empty()) list += "<pre class=\"source\">" + XmlEscaped(source) + "</pre>\n";
    std::string notes;
    for (std::size_t k = i + 1; k < shown.size() && shown[k].note; ++k) {
      notes += "<li>" + (shown[k].line ? "line " + std::to_string(shown[k].line) + ": " : std::string()) +
               XmlEscaped(ShownMessage(shown[k])) + "</li>\n";
    }
    if (!notes.empty()) list += "<ul>\n" + notes + "</ul>\n";
    if (HasFix(d) && d.source->rule != RuleId::kLineEnds) {
      const std::string line = SourceLine(c, d.source->fix->line);
      const std::string before = AnsiToUtf8(FixedBytes(c, d));
      const std::string after = AnsiToUtf8(d.source->fix->text);
      std::string mended = line;
      const std::size_t at = d.source->fix->column ? d.source->fix->column - 1 : 0;
      if (at <= mended.size()) mended.replace(at, std::min(before.size(), mended.size() - at), after);
      list += std::string("<p>fix") + (d.source->fix->safe ? "" : " (unsafe: with --unsafe-fixes)") +
              ":</p>\n<pre class=\"diff\"><del>- " + XmlEscaped(line) + "</del>\n<ins>+ " + XmlEscaped(mended) +
              "</ins></pre>\n";
    }
    list += "</div>\n";
  }
  body += "<p>" + std::string(c.read ? (c.loaded ? "loads" : "does not load") : "cannot be read") + "; " +
          Counted(errors, "error") + ", " + Counted(warnings, "warning") + "</p>\n" + list;
  for (const DrawnTiming& drawn : PicturesOfCheck(c)) {
    const std::size_t svg = drawn.svg.find("<svg");
    body += "<figure>\n" + drawn.svg.substr(svg == std::string::npos ? 0 : svg) + "<figcaption>" +
            XmlEscaped(drawn.name) + ", line " + std::to_string(drawn.line) + "</figcaption>\n</figure>\n";
  }
  body += "</section>\n";
  (*run)["body"] = (*run)["body"].get<std::string>() + body;
  (*run)["files"] = (*run)["files"].get<std::size_t>() + 1;
  (*run)["errors"] = (*run)["errors"].get<std::size_t>() + errors;
  (*run)["warnings"] = (*run)["warnings"].get<std::size_t>() + warnings;
}

void EndHtml(const EmitTarget& to, Json* run) {
  const std::size_t files = (*run)["files"].get<std::size_t>();
  *to.text +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>tq571res check</title>\n"
      "<style>\nbody { font-family: sans-serif; margin: 2em; }\n"
      ".d { border-left: 4px solid #f5a623; padding: 0 1em; margin: 1em 0; }\n"
      ".d.error { border-color: #d0021b; }\npre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; }\n"
      "del { color: #d0021b; text-decoration: none; }\nins { color: #417505; text-decoration: none; }\n"
      "figure { margin: 1em 0; }\n</style>\n</head>\n<body>\n<h1>tq571res check</h1>\n<p>" +
      std::to_string(files) + (files == 1 ? " file, " : " files, ") +
      Counted((*run)["errors"].get<std::size_t>(), "error") + ", " +
      Counted((*run)["warnings"].get<std::size_t>(), "warning") + "</p>\n" + (*run)["body"].get<std::string>() +
      "</body>\n</html>\n";
}
