#include "common/text_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal names are mostly written alike; fold only when they are not.
  return a == b || StartsWithIgnoreCase(a, b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiToLower(static_cast<unsigned char>(text[i])) !=
        AsciiToLower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

namespace {

struct Magnitude {
  std::uint64_t value;  // saturated at limit
  bool negative;
  bool anyDigit;
  const char* stop;
};

// Skips the leading white space and one optional sign; where the number's
// digits may begin.
const char* SkipSpaceAndSign(const char* p, const char* end, bool* negative) {
  while (p < end && IsDecimalSpace(static_cast<unsigned char>(*p))) ++p;
  *negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    *negative = (*p == '-');
    ++p;
  }
  return p;
}

// Reads white space, sign and digits; the magnitude saturates at limit.
Magnitude ReadMagnitude(const char* text, const char* end, std::uint64_t limit) {
  bool negative;
  const char* p = SkipSpaceAndSign(text, end, &negative);
  Magnitude m{0, negative, false, text};
  while (p < end && IsDecimalDigit(static_cast<unsigned char>(*p))) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    m.value = (m.value > (limit - digit) / 10) ? limit : m.value * 10 + digit;
    m.anyDigit = true;
    ++p;
  }
  if (m.anyDigit) m.stop = p;
  return m;
}

}  // namespace

std::int32_t ReadSignedDecimal(const char* text, const char* end, const char** stop) {
  constexpr std::uint64_t kNegativeLimit = 2147483648u;  // |INT32_MIN|
  const Magnitude m = ReadMagnitude(text, end, kNegativeLimit);
  if (stop) *stop = m.stop;
  if (m.negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(m.value));
  return m.value > 2147483647u ? 2147483647 : static_cast<std::int32_t>(m.value);
}

std::uint32_t ReadUnsignedDecimal(const char* text, const char* end, const char** stop) {
  const Magnitude m = ReadMagnitude(text, end, 0xFFFFFFFFu);
  if (stop) *stop = m.stop;
  const auto value = static_cast<std::uint32_t>(m.value);
  return m.negative ? static_cast<std::uint32_t>(0u - value) : value;
}

namespace {

// Enough significant digits to round any decimal correctly to a double; past
// them only whether a non-zero digit was dropped matters (a sticky digit).
constexpr std::size_t kSignificantDigits = 780;
// Decimal exponents beyond this are far outside a double's range either way.
constexpr std::int64_t kExponentClamp = 100000;
// Digits, sticky digit, "e", sign and exponent digits, terminator.
constexpr std::size_t kNormalBufferSize = kSignificantDigits + 1 + 2 + 8 + 1;

// Correctly rounding conversion of the normalised text. The MinGW runtime's
// own strtod is correctly rounded; the system's older one is not.
double ConvertNormalised(const char* text) {
#ifdef __MINGW32__
  return __mingw_strtod(text, nullptr);
#else
  return std::strtod(text, nullptr);
#endif
}

// The significant digits of a number as DDDD, without a point: every
// accepted form, d/D exponents and long mantissas included, then goes
// through one correctly rounding conversion that no locale affects.
struct Mantissa {
  char digits[kNormalBufferSize];
  std::size_t used = 0;
  bool dropped = false;          // a non-zero digit past the kept ones
  std::int64_t pointShift = 0;   // decimal point position relative to the kept digits
  bool anyDigit = false;
  bool seenNonZero = false;
};

void TakeDigit(Mantissa& m, char c, bool beforePoint) {
  m.anyDigit = true;
  if (!m.seenNonZero && c == '0') {
    if (!beforePoint) --m.pointShift;
    return;
  }
  m.seenNonZero = true;
  if (beforePoint) ++m.pointShift;
  if (m.used < kSignificantDigits) {
    m.digits[m.used++] = c;
  } else if (c != '0') {
    m.dropped = true;
  }
}

const char* TakeDigits(Mantissa& m, const char* p, const char* end, bool beforePoint) {
  while (p < end && IsDecimalDigit(static_cast<unsigned char>(*p))) TakeDigit(m, *p++, beforePoint);
  return p;
}

// Digits, then a point and a fraction; a point needs a digit on one side.
const char* ReadMantissa(Mantissa& m, const char* p, const char* end) {
  p = TakeDigits(m, p, end, true);
  if (p < end && *p == '.') {
    const char* afterPoint = p + 1;
    if (m.anyDigit || (afterPoint < end && IsDecimalDigit(static_cast<unsigned char>(*afterPoint)))) {
      p = TakeDigits(m, afterPoint, end, false);
    }
  }
  return p;
}

bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// An exponent letter, an optional sign and digits; without a digit the
// number ends before the letter and *exponent stays 0.
const char* ReadExponent(const char* p, const char* end, std::int64_t* exponent) {
  *exponent = 0;
  if (p >= end || !IsExponentLetter(*p)) return p;
  const char* q = p + 1;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) {
    negative = (*q == '-');
    ++q;
  }
  if (q >= end || !IsDecimalDigit(static_cast<unsigned char>(*q))) return p;
  std::int64_t value = 0;
  for (; q < end && IsDecimalDigit(static_cast<unsigned char>(*q)); ++q) {
    if (value < kExponentClamp) value = value * 10 + (*q - '0');
  }
  *exponent = negative ? -value : value;
  return q;
}

// The nearest double to 0.DDDD x 10^(exponent + pointShift), at least one
// kept digit being non-zero.
double NearestDouble(Mantissa& m, std::int64_t exponent) {
  if (m.dropped) m.digits[m.used++] = '1';  // a sticky digit
  std::int64_t total = exponent + m.pointShift - static_cast<std::int64_t>(m.used);
  if (total > kExponentClamp) total = kExponentClamp;
  if (total < -kExponentClamp) total = -kExponentClamp;
  m.digits[m.used++] = 'e';
  const auto tail = std::to_chars(m.digits + m.used, m.digits + sizeof m.digits - 1, total);
  *tail.ptr = '\0';
  return ConvertNormalised(m.digits);
}

}  // namespace

RealResult ReadRealDecimal(const char* text, const char* end, const char** stop) {
  bool negative;
  Mantissa mantissa;
  const char* p = ReadMantissa(mantissa, SkipSpaceAndSign(text, end, &negative), end);
  if (!mantissa.anyDigit) {
    if (stop) *stop = text;
    return {RealStatus::kNoNumber, 0.0};
  }
  std::int64_t exponent;
  p = ReadExponent(p, end, &exponent);
  if (stop) *stop = p;
  if (!mantissa.seenNonZero) return {RealStatus::kNumber, negative ? -0.0 : 0.0};
  const double value = NearestDouble(mantissa, exponent);
  if (std::isinf(value)) return {RealStatus::kOutOfRange, 0.0};
  return {RealStatus::kNumber, negative ? -value : value};
}
