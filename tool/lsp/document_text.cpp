#include "tool/lsp/document_text.h"

#include <algorithm>
#include <cstring>

#include "tool/text/text_form.h"

namespace {

constexpr unsigned kFirstAstral = 0x10000;
constexpr unsigned char kFirstMultibyte = 0x80;

// Where the run of ASCII from `at` ends, eight bytes at a time.
std::size_t AsciiRunEnd(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (at + sizeof(std::uint64_t) <= text.size()) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + at, sizeof eight);
    if (eight & kHighBits) break;
    at += sizeof eight;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < kFirstMultibyte) ++at;
  return at;
}

// The first CR or LF from `at`, or the text's end. (find_first_of would
// look each byte up in the set: a call per byte.)
std::size_t FindLineEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
  return at;
}

// Where the next line starts after `at` by the protocol's line ends, or npos.
std::size_t NextLineStart(std::string_view text, std::size_t at) {
  const std::size_t end = FindLineEnd(text, at);
  if (end == text.size()) return std::string_view::npos;
  return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// Where the line from `start` stops, before its line end.
std::size_t LineContentEnd(std::string_view text, std::size_t start) { return FindLineEnd(text, start); }

// How many units of the encoding the text's bytes [from, to) hold.
std::uint32_t UnitsBetween(std::string_view text, std::size_t from, std::size_t to, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return static_cast<std::uint32_t>(to - from);
  std::uint32_t units = 0;
  for (std::size_t i = from; i < to;) {
    unsigned code = 0;
    const std::size_t length = Utf8Sequence(text, i, &code);
    units += length != 0 && code >= kFirstAstral ? 2 : 1;
    i += length ? length : 1;
  }
  return units;
}

// The byte offset of `units` units on from `from`, stopping at `limit`.
std::size_t AfterUnits(std::string_view text, std::size_t from, std::size_t limit, std::uint32_t units,
                       PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return std::min(from + units, limit);
  std::size_t at = from;
  for (std::uint32_t counted = 0; at < limit && counted < units;) {
    unsigned code = 0;
    const std::size_t length = Utf8Sequence(text, at, &code);
    counted += length != 0 && code >= kFirstAstral ? 2 : 1;
    at += length ? length : 1;
  }
  return std::min(at, limit);
}

}  // namespace

std::size_t EditorOffsetOf(std::string_view text, ClientPosition position, PositionEncoding encoding) {
  LineCursor top;
  return EditorOffsetOf(text, position, encoding, &top);
}

std::size_t EditorOffsetOf(std::string_view text, ClientPosition position, PositionEncoding encoding,
                           LineCursor* cursor) {
  if (position.line < cursor->line || cursor->start > text.size()) *cursor = LineCursor{};
  std::size_t start = cursor->start;
  for (std::uint32_t line = cursor->line; line < position.line; ++line) {
    start = NextLineStart(text, start);
    if (start == std::string_view::npos) return text.size();
  }
  *cursor = LineCursor{position.line, start};
  return AfterUnits(text, start, LineContentEnd(text, start), position.character, encoding);
}

DocumentText::DocumentText(std::string editorText, PositionEncoding encoding)
    : editor_(std::move(editorText)), encoding_(encoding), fileLines_(std::string_view(), LineSpan::kWholeText) {
  const std::string& text = editor_;
  bytes_.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // ASCII runs as they are.
    const std::size_t run = AsciiRunEnd(text, i);
    bytes_.append(text, i, run - i);
    i = run;
    if (i == text.size()) break;
    unsigned code = 0;
    std::size_t length = Utf8Sequence(text, i, &code);
    if (length == 0) length = 1;  // no UTF-8: the byte as it stands
    const std::string_view character(text.data() + i, length);
    std::string one;
    if (length == 1 || !Utf8ToAnsi(character, &one) || one.size() != 1) {
      if (length != 1) lacking_.push_back(LackingCharacter{bytes_.size(), std::string(character)});
      one = length == 1 ? std::string(character) : std::string("?");
    }
    bytes_ += one;
    i += length;
    if (length != 1) shifts_.push_back(Shift{bytes_.size(), i});
  }
  editorLines_.push_back(0);
  if (text.find('\r') == std::string::npos) {
    // LF alone: as fast as memchr finds them.
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));)
      editorLines_.push_back(static_cast<std::size_t>(++p - text.data()));
  } else {
    for (std::size_t at = NextLineStart(text, 0); at != std::string::npos; at = NextLineStart(text, at)) {
      editorLines_.push_back(at);
    }
  }
  fileLines_ = LineIndex(bytes_, LineSpan::kWholeText);
}

std::size_t DocumentText::EditorOffset(std::size_t fileOffset) const {
  auto after = std::upper_bound(shifts_.begin(), shifts_.end(), fileOffset,
                                [](std::size_t at, const Shift& s) { return at < s.fileAt; });
  if (after == shifts_.begin()) return std::min(fileOffset, editor_.size());
  const Shift& s = *(after - 1);
  return std::min(s.editorAt + (fileOffset - s.fileAt), editor_.size());
}

std::size_t DocumentText::FileOffset(std::size_t editorOffset) const {
  auto after = std::upper_bound(shifts_.begin(), shifts_.end(), editorOffset,
                                [](std::size_t at, const Shift& s) { return at < s.editorAt; });
  if (after == shifts_.begin()) return std::min(editorOffset, bytes_.size());
  const Shift& s = *(after - 1);
  return std::min(s.fileAt + (editorOffset - s.editorAt), bytes_.size());
}

ClientPosition DocumentText::PositionOf(std::size_t fileOffset) const {
  const std::size_t at = EditorOffset(fileOffset);
  const auto line = std::upper_bound(editorLines_.begin(), editorLines_.end(), at) - 1;
  // Places are asked for in line order, so the count goes on from the last
  // place of the same line: a long line's many places cost its length once.
  if (counted_.lineStart != *line || counted_.at > at) counted_ = Counted{*line, *line, 0};
  counted_.units += UnitsBetween(editor_, counted_.at, at, encoding_);
  counted_.at = at;
  return ClientPosition{static_cast<std::uint32_t>(line - editorLines_.begin()), counted_.units};
}

std::size_t DocumentText::FileOffsetOf(ClientPosition position) const {
  if (position.line >= editorLines_.size()) return bytes_.size();
  const std::size_t start = editorLines_[position.line];
  return FileOffset(AfterUnits(editor_, start, LineContentEnd(editor_, start), position.character, encoding_));
}

std::size_t DocumentText::FileOffsetOf(std::uint32_t line, std::uint32_t column) const {
  std::size_t start = 0;
  if (!fileLines_.Start(line ? line : 1, &start)) return bytes_.size();
  return std::min(start + (column ? column - 1 : 0), bytes_.size());
}

std::string DocumentText::EditorTextOf(std::size_t from, std::size_t to) const {
  const std::size_t start = EditorOffset(from);
  return editor_.substr(start, EditorOffset(std::max(from, to)) - start);
}
