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
constexpr int kSignificantDigits = 780;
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

}  // namespace

RealResult ReadRealDecimal(const char* text, const char* end, const char** stop) {
  bool negative;
  const char* p = SkipSpaceAndSign(text, end, &negative);

  // The number is rewritten as DDDD...e<exp>, digits without a point, so
  // that every accepted form, d/D exponents and long mantissas included,
  // goes through one correctly rounding conversion that no locale affects.
  char normal[kNormalBufferSize];
  std::size_t used = 0;
  int kept = 0;
  bool dropped = false;
  std::int64_t pointShift = 0;  // decimal point position relative to the kept digits
  bool anyDigit = false;
  bool seenNonZero = false;

  auto takeDigit = [&](char c, bool beforePoint) {
    anyDigit = true;
    if (!seenNonZero && c == '0') {
      if (!beforePoint) --pointShift;
      return;
    }
    seenNonZero = true;
    if (beforePoint) ++pointShift;
    if (kept < kSignificantDigits) {
      normal[used++] = c;
      ++kept;
    } else if (c != '0') {
      dropped = true;
    }
  };

  while (p < end && IsDecimalDigit(static_cast<unsigned char>(*p))) takeDigit(*p++, true);
  if (p < end && *p == '.') {
    const char* afterPoint = p + 1;
    if (anyDigit || (afterPoint < end && IsDecimalDigit(static_cast<unsigned char>(*afterPoint)))) {
      p = afterPoint;
      while (p < end && IsDecimalDigit(static_cast<unsigned char>(*p))) takeDigit(*p++, false);
    }
  }
  if (!anyDigit) {
    if (stop) *stop = text;
    return {RealStatus::kNoNumber, 0.0};
  }

  std::int64_t exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    const char* q = p + 1;
    bool exponentNegative = false;
    if (q < end && (*q == '+' || *q == '-')) {
      exponentNegative = (*q == '-');
      ++q;
    }
    if (q < end && IsDecimalDigit(static_cast<unsigned char>(*q))) {
      while (q < end && IsDecimalDigit(static_cast<unsigned char>(*q))) {
        if (exponent < kExponentClamp) exponent = exponent * 10 + (*q - '0');
        ++q;
      }
      if (exponentNegative) exponent = -exponent;
      p = q;
    }
  }
  if (stop) *stop = p;
  if (!seenNonZero) return {RealStatus::kNumber, negative ? -0.0 : 0.0};

  if (dropped) normal[used++] = '1';
  // The kept digits read as 0.DDDD x 10^(exponent + pointShift).
  std::int64_t total = exponent + pointShift - static_cast<std::int64_t>(used);
  if (total > kExponentClamp) total = kExponentClamp;
  if (total < -kExponentClamp) total = -kExponentClamp;
  normal[used++] = 'e';
  const auto tail = std::to_chars(normal + used, normal + sizeof normal - 1, total);
  *tail.ptr = '\0';

  const double value = ConvertNormalised(normal);
  if (std::isinf(value)) return {RealStatus::kOutOfRange, 0.0};
  return {RealStatus::kNumber, negative ? -value : value};
}
