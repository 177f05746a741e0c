// Text and number helpers shared by every subsystem.
//
// Text is 8-bit. Case-insensitive comparison folds only the ASCII letters
// A-Z; every other byte compares by its unsigned value, whatever the locale.
// Decimal readers take a half-open range [text, end) and never look past end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bases numbers are written in, for the readers that take one.
constexpr int kDecimal = 10;
constexpr int kHex = 16;

constexpr unsigned char AsciiToLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Whole texts, equal length, A-Z folded.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// True when text begins with prefix under the same comparison.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsDecimalSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Each reader skips leading white space and one optional sign. *stop, when
// given, receives where reading stopped: just after the last digit, or
// `text` itself when no digit was read (a text without digits reads as 0).

// Signed whole number; saturates at INT32_MAX and INT32_MIN.
std::int32_t ReadSignedDecimal(const char* text, const char* end, const char** stop = nullptr);

// Unsigned whole number; saturates at UINT32_MAX first, then a minus sign
// negates the 32-bit result in two's complement.
std::uint32_t ReadUnsignedDecimal(const char* text, const char* end, const char** stop = nullptr);

// Real number: sign, digits with an optional point and fraction (digits on
// at least one side), an optional exponent introduced by e, E, d or D with an
// optional sign and at least one digit. An exponent letter that no digit
// follows ends the number before the letter. No infinity, NaN or hex forms.
enum class RealStatus { kNumber, kNoNumber, kOutOfRange };
struct RealResult {
  RealStatus status;
  double value;  // nearest double; 0 unless status is kNumber
};
RealResult ReadRealDecimal(const char* text, const char* end, const char** stop = nullptr);
