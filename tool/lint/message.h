// A diagnostic's text, put together in place without the heap, and the
// small text tests the rules share.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "tool/lint/lint.h"
#include "tool/text/text_form.h"

constexpr std::size_t kMessageSize = 1024;

struct Message {
  char text[kMessageSize];
  std::size_t length = 0;

  Message() { text[0] = '\0'; }
  Message& Add(std::string_view part) {
    const std::size_t room = kMessageSize - 1 - length;
    const std::size_t n = part.size() < room ? part.size() : room;
    std::memcpy(text + length, part.data(), n);
    length += n;
    text[length] = '\0';
    return *this;
  }
  // The file's 8-bit text as the dialog shows it.
  Message& Quote(std::string_view part) {
    length = AppendQuoted(text, length, kMessageSize, part);
    return *this;
  }
  Message& Number(long long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return Add(std::string_view(p, static_cast<std::size_t>(end - p)));
  }
};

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
    return m.Add(" ends in a no-break space (0xA0): it looks like a space, and the value keeps it");
  }
  return m.Add(" ends in blanks, which the value keeps");
}

// A line of nothing but blanks (and its line end) says nothing.
inline bool IsBlankLine(std::string_view text) { return WithoutLineEnd(SkipLeadingBlanks(text)).empty(); }
