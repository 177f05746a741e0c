/*
 * Checks the decimal readers and the ASCII case comparisons against fixed expected results. Two
 * tables, one of whole numbers and one of reals, feed parameterised tests that compare both the
 * value read and the offset where reading stopped. Separate tests cover what a table row cannot
 * hold: an end pointer inside a longer text, forms that are no number, and mantissas or exponents
 * thousands or dozens of digits long. The expected doubles are compared exactly, so a conversion
 * that is off by one unit in the last place fails.
 */
#include "common/text_number.h"

#include "tests/catalogue_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// One text has two expected values because the readers part at their limits: "4294967295"
// saturates to 2147483647 when read signed and is kept whole when read unsigned. The stop offset
// is shared, since saturation must not change how many digits are consumed.
struct WholeCase {
  const char* name;
  const char* text;
  std::int32_t signedValue;
  std::uint32_t unsignedValue;
  std::size_t stopOffset;  // where reading stopped
};

class WholeNumbers : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumbers, ReadAsBothForms) {
  const WholeCase& c = GetParam();
  const char* end = c.text + std::strlen(c.text);
  const char* stop = nullptr;
  EXPECT_EQ(ReadSignedDecimal(c.text, end, &stop), c.signedValue);
  EXPECT_EQ(static_cast<std::size_t>(stop - c.text), c.stopOffset);
  EXPECT_EQ(ReadUnsignedDecimal(c.text, end, &stop), c.unsignedValue);
  EXPECT_EQ(static_cast<std::size_t>(stop - c.text), c.stopOffset);
}

// The unsigned reader limits the magnitude first and applies the minus sign afterwards, modulo
// 2^32: "-4294967296" is held at 4294967295 and negated to 1. White space and a sign count towards
// the offset, so six blanks, the plus and two digits stop at 9, but without any digit the stop
// goes back to the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumbers,
    ::testing::Values(WholeCase{"plain", "640x480", 640, 640, 3},
                      WholeCase{"white_space_and_plus", " \t\n\v\f\r+12;", 12, 12, 9},
                      WholeCase{"minus_five", "-5", -5, 0xFFFFFFFBu, 2}, WholeCase{"no_digits", "x480", 0, 0, 0},
                      WholeCase{"sign_without_digits_stops_at_start", " +x", 0, 0, 0}, WholeCase{"empty", "", 0, 0, 0},
                      WholeCase{"int32_max", "2147483647", 2147483647, 2147483647u, 10},
                      WholeCase{"int32_saturates", "2147483648", 2147483647, 2147483648u, 10},
                      WholeCase{"int32_min", "-2147483648", INT32_MIN, 2147483648u, 11},
                      WholeCase{"int32_min_saturates", "-99999999999", INT32_MIN, 1u, 12},
                      WholeCase{"uint32_max", "4294967295", 2147483647, 4294967295u, 10},
                      WholeCase{"uint32_saturates_then_negates", "-4294967296", INT32_MIN, 1u, 11},
                      WholeCase{"minus_one", "-1", -1, 4294967295u, 2},
                      WholeCase{"very_long", "000000000000000000000000000000000000000042", 42, 42u, 42},
                      WholeCase{"huge", "99999999999999999999999999999999", 2147483647, 4294967295u, 32},
                      WholeCase{"high_bytes_stop", "7\xE9", 7, 7u, 1}),
    CaseName());

// The end pointer is exclusive and is the only bound: the array goes on with more digits, so a
// reader that waited for the terminator would give 12345 instead of 12. An empty range reads as 0.
TEST(WholeNumbers, NeverReadPastEnd) {
  const char text[] = "12345";
  EXPECT_EQ(ReadSignedDecimal(text, text + 2), 12);
  EXPECT_EQ(ReadUnsignedDecimal(text, text), 0u);
}

struct RealCase {
  const char* name;
  const char* text;
  double value;
  std::size_t stopOffset;
};

class RealNumbers : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealNumbers, ReadNearestDouble) {
  const RealCase& c = GetParam();
  const char* stop = nullptr;
  const RealResult r = ReadRealDecimal(c.text, c.text + std::strlen(c.text), &stop);
  // Ends the case here when no number was read, as the value and offset below are expected only of
  // a number.
  ASSERT_EQ(r.status, RealStatus::kNumber);
  EXPECT_EQ(r.value, c.value);  // exact: the conversion must round correctly
  EXPECT_EQ(static_cast<std::size_t>(stop - c.text), c.stopOffset);
}

// An exponent letter belongs to the number only if digits follow it, so "1e+" gives back both the
// letter and the sign and stops at offset 1. 9007199254740993 is 2^53 + 1, midway between two
// doubles; the tie goes to the even one, and a single 1 far behind the point tips it to the upper
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealNumbers,
    ::testing::Values(RealCase{"integer", "25", 25.0, 2}, RealCase{"fraction", " 25.175\n", 25.175, 7},
                      RealCase{"point_first", ".5", 0.5, 2}, RealCase{"point_last", "5.", 5.0, 2},
                      RealCase{"negative", "-59.94", -59.94, 6}, RealCase{"plus", "+1.5", 1.5, 4},
                      RealCase{"exponent_e", "2.5e2", 250.0, 5}, RealCase{"exponent_E_signed", "25E-1", 2.5, 5},
                      RealCase{"exponent_d", "1d3", 1000.0, 3}, RealCase{"exponent_D", "1.25D+1", 12.5, 7},
                      RealCase{"letter_without_digits", "7e", 7.0, 1},
                      RealCase{"letter_sign_without_digits", "1e+", 1.0, 1},
                      RealCase{"letter_then_text", "3dx", 3.0, 1}, RealCase{"stops_at_second_point", "1.2.3", 1.2, 3},
                      RealCase{"many_leading_zeros", "0000000000000000000000000000.000000000000000000001", 1e-21, 50},
                      RealCase{"zero", "0.0", 0.0, 3},
                      RealCase{"smallest_normal", "2.2250738585072014e-308", 2.2250738585072014e-308, 23},
                      RealCase{"largest", "1.7976931348623157e308", 1.7976931348623157e308, 22},
                      // Halfway between two doubles; only digits far out decide the rounding.
                      RealCase{"halfway_rounds_even", "9007199254740993", 9007199254740992.0, 16},
                      RealCase{"just_above_halfway",
                               "9007199254740993.0000000000000000000000000000000000000000000000000000000001",
                               9007199254740994.0, 75}),
    CaseName());

// The stop pointer must return to the very start, even past a blank that was skipped, so a caller
// can tell that nothing was consumed. The words for infinity and not-a-number, which strtod
// accepts, are refused here.
TEST(RealNumbers, FormsThatAreNoNumber) {
  for (const char* text : {"", ".", "+", "-.", "e5", "inf", "nan", "infinity", " x"}) {
    const char* stop = nullptr;
    const RealResult r = ReadRealDecimal(text, text + std::strlen(text), &stop);
    EXPECT_EQ(r.status, RealStatus::kNoNumber) << text;
    EXPECT_EQ(stop, text) << text;
  }
  const char hex[] = "0x1p3";
  const RealResult r = ReadRealDecimal(hex, hex + 5);
  EXPECT_EQ(r.value, 0.0);  // reads the 0 and stops at the x
}

TEST(RealNumbers, OutOfRangeAndHugeMantissas) {
  const char big[] = "1e400";
  EXPECT_EQ(ReadRealDecimal(big, big + 5).status, RealStatus::kOutOfRange);
  // A mantissa longer than any kept digit count still rounds correctly.
  std::string longOne = "1." + std::string(2000, '0') + "1";
  EXPECT_EQ(ReadRealDecimal(longOne.data(), longOne.data() + longOne.size()).value, 1.0);
  // 3000 nines times 10^-3000 is just under 1 and rounds to 1.0. The digits alone are far beyond a
  // double, so range can be judged only after the exponent is applied.
  std::string manyDigits(3000, '9');
  manyDigits += "e-3000";
  EXPECT_EQ(ReadRealDecimal(manyDigits.data(), manyDigits.data() + manyDigits.size()).value, 1.0);
  // An exponent of fifty nines overflows any built-in integer, so the reader has to limit it while
  // reading and still report the range error.
  std::string exponentDigits = "1e" + std::string(50, '9');
  EXPECT_EQ(ReadRealDecimal(exponentDigits.data(), exponentDigits.data() + exponentDigits.size()).status,
            RealStatus::kOutOfRange);
}

// Equality needs equal lengths, while the prefix test allows more text after the prefix but not a
// text shorter than it.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("PoSiTiVe", "positive"));
  EXPECT_FALSE(EqualsIgnoreCase("positive", "positiv"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC9", "\xE9"));  // Latin-1 E acute pair: no folding outside A-Z
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));        // 0x5B and 0x7B differ by the case bit only
  EXPECT_TRUE(StartsWithIgnoreCase("memsize=3", "MemSize"));
  EXPECT_FALSE(StartsWithIgnoreCase("Mem", "MemSize"));
}

}  // namespace
