#include "tool/output.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_number.h"

#include "resdata/reader.h"
#include "tool/text_form.h"

std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

Json JsonText(const char* text) { return text ? Json(Latin1ToUtf8(text)) : Json(); }

bool LoadDataFile(const std::string& path) {
  ResetCatalogue();
  return ReadResolutionData(path.c_str());
}

std::string FailureLocation(const std::string& path) {
  const LoadFailure failure = GetLoadFailure();
  return failure.line ? Printf("%s:%u", path.c_str(), static_cast<unsigned>(failure.line)) : path;
}

std::size_t CountMonitors() {
  std::size_t n = 0;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) ++n;
  return n;
}

std::size_t CountTimings() {
  std::size_t n = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) ++n;
  return n;
}

TimingPositions TimingIndexes() {
  TimingPositions positions;
  long i = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) positions.emplace(t, i++);
  return positions;
}

std::string RecordHex(const CrtTimingRecord& record) {
  unsigned char bytes[kCrtTimingRecordSize];
  EncodeCrtTiming(record, bytes);
  return HexBytes(bytes, sizeof bytes);
}

std::string RecordWordLines(const CrtTimingRecord& record, const char* indent) {
  std::string lines;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const std::uint32_t w = record.words[i];
    lines += Printf("%sword %2lu  offset %2lu  %-17s %11ld  0x%08lx\n", indent, static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(i * 4), kCrtTimingWordMeanings[i],
                    static_cast<long>(static_cast<std::int32_t>(w)), static_cast<unsigned long>(w));
  }
  return lines;
}

const MonitorEntry* FindMonitorArgument(const std::string& name) {
  if (const MonitorEntry* monitor = FindMonitor(name)) return monitor;
  std::string latin1;
  if (Utf8ToLatin1(name, &latin1) && latin1 != name) return FindMonitor(latin1);
  return nullptr;
}

std::string NearestMonitorNames(const std::string& name, std::size_t most) {
  std::vector<std::pair<std::size_t, const char*>> ranked;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next)
    ranked.emplace_back(FoldedEditDistance(name, m->name), m->name);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string list;
  for (std::size_t i = 0; i < ranked.size() && i < most; ++i) {
    if (i != 0) list += i + 1 == most || i + 1 == ranked.size() ? " or " : ", ";
    list += Quoted(ranked[i].second);
  }
  return list;
}

bool ParseModeOption(const std::string& text, ModeOption* mode) {
  std::uint32_t parts[3] = {0, 0, 0};
  std::size_t count = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (count < 3) {
    const auto [stop, error] = std::from_chars(p, end, parts[count]);
    if (error != std::errc() || stop == p) return false;
    ++count;
    p = stop;
    if (p == end) break;
    if (*p != 'x' && *p != 'X') return false;
    ++p;
  }
  if (p != end || count < 2) return false;
  *mode = ModeOption{parts[0], parts[1], parts[2]};
  return true;
}
