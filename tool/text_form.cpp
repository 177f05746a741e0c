/*
 * Renders 8-bit texts in plain ASCII for people to read, and converts Latin-1 to UTF-8 and bytes
 * to hex. Escaped and Quoted share AppendEscaped and differ in whether the quote and the backslash
 * are escaped as well.
 */
#include "tool/text_form.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, std::string_view text, bool quoting) {
  for (char ch : text) {
    // Through unsigned char, since a plain char may be negative from 0x80 up and would then fail
    // the range tests and index the digit table wrongly.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (quoting && (c == '"' || c == '\\')) {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kUpperHexDigits[c >> 4];
      out += kUpperHexDigits[c & 15];
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text, false);
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  AppendEscaped(out, text, true);
  return out + "\"";
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // Latin-1 values equal their code points and stay below 0x100, so two bytes are enough: 0xE9
      // becomes C3 A9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::string HexBytes(const unsigned char* bytes, std::size_t size) {
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kHexDigits[bytes[i] >> 4];
    hex += kHexDigits[bytes[i] & 15];
  }
  return hex;
}
