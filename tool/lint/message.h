// A diagnostic's text, gathered in place without the heap, and the small
// text tests the rules share.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "tool/lint/lint.h"
#include "tool/text/static_text.h"
#include "tool/text/text_form.h"

constexpr std::size_t kMessageSize = 1024;

// A message is kept as its parts, not its text: a fixed text of the
// program's is two bytes, a number a few, and only the file's texts are
// copied. The text is put together when the diagnostic is written
// (DiagnosticMessage), the same as if it had been written out at once.
// Room for a text part as long as a message, after one.
constexpr std::size_t kMessagePartsSize = 2 * kMessageSize + 16;

class Message {
 public:
  Message() = default;
  // A literal ("..."_static) is kept by reference; any other text is copied.
  Message& Add(StaticText text);
  Message& Add(std::string_view part);
  // The file's 8-bit text as the dialog shows it.
  Message& Quote(std::string_view part);
  Message& Number(long long value);
  // other's parts after these.
  Message& Append(const Message& other);

  // The parts' size as kept, with their end.
  std::size_t KeptSize() const { return length + 1; }
  // Writes the parts, ended, to `to` (KeptSize() bytes).
  void Keep(unsigned char* to) const;

 private:
  unsigned char* Room(std::size_t n);

  unsigned char parts[kMessagePartsSize];
  std::size_t length = 0;  // of parts
};

// The text of kept parts: UTF-8, at most kMessageSize - 1 bytes, ended by
// a NUL; its length.
std::size_t MessageTextOf(const unsigned char* parts, char (&text)[kMessageSize]);

// `length` bytes from column on line.
inline Location Span(std::uint32_t line, std::uint32_t column, std::size_t length) {
  return Location(line, column, column + static_cast<std::uint32_t>(length));
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Windows-1252's no-break space: it looks like a space, and is none.
constexpr char kNoBreakSpace = '\xA0';
// What ends a value unseen: a blank, or a no-break space.
inline bool IsTrailingBlank(char c) { return IsBlank(c) || c == kNoBreakSpace; }

// Where the blanks that end text stand, text beginning at column.
inline Location TrailingBlanks(std::uint32_t line, std::uint32_t column, std::string_view text) {
  std::size_t keep = text.size();
  while (keep > 0 && IsTrailingBlank(text[keep - 1])) --keep;
  return Span(line, column + static_cast<std::uint32_t>(keep), text.size() - keep);
}

inline std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

inline bool EndsInBlank(std::string_view text) { return !text.empty() && IsTrailingBlank(text.back()); }

inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Without what shows as white space or not at all at either end: blanks,
// CRs and no-break spaces.
inline std::string_view TrimLookalikes(std::string_view text) {
  while (!text.empty() && (IsTrailingBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsTrailingBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The unseen bytes of text, outside its core, in words.
inline const char* UnseenWords(std::string_view text) {
  if (text.find(kNoBreakSpace) != std::string_view::npos) return "a no-break space (0xA0), which looks like a space";
  if (text.find('\r') != std::string_view::npos) return "a CR, which shows as nothing";
  if (text.size() == 1) return text[0] == '\t' ? "a tab" : "a blank";
  return "blanks";
}

inline std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// " ends in blanks, which the value keeps", naming a no-break space among them.
inline Message& AddEndsInBlanks(Message& m, std::string_view text) {
  std::size_t keep = text.size();
  while (keep > 0 && IsTrailingBlank(text[keep - 1])) --keep;
  if (text.substr(keep).find(kNoBreakSpace) != std::string_view::npos) {
    return m.Add(" ends in a no-break space (0xA0): it looks like a space, and the value keeps it"_static);
  }
  return m.Add(" ends in blanks, which the value keeps"_static);
}

// A line of nothing but blanks (and its line end) says nothing.
inline bool IsBlankLine(std::string_view text) { return WithoutLineEnd(SkipLeadingBlanks(text)).empty(); }
