// An open data file as the editor holds it (UTF-8) and as its bytes would
// be saved (Windows-1252), with places between the two: the client's line
// and character in the position encoding agreed, and the lint's lines and
// byte columns. A byte of the file is one character of the editor's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/text/line_index.h"

enum class PositionEncoding { kUtf16, kUtf8 };

struct ClientPosition {
  std::uint32_t line;       // from 0; a line ends at LF, CR LF or CR, as the protocol counts
  std::uint32_t character;  // from 0, in the encoding's units
};

// Where a client's position stands in the UTF-8 text: its byte offset, at
// the line's end for a character past it, at the text's end for a line past it.
std::size_t EditorOffsetOf(std::string_view text, ClientPosition position, PositionEncoding encoding);

// A line already found in the text, so that positions at or after it are
// found from there: the changes of one message then cost their span, not
// the text before each of them.
struct LineCursor {
  std::uint32_t line = 0;
  std::size_t start = 0;  // where that line starts
};
// The same from the cursor where the position's line is at or after it,
// else from the top; the cursor moves to the position's line.
std::size_t EditorOffsetOf(std::string_view text, ClientPosition position, PositionEncoding encoding,
                           LineCursor* cursor);

// A character of the editor's text that Windows-1252 lacks: the file holds "?" for it.
struct LackingCharacter {
  std::size_t at;         // in the file's bytes
  std::string character;  // UTF-8
};

class DocumentText {
 public:
  DocumentText(std::string editorText, PositionEncoding encoding);
  DocumentText(const DocumentText&) = delete;
  DocumentText& operator=(const DocumentText&) = delete;

  const std::string& Editor() const { return editor_; }
  const std::string& Bytes() const { return bytes_; }
  const std::vector<LackingCharacter>& Lacking() const { return lacking_; }
  // The file's lines as the lint numbers them (LineSpan::kWholeText).
  const LineIndex& FileLines() const { return fileLines_; }

  // A byte of the file as the client places it, and back.
  ClientPosition PositionOf(std::size_t fileOffset) const;
  std::size_t FileOffsetOf(ClientPosition position) const;
  // The lint's line and column (both from 1; column 0 is the line's start)
  // as a byte of the file, clamped to the file.
  std::size_t FileOffsetOf(std::uint32_t line, std::uint32_t column) const;
  // The editor's text of the file's bytes [from, to), the characters the
  // code page lacks as they are.
  std::string EditorTextOf(std::size_t from, std::size_t to) const;
  // The protocol's last position: the end of the text.
  ClientPosition End() const { return PositionOf(bytes_.size()); }

 private:
  std::size_t EditorOffset(std::size_t fileOffset) const;
  std::size_t FileOffset(std::size_t editorOffset) const;

  // From a multibyte character on: where the next character stands in both texts.
  struct Shift {
    std::size_t fileAt;
    std::size_t editorAt;
  };
  std::string editor_;
  PositionEncoding encoding_;
  std::string bytes_;
  std::vector<LackingCharacter> lacking_;
  std::vector<Shift> shifts_;
  std::vector<std::size_t> editorLines_;  // where each of the client's lines starts
  // The last place PositionOf counted: its line's start, where it is, and its units from the start.
  struct Counted {
    std::size_t lineStart;
    std::size_t at;
    std::uint32_t units;
  };
  mutable Counted counted_{0, 0, 0};
  LineIndex fileLines_;
};
