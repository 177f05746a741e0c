// Decoding of a timing block into the 56-byte display-timing record, and
// storing it as the driver's Crttiming value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32.h"

constexpr std::size_t kCrtTimingWordCount = 14;
constexpr std::size_t kCrtTimingRecordSize = kCrtTimingWordCount * 4;

// Word 1: clock x 100; 2-6: first group; 7: first polarity; 8: refresh;
// 9-13: second group; 14: second polarity (words counted from 1).
constexpr const char* kCrtTimingWordMeanings[kCrtTimingWordCount] = {
    "pixel clock x 100", "first group 1",  "first group 2",  "first group 3",  "first group 4",
    "first group 5",     "first polarity", "refresh rate",   "second group 1", "second group 2",
    "second group 3",    "second group 4", "second group 5", "second polarity"};
// Where a body's values stand, counted from 1 like the words. The refresh
// rate: value 8 of a body, word 8 of the record.
constexpr std::size_t kClockValue = 1;
constexpr std::size_t kHorizontalActiveValue = 2;
constexpr std::size_t kHorizontalSyncValue = 4;
constexpr std::size_t kHorizontalTotalValue = 6;
constexpr std::size_t kFirstPolarityValue = 7;
constexpr std::size_t kRefreshValue = 8;
constexpr std::size_t kVerticalActiveValue = 9;
constexpr std::size_t kVerticalSyncValue = 11;
constexpr std::size_t kVerticalTotalValue = 13;
constexpr std::size_t kSecondPolarityValue = 14;
constexpr std::size_t kRefreshWord = kRefreshValue - 1;  // index into words

struct CrtTimingRecord {
  std::uint32_t words[kCrtTimingWordCount];
};

enum class TimingDecode {
  kAccepted,
  kRefreshMismatch,  // value 8 is not the default refresh rate
  kTooFewValues,     // the block ends before a value it must supply
};

// How each value of a block is read, counted from 1 like the words.
// The polarity words: "positive" in any case reads as 1, anything else as 0,
// which the data files write "negative".
constexpr char kPositivePolarity[] = "positive";
constexpr char kNegativePolarity[] = "negative";

enum class TimingValueKind { kClock, kInteger, kPolarity };
TimingValueKind KindOfTimingValue(std::size_t value);

// Where the block's values begin (each just after its equals sign), in
// order. Returns how many it has, at most kCrtTimingWordCount.
std::size_t FindTimingValues(const char* block, const char* (&values)[kCrtTimingWordCount]);

// The word that value `value` (from 1) gives, read from its text as its
// kind says; the text runs to blockEnd at most.
std::uint32_t ReadTimingWord(std::size_t value, const char* text, const char* blockEnd);

// The polarity word's text: the eight characters after the equals sign,
// or fewer where the block ends; 1 when it is "positive" in any case.
std::string_view PolarityText(const char* value, const char* blockEnd);
std::uint32_t ReadPolarity(const char* value, const char* blockEnd);

// Decodes a zero-terminated block. The record is complete only when the
// result is kAccepted. Nothing past the terminator is read.
TimingDecode DecodeCrtTiming(const char* block, std::uint32_t defaultRefresh, CrtTimingRecord* record);

// The record's bytes: fourteen little-endian words.
void EncodeCrtTiming(const CrtTimingRecord& record, unsigned char (&bytes)[kCrtTimingRecordSize]);

// Decodes the block against the default refresh rate and, when it is
// accepted, sets Crttiming (REG_BINARY, 56 bytes) in the open key. True
// when accepted; then *stored, when given, holds the record and
// *writeResult the write's. Without a rate, against GetDefaultRefresh().
bool StoreCrtTiming(HKEY key, const char* block, std::uint32_t defaultRefresh, CrtTimingRecord* stored,
                    LONG* writeResult);
bool StoreCrtTiming(HKEY key, const char* block, CrtTimingRecord* stored = nullptr, LONG* writeResult = nullptr);

// The driver's default refresh rate; 0 (the start value) accepts any rate.
std::uint32_t GetDefaultRefresh();
void SetDefaultRefresh(std::uint32_t refresh);

// The clock value in hundredths, as word 1 holds it: the nearest double of
// the text, times 100.0 rounded to double, truncated toward zero, low 32 bits;
// 0 when out of range. [text, end) as for ReadRealDecimal.
std::uint32_t ReadClockHundredths(const char* text, const char* end);
