// How the tool and the tests show the data file's 8-bit texts to people:
// as the dialog shows them on a Western system (Windows-1252), in UTF-8,
// with the control characters escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Printable characters as they are; line feed, carriage return and tab as
// \n, \r and \t; every other control character (below 0x20, 0x7F) and the
// five bytes Windows-1252 leaves without a character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) as \xHH; every other byte from 0x80 up as its Windows-1252
// character in UTF-8.
std::string Escaped(std::string_view text);

// How many characters one byte takes when Escaped shows it.
std::size_t DisplayWidth(unsigned char c);

// The same between double quotes, with " and \ escaped too.
std::string Quoted(std::string_view text);

// Quoted into out[0, capacity) after `length` bytes already there, cut
// short (at a whole character) when it does not fit; always terminated.
// Returns the new length.
std::size_t AppendQuoted(char* out, std::size_t length, std::size_t capacity, std::string_view text);

// The file's 8-bit bytes as the Windows-1252 characters they show, in
// UTF-8; the five bytes without a character become the code points of their
// value. Every text from outside goes into JSON through it: it cannot fail.
std::string AnsiToUtf8(std::string_view text);

// True when text is valid UTF-8 whose characters Windows-1252 all has;
// then *bytes holds them as that code page's bytes.
bool Utf8ToAnsi(std::string_view text, std::string* bytes);
// The same; when text is valid UTF-8 but holds a character the code page
// lacks, *lacking is that character's UTF-8.
bool Utf8ToAnsi(std::string_view text, std::string* bytes, std::string_view* lacking);

// A file name for the report: valid UTF-8 as it is, and each byte of it that
// is no part of a character, or a control character, as \xHH.
std::string ShownName(std::string_view name);

// A code point (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(unsigned code, std::string* out);

// A hex digit's value, either case; -1 for any other character.
int HexDigitValue(char c);

// The length of the UTF-8 sequence that starts at text[i], and its code
// point; 0 when no valid one starts there.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, unsigned* codePoint);

// UTF-8 as UTF-16; each byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
// UTF-16 (a Windows argument or file name) as UTF-8; a lone surrogate
// becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-16LE bytes (an odd last byte left out) as UTF-8; a lone surrogate
// becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
// UTF-8 as UTF-16LE bytes; false when text is no valid UTF-8.
bool Utf8ToUtf16Le(std::string_view text, std::string* bytes);
// Windows-1252 bytes as the UTF-16LE a key stores them in. Cannot fail.
std::string AnsiToUtf16Le(std::string_view bytes);
// UTF-16LE bytes as Windows-1252, a character that code page lacks as "?",
// as the system's ANSI functions give a stored text.
std::string Utf16LeToAnsi(std::string_view bytes);

// True when text holds a byte from 0x80 up and is valid UTF-8 throughout.
bool LooksLikeUtf8(std::string_view text);

// How many single-byte edits (insert, delete, replace) turn a into b, with
// only A-Z folded; texts are taken up to their first 255 bytes. Needs no
// memory from the heap.
std::size_t FoldedEditDistance(std::string_view a, std::string_view b);

// The same when it is `most` or fewer, else most + 1: found in a band of
// the table around its diagonal, and given up once every way costs more,
// so that holding a text against many names stays cheap.
std::size_t FoldedEditDistanceWithin(std::string_view a, std::string_view b, std::size_t most);

// The most edits that make a slip in a text of `length` bytes rather than
// another text: a third of it, and one edit for a short one.
constexpr std::size_t MostSlipEdits(std::size_t length) { return length / 3 > 1 ? length / 3 : 1; }
constexpr bool IsSlip(std::size_t distance, std::size_t length) { return distance <= MostSlipEdits(length); }

// FNV-1a of 64 bits, on from `hash`: the same on every run and build, for
// names of findings that must stay put.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
inline std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = kFnvOffset) {
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// Lower-case hex of the bytes, two digits each.
std::string HexBytes(const unsigned char* bytes, std::size_t size);

// printf into a text that grows to hold the whole result.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "1 monitor", "2 monitors": a count with its noun in agreement.
std::string Counted(std::size_t count, const char* noun);
