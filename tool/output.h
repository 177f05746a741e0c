// Output helpers shared by the tool's commands: formatting, the JSON and
// text forms of texts and records, and the loaded Catalogue's counts.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "resdata/catalogue.h"
#include "settings/timing_record.h"

using Json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// What a command prints: standard output and standard error.
struct ToolStreams {
  std::string* out;
  std::string* err;
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A data file text for JSON (Latin-1 code points), or null for none.
Json JsonText(const char* text);

// Empties the Catalogue and loads the file as the utility does.
bool LoadDataFile(const std::string& path);

// "FILE:LINE" of the last load failure, or "FILE" when it has no line.
std::string FailureLocation(const std::string& path);

std::size_t CountMonitors();
std::size_t CountTimings();
// Positions of the timings in the timing list, from 0, looked up in
// constant time: a dump of a large file asks for one per mode line.
using TimingPositions = std::unordered_map<const TimingEntry*, long>;
TimingPositions TimingIndexes();

// The record's 56 bytes in hex, and its words one per line as the tool shows them.
std::string RecordHex(const CrtTimingRecord& record);
std::string RecordWordLines(const CrtTimingRecord& record, const char* indent = "  ");

// The monitor of that name as the dialog would commit it: matched as given,
// and else, when the argument is UTF-8 of code points up to U+00FF, as
// those 8-bit characters (a name typed in a UTF-8 terminal). nullptr: none.
const MonitorEntry* FindMonitorArgument(const std::string& name);

// Up to `most` monitor names nearest to name, nearest first, as one text:
// "A", "B" or "C".
std::string NearestMonitorNames(const std::string& name, std::size_t most = 3);

// "W x H" or "W x H x R" of the --mode options; false when malformed.
struct ModeOption {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;  // 0: any rate
};
bool ParseModeOption(const std::string& text, ModeOption* mode);
