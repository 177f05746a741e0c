// The lint's gatherers: what the walk is reading, a physical line, a
// monitor section, a timing section, each with its own start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "resdata/data_file.h"
#include "tool/lint/facts.h"

// A mode line while its section is read: its texts by offset, since the
// section's text buffer may move as it grows.
struct PendingMode {
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t textColumn;
  std::size_t rawStart;
  std::size_t rawLength;
  bool hasText;
  std::size_t textStart;
  std::size_t textLength;
  bool laterPiece;
};

// The physical line being read, which the reader may hand on in several
// pieces: a gatherer of the line's own facts.
struct PhysicalLine {
  std::uint32_t line = 0;
  std::size_t length = 0;
  std::size_t pieces = 0;       // taken of the line not yet finished
  std::size_t pieceOfLine = 0;  // which piece of its line the last one taken is, from 1
  bool nul = false;
  std::uint32_t nulColumn = 0;
  std::uint32_t pieceColumn = 1;  // of the current piece's first byte

  // Takes the next piece. True when it begins another line: *done then
  // holds the line before it, complete.
  bool Take(const Piece& piece, LineFacts* done) {
    const bool another = piece.line != line && Finish(done);
    if (piece.line != line) {
      line = piece.line;
      length = 0;
      nul = false;
    }
    pieceColumn = static_cast<std::uint32_t>(length + 1);
    const std::size_t content = piece.length - (piece.newline ? 1 : 0);
    if (piece.textLength < content && !nul) {
      nul = true;
      nulColumn = static_cast<std::uint32_t>(length + piece.textLength + 1);
    }
    length += content;
    pieceOfLine = ++pieces;
    return another;
  }
  // The line taken last, once: false when there is none.
  bool Finish(LineFacts* done) {
    if (pieces == 0) return false;
    *done = LineFacts{line, length, pieces, nul, nulColumn};
    pieces = 0;
    return true;
  }
};

// The monitor section being read, from its header on.
struct MonitorBeingRead {
  std::uint32_t headerLine = 0;
  std::size_t headerLength = 0;
  std::uint32_t nameLine = 0;
  std::uint32_t nameColumn = 0;
  std::size_t nameLineLength = 0;
  bool named = false;
  char name[kLineBufferSize] = {};
  std::size_t nameLength = 0;
  char nameKey[kLineBufferSize] = {};  // what stands before the name line's "="
  std::size_t nameKeyLength = 0;
  char afterQuote[kLineBufferSize] = {};  // a quoted name's line after its closing quote
  std::size_t afterQuoteLength = 0;
  std::uint32_t afterQuoteColumn = 0;
  std::size_t modes = 0;

  void Start(std::uint32_t line, std::size_t length) {
    headerLine = line;
    headerLength = length;
    nameLine = 0;
    nameColumn = 0;
    nameLineLength = 0;
    named = false;
    nameLength = 0;
    nameKeyLength = 0;
    afterQuoteLength = 0;
    afterQuoteColumn = 0;
    modes = 0;
  }
  std::string_view Name() const { return std::string_view(name, nameLength); }
  std::string_view AfterQuote() const { return std::string_view(afterQuote, afterQuoteLength); }
  std::string_view NameKey() const { return std::string_view(nameKey, nameKeyLength); }
};

// The timing section being read, from its header on: its body as the
// reader gathers it, cut where the reader would fail.
struct TimingBeingRead {
  char name[kLineBufferSize] = {};
  std::size_t nameLength = 0;
  std::uint32_t headerLine = 0;
  std::uint32_t nameColumn = 0;
  char headerComment[kLineBufferSize] = {};
  std::size_t headerCommentLength = 0;
  char body[kScratchSize] = {};
  std::size_t used = 0;
  BodyLineFacts lines[kMostBodyLines] = {};
  std::size_t lineCount = 0;
  std::size_t equals = 0;
  // What first shifted the values, and where.
  ValueShift shift = ValueShift::kNone;
  std::size_t shiftValue = 0;
  std::uint32_t shiftLine = 0;

  // The texts lie in the read buffer, which the body lines will move.
  void Start(std::string_view fullName, std::uint32_t line, std::uint32_t column, std::string_view comment) {
    std::memcpy(name, fullName.data(), fullName.size());
    nameLength = fullName.size();
    if (!comment.empty()) std::memcpy(headerComment, comment.data(), comment.size());
    headerCommentLength = comment.size();
    headerLine = line;
    nameColumn = column;
    used = 0;
    lineCount = 0;
    equals = 0;
    shift = ValueShift::kNone;
    shiftValue = 0;
    shiftLine = 0;
  }
  std::string_view Name() const { return std::string_view(name, nameLength); }
};
