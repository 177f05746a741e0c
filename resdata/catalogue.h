// The in-memory form of the resolution data file: four header values, the
// monitors with their mode references, and the timings with their blocks.
//
// One Catalogue per process, filled once by the reader and then only read.
// Every list grows at its end, so list order is file order. The Catalogue
// owns every text in it; texts it hands out live until the process ends.
// Names compare as whole texts with only A-Z folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class LoadStatus : int {
  kNone = 0,
  kOutOfMemory = 1,
  kBadFormat = 2,
  kCannotOpen = 3,
};

struct TimingEntry {
  char* name;               // full name until RenameTimings, then its resolution part
  char* block;              // body lines, each ending in '\n', zero-terminated
  std::size_t blockLength;  // without the terminator
  std::uint32_t line;       // line of the section header, 0 when unknown
  TimingEntry* next;
};

struct ModeRef {
  char* text;           // the full timing name as the mode line gives it
  TimingEntry* timing;  // set by LinkModeRefs; not owned
  std::uint32_t line;   // line of the mode line, 0 when unknown
  ModeRef* next;
};

struct ModeRefList {
  ModeRef* first;
  ModeRef* last;
  std::size_t count;
};

struct MonitorEntry {
  char* name;
  ModeRefList modes;
  MonitorEntry* next;
};

enum class HeaderKey : int { kBusType, kMemAddr, kDefMode, kMemSize };
constexpr int kHeaderKeyCount = 4;

// Add operations copy their texts. On failure they set LoadStatus (and the
// failure reason), return nullptr and leave the Catalogue as it was.
MonitorEntry* AddMonitor(std::string_view name);
ModeRef* AddModeRef(std::string_view monitorName, std::string_view text);
TimingEntry* AddTiming(std::string_view fullName, std::string_view body);

// First match in list order, or nullptr.
MonitorEntry* FindMonitor(std::string_view name);
TimingEntry* FindTiming(std::string_view name);
ModeRef* FindModeRef(const ModeRefList& list, std::string_view text);

// Links every ModeRef to the first timing of its text; stops at the first
// that names none (LoadStatus 2).
bool LinkModeRefs();
// Cuts each timing name down to what lies between its first colon and its
// last lower-case 'x'. A name without that shape is left as it is.
bool RenameTimings();

// Monitor names in list order; restart moves back to the first.
const char* NextMonitorName(bool restart);
// With a monitor name, starts a walk over that monitor's linked timings in
// mode-line order; without one (nullptr), goes on. Returns the timing's
// block and writes its name to *timingName, or returns nullptr and leaves
// *timingName alone. Mode references without a link are skipped.
const char* NextMonitorTiming(const char* monitorName, const char** timingName);

const char* GetBusType();

// Header values: nullptr when absent. Setting copies the text; a failed copy
// sets LoadStatus 1 and keeps the old value.
const char* GetHeaderValue(HeaderKey key);
bool SetHeaderValue(HeaderKey key, std::string_view value);

// Why the last load failed. line is 0 when the failure has none.
struct LoadFailure {
  LoadStatus status;
  std::uint32_t line;
  const char* reason;  // short text, never nullptr
};
LoadStatus GetLoadStatus();
LoadFailure GetLoadFailure();
void SetLoadFailure(LoadStatus status, const char* reason, std::uint32_t line = 0);
void SetLoadFailureLine(std::uint32_t line);

// Whole lists, for the tools that show a Catalogue.
const MonitorEntry* FirstMonitor();
const TimingEntry* FirstTiming();

// Tests and the companion tool only: release everything and start again
// from an empty Catalogue. The utility itself never releases it.
void ResetCatalogue();
