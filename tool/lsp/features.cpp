#include "tool/lsp/features.h"

#include "tool/text/code_page.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "common/text_number.h"
#include "resdata/line_source.h"
#include "tool/lint/fix/fixer.h"
#include "tool/text/code_page.h"
#include "tool/text/text_form.h"
#include "tool/timings/mode_text.h"
#include "tool/timings/standard_timing.h"
#include "tool/timings/video_formats.h"

namespace {

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSymbolClass = 5;
constexpr int kSymbolField = 8;
constexpr int kSymbolStruct = 23;
constexpr int kCompletionProperty = 10;
constexpr int kCompletionSnippet = 15;
constexpr int kCompletionReference = 18;
constexpr char kSource[] = "tq571res";
constexpr char kQuickFix[] = "quickfix";
constexpr char kFixAll[] = "source.fixAll";
constexpr double kHertzPerHundredth = 1e4;  // word 1 counts 10 kHz

// Where a request's position falls in the file: its byte, line and column as the lint counts them.
struct Place {
  std::size_t offset;
  std::uint32_t line;
  std::uint32_t column;
};

ClientPosition PositionAt(const Json& object, const char* key, JsonRead* read) {
  const Json& position = ObjectAt(object, key, read);
  return ClientPosition{UnsignedAt(position, "line", read), UnsignedAt(position, "character", read)};
}

Place PlaceOf(const Analysis& analysis, const Json& params, JsonRead* read) {
  const ClientPosition at = PositionAt(params, "position", read);
  const DocumentText& text = analysis.Text();
  Place place{text.FileOffsetOf(at), 0, 0};
  place.line = text.FileLines().LineOf(place.offset);
  std::size_t start = 0;
  if (!text.FileLines().Start(place.line, &start)) start = place.offset;
  place.column = static_cast<std::uint32_t>(place.offset - start + 1);
  return place;
}

Json PositionJson(ClientPosition p) { return Json{{"line", p.line}, {"character", p.character}}; }

Json RangeJson(const DocumentText& text, std::size_t from, std::size_t to) {
  return Json{{"start", PositionJson(text.PositionOf(from))}, {"end", PositionJson(text.PositionOf(to))}};
}

// The range of `length` bytes from a line and column of the file.
Json SpanRange(const Analysis& analysis, std::uint32_t line, std::uint32_t column, std::size_t length) {
  const std::size_t from = analysis.Text().FileOffsetOf(line, column);
  return RangeJson(analysis.Text(), from, from + length);
}

Json DiagnosticRange(const Analysis& analysis, const Diagnostic& d) {
  const DocumentText& text = analysis.Text();
  if (d.line == 0) return RangeJson(text, 0, 0);
  if (d.column == 0) {
    const std::size_t from = text.FileOffsetOf(d.line, 0);
    return RangeJson(text, from, from + text.FileLines().Content(d.line).size());
  }
  return RangeJson(text, text.FileOffsetOf(d.line, d.column),
                   text.FileOffsetOf(d.line, std::max(d.endColumn, d.column + 1)));
}

Json DiagnosticJson(const Analysis& analysis, const Diagnostic& d, bool strict) {
  const bool error = d.severity == Severity::kError || strict;
  return Json{{"range", DiagnosticRange(analysis, d)},
              {"severity", error ? kSeverityError : kSeverityWarning},
              {"code", CodeOf(d)},
              {"source", kSource},
              {"message", DiagnosticMessage(d)}};
}

bool PlaceWithin(const Place& place, std::uint32_t line, std::uint32_t column, std::size_t length) {
  return place.line == line && place.column >= column && place.column <= column + length;
}

// A timing's name where the place is: on its header, or a mode text naming it.
struct NamedTiming {
  const OutlinedSection* timing;  // nullptr: the text names none
  std::string_view name;          // as it stands there
  std::uint32_t line;
  std::uint32_t column;
};

bool TimingNameAt(const Analysis& analysis, const Place& place, NamedTiming* found) {
  const OutlinedSection* s = analysis.SectionAt(place.line);
  if (!s) return false;
  if (s->timing) {
    if (!PlaceWithin(place, s->nameLine, s->nameColumn, s->name.size())) return false;
    *found = NamedTiming{s, s->name, s->nameLine, s->nameColumn};
    return true;
  }
  for (const OutlinedMode& mode : s->modes) {
    if (PlaceWithin(place, mode.line, mode.column, mode.text.size())) {
      *found = NamedTiming{analysis.TimingNamed(mode.text), mode.text, mode.line, mode.column};
      return true;
    }
  }
  return false;
}

// Every mode line that names the timing, in file order.
std::vector<const OutlinedMode*> ModesNaming(const Analysis& analysis, std::string_view name) {
  std::vector<const OutlinedMode*> modes;
  for (const OutlinedSection& s : analysis.Sections()) {
    for (const OutlinedMode& mode : s.modes) {
      if (!s.timing && EqualsIgnoreCase(mode.text, name)) modes.push_back(&mode);
    }
  }
  return modes;
}

std::string Utf8(std::string_view bytes) { return AnsiToUtf8(bytes); }

// A name or text of the file as the editor shows it.
std::string Shown(const Analysis& analysis, std::uint32_t line, std::uint32_t column, std::size_t length) {
  const std::size_t from = analysis.Text().FileOffsetOf(line, column);
  return analysis.Text().EditorTextOf(from, from + length);
}

std::int32_t Signed(std::uint32_t word) { return static_cast<std::int32_t>(word); }

// What the timing is: its size, the rates its clock and totals give, the
// standard it matches or how it departs, and the words the commit writes.
std::string TimingHover(const OutlinedSection& t) {
  const std::uint32_t* words = t.record.words;
  const auto has = [&t](std::size_t value) { return t.valueCount >= value; };
  std::string text = "**" + Utf8(t.name) + "**";
  if (!t.comment.empty()) text += " ; " + Utf8(t.comment);
  text += "\n\n";
  if (has(kVerticalActiveValue)) {
    text += Printf("%d x %d", Signed(words[kHorizontalActiveValue - 1]), Signed(words[kVerticalActiveValue - 1]));
  }
  const double clockHz = words[kClockValue - 1] * kHertzPerHundredth;
  const double horizontalTotal = has(kHorizontalTotalValue) ? Signed(words[kHorizontalTotalValue - 1]) : 0;
  const double verticalTotal = has(kVerticalTotalValue) ? Signed(words[kVerticalTotalValue - 1]) : 0;
  if (horizontalTotal > 0 && verticalTotal > 0) {
    text += Printf(" at %.2f Hz, %.2f kHz horizontal: a clock of %.2f MHz over totals of %.0f x %.0f",
                   clockHz / (horizontalTotal * verticalTotal), clockHz / horizontalTotal / 1000, clockHz / 1e6,
                   horizontalTotal, verticalTotal);
  }
  text += "\n\n";
  if (t.valueCount < kCrtTimingWordCount) {
    return text + std::to_string(t.valueCount) + " values of the " + std::to_string(kCrtTimingWordCount) +
           " a record needs: the commit never accepts it\n";
  }
  const std::uint32_t rate = words[kRefreshWord];
  StandardTiming standard{};
  if (words[kHorizontalActiveValue - 1] && words[kVerticalActiveValue - 1] && rate &&
      NamedStandardTiming(words[kHorizontalActiveValue - 1], words[kVerticalActiveValue - 1], rate, t.comment,
                        &standard)) {
    std::uint32_t expected[kCrtTimingWordCount];
    StandardWords(standard, rate, expected);
    std::string departures;
    for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
      if (expected[i] == words[i]) continue;
      departures += std::string(departures.empty() ? "" : ", ") + kTimingValueNames[i] + " ";
      departures += i == kClockValue - 1
                        ? ClockText(words[i] * 10) + " (the standard's " + ClockText(expected[i] * 10) + ")"
                        : Printf("%d (the standard's %d)", Signed(words[i]), Signed(expected[i]));
    }
    text += StandardTimingComment(standard) +
            (departures.empty() ? ": the standard's timing" : ": departs in " + departures);
  } else {
    text += "No standard timing has this size and rate";
  }
  text += "\n\nThe commit writes:";
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) text += " " + std::to_string(words[i]);
  return text + "\n";
}

// The document's line end, for text the server inserts.
std::string LineEndOf(const Analysis& analysis) {
  return analysis.Text().Editor().find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

std::string WithLineEnds(std::string text, const std::string& lineEnd) {
  if (lineEnd == "\n") return text;
  std::string out;
  for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
  return out;
}

// The line's bytes before the place, as the reader sees them.
std::string_view LineBefore(const Analysis& analysis, const Place& place) {
  const std::string_view content = analysis.Text().FileLines().Content(place.line);
  return content.substr(0, std::min<std::size_t>(place.column - 1, content.size()));
}

Json TextEdit(const Json& range, const std::string& text) { return Json{{"range", range}, {"newText", text}}; }

Json ModeCompletions(const Analysis& analysis, const OutlinedSection& monitor, const Place& place,
                     std::string_view before) {
  Json items = Json::array();
  std::size_t valueAt = before.find('=') + 1;
  while (valueAt < before.size() && (before[valueAt] == ' ' || before[valueAt] == '\t')) ++valueAt;
  const Json range = RangeJson(analysis.Text(), place.offset - (before.size() - valueAt), place.offset);
  // The mode texts, A-Z folded, gathered once: each timing is then looked up, not searched for.
  const auto folded = [](std::string_view text) {
    std::string f(text);
    for (char& c : f) c = static_cast<char>(AsciiToLower(static_cast<unsigned char>(c)));
    return f;
  };
  std::unordered_set<std::string> here;
  std::unordered_set<std::string> anywhere;
  for (const OutlinedSection& s : analysis.Sections()) {
    for (const OutlinedMode& mode : s.modes) anywhere.insert(folded(mode.text));
  }
  for (const OutlinedMode& mode : monitor.modes) {
    if (mode.line != place.line) here.insert(folded(mode.text));
  }
  for (const OutlinedSection& t : analysis.Sections()) {
    if (!t.timing) continue;
    const std::string name = folded(t.name);
    if (here.count(name)) continue;
    // Those no monitor lists yet come first.
    const bool listed = anywhere.count(name) != 0;
    const std::string shown = Shown(analysis, t.nameLine, t.nameColumn, t.name.size());
    items.push_back({{"label", shown},
                     {"kind", kCompletionReference},
                     {"detail", Utf8(t.comment)},
                     {"sortText", (listed ? "1" : "0") + shown},
                     {"textEdit", TextEdit(range, shown)}});
  }
  return items;
}

Json KeyCompletion(const Analysis& analysis, const OutlinedSection& timing, const Place& place) {
  // The values before this line, as the commit finds them.
  std::string body;
  for (std::uint32_t line = timing.headerLine + 1; line < place.line; ++line) {
    body += analysis.Text().FileLines().Content(line);
    body += '\n';
  }
  const char* values[kCrtTimingWordCount];
  const std::size_t found = FindTimingValues(body.c_str(), values);
  if (found == kCrtTimingWordCount) return Json::array();
  const std::string key = std::string(kTimingValueNames[found]) + "=";
  return Json::array(
      {{{"label", key},
        {"kind", kCompletionProperty},
        {"detail", "value " + std::to_string(found + 1) + " of " + std::to_string(kCrtTimingWordCount)},
        {"textEdit", TextEdit(RangeJson(analysis.Text(), place.offset - (place.column - 1), place.offset), key)}}});
}

// "[T:1024x768x60", "T:1024x768x60" or "1024x768x60" at the start of a
// line outside the sections: the whole section, by each standard that has one.
Json SectionCompletions(const Analysis& analysis, const Place& place, std::string_view before) {
  std::string_view mode = before;
  if (!mode.empty() && mode.front() == '[') mode.remove_prefix(1);
  if (mode.size() > 2 && (mode[0] == 'T' || mode[0] == 't') && mode[1] == ':') mode.remove_prefix(2);
  ModeText m{};
  if (!ParseModeText(mode, &m) || m.refresh == 0 || m.width == 0 || m.height == 0) return Json::array();
  Json items = Json::array();
  const std::size_t lineStart = place.offset - (place.column - 1);
  const Json range =
      RangeJson(analysis.Text(), lineStart, lineStart + analysis.Text().FileLines().Content(place.line).size());
  const std::string lineEnd = LineEndOf(analysis);
  StandardTiming unasked{};
  const bool hasUnasked = UnaskedStandardTiming(m.width, m.height, m.refresh, &unasked);
  std::vector<StandardTiming> timings;
  if (hasUnasked) timings.push_back(unasked);
  for (TimingMethod method :
       {TimingMethod::kCvt, TimingMethod::kCvtRb, TimingMethod::kCvtRb2, TimingMethod::kCvtRb3, TimingMethod::kGtf}) {
    StandardTiming t{};
    const bool made = method == TimingMethod::kGtf ? GtfTiming(m.width, m.height, m.refresh, &t)
                                                   : CvtTiming(m.width, m.height, m.refresh, method, &t);
    if (made && !(hasUnasked && unasked.method == method)) timings.push_back(t);
  }
  for (std::size_t i = 0; i < timings.size(); ++i) {
    const StandardTiming& t = timings[i];
    const std::string name = Printf("T:%ux%ux%u", static_cast<unsigned>(t.width), static_cast<unsigned>(t.height),
                                    static_cast<unsigned>(m.refresh));
    const std::string comment = StandardTimingComment(t);
    std::string section = TimingSectionText(name, comment, t, m.refresh);
    section.pop_back();  // the line this one replaces keeps its own line end
    items.push_back({{"label", "[" + name + "] " + comment},
                     {"kind", kCompletionSnippet},
                     {"detail", "timing section by " + std::string(TimingMethodName(t.method))},
                     {"filterText", std::string(before)},
                     {"sortText", std::to_string(i)},
                     {"preselect", i == 0},
                     {"textEdit", TextEdit(range, WithLineEnds(section, lineEnd))}});
  }
  return items;
}

// A name the reader takes whole for a timing's, and finds on a mode line.
bool IsTimingName(std::string_view name, std::string* why) {
  if (name.empty() || name[0] != 'T') {
    *why = "a timing's name begins with T, such as T:1024x768x60";
    return false;
  }
  for (char c : name) {
    // ] ends it on its header, a blank or tab too, ; and " end or quote a mode text.
    if (c == ']' || c == ' ' || c == '\t' || c == ';' || c == '"' || c == '\r' || c == '\n' || c == '\0') {
      *why = "a timing's name holds no " + Quoted(std::string(1, c));
      return false;
    }
  }
  // "[", the name and "]" in one piece of a line.
  if (name.size() + 2 >= kLineBufferSize - 1) {
    *why = "the name is longer than a line the reader takes";
    return false;
  }
  return true;
}

bool KindAsked(const Json& only, std::string_view kind) {
  if (!only.is_array()) return true;
  for (const Json& k : only) {
    const auto* asked = k.get_ptr<const Json::string_t*>();
    if (!asked) continue;
    // A kind asks for its sub-kinds too: "source" for "source.fixAll".
    if (kind.substr(0, asked->size()) == *asked && (asked->size() == kind.size() || kind[asked->size()] == '.')) {
      return true;
    }
  }
  return false;
}

// One edit of the file's bytes as the client's text edit.
Json EditJson(const Analysis& analysis, const FixEdit& edit) {
  return TextEdit(RangeJson(analysis.Text(), edit.start, edit.end), Utf8(edit.text));
}

}  // namespace

Json DiagnosticsOf(const Analysis& analysis, const std::string& uri, bool strict) {
  Json diagnostics = Json::array();
  for (const Diagnostic* d = analysis.Report().first; d; d = d->next) {
    if (d->parent) {
      if (!diagnostics.empty()) {
        diagnostics.back()["relatedInformation"].push_back(
            {{"location", {{"uri", uri}, {"range", DiagnosticRange(analysis, *d)}}},
             {"message", DiagnosticMessage(*d)}});
      }
      continue;
    }
    Json diagnostic = DiagnosticJson(analysis, *d, strict);
    diagnostic["relatedInformation"] = Json::array();
    diagnostics.push_back(std::move(diagnostic));
  }
  const DocumentText& text = analysis.Text();
  if (analysis.Options().off[static_cast<std::size_t>(RuleId::kNotWindows1252)]) return diagnostics;
  for (const LackingCharacter& c : text.Lacking()) {
    diagnostics.push_back({{"range", RangeJson(text, c.at, c.at + 1)},
                           {"severity", strict ? kSeverityError : kSeverityWarning},
                           {"code", RuleOf(RuleId::kNotWindows1252).code},
                           {"source", kSource},
                           {"message", "\"" + c.character + "\" is no character of " + TextCodePageName() +
                                           ": the file holds \"?\" for it, and the dialog shows that"}});
  }
  return diagnostics;
}

Json HoverAt(const Analysis& analysis, const Json& params, JsonRead* read) {
  const Place place = PlaceOf(analysis, params, read);
  std::string text;
  Json range;
  NamedTiming named{};
  if (TimingNameAt(analysis, place, &named)) {
    text = named.timing ? TimingHover(*named.timing) : "No timing is named " + Quoted(Utf8(named.name)) + "\n";
    range = SpanRange(analysis, named.line, named.column, named.name.size());
  }
  // The diagnostics there, each with what it means.
  for (const Diagnostic* d = analysis.Report().first; d; d = d->next) {
    if (d->parent || d->line != place.line) continue;
    if (d->column && (place.column < d->column || place.column >= std::max(d->endColumn, d->column + 1))) continue;
    text += std::string(text.empty() ? "" : "\n---\n\n") + "**" + CodeOf(*d) + "**: " + DiagnosticMessage(*d) +
            "\n\n```text\n" + RuleExplanation(RuleOf(d->rule)) + "```\n";
    if (range.is_null()) range = DiagnosticRange(analysis, *d);
  }
  if (text.empty()) return nullptr;
  Json hover = {{"contents", {{"kind", "markdown"}, {"value", text}}}};
  if (!range.is_null()) hover["range"] = range;
  return hover;
}

Json CompletionAt(const Analysis& analysis, const Json& params, JsonRead* read) {
  const Place place = PlaceOf(analysis, params, read);
  const std::string_view before = LineBefore(analysis, place);
  const OutlinedSection* s = analysis.SectionAt(place.line);
  // A line typed right after a section's last belongs to it once it holds text.
  if (!s && place.line > 1) {
    const OutlinedSection* previous = analysis.SectionAt(place.line - 1);
    if (previous && previous->lastLine == place.line - 1) s = previous;
  }
  Json items = Json::array();
  if (s && !s->timing && place.line > s->nameLine && s->nameLine != 0 && before.find('=') != std::string_view::npos) {
    items = ModeCompletions(analysis, *s, place, before);
  } else if (s && s->timing && place.line > s->headerLine && before.find('=') == std::string_view::npos) {
    items = KeyCompletion(analysis, *s, place);
  } else if (!s) {
    items = SectionCompletions(analysis, place, before);
  }
  return Json{{"isIncomplete", false}, {"items", items}};
}

Json DefinitionAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read) {
  NamedTiming named{};
  if (!TimingNameAt(analysis, PlaceOf(analysis, params, read), &named) || !named.timing) return nullptr;
  const OutlinedSection& t = *named.timing;
  return Json{{"uri", uri}, {"range", SpanRange(analysis, t.nameLine, t.nameColumn, t.name.size())}};
}

Json ReferencesAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read) {
  NamedTiming named{};
  if (!TimingNameAt(analysis, PlaceOf(analysis, params, read), &named)) return nullptr;
  const std::string_view name = named.timing ? std::string_view(named.timing->name) : named.name;
  Json locations = Json::array();
  const bool declaration = BoolAt(ObjectAt(params, "context", read), "includeDeclaration", read);
  if (declaration && named.timing) {
    const OutlinedSection& t = *named.timing;
    locations.push_back({{"uri", uri}, {"range", SpanRange(analysis, t.nameLine, t.nameColumn, t.name.size())}});
  }
  for (const OutlinedMode* mode : ModesNaming(analysis, name)) {
    locations.push_back({{"uri", uri}, {"range", SpanRange(analysis, mode->line, mode->column, mode->text.size())}});
  }
  return locations;
}

Json DocumentSymbolsOf(const Analysis& analysis) {
  Json symbols = Json::array();
  for (const OutlinedSection& s : analysis.Sections()) {
    const std::size_t lastLength = analysis.Text().FileLines().Content(s.lastLine).size();
    const std::size_t from = analysis.Text().FileOffsetOf(s.headerLine, 0);
    const Json range = RangeJson(analysis.Text(), from, analysis.Text().FileOffsetOf(s.lastLine, 0) + lastLength);
    const bool named = s.nameLine != 0 && !s.name.empty();
    const Json selection =
        named ? SpanRange(analysis, s.nameLine, s.nameColumn, s.name.size())
              : SpanRange(analysis, s.headerLine, 1, analysis.Text().FileLines().Content(s.headerLine).size());
    Json symbol = {
        {"name", named ? Shown(analysis, s.nameLine, s.nameColumn, s.name.size())
                       : Shown(analysis, s.headerLine, 1, analysis.Text().FileLines().Content(s.headerLine).size())},
        {"kind", s.timing ? kSymbolStruct : kSymbolClass},
        {"range", range},
        {"selectionRange", selection}};
    if (s.timing) {
      symbol["detail"] = Utf8(s.comment);
    } else {
      symbol["detail"] = std::to_string(s.modes.size()) + (s.modes.size() == 1 ? " mode" : " modes");
      Json children = Json::array();
      for (const OutlinedMode& mode : s.modes) {
        // The protocol takes no symbol whose name is empty or only blanks.
        if (mode.text.find_first_not_of(" \t") == std::string::npos) continue;
        const Json span = SpanRange(analysis, mode.line, mode.column, mode.text.size());
        children.push_back({{"name", Shown(analysis, mode.line, mode.column, mode.text.size())},
                            {"kind", kSymbolField},
                            {"range", span},
                            {"selectionRange", span}});
      }
      symbol["children"] = children;
    }
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

Json PrepareRenameAt(const Analysis& analysis, const Json& params, JsonRead* read) {
  NamedTiming named{};
  if (!TimingNameAt(analysis, PlaceOf(analysis, params, read), &named) || !named.timing) return nullptr;
  return Json{{"range", SpanRange(analysis, named.line, named.column, named.name.size())},
              {"placeholder", Shown(analysis, named.line, named.column, named.name.size())}};
}

Json RenameAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read,
              RequestError* error) {
  const std::string newName = StringAt(params, "newName", read);
  const Place place = PlaceOf(analysis, params, read);
  if (!read->wrong.empty()) return nullptr;
  NamedTiming named{};
  if (!TimingNameAt(analysis, place, &named) || !named.timing) {
    *error = RequestError{kRequestFailed, "only a timing's name, on its header or a mode line, can be renamed"};
    return nullptr;
  }
  std::string bytes;
  std::string why;
  if (!Utf8ToAnsi(newName, &bytes)) {
    *error = RequestError{kRequestFailed, Quoted(newName) + " holds a character that " + TextCodePageName() + " lacks"};
    return nullptr;
  }
  if (!IsTimingName(bytes, &why)) {
    *error = RequestError{kRequestFailed, Quoted(newName) + ": " + why};
    return nullptr;
  }
  const OutlinedSection* other = analysis.TimingNamed(bytes);
  if (other && other != named.timing) {
    *error = RequestError{kRequestFailed, Printf("a timing of that name stands on line %u", other->headerLine)};
    return nullptr;
  }
  const OutlinedSection& t = *named.timing;
  Json edits = Json::array({TextEdit(SpanRange(analysis, t.nameLine, t.nameColumn, t.name.size()), newName)});
  for (const OutlinedMode* mode : ModesNaming(analysis, t.name)) {
    edits.push_back(TextEdit(SpanRange(analysis, mode->line, mode->column, mode->text.size()), newName));
  }
  return Json{{"changes", {{uri, edits}}}};
}

Json CodeActionsFor(Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read, bool strict) {
  Json actions = Json::array();
  const Json& only = MemberOf(ObjectAt(params, "context", read), "only");
  const DocumentText& text = analysis.Text();
  if (KindAsked(only, kQuickFix)) {
    const Json& range = ObjectAt(params, "range", read);
    const std::uint32_t firstLine = text.FileLines().LineOf(text.FileOffsetOf(PositionAt(range, "start", read)));
    const std::uint32_t lastLine = text.FileLines().LineOf(text.FileOffsetOf(PositionAt(range, "end", read)));
    const LintReport& report = analysis.ReportWithFixes();
    for (const Diagnostic* d = report.first; d; d = d->next) {
      if (d->parent || !d->fix || d->line < firstLine || d->line > lastLine) continue;
      const std::vector<FixEdit> fixes = FixEditsOf(text.Bytes(), text.FileLines(), *d);
      if (fixes.empty()) continue;
      const Rule& rule = RuleOf(d->rule);
      std::string title =
          d->rule == RuleId::kLineEnds && rule.fix
              ? std::string(rule.fix)
              : DescribeFix(std::string_view(text.Bytes()).substr(fixes[0].start, fixes[0].end - fixes[0].start),
                            d->fix->text);
      if (!d->fix->safe) title += " (unsafe: changes what the commit writes)";
      Json edits = Json::array();
      for (const FixEdit& fix : fixes) edits.push_back(EditJson(analysis, fix));
      actions.push_back({{"title", title},
                         {"kind", kQuickFix},
                         {"diagnostics", Json::array({DiagnosticJson(analysis, *d, strict)})},
                         {"isPreferred", d->fix->safe},
                         {"edit", {{"changes", {{uri, edits}}}}}});
    }
  }
  if (KindAsked(only, kFixAll)) {
    std::size_t applied = 0;
    std::size_t unsafeLeft = 0;
    std::size_t left = 0;
    const std::string& before = text.Bytes();
    const std::string after = MendInTurns(before, &analysis.Options(), false, &applied, &unsafeLeft, &left);
    if (after != before) {
      // One edit over what differs.
      std::size_t head = 0;
      while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
      std::size_t tail = 0;
      while (tail < before.size() - head && tail < after.size() - head &&
             before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
      const FixEdit all{head, before.size() - tail, after.substr(head, after.size() - tail - head)};
      actions.push_back(
          {{"title", "Apply the " + std::to_string(applied) + (applied == 1 ? " safe fix" : " safe fixes")},
           {"kind", kFixAll},
           {"edit", {{"changes", {{uri, Json::array({EditJson(analysis, all)})}}}}}});
    }
  }
  return actions;
}
