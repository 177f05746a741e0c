#include "tool/output/diagnostic_output.h"

#include <algorithm>

#include "tool/text/text_form.h"
#include "version.h"

namespace {

constexpr std::size_t kGutterIndent = 2;
// A line longer than this is shown in a window around the span.
constexpr std::size_t kLongestShown = 160;
constexpr std::size_t kShownBeforeSpan = 40;
constexpr char kEllipsis[] = "...";

constexpr char kBold[] = "\x1b[1m";
constexpr char kRed[] = "\x1b[1;31m";
constexpr char kMagenta[] = "\x1b[1;35m";
constexpr char kCyan[] = "\x1b[1;36m";
constexpr char kGreen[] = "\x1b[1;32m";
constexpr char kReset[] = "\x1b[0m";

const char* SeverityColour(Severity severity) {
  return severity == Severity::kError ? kRed : severity == Severity::kWarning ? kMagenta : kCyan;
}

// The error of a load failure the lint did not explain, as a diagnostic of its own.
struct Shown {
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t endColumn;
  Severity severity;
  const char* code;
  std::string_view message;  // lives as long as the FileCheck and its report
  bool note;
  const Diagnostic* source;  // nullptr for a load failure the lint left unexplained
};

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

// The starts of the file's lines as the reader numbers them: at each LF, up to a Ctrl-Z.
class SourceLines {
 public:
  explicit SourceLines(const std::string* bytes) : bytes_(bytes) {}
  // Line `line` without its line end; false when the file has no such line.
  bool Get(std::uint32_t line, std::string_view* text) {
    if (!bytes_ || line == 0) return false;
    if (!indexed_) Index();
    if (line > starts_.size()) return false;
    const std::size_t start = starts_[line - 1];
    std::size_t end = line < starts_.size() ? starts_[line] - 1 : contentEnd_;
    if (end > start && (*bytes_)[end - 1] == '\n') --end;  // the last line's own line feed
    // The CR of a CR LF is no part of the line as the reader reads it.
    if (end > start && (*bytes_)[end - 1] == '\r' && end < bytes_->size() && (*bytes_)[end] == '\n') --end;
    *text = std::string_view(bytes_->data() + start, end - start);
    return true;
  }

 private:
  void Index() {
    indexed_ = true;
    const std::size_t mark = bytes_->find('\x1a');
    contentEnd_ = mark == std::string::npos ? bytes_->size() : mark;
    starts_.push_back(0);
    for (std::size_t at = bytes_->find('\n'); at != std::string::npos && at < contentEnd_;
         at = bytes_->find('\n', at + 1)) {
      starts_.push_back(at + 1);
    }
    if (starts_.back() == contentEnd_ && starts_.size() > 1) starts_.pop_back();
  }

  const std::string* bytes_;
  bool indexed_ = false;
  std::size_t contentEnd_ = 0;
  std::vector<std::size_t> starts_;
};

void AppendLocation(const std::string& name, std::uint32_t line, std::uint32_t column, std::string* text) {
  *text += name;
  if (line == 0) return;
  *text += ':';
  *text += std::to_string(line);
  if (column == 0) return;
  *text += ':';
  *text += std::to_string(column);
}

void AppendHeadLine(const std::string& name, const Shown& d, bool colour, std::string* text) {
  if (colour) *text += kBold;
  AppendLocation(name, d.line, d.column, text);
  *text += ": ";
  if (colour) *text += SeverityColour(d.severity);
  *text += SeverityName(d.severity);
  *text += colour ? std::string(": ") + kReset : std::string(": ");
  text->append(d.message.data(), d.message.size());
  if (d.severity != Severity::kNote && d.code) {
    *text += " [";
    *text += d.code;
    *text += "]";
  }
  *text += '\n';
}

// "  12 | HSync=96 " and "     |         ^~", as compilers lay them out.
void AppendSourceLines(const Shown& d, SourceLines& lines, bool colour, std::string* text) {
  std::string_view line;
  if (!lines.Get(d.line, &line)) return;
  const std::string number = std::to_string(d.line);
  const std::string gutter = std::string(kGutterIndent, ' ') + number + " | ";
  const std::string blank = std::string(kGutterIndent + number.size(), ' ') + " | ";
  // A long line is shown around its span.
  std::size_t from = 0;
  std::size_t to = line.size();
  const std::size_t spanStart = d.column ? d.column - 1 : 0;
  if (line.size() > kLongestShown) {
    from = spanStart > kShownBeforeSpan ? spanStart - kShownBeforeSpan : 0;
    to = std::min(line.size(), from + kLongestShown);
  }
  *text += gutter;
  if (from != 0) *text += kEllipsis;
  *text += Escaped(line.substr(from, to - from));
  if (to != line.size()) *text += kEllipsis;
  *text += '\n';
  if (d.column == 0) return;
  std::size_t before = from != 0 ? sizeof kEllipsis - 1 : 0;
  for (std::size_t i = from; i < spanStart && i < to; ++i) before += DisplayWidth(static_cast<unsigned char>(line[i]));
  std::size_t width = 0;
  const std::size_t spanEnd = std::max<std::size_t>(d.endColumn ? d.endColumn - 1 : spanStart + 1, spanStart + 1);
  for (std::size_t i = spanStart; i < spanEnd && i < to; ++i)
    width += DisplayWidth(static_cast<unsigned char>(line[i]));
  if (width == 0) width = 1;  // a span at the line's end
  *text += blank;
  *text += std::string(before, ' ');
  if (colour) *text += kGreen;
  *text += '^';
  *text += std::string(width - 1, '~');
  if (colour) *text += kReset;
  *text += '\n';
}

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

void AppendGithubCommand(const std::string& name, const Shown& d, std::string* text) {
  *text += d.severity == Severity::kError ? "::error" : d.severity == Severity::kWarning ? "::warning" : "::notice";
  *text += " file=" + GithubEscaped(name, true);
  if (d.line) *text += ",line=" + std::to_string(d.line);
  if (d.column) *text += ",col=" + std::to_string(d.column);
  if (d.endColumn > d.column && d.column) *text += ",endColumn=" + std::to_string(d.endColumn);
  if (d.code) *text += ",title=" + GithubEscaped(d.code, true);
  *text += "::" + GithubEscaped(d.message, false) + "\n";
}

// A path as a URI reference: kept relative when it is, percent-encoded.
std::string FileUri(const std::string& path) {
  std::string uri;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool drive = p.size() > 1 && p[1] == ':';
  if (drive) {
    uri = "file:///";
  } else if (!p.empty() && p[0] == '/') {
    uri = "file://";
  }
  for (char ch : p) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/' || (drive && c == ':');
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kUpperHexDigits[c >> 4];
      uri += kUpperHexDigits[c & 15];
    }
  }
  return uri;
}

Json SarifLocation(const std::string& name, const Shown& d) {
  Json physical = {{"artifactLocation", {{"uri", FileUri(name)}}}};
  if (d.line) {
    Json region = {{"startLine", d.line}};
    if (d.column) {
      region["startColumn"] = d.column;
      region["endColumn"] = std::max(d.endColumn, d.column + 1);
    }
    physical["region"] = region;
  }
  return Json{{"physicalLocation", physical}};
}


}  // namespace

void AppendErrors(const FileCheck& c, bool errorsOnly, std::string* text) {
  bool inError = false;
  for (const Shown& d : ShownDiagnostics(c)) {
    if (!d.note) inError = d.severity == Severity::kError;
    if (!errorsOnly || inError) AppendHeadLine(c.name, d, false, text);
  }
}

void AppendCheckText(const FileCheck& c, OutputFormat format, bool colour, std::string* text, OutputStream* passOn) {
  SourceLines lines(c.bytes);
  for (const Shown& d : ShownDiagnostics(c)) {
    if (format == OutputFormat::kGithub) {
      AppendGithubCommand(c.name, d, text);
    } else {
      AppendHeadLine(c.name, d, colour, text);
      if (format == OutputFormat::kFull) AppendSourceLines(d, lines, colour, text);
    }
    if (passOn) PassOn(passOn, kPassOnSize);
  }
  if (!c.lintComplete) *text += c.name + ": note: out of memory: the warnings above are those found before\n";
  if (c.read && c.loaded) {
    *text += c.name + ": ok: " + std::to_string(c.monitors) + (c.monitors == 1 ? " monitor, " : " monitors, ") +
             std::to_string(c.timings) + (c.timings == 1 ? " timing, " : " timings, ") + std::to_string(c.warnings) +
             (c.warnings == 1 ? " warning\n" : " warnings\n");
  } else {
    *text += c.name + ": failed\n";
  }
}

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

void AppendSarifResults(const FileCheck& c, std::vector<Json>* results) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& d = shown[i];
    if (d.note) continue;
    const Rule* rule = FindRule(d.code);
    Json result = {{"ruleId", d.code},
                   {"ruleIndex", rule ? static_cast<std::size_t>(rule - kRules) : 0},
                   {"level", SeverityName(d.severity)},
                   {"message", {{"text", d.message}}},
                   {"locations", Json::array({SarifLocation(c.path, d)})}};
    Json related = Json::array();
    for (std::size_t k = i + 1; k < shown.size() && shown[k].note; ++k) {
      Json location = SarifLocation(c.path, shown[k]);
      location["id"] = related.size();
      location["message"] = {{"text", shown[k].message}};
      related.push_back(location);
    }
    if (!related.empty()) result["relatedLocations"] = related;
    // A fix of one span; line-ends mends every such line end, which check --fix does.
    const Diagnostic* source = d.source;
    if (source && source->fixText && source->fixLine && source->rule != RuleId::kLineEnds) {
      const Json region = {{"startLine", source->fixLine},
                           {"startColumn", source->fixColumn},
                           {"endColumn", std::max(source->fixEndColumn, source->fixColumn)}};
      const Rule* fixRule = FindRule(d.code);
      result["fixes"] = Json::array(
          {{{"description",
             {{"text", std::string(fixRule && fixRule->fix ? fixRule->fix : "fix") +
                           (source->fixSafe ? "" : " (unsafe: it changes what the commit writes)")}}},
            {"artifactChanges",
             Json::array({{{"artifactLocation", {{"uri", FileUri(c.path)}}},
                           {"replacements", Json::array({{{"deletedRegion", region},
                                                          {"insertedContent",
                                                           {{"text", Windows1252ToUtf8(source->fixText)}}}}})}}})}}});
    }
    results->push_back(result);
  }
}

Json CheckSarif(const std::vector<Json>& results) {
  Json rules = Json::array();
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const Rule& rule = kRules[i];
    std::string help = rule.explanation;
    if (rule.fix) help += std::string("Fix: ") + rule.fix + "\n";
    rules.push_back({{"id", rule.code},
                     {"shortDescription", {{"text", rule.summary}}},
                     {"fullDescription", {{"text", rule.explanation}}},
                     {"help", {{"text", help}}},
                     {"defaultConfiguration", {{"level", SeverityName(rule.severity)}}}});
  }
  Json run = {{"tool", {{"driver", {{"name", "tq571res"}, {"version", TQ_VERSION}, {"rules", rules}}}}},
              {"columnKind", "unicodeCodePoints"},
              {"defaultEncoding", "windows-1252"},
              {"results", results}};
  return Json{
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", Json::array({run})}};
}
