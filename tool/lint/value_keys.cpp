#include "tool/lint/value_keys.h"

#include <cstring>

#include "common/text_number.h"
#include "tool/lint/message.h"
#include "tool/timings/standard_timing.h"

namespace {

// One more than a record holds, so that an extra value is seen.
constexpr std::size_t kMostKeys = kCrtTimingWordCount + 1;
// A body that names fewer of its values says too little to go by.
constexpr std::size_t kFewestNamed = kCrtTimingWordCount / 2;
constexpr int kNoKey = -1;

struct BodyKey {
  int value;           // the value its key names (from 0), or kNoKey
  std::size_t offset;  // of its line's start in the body
  std::size_t lineLength;
};

// The keys as views, their lengths known once.
struct KeyNames {
  std::string_view names[kCrtTimingWordCount];
  constexpr KeyNames() : names{} {
    for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) names[i] = kTimingValueNames[i];
  }
};
constexpr KeyNames kKeyNames;

int ValueNamed(std::string_view key) {
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    if (key.size() == kKeyNames.names[i].size() && EqualsIgnoreCase(key, kKeyNames.names[i]))
      return static_cast<int>(i);
  }
  return kNoKey;
}

// The key before value i's "=": what stands between its line's start and it.
std::string_view KeyBefore(const TimingFacts& t, std::size_t i) {
  const char* equals = t.values[i] - 1;
  const char* start = equals;
  while (start > t.body && start[-1] != '\n') --start;
  return TrimBlanks(std::string_view(start, static_cast<std::size_t>(equals - start)));
}

// Nearly every body: fourteen values, each key its own or none. Telling
// it costs one comparison a value.
bool KeysInTheirPlaces(const TimingFacts& t) {
  if (t.valueCount != kCrtTimingWordCount || t.equalsCount != kCrtTimingWordCount) return false;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const std::string_view key = KeyBefore(t, i);
    if (!key.empty() && (key.size() != kKeyNames.names[i].size() || !EqualsIgnoreCase(key, kKeyNames.names[i]))) {
      return false;
    }
  }
  return true;
}

std::size_t ReadKeys(const TimingFacts& t, BodyKey (&keys)[kMostKeys]) {
  std::size_t count = 0;
  const char* const end = t.body + t.used;
  for (const char* p = t.body; p < end && count < kMostKeys;) {
    const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
    if (!equals) break;
    const char* lineStart = equals;
    while (lineStart > t.body && lineStart[-1] != '\n') --lineStart;
    const char* lineEnd = static_cast<const char*>(std::memchr(equals, '\n', static_cast<std::size_t>(end - equals)));
    if (!lineEnd) lineEnd = end;
    // Only a line's first "=" follows a key.
    const bool first = std::memchr(lineStart, '=', static_cast<std::size_t>(equals - lineStart)) == nullptr;
    const std::string_view key = TrimBlanks(std::string_view(lineStart, static_cast<std::size_t>(equals - lineStart)));
    keys[count++] =
        BodyKey{first && key.substr(0, 1) != ";" ? ValueNamed(key) : kNoKey,
                static_cast<std::size_t>(lineStart - t.body), static_cast<std::size_t>(lineEnd - lineStart)};
    p = equals + 1;
  }
  return count;
}

// Whether the keys name each of the fourteen values once, as lines sorted
// by key do: then none is missing or extra, whatever order they are in.
bool EachValueNamedOnce(const BodyKey (&keys)[kMostKeys], std::size_t count) {
  if (count != kCrtTimingWordCount) return false;
  bool seen[kCrtTimingWordCount] = {};
  for (std::size_t i = 0; i < count; ++i) {
    const int value = keys[i].value;
    if (value == kNoKey || seen[value]) return false;
    seen[value] = true;
  }
  return true;
}

}  // namespace

KeyedShift FindKeyedShift(const TimingFacts& t) {
  KeyedShift shift{ValueShift::kNone, 0, 0, 0, {}, 0};
  if (KeysInTheirPlaces(t)) return shift;
  BodyKey keys[kMostKeys];
  const std::size_t count = ReadKeys(t, keys);
  std::size_t named = 0;
  for (std::size_t i = 0; i < count; ++i) named += keys[i].value != kNoKey;
  if (named < kFewestNamed) return shift;
  const auto at = [&keys](std::size_t i) { return i < kMostKeys ? keys[i].value : kNoKey; };
  const bool eachOnce = EachValueNamedOnce(keys, count);
  for (std::size_t a = 0; a < count && a < kCrtTimingWordCount; ++a) {
    const int expected = static_cast<int>(a);
    const int key = keys[a].value;
    if (key == expected) continue;
    if (key == expected + 1 && at(a + 1) == expected) {
      shift.kind = ValueShift::kSwappedValues;
    } else if (eachOnce) {
      shift.kind = ValueShift::kReorderedValues;
    } else if (key == expected + 1 && (a + 1 >= count || at(a + 1) == expected + 2)) {
      shift.kind = ValueShift::kMissingValue;
      shift.meant = a + 1;
    } else if (a + 1 < count && at(a + 1) == expected) {
      shift.kind = ValueShift::kExtraValue;
    } else {
      return shift;  // no pattern the keys make plain
    }
    shift.value = a + 1;
    const std::uint32_t lineIndex = [&t, &keys, a] {
      std::size_t i = 0;
      while (i + 1 < t.lineCount && t.lines[i + 1].start <= keys[a].offset) ++i;
      return static_cast<std::uint32_t>(i);
    }();
    shift.line = t.lineCount ? t.lines[lineIndex].line : t.headerLine;
    shift.column =
        t.lineCount ? t.lines[lineIndex].column + static_cast<std::uint32_t>(keys[a].offset - t.lines[lineIndex].start)
                    : 1;
    shift.lineText = WithoutLineEnd(std::string_view(t.body + keys[a].offset, keys[a].lineLength));
    return shift;
  }
  return shift;
}
