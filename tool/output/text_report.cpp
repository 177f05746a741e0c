// check's report for people: the location, the message and its code, and in
// the full form the source line with a caret under the span.
#include <algorithm>
#include <optional>

#include "tool/lint/fix/fixer.h"
#include "tool/output/diagnostic_output.h"
#include "tool/output/emitters.h"
#include "tool/output/shown.h"
#include "tool/text/line_index.h"
#include "tool/text/text_form.h"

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

// The file's lines, indexed when the first source line is shown.
class SourceLines {
 public:
  explicit SourceLines(const std::string* bytes) : bytes_(bytes) {}
  // Line `line` without its line end; false when the file has no such line.
  bool Get(std::uint32_t line, std::string_view* text) {
    if (!bytes_ || line == 0) return false;
    if (!index_) index_.emplace(*bytes_, LineSpan::kContent);
    // Line 1 is there even in a file with no content, where a Ctrl-Z comes first.
    if (line > std::max<std::size_t>(index_->Count(), 1)) return false;
    *text = index_->Content(line);
    return true;
  }

 private:
  const std::string* bytes_;
  std::optional<LineIndex> index_;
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

// What the fix does, under a fixable diagnostic: "  help: replace "25,175" with "25.175"".
void AppendHelpLine(const FileCheck& c, const Shown& d, std::string* text) {
  const Diagnostic& source = *d.source;
  const Rule& rule = RuleOf(source.rule);
  *text += "  help: ";
  if (source.rule == RuleId::kLineEnds) {
    *text += rule.fix ? rule.fix : "mend the line ends";
  } else {
    *text += DescribeFix(FixedBytes(c, d), source.fix->text);
    if (source.fix->line != d.line) *text += " on line " + std::to_string(source.fix->line);
  }
  *text += source.fix->safe ? "" : " (unsafe: with --unsafe-fixes)";
  *text += '\n';
}

void AppendHeadLine(const std::string& name, const Shown& d, bool colour, std::string* text) {
  if (colour) *text += kBold;
  AppendLocation(name, d.line, d.column, text);
  *text += ": ";
  if (colour) *text += SeverityColour(d.severity);
  *text += SeverityName(d.severity);
  *text += colour ? std::string(": ") + kReset : std::string(": ");
  if (d.source) {
    AppendDiagnosticMessage(*d.source, text);
  } else {
    text->append(d.ownMessage.data(), d.ownMessage.size());
  }
  if (d.severity != Severity::kNote && d.code) {
    *text += " [";
    *text += d.code;
    *text += "]";
  }
  // check --fix mends it.
  if (HasFix(d)) *text += " [*]";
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

}  // namespace

void AppendErrors(const FileCheck& c, bool errorsOnly, std::string* text) {
  bool inError = false;
  for (const Shown& d : ShownDiagnostics(c)) {
    if (!d.note) inError = d.severity == Severity::kError;
    if (!errorsOnly || inError) AppendHeadLine(c.name, d, false, text);
  }
}

namespace {

// The report for people; with the source, each diagnostic's line and caret
// and its fix's help under it.
void AppendText(const FileCheck& c, const EmitTarget& to, bool withSource) {
  SourceLines lines(c.bytes);
  for (const Shown& d : ShownDiagnostics(c)) {
    AppendHeadLine(c.name, d, to.colour, to.text);
    if (withSource) {
      AppendSourceLines(d, lines, to.colour, to.text);
      if (HasFix(d)) AppendHelpLine(c, d, to.text);
    }
    if (to.passOn) PassOn(to.passOn, kPassOnSize);
  }
  AppendFileSummary(c, to.text);
}

}  // namespace

void EmitFull(const FileCheck& c, const EmitTarget& to, Json*) { AppendText(c, to, true); }

void EmitConcise(const FileCheck& c, const EmitTarget& to, Json*) { AppendText(c, to, false); }

void AppendFileSummary(const FileCheck& c, std::string* text) {
  if (!c.lintComplete) *text += c.name + ": note: out of memory: the warnings above are those found before\n";
  if (c.read && c.loaded) {
    *text += c.name + ": ok: " + std::to_string(c.monitors) + (c.monitors == 1 ? " monitor, " : " monitors, ") +
             std::to_string(c.timings) + (c.timings == 1 ? " timing, " : " timings, ") + std::to_string(c.warnings) +
             (c.warnings == 1 ? " warning\n" : " warnings\n");
  } else {
    *text += c.name + ": failed\n";
  }
}
