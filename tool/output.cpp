#include "tool/output.h"

#include <cstdarg>
#include <cstdio>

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

long TimingIndex(const TimingEntry* timing) {
  long i = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next, ++i) {
    if (t == timing) return i;
  }
  return -1;
}

std::string RecordHex(const CrtTimingRecord& record) {
  unsigned char bytes[kCrtTimingRecordSize];
  EncodeCrtTiming(record, bytes);
  return HexBytes(bytes, sizeof bytes);
}

std::string RecordWordLines(const CrtTimingRecord& record) {
  std::string lines;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const std::uint32_t w = record.words[i];
    lines += Printf("  word %2lu  offset %2lu  %-17s %11ld  0x%08lx\n", static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(i * 4), kCrtTimingWordMeanings[i],
                    static_cast<long>(static_cast<std::int32_t>(w)), static_cast<unsigned long>(w));
  }
  return lines;
}
