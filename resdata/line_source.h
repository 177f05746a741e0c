// The data file's lines as the utility reads them: text-mode reading of raw
// bytes, in the pieces a 256-byte fgets would return. CR LF reads as LF, a
// lone CR stays, Ctrl-Z ends the content. Pieces are handed out where they
// lie in the read buffer, which always holds a whole piece and the byte
// after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t kLineBufferSize = 256;
constexpr std::size_t kLongestPiece = kLineBufferSize - 1;
constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr unsigned char kCtrlZ = 26;

// Reads up to capacity bytes into `into`; 0 at the end or on an error.
using ReadFunction = std::size_t (*)(void* context, unsigned char* into, std::size_t capacity);

struct LineSource {
  ReadFunction read;
  void* context;
  unsigned char* buffer;  // kReadBufferSize bytes
  std::size_t pos;
  std::size_t end;  // end of the content in the buffer
  bool drained;     // no more bytes will come: end of file, read error or Ctrl-Z
  bool atLineStart;
  std::uint32_t line;
  bool endMark;  // a Ctrl-Z ended the content
};

struct Piece {
  const char* text;        // in the read buffer; valid until the next piece
  std::size_t length;      // bytes read, at most kLongestPiece
  std::size_t textLength;  // up to the first NUL: what string handling sees
  bool newline;            // ends with its line feed
  bool cutOff;             // ends without one because the content ended
  std::uint32_t line;      // counted from 1; the pieces of a long line share it
};

// A source over `read`, with a buffer of kReadBufferSize bytes.
LineSource StartLineSource(ReadFunction read, void* context, unsigned char* buffer);

// The next piece; false at the end of the content.
bool NextPiece(LineSource& s, Piece& piece);

// Bytes in memory as a ReadFunction's context; each read takes at most
// chunkLimit bytes (0: no limit).
struct BytesContext {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
  std::size_t chunkLimit;
};
std::size_t ReadBytes(void* context, unsigned char* into, std::size_t capacity);

inline std::string_view TextOf(const Piece& piece) { return std::string_view(piece.text, piece.textLength); }

// A line whose first character is its line feed. A line of blanks is not empty.
inline bool IsEmptyLine(const Piece& piece) { return piece.text[0] == '\n'; }
