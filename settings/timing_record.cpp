/*
 * Turns the text of a timing block into fourteen 32-bit words and writes them to the registry as
 * one binary value. A cursor steps from equals sign to equals sign, and a value's position, not
 * the key before it, decides how it is read. Storing decodes into a local record first and writes
 * only an accepted one; the overload without a rate checks against a process-wide default.
 */
#include "settings/timing_record.h"

#include <cstring>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/device_key.h"

namespace {

// The array's size counts its terminator, so this is 9 - 1 = 8.
constexpr std::size_t kPolarityLength = sizeof kPositivePolarity - 1;
// Values counted from 1, like the words.
constexpr double kLowestInt64 = -9223372036854775808.0;
constexpr double kInt64Limit = 9223372036854775808.0;  // first value that does not fit

std::uint32_t defaultRefresh = 0;

// searchFrom never passes end, because it moves only to just after an equals sign found before
// end; the length given to memchr therefore cannot go negative.
struct BlockCursor {
  const char* searchFrom;  // just after the previous value's equals sign
  const char* end;         // the terminator
};

// Moves to the next value; false when the block has no further equals sign.
bool NextValue(BlockCursor& cursor, const char** value) {
  const void* found = std::memchr(cursor.searchFrom, '=', static_cast<std::size_t>(cursor.end - cursor.searchFrom));
  if (!found) return false;
  cursor.searchFrom = static_cast<const char*>(found) + 1;
  *value = cursor.searchFrom;
  return true;
}

std::uint32_t ReadInteger(const char* value, const char* end) {
  return static_cast<std::uint32_t>(ReadSignedDecimal(value, end));
}

}  // namespace

// Values 1, 7 and 14 are special; every other number, even one outside 1 to 14, counts as an
// integer.
TimingValueKind KindOfTimingValue(std::size_t value) {
  if (value == kClockValue) return TimingValueKind::kClock;
  if (value == kFirstPolarityValue || value == kSecondPolarityValue) return TimingValueKind::kPolarity;
  return TimingValueKind::kInteger;
}

std::size_t FindTimingValues(const char* block, const char* (&values)[kCrtTimingWordCount]) {
  BlockCursor cursor{block, block + std::strlen(block)};
  // The count is tested before NextValue, so a fifteenth equals sign writes nothing past the
  // array. Entries from the returned count on stay unset.
  std::size_t count = 0;
  while (count < kCrtTimingWordCount && NextValue(cursor, &values[count])) ++count;
  return count;
}

std::string_view PolarityText(const char* value, const char* blockEnd) {
  const std::size_t left = static_cast<std::size_t>(blockEnd - value);
  return std::string_view(value, left < kPolarityLength ? left : kPolarityLength);
}

// Only eight characters are compared: "Positively" still gives 1, while a blank before "positive"
// shifts the text and gives 0.
std::uint32_t ReadPolarity(const char* value, const char* blockEnd) {
  return EqualsIgnoreCase(PolarityText(value, blockEnd), kPositivePolarity) ? 1 : 0;
}

std::uint32_t ReadClockHundredths(const char* text, const char* end) {
  const RealResult clock = ReadRealDecimal(text, end);
  if (clock.status != RealStatus::kNumber) return 0;
  // Stored, so that 32-bit x87 code rounds the product to double as well;
  // the exact product has at most 60 significant bits, so it rounds once.
  volatile double product = clock.value * 100.0;
  const double hundredths = product;
  // Converting a double that int64 cannot hold is undefined, so the range is tested first. The
  // negated form also turns away a NaN.
  if (!(hundredths >= kLowestInt64 && hundredths < kInt64Limit)) return 0;
  // A product of 2517.5 gives 2517, and one of -1.0 gives 0xFFFFFFFF.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(hundredths)));
}

std::uint32_t ReadTimingWord(std::size_t value, const char* text, const char* blockEnd) {
  switch (KindOfTimingValue(value)) {
    case TimingValueKind::kClock:
      return ReadClockHundredths(text, blockEnd);
    case TimingValueKind::kPolarity:
      return ReadPolarity(text, blockEnd);
    case TimingValueKind::kInteger:
      break;
  }
  return ReadInteger(text, blockEnd);
}

TimingDecode DecodeCrtTiming(const char* block, std::uint32_t refresh, CrtTimingRecord* record) {
  BlockCursor cursor{block, block + std::strlen(block)};
  const char* value = nullptr;
  for (std::size_t word = 1; word <= kCrtTimingWordCount; ++word) {
    if (!NextValue(cursor, &value)) return TimingDecode::kTooFewValues;
    std::uint32_t& out = record->words[word - 1];
    out = ReadTimingWord(word, value, cursor.end);
    // A mismatch returns before values 9 to 14 are looked for, so a short block with the wrong
    // rate reports the mismatch. Words 1 to 8 are overwritten by then.
    if (word == kRefreshValue && refresh != 0 && out != refresh) return TimingDecode::kRefreshMismatch;
  }
  return TimingDecode::kAccepted;
}

void EncodeCrtTiming(const CrtTimingRecord& record, unsigned char (&bytes)[kCrtTimingRecordSize]) {
  // Word 8, the refresh rate, lands in bytes 28 to 31.
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) PutLittleEndian32(bytes + i * 4, record.words[i]);
}

bool StoreCrtTiming(HKEY key, const char* block, std::uint32_t refresh, CrtTimingRecord* stored, LONG* writeResult) {
  CrtTimingRecord record;
  if (DecodeCrtTiming(block, refresh, &record) != TimingDecode::kAccepted) return false;
  unsigned char bytes[kCrtTimingRecordSize];
  EncodeCrtTiming(record, bytes);
  // A failed write does not change the return value; a caller learns of it only through
  // writeResult.
  const LONG result = RegSetValueExA(key, kCrttimingValue, 0, REG_BINARY, bytes, sizeof bytes);
  if (stored) *stored = record;
  if (writeResult) *writeResult = result;
  return true;
}

bool StoreCrtTiming(HKEY key, const char* block, CrtTimingRecord* stored, LONG* writeResult) {
  return StoreCrtTiming(key, block, defaultRefresh, stored, writeResult);
}

std::uint32_t GetDefaultRefresh() { return defaultRefresh; }

void SetDefaultRefresh(std::uint32_t refresh) { defaultRefresh = refresh; }
