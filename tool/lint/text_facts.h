// What a line outside the sections that the reader skips was probably
// meant to be: the walk takes a near miss of a header key from it, and the
// ignored-line rule says so.
#pragma once

#include <cstddef>
#include <string_view>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "tool/lint/message.h"

constexpr std::size_t kKeyGuessDistance = 2;

// A line that, after its blanks, begins as a comment in another style:
// "#" or "//". Only ";" begins a comment here.
inline bool StartsLikeForeignComment(std::string_view raw) {
  const std::string_view text = SkipLeadingBlanks(raw);
  return text.substr(0, 1) == "#" || text.substr(0, 2) == "//";
}

enum class IgnoredKind {
  kNothing,             // a comment, a blank line, or not read (a long line's later piece)
  kAfterByteOrderMark,  // a key or header hidden by the mark before it
  kIndentedHeader,      // a section header after blanks
  kIndentedKey,         // a header key after blanks
  kMisspeltKey,         // near a header key's name
  kHashComment,         // "#" or "//": a comment in another style
  kOther,
};

struct IgnoredLineKind {
  IgnoredKind kind;
  int key;  // the header key meant, or -1
  const char* nearMissWhy;
};

inline IgnoredLineKind ClassifyIgnoredLine(std::string_view text, bool afterByteOrderMark) {
  if (IsBlankLine(text) || (!text.empty() && text[0] == ';')) return {IgnoredKind::kNothing, -1, nullptr};
  HeaderKey key;
  if (afterByteOrderMark) {
    constexpr std::size_t kMarkLength = 3;
    const std::string_view rest = text.size() > kMarkLength ? text.substr(kMarkLength) : std::string_view();
    const bool isKey = MatchHeaderKey(rest, &key);
    return {IgnoredKind::kAfterByteOrderMark, isKey ? static_cast<int>(key) : -1, "the byte-order mark before it"};
  }
  const std::string_view stripped = SkipLeadingBlanks(text);
  if (stripped.size() != text.size() && !stripped.empty() && stripped[0] == '[') {
    return {IgnoredKind::kIndentedHeader, -1, nullptr};
  }
  if (stripped.size() != text.size() && MatchHeaderKey(stripped, &key)) {
    return {IgnoredKind::kIndentedKey, static_cast<int>(key), "its leading blanks"};
  }
  if (StartsLikeForeignComment(stripped)) return {IgnoredKind::kHashComment, -1, nullptr};
  const std::size_t equals = text.find('=');
  const std::string_view name = TrimBlanks(text.substr(0, equals == std::string_view::npos ? 0 : equals));
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    if (!name.empty() && FoldedEditDistance(name, kHeaderKeyNames[i]) <= kKeyGuessDistance) {
      return {IgnoredKind::kMisspeltKey, i, "its misspelt key"};
    }
  }
  return {IgnoredKind::kOther, -1, nullptr};
}
