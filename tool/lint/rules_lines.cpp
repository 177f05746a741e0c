// Rules over the file's lines as lines: their ends, their length, what
// the reader skips outside the sections.
#include <cstdint>

#include "tool/lint/hidden_names.h"
#include "tool/lint/rules.h"
#include "tool/lint/text_facts.h"

namespace {

constexpr std::uint32_t kEveryLine = UINT32_MAX;

}  // namespace

void CheckUtf16(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (file.encoding == TextEncoding::kEightBit) return;
  Message m;
  m.Add("the file is UTF-16 ("_static)
      .Add(file.encoding == TextEncoding::kUtf16LittleEndian ? "little-endian"_static : "big-endian"_static)
      .Add(
          "), as an editor saves \"Unicode\": the reader takes 8-bit text in Windows-1252, so it sees a NUL in "
          "every character and reads none of the file: save it as ANSI (Windows-1252)"_static);
  // Everything the reader then makes of the file follows from it, and is left out or a note.
  report.Claim(report.Report(RuleId::kUtf16, Span(1, 1, 2), m), 0, kEveryLine, ClaimKind::kErrorsOnly);
}

void CheckLineEnds(const FileFacts&, const FileFacts& file, Reporter& report) {
  const LineEndFacts& ends = file.lineEnds;
  Message m;
  if (ends.loneCrs != 0 && !ends.anyLineFeed) {
    m.Add("the file's lines end in CR alone: the reader ends a line only at LF, so it sees one line of "_static);
    m.Number(static_cast<long long>(ends.contentLength)).Add(" characters, in pieces of "_static);
    m.Number(static_cast<long long>(kLongestPiece));
    m.Add(": save the file with CR LF line ends"_static);
    // Everything the reader then makes of the file follows from it.
    report.Claim(report.Report(RuleId::kLineEnds, Span(1, ends.firstCrColumn, 1), m), 0, kEveryLine,
                 ClaimKind::kErrorsOnly);
    return;
  }
  if (ends.crCrRangeCount == 0) return;
  m.Add(ends.crCrLineFeeds == 1 ? "a line ends" : "lines end").Add(" in CR CR LF ("_static);
  m.Number(static_cast<long long>(ends.crCrLineFeeds)).Add(ends.crCrLineFeeds == 1 ? " line" : " lines");
  m.Add(
      "): the reader reads CR LF as LF and keeps the other CR at the end of the line's name, mode text or value"_static);
  m.Add(": save the file with CR LF line ends"_static);
  const Diagnostic* cause = report.Report(RuleId::kLineEnds, Span(ends.crCrRanges[0].first, ends.firstCrColumn, 1), m);
  // Its fix takes out the extra CR of every such line end.
  report.Fix(cause, "", true);
  for (std::size_t i = 0; i < ends.crCrRangeCount; ++i) {
    report.Claim(cause, ends.crCrRanges[i].first, ends.crCrRanges[i].last, ClaimKind::kErrorsOnly);
  }
}

// A CR that ends no line, in a file whose lines end at LF: the reader
// keeps it in the text, where it shows as nothing.
void CheckStrayCr(const FileFacts&, const FileFacts& file, Reporter& report) {
  const LineEndFacts& ends = file.lineEnds;
  if (ends.loneCrs == 0 || !ends.anyLineFeed) return;
  Message m;
  m.Add(
      "a CR that ends no line (a stray CR): the reader ends lines only at LF and keeps it in the line's text, "_static);
  m.Add("where it shows as nothing"_static);
  if (ends.loneCrs > 1) m.Add(" ("_static).Number(static_cast<long long>(ends.loneCrs)).Add(" in the file)"_static);
  report.Report(RuleId::kLineEnds, Span(ends.firstLoneCrLine, ends.firstLoneCrColumn, 1), m);
}

void CheckByteOrderMark(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (!file.byteOrderMark) return;
  Message m;
  m.Add(
      "the file starts with a UTF-8 byte-order mark, which hides what line 1 begins with: save it without one"_static);
  report.Fix(report.Report(RuleId::kByteOrderMark, Span(1, 1, 3), m), "", true);
}

void CheckLongLine(const LineFacts& line, const FileFacts&, Reporter& report) {
  if (line.pieces < 2) return;
  Message m;
  m.Add("line of "_static).Number(static_cast<long long>(line.length));
  m.Add(" characters: the reader takes it in pieces of "_static).Number(static_cast<long long>(kLongestPiece));
  m.Add(", each read as a line of its own"_static);
  // From where the reader cuts the line to its end.
  report.Report(RuleId::kLongLine, Location(line.line, kLongestPiece + 1, static_cast<std::uint32_t>(line.length + 1)),
                m);
}

void CheckNulInLine(const LineFacts& line, const FileFacts&, Reporter& report) {
  if (!line.nul) return;
  Message m;
  m.Add("the line holds a NUL byte: the reader sees its text only up to the NUL"_static);
  report.Report(RuleId::kNulInLine, Span(line.line, line.nulColumn, 1), m);
}

void CheckBlockComment(const TopLevelFacts& line, const FileFacts&, Reporter& report) {
  if (!line.opensBlockComment) return;
  const std::string_view shown = WithoutLineEnd(line.text);
  Message m;
  m.Quote(shown).Add(
      " opens no comment: the data file has no block comments, so what follows it up to \"*/\" is read as it "
      "stands, and its sections load; comment each line with \";\" outside the sections, or take them out"_static);
  report.Report(RuleId::kBlockComment, Span(line.line, line.column, shown.size()), m);
}

// Whether the line is one the reader skips outside the sections (a comment or blanks are not).
bool SkippedLine(const TopLevelFacts& line, const FileFacts& file) {
  const IgnoredLineKind kind = ClassifyIgnoredLine(line.text, line.firstLine && file.byteOrderMark);
  return kind.kind != IgnoredKind::kNothing && kind.kind != IgnoredKind::kAfterByteOrderMark;
}

// Named at the first line it leaves outside the sections, so that a
// section commented out line by line, as it should be, is no finding.
void CheckCommentedOutHeader(const TopLevelFacts& line, const FileFacts& file, Reporter& report) {
  if (!line.afterCommentedHeader || line.laterPiece || line.inBlockComment || !SkippedLine(line, file)) return;
  if (report.Find(RuleId::kCommentedOutHeader, line.afterCommentedHeader)) return;
  Message m;
  m.Quote(line.commentedHeader)
      .Add(" is a comment, but the lines under it are not: they are read outside the sections and skipped, and "
           "the section is gone"_static);
  const Diagnostic* d = report.Report(
      RuleId::kCommentedOutHeader, Span(line.afterCommentedHeader, line.commentedHeaderColumn, line.commentedHeader.size()),
      m);
  report.Fix(d, "", false, Span(line.afterCommentedHeader, line.commentedHeaderColumn, 1));
}

void CheckIgnoredLine(const TopLevelFacts& line, const FileFacts& file, Reporter& report) {
  // A long line's later pieces have their warning in long-line; an unknown
  // section's lines, the section's error.
  if (line.laterPiece || line.inUnknownSection) return;
  const std::string_view shownText = WithoutLineEnd(line.text);
  if (line.opensBlockComment) return;  // block-comment's
  if (line.afterCommentedHeader && !line.inBlockComment) {
    // The lines of a commented-out section are its header's: one note for them all.
    if (const Diagnostic* cause = report.Find(RuleId::kCommentedOutHeader, line.afterCommentedHeader)) {
      if (line.firstAfterCommentedHeader) {
        Message note;
        note.Quote(shownText).Add(" is skipped, and so is each line under it up to the empty line"_static);
        report.ReportUnder(cause, RuleId::kIgnoredLine, Span(line.line, line.column, shownText.size()), note);
      }
      return;
    }
  }
  if (line.inBlockComment) {
    // The lines of the would-be comment are the block comment's.
    if (const Diagnostic* cause = report.Find(RuleId::kBlockComment, line.inBlockComment)) {
      Message note;
      note.Quote(shownText).Add(" is skipped: outside the sections it is no key"_static);
      if (!IsBlankLine(line.text)) {
        report.ReportUnder(cause, RuleId::kIgnoredLine, Span(line.line, line.column, shownText.size()), note);
      }
      return;
    }
  }
  const IgnoredLineKind kind = ClassifyIgnoredLine(line.text, line.firstLine && file.byteOrderMark);
  if (kind.kind == IgnoredKind::kNothing || kind.kind == IgnoredKind::kAfterByteOrderMark) return;
  const std::string_view shown = WithoutLineEnd(line.text);
  Message m;
  m.Quote(shown);
  switch (kind.kind) {
    case IgnoredKind::kIndentedHeader:
      m.Add(" is never read as a section header: a section header must begin its line"_static);
      break;
    case IgnoredKind::kIndentedKey:
      m.Add(" is ignored: the key "_static).Add(kHeaderKeyNames[kind.key]).Add(" must begin its line"_static);
      break;
    case IgnoredKind::kHashComment:
      m.Add(" is ignored, but not as a comment: comments begin with \";\""_static);
      break;
    default:
      m.Add(
          " is ignored: outside the sections the reader takes only comments (\";\"), section headers and the keys "_static);
      for (int i = 0; i < kHeaderKeyCount; ++i) {
        m.Add(i == 0 ? "" : i + 1 == kHeaderKeyCount ? " and " : ", ").Add(kHeaderKeyNames[i]);
      }
      if (kind.kind == IgnoredKind::kMisspeltKey)
        m.Add(" (did you mean "_static).Add(kHeaderKeyNames[kind.key]).Add("?)"_static);
      break;
  }
  std::string_view value;
  if (line.afterEmptyMonitor && FindValue(line.text, &value)) {
    // A mode line of the monitor above, cut off from it by an empty line.
    if (const Diagnostic* cause = report.Find(RuleId::kEmptyMonitor, line.afterEmptyMonitor)) {
      Message note;
      note.Quote(shown).Add(" would be a mode line of the monitor, but the reader skips it"_static);
      report.ReportUnder(cause, RuleId::kIgnoredLine, Span(line.line, line.column, shown.size()), note);
      return;
    }
  }
  // Leading blanks are the mistake when a key or header follows them.
  const std::size_t blanks = shown.size() - SkipLeadingBlanks(shown).size();
  const bool indented = kind.kind == IgnoredKind::kIndentedKey || kind.kind == IgnoredKind::kIndentedHeader;
  const Diagnostic* d =
      report.Report(RuleId::kIgnoredLine, Span(line.line, line.column, indented ? blanks : shown.size()), m);
  if (indented) report.Fix(d, "", true);
  if (kind.kind == IgnoredKind::kMisspeltKey) {
    // The key's name, to the key it was meant to be: the value may change.
    const std::size_t equals = shown.find('=');
    const std::string_view name = TrimBlanks(shown.substr(0, equals));
    const auto start = static_cast<std::uint32_t>(name.data() - shown.data());
    report.Fix(d, kHeaderKeyNames[kind.key], false, Span(line.line, line.column + start, name.size()));
  }
}

void CheckAfterEndMark(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (!file.textAfterEndMark) return;
  Message m;
  m.Add("text after the end-of-file mark (Ctrl-Z) is never read"_static);
  if (file.timingsAfterEndMark) {
    m.Add(", timing "_static)
        .Quote(file.timingsAfterEndMark->text)
        .Add(file.timingsAfterEndMark->next ? " and more" : "");
    m.Add(" among it"_static);
  }
  report.Report(RuleId::kAfterEndMark, Span(file.endMarkLine, file.endMarkColumn, 1), m);
}
