// The driver's device key: its values, the user's Selections and the commit
// that writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"
#include "resdata/catalogue.h"
#include "settings/device_key.h"
#include "settings/timing_record.h"

constexpr std::size_t kMonitorTypeSize = 256;
// The longest monitor type kept, read or committed: the buffer less its terminator.
constexpr std::size_t kLongestMonitorType = kMonitorTypeSize - 1;

// The user's four choices; 0 or empty until read or chosen. A stored value
// that no button stands for is kept as read.
struct Selections {
  std::uint32_t memorySizeCode;  // 1 to 4
  std::uint32_t memoryBase;      // 0xC0000000, 0xD0000000 or 0xE0000000
  std::uint32_t fontSize;        // 0 small, 1 big
  char monitorType[kMonitorTypeSize];
};

// What OK says when the Selections lack a monitor type, memory size or memory base.
constexpr char kIncompleteMessage[] = "Please fill out all information before exit";

// The Selections of this process, held for the dialog.
Selections& DialogSelections();

// The commit's steps on the device key, in the order it takes them. Each
// result is the registry's; a failing step does not stop the ones after it.
enum class CommitStep { kBustype, kMembase, kMemsize, kFontsize, kMonitortype, kDeleteCrttiming, kCrttiming };
constexpr int kCommitStepCount = 7;

// The value a step sets or deletes.
const char* CommitStepValueName(CommitStep step);

// What one commit did.
struct CommitOutcome {
  LONG openResult;               // RegOpenKeyExA's; nothing else was done unless ERROR_SUCCESS
  bool taken[kCommitStepCount];  // Bustype when the bus type is known, Crttiming when a timing was chosen
  LONG results[kCommitStepCount];
  bool haveDefaultResolution;  // DefaultSettings.XResolution and .YResolution were read
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;   // DefaultSettings.VRefresh, 0 when it cannot be read
  const ModeRef* chosen;   // the mode line whose timing went into Crttiming, or nullptr
  CrtTimingRecord record;  // complete when chosen
};

// Writes the Selections, the bus type and the timing of the catalogue's
// that matches the driver's default mode to the device key. Shows nothing;
// the outcome says what happened. Without a Catalogue, the utility's
// commit: its Catalogue's timing, and the process's default refresh rate
// set to the key's.
CommitOutcome CommitSelections(Catalogue& catalogue, const Selections& selections, const char* busType);
CommitOutcome CommitSelections(const Selections& selections, const char* busType);

// The text the dialog shows for an open that failed with error.
constexpr std::size_t kOpenFailureMessageSize = 96;  // the longest message and its terminator
void FormatOpenFailure(LONG error, char (&message)[kOpenFailureMessageSize]);

// A value the commit sets, with its exact type and data.
struct PlannedValue {
  CommitStep step;
  DWORD type;
  DWORD size;
  BYTE data[kMonitorTypeSize];
};
// The values the commit sets before it deletes Crttiming, in its order:
// Bustype (only when the bus type is known), Membase, Memsize, Fontsize,
// and Monitortype (the text within its buffer, at most 255 characters,
// with its terminator counted).
struct CommitPlan {
  PlannedValue values[5];
  int count;
};
CommitPlan PlanCommitValues(const Selections& selections, const char* busType);

// The BusType words and the codes Bustype takes for them.
struct BusTypeRow {
  const char* word;
  std::uint32_t code;
};
constexpr std::size_t kBusTypeCount = 3;
extern const BusTypeRow kBusTypes[kBusTypeCount];

// Bus type code of a BusType header value: 1 OPTI, 2 VESA, 3 PCI (whole
// text, A-Z folded); 0 for anything else or none.
std::uint32_t BusTypeCode(const char* busType);

// Width and height read from the start of a renamed timing name ("640x480").
struct TimingResolution {
  std::uint32_t width;
  std::uint32_t height;
};
TimingResolution ReadTimingResolution(const char* name);

// Where the device key's values are read from: the open key, or for the
// tool values held elsewhere (a registry file, a hive) read as
// RegQueryValueExA reads them: the same type, sizes and results.
struct ValueSource {
  LONG (*query)(const void* context, const char* name, DWORD* type, BYTE* data, DWORD* size);
  const void* context;
};
ValueSource KeyValueSource(HKEY key);

// A 32-bit value read into a 4-byte destination that holds *value: the
// stored bytes, whatever their type, replace its first bytes, little-endian.
// False, with *value untouched, when the value is missing or larger than 4 bytes.
bool QueryDword(const ValueSource& values, const char* name, std::uint32_t* value);
bool QueryDword(HKEY key, const char* name, std::uint32_t* value);

// The driver's default mode as the commit reads it from the open key: the
// resolution when both of its values are there, and the refresh, 0 (any
// rate) when it cannot be read.
struct DefaultMode {
  bool haveResolution;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;
};
DefaultMode ReadDefaultMode(const ValueSource& values);
DefaultMode ReadDefaultMode(HKEY key);

// The commit's choice of timing: walks the monitor's timings in mode-line
// order and offers each whose name reads width x height to accept, until
// one is accepted. Returns the mode line of that timing, or nullptr.
using TimingAcceptor = bool (*)(void* context, const char* block);
// Whether that choice would take this timing, were it the first offered.
bool TimingSuitsChoice(const TimingEntry& timing, std::uint32_t width, std::uint32_t height, TimingAcceptor accept,
                       void* context);
const ModeRef* ChooseTiming(Catalogue& catalogue, const char* monitorType, std::uint32_t width, std::uint32_t height,
                            TimingAcceptor accept, void* context);
