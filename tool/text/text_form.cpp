#include "tool/text/text_form.h"

#include "common/text_number.h"
#include "tool/text/code_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t kLongestForm = 4;  // "\xHH"

// The current code page's bytes from 0x80 up.
const char16_t* High() {
  static const char16_t* const kDefault = CodePageHighTable(kDefaultCodePage);
  const char16_t* table = CodePageHighTable(TextCodePage());
  return table ? table : kDefault;
}

unsigned AnsiCodePoint(unsigned char c) { return c < 0x80 ? c : High()[c - 0x80]; }

// A byte the code page gives no character is shown as its value.
bool IsControl(unsigned char c) {
  const unsigned code = AnsiCodePoint(c);
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0 && code == c) || code == 0xFFFD;
}

// The form of one byte; returns its length, at most kLongestForm.
std::size_t FormOf(unsigned char c, bool quoting, char (&form)[kLongestForm]) {
  const char* shortEscape = nullptr;
  if (c == '\n') shortEscape = "\\n";
  if (c == '\r') shortEscape = "\\r";
  if (c == '\t') shortEscape = "\\t";
  if (quoting && c == '"') shortEscape = "\\\"";
  if (quoting && c == '\\') shortEscape = "\\\\";
  if (shortEscape) {
    form[0] = shortEscape[0];
    form[1] = shortEscape[1];
    return 2;
  }
  if (IsControl(c)) {
    form[0] = '\\';
    form[1] = 'x';
    form[2] = kUpperHexDigits[c >> 4];
    form[3] = kUpperHexDigits[c & 15];
    return 4;
  }
  const unsigned code = AnsiCodePoint(c);
  if (code >= 0x800) {
    form[0] = static_cast<char>(0xE0 | (code >> 12));
    form[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    form[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  if (code >= 0x80) {
    form[0] = static_cast<char>(0xC0 | (code >> 6));
    form[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  form[0] = static_cast<char>(c);
  return 1;
}

void AppendForm(std::string& out, std::string_view text, bool quoting) {
  char form[kLongestForm];
  for (char ch : text) out.append(form, FormOf(static_cast<unsigned char>(ch), quoting, form));
}

}  // namespace

void AppendUtf8(unsigned code, std::string* out) {
  if (code >= 0x10000) {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code >= 0x800) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code >= 0x80) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(code);
  }
}

std::size_t Utf8Sequence(std::string_view text, std::size_t i, unsigned* codePoint) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  unsigned value;
  unsigned lowest;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

std::size_t DisplayWidth(unsigned char c) {
  char form[kLongestForm];
  const std::size_t n = FormOf(c, false, form);
  // An escape shows each of its characters; a character shows as one.
  return static_cast<unsigned char>(form[0]) >= 0x80 ? 1 : n;
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendForm(out, text, false);
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  AppendForm(out, text, true);
  return out + "\"";
}

std::size_t AppendQuoted(char* out, std::size_t length, std::size_t capacity, std::string_view text) {
  if (capacity == 0) return 0;
  char form[kLongestForm];
  auto put = [&](const char* bytes, std::size_t n) {
    if (length + n + 1 > capacity) return false;
    for (std::size_t k = 0; k < n; ++k) out[length++] = bytes[k];
    return true;
  };
  // Room is kept for the closing quote, so that a cut text still reads as one.
  const std::size_t closing = capacity > 1 ? capacity - 1 : capacity;
  if (put("\"", 1)) {
    for (char ch : text) {
      const std::size_t n = FormOf(static_cast<unsigned char>(ch), true, form);
      if (length + n + 1 >= closing) break;
      put(form, n);
    }
    put("\"", 1);
  }
  out[length] = '\0';
  return length;
}

std::string AnsiToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char ch : text) AppendUtf8(AnsiCodePoint(static_cast<unsigned char>(ch)), &utf8);
  return utf8;
}

bool Utf8ToAnsi(std::string_view text, std::string* bytes) { return Utf8ToAnsi(text, bytes, nullptr); }

bool Utf8ToAnsi(std::string_view text, std::string* bytes, std::string_view* lacking) {
  std::string converted;
  const char16_t* high = High();
  for (std::size_t i = 0; i < text.size();) {
    unsigned codePoint;
    const std::size_t length = Utf8Sequence(text, i, &codePoint);
    if (length == 0) return false;
    i += length;
    bool found = codePoint < 0x80;
    auto byte = static_cast<unsigned char>(codePoint);
    for (unsigned c = 0; c < 0x80 && !found && codePoint != 0xFFFD; ++c) {
      if (high[c] == codePoint) found = true, byte = static_cast<unsigned char>(0x80 + c);
    }
    if (!found) {
      if (lacking) *lacking = text.substr(i - length, length);
      return false;
    }
    converted += static_cast<char>(byte);
  }
  *bytes = converted;
  return true;
}

std::string ShownName(std::string_view name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    unsigned codePoint;
    const std::size_t length = Utf8Sequence(name, i, &codePoint);
    if (length == 0 || codePoint < 0x20 || codePoint == 0x7F) {
      const auto c = static_cast<unsigned char>(name[i]);
      shown += "\\x";
      shown += kUpperHexDigits[c >> 4];
      shown += kUpperHexDigits[c & 15];
      ++i;
      continue;
    }
    shown.append(name.data() + i, length);
    i += length;
  }
  return shown;
}

bool LooksLikeUtf8(std::string_view text) {
  bool high = false;
  for (std::size_t i = 0; i < text.size();) {
    unsigned codePoint;
    const std::size_t length = Utf8Sequence(text, i, &codePoint);
    if (length == 0) return false;
    high = high || length > 1;
    i += length;
  }
  return high;
}

std::size_t FoldedEditDistance(std::string_view a, std::string_view b) {
  constexpr std::size_t kLongest = 255;
  a = a.substr(0, kLongest);
  b = b.substr(0, kLongest);
  auto folded = [](char c) { return AsciiToLower(static_cast<unsigned char>(c)); };
  std::size_t row[kLongest + 1];
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t replace = diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
      row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), replace);
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::size_t FoldedEditDistanceWithin(std::string_view a, std::string_view b, std::size_t most) {
  constexpr std::size_t kLongest = 255;
  a = a.substr(0, kLongest);
  b = b.substr(0, kLongest);
  const std::size_t over = most + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) return over;
  auto folded = [](char c) { return AsciiToLower(static_cast<unsigned char>(c)); };
  // Cells outside the band count as over: no path through them is cheap enough.
  std::size_t row[kLongest + 1];
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j <= most ? j : over;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t from = i > most ? i - most : 1;
    const std::size_t to = std::min(b.size(), i + most);
    std::size_t diagonal = row[from - 1];
    row[from - 1] = from == 1 && i <= most ? i : over;
    std::size_t least = row[from - 1];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t above = row[j];
      const std::size_t replace = diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
      row[j] = std::min(std::min(std::min(above, row[j - 1]) + 1, replace), over);
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (to < b.size()) row[to + 1] = over;
    if (least > most) return over;
  }
  return std::min(row[b.size()], over);
}

std::string HexBytes(const unsigned char* bytes, std::size_t size) {
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kLowerHexDigits[bytes[i] >> 4];
    hex += kLowerHexDigits[bytes[i] & 15];
  }
  return hex;
}

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

std::string Counted(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

namespace {

constexpr unsigned kReplacementCharacter = 0xFFFD;
constexpr unsigned kHighSurrogate = 0xD800;
constexpr unsigned kLowSurrogate = 0xDC00;
constexpr unsigned kSurrogateEnd = 0xE000;
constexpr unsigned kSupplementaryBase = 0x10000;
constexpr unsigned kSurrogateBits = 10;

// Calls each(codePoint) for every character of `count` UTF-16 units,
// unit(i) the i-th; a lone surrogate is U+FFFD.
template <class Unit, class Each>
void DecodeUtf16(std::size_t count, Unit unit, Each each) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned first = unit(i);
    if (first >= kHighSurrogate && first < kLowSurrogate && i + 1 < count) {
      const unsigned second = unit(i + 1);
      if (second >= kLowSurrogate && second < kSurrogateEnd) {
        each(kSupplementaryBase + ((first - kHighSurrogate) << kSurrogateBits) + (second - kLowSurrogate));
        ++i;
        continue;
      }
    }
    each(first >= kHighSurrogate && first < kSurrogateEnd ? kReplacementCharacter : first);
  }
}

// Calls each(codePoint) for every character of UTF-16LE bytes.
template <class Each>
void ForEachUtf16(std::string_view bytes, Each each) {
  DecodeUtf16(
      bytes.size() / 2,
      [&bytes](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
      },
      each);
}

// Calls put(unit) for each UTF-16 unit of UTF-8 text. A byte that starts no
// valid sequence is U+FFFD where `replace`, else the end: false.
template <class Put>
bool EncodeUtf16(std::string_view text, bool replace, Put put) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    const std::size_t length = Utf8Sequence(text, i, &code);
    if (length == 0 && !replace) return false;
    if (length == 0) code = kReplacementCharacter;
    if (code >= kSupplementaryBase) {
      put(kHighSurrogate + ((code - kSupplementaryBase) >> kSurrogateBits));
      put(kLowSurrogate + ((code - kSupplementaryBase) & ((1u << kSurrogateBits) - 1)));
    } else {
      put(code);
    }
    i += length == 0 ? 1 : length;
  }
  return true;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  EncodeUtf16(text, true, [&wide](unsigned unit) { wide += static_cast<char16_t>(unit); });
  return wide;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  DecodeUtf16(
      text.size(), [&text](std::size_t i) { return static_cast<unsigned>(text[i]); },
      [&utf8](unsigned code) { AppendUtf8(code, &utf8); });
  return utf8;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  ForEachUtf16(bytes, [&out](unsigned code) { AppendUtf8(code, &out); });
  return out;
}

bool Utf8ToUtf16Le(std::string_view text, std::string* bytes) {
  bytes->clear();
  return EncodeUtf16(text, false, [bytes](unsigned unit) {
    bytes->push_back(static_cast<char>(unit & 0xFF));
    bytes->push_back(static_cast<char>(unit >> 8));
  });
}

std::string Utf16LeToAnsi(std::string_view bytes) {
  std::string out;
  ForEachUtf16(bytes, [&out](unsigned code) {
    std::string utf8;
    std::string one;
    AppendUtf8(code, &utf8);
    out += Utf8ToAnsi(utf8, &one) ? one : std::string("?");
  });
  return out;
}

std::string AnsiToUtf16Le(std::string_view bytes) {
  std::string wide;
  Utf8ToUtf16Le(AnsiToUtf8(bytes), &wide);  // valid UTF-8 always: it converts
  return wide;
}

int HexDigitValue(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
