/*
 * Checks how a block of key=value lines becomes a timing record of 32-bit words, and how that
 * record is laid out as bytes. Values count by their position after each equals sign, so the
 * helpers build blocks in a fixed order and the tests then look at words by index. Table tests
 * vary the clock or the first polarity while the rest of the block stays the same. The remaining
 * tests cover saturation, shifted values, the refresh comparison and blocks that end too early.
 */
#include "settings/timing_record.h"

#include "tests/catalogue_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fourteen values in the usual key=value lines.
std::string Block(const std::string& clock, const std::string& polarity1, const std::string& refresh,
                  const std::string& polarity2 = "negative") {
  // The order of these lines is what the decoder relies on, not the key names. The fixed numbers
  // add up: 640 + 16 + 96 + 48 = 800 across and 480 + 10 + 2 + 33 = 525 down.
  return "PixelClock=" + clock +
         "\nHActive=640\nHFrontPorch=16\nHSync=96\nHBackPorch=48\nHTotal=800\nHPolarity=" + polarity1 +
         "\nRefresh=" + refresh +
         "\nVActive=480\nVFrontPorch=10\nVSync=2\nVBackPorch=33\nVTotal=525\nVPolarity=" + polarity2 + "\n";
}

// A refresh of 0 accepts a block of any rate, so most tests can leave it out.
CrtTimingRecord Decoded(const std::string& block, std::uint32_t refresh = 0) {
  CrtTimingRecord record;
  // Fills the record with a pattern first, so a word the decoder fails to write shows up as
  // 0xBDBDBDBD and cannot pass for a zero.
  std::memset(&record, 0xBD, sizeof record);
  // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(DecodeCrtTiming(block.c_str(), refresh, &record), TimingDecode::kAccepted) << block;
  return record;
}

TEST(TimingRecord, LayoutWordByWord) {
  const CrtTimingRecord record = Decoded(Block("25.175", "negative", "60", "PoSiTiVe"));
  // 25.175 becomes 2517, and the polarity words 6 and 13 hold 0 for negative and 1 for positive.
  const std::uint32_t expected[kCrtTimingWordCount] = {2517, 640, 16, 96, 48, 800, 0, 60, 480, 10, 2, 33, 525, 1};
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) EXPECT_EQ(record.words[i], expected[i]) << "word " << i + 1;

  unsigned char bytes[kCrtTimingRecordSize];
  std::memset(bytes, 0xBD, sizeof bytes);
  CrtTimingRecord negative = record;
  negative.words[1] = 0xFFFFFFFBu;
  EncodeCrtTiming(negative, bytes);
  // Words are stored low byte first: 2517 is 0x09D5 and so starts with D5 09, and the word for -5
  // follows at byte 4.
  const unsigned char head[8] = {0xD5, 0x09, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  const unsigned char tail[4] = {0x01, 0x00, 0x00, 0x00};
  // Word 13 starts at byte 13 * 4 = 52 and is the last one.
  EXPECT_EQ(std::memcmp(bytes + 52, tail, sizeof tail), 0);
}

struct ClockCase {
  const char* name;
  const char* text;
  std::uint32_t word;
};

class Clock : public ::testing::TestWithParam<ClockCase> {};

// Each text is read twice, once inside a whole block and once alone, so the decoder and the direct
// reader must agree.
TEST_P(Clock, IsHundredthsTruncated) {
  const ClockCase& c = GetParam();
  EXPECT_EQ(Decoded(Block(c.text, "negative", "60")).words[0], c.word);
  EXPECT_EQ(ReadClockHundredths(c.text, c.text + std::strlen(c.text)), c.word);
}

// The value is multiplied by 100 as a double, cut toward zero, and its low 32 bits are kept:
// 42949672.97 gives 4294967297 and so 1, and -1.505 gives -150. 70.07 comes out as 7006 because
// the double product falls just below 7007. A product outside the signed 64-bit range gives 0;
// exactly 2^63 is already outside, while -2^63 still fits and has low bits of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clock,
    ::testing::Values(
        ClockCase{"truncated_not_rounded", "25.175", 2517}, ClockCase{"product_rounded_7006", "70.07", 7006},
        ClockCase{"product_rounded_5994", "59.94", 5994}, ClockCase{"plain", "108", 10800},
        ClockCase{"exponent_d", "1.5d2", 15000}, ClockCase{"letter_alone", "7e", 700},
        ClockCase{"letter_and_sign_alone", "1e+", 100}, ClockCase{"not_a_number", "fast", 0},
        ClockCase{"infinity_is_no_number", "inf", 0}, ClockCase{"beyond_double", "1e400", 0},
        ClockCase{"negative_toward_zero", "-1.505", 0xFFFFFF6Au}, ClockCase{"low_32_bits", "42949672.97", 1},
        ClockCase{"product_of_two_to_63_is_out", "92233720368547758.08", 0},
        ClockCase{"largest_that_fits", "92233720368547748", 0xFFFFFC00u},
        ClockCase{"lowest_that_fits", "-92233720368547758.08", 0}, ClockCase{"beyond_int64_below", "-1e17", 0}),
    CaseName());

// Twenty thousand clocks of every length and exponent, against a sum worked
// out independently from correctly rounded conversion and multiplication.
// Both builds must give it: 32-bit x87 code and a runtime's own conversion
// are where they would part.
TEST(Clock, ManyClocksMatchCorrectRounding) {
  std::uint64_t state = 12345;
  // Every call moves the shared state on, so adding, dropping or reordering a call changes all
  // later texts and the expected total with them. The high bits are used because the low bits of
  // such a generator repeat quickly.
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % n);
  };
  std::uint64_t total = 0;
  for (std::uint64_t i = 1; i <= 20000; ++i) {
    std::string text;
    if (next(4) == 0) text += '-';
    for (int d = 1 + next(18); d > 0; --d) text += static_cast<char>('0' + next(10));
    if (next(2)) {
      // A point may be followed by no digits at all, so texts such as "7." are part of the run.
      text += '.';
      for (int d = next(20); d > 0; --d) text += static_cast<char>('0' + next(10));
    }
    if (next(3) == 0) {
      text += 'e';
      if (next(2)) text += '-';
      text += std::to_string(next(25));
    }
    // Weighting by position makes two swapped results change the total, which a plain sum would
    // miss.
    total += ReadClockHundredths(text.data(), text.data() + text.size()) * i;
  }
  EXPECT_EQ(total, 262002171400071975ull);
}

struct PolarityCase {
  const char* name;
  const char* text;
  std::uint32_t word;
};

class Polarity : public ::testing::TestWithParam<PolarityCase> {};

TEST_P(Polarity, IsPositiveInAnyCase) {
  const PolarityCase& c = GetParam();
  EXPECT_EQ(Decoded(Block("25", c.text, "60")).words[6], c.word);
}

// The value must begin with the eight letters right after the equals sign; what follows them is
// ignored, so "positively" counts. Unlike the numbers, a polarity does not skip a leading blank.
INSTANTIATE_TEST_SUITE_P(Cases, Polarity,
                         ::testing::Values(PolarityCase{"lower", "positive", 1}, PolarityCase{"upper", "POSITIVE", 1},
                                           PolarityCase{"mixed", "pOsItIvE", 1},
                                           PolarityCase{"longer", "positively", 1},
                                           PolarityCase{"negative", "negative", 0}, PolarityCase{"short", "pos", 0},
                                           PolarityCase{"plus", "+", 0}, PolarityCase{"leading_blank", " positive", 0}),
                         CaseName());

TEST(TimingRecord, PolarityAtTheEndOfTheBlock) {
  // Holds fourteen equals signs and ends with the last one, so whatever is appended is the value
  // of word 13. An empty last value is still a value: the block is accepted and the polarity is 0.
  const std::string prefix = "=1=2=3=4=5=6=n=60=1=2=3=4=5=";
  EXPECT_EQ(Decoded(prefix + "positive").words[13], 1u);
  EXPECT_EQ(Decoded(prefix + "positiv").words[13], 0u);  // fewer than eight characters left
  EXPECT_EQ(Decoded(prefix).words[13], 0u);
}

TEST(TimingRecord, IntegersSaturateAndKeepTheirSign) {
  // Numbers are limited to the signed range and stored as their 32-bit pattern, so -2147483649
  // becomes 0x80000000. After the ninth equals sign the reader skips line ends and blanks and
  // finds 12.
  const CrtTimingRecord r = Decoded("=1=2147483648=-2147483649=-5=+7= x9=n=0=\n\n  12=a\n3=4=5=6=p");
  EXPECT_EQ(r.words[1], 2147483647u);
  EXPECT_EQ(r.words[2], 0x80000000u);
  EXPECT_EQ(r.words[3], 0xFFFFFFFBu);
  EXPECT_EQ(r.words[4], 7u);
  EXPECT_EQ(r.words[5], 0u);   // a letter ends the number before it has digits
  EXPECT_EQ(r.words[8], 12u);  // an empty value reads the digits that begin the next lines
  EXPECT_EQ(r.words[9], 0u);   // ... and 0 when the next line begins with a letter
}

TEST(TimingRecord, ValuesAreFoundByEqualsSignsOnly) {
  // Key names of any length, and lines without an equals sign, change nothing.
  const CrtTimingRecord plain = Decoded(Block("25.175", "negative", "60"));
  std::string renamed = Block("25.175", "negative", "60");
  renamed.replace(renamed.find("HPolarity"), 9, "AVeryLongKeyNameForThePolarity");
  renamed.insert(0, "no equals sign here\n");
  const CrtTimingRecord same = Decoded(renamed);
  EXPECT_EQ(std::memcmp(&plain, &same, sizeof plain), 0);

  // An equals sign in a comment starts a value and shifts every later one.
  std::string commented = Block("25.175", "negative", "60");
  // The word "shifted" now fills the sync width and reads as 0, and 96 moves one word on. The
  // block then has fifteen values and is still accepted.
  commented.insert(commented.find("HSync"), "; note=shifted\n");
  const CrtTimingRecord shifted = Decoded(commented);
  EXPECT_EQ(shifted.words[3], 0u);
  EXPECT_EQ(shifted.words[4], 96u);
  EXPECT_EQ(shifted.words[7], 0u);  // "positive" check failed on "60"; refresh took the polarity line
}

TEST(TimingRecord, RefreshTest) {
  const std::string at72 = Block("31.5", "negative", "72");
  CrtTimingRecord record;
  EXPECT_EQ(DecodeCrtTiming(at72.c_str(), 0, &record), TimingDecode::kAccepted);
  EXPECT_EQ(DecodeCrtTiming(at72.c_str(), 72, &record), TimingDecode::kAccepted);
  EXPECT_EQ(DecodeCrtTiming(at72.c_str(), 60, &record), TimingDecode::kRefreshMismatch);
  // The comparison is of 32-bit words.
  EXPECT_EQ(DecodeCrtTiming(Block("1", "n", "-1").c_str(), 0xFFFFFFFFu, &record), TimingDecode::kAccepted);
}

TEST(TimingRecord, TooFewValuesAreRejected) {
  CrtTimingRecord record;
  EXPECT_EQ(DecodeCrtTiming("", 0, &record), TimingDecode::kTooFewValues);
  EXPECT_EQ(DecodeCrtTiming("=1=2=3=4=5=6=p", 0, &record), TimingDecode::kTooFewValues);
  // Thirteen values, one short of a record.
  EXPECT_EQ(DecodeCrtTiming("=1=2=3=4=5=6=p=60=1=2=3=4=5", 0, &record), TimingDecode::kTooFewValues);
  // A refresh that fails rejects before the missing values matter.
  EXPECT_EQ(DecodeCrtTiming("=1=2=3=4=5=6=p=60", 72, &record), TimingDecode::kRefreshMismatch);
  EXPECT_EQ(DecodeCrtTiming("=1=2=3=4=5=6=p=60", 60, &record), TimingDecode::kTooFewValues);
}

// 0 is the same value that makes the decoder accept any rate.
TEST(TimingRecord, DefaultRefreshStartsAtAnyRate) { EXPECT_EQ(GetDefaultRefresh(), 0u); }

}  // namespace
