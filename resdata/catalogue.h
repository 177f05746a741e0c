// The in-memory form of the resolution data file: four header values, the
// monitors with their mode references, and the timings with their blocks.
//
// A Catalogue is a value its owner fills through these operations and
// gives back with ReleaseCatalogue; the companion tool holds several at
// once. The utility has one, the process's, filled once by its reader and
// then only read: the operations without a Catalogue work on that one.
// Every list grows at its end, so list order is file order. The Catalogue
// owns every text in it; texts it hands out live until it is released.
// Names compare as whole texts with only A-Z folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resdata/arena.h"
#include "resdata/name_index.h"

enum class LoadStatus : int {
  kNone = 0,
  kOutOfMemory = 1,
  kBadFormat = 2,
  kCannotOpen = 3,
};

struct TimingEntry {
  char* name;   // full name until RenameTimings, then its resolution part
  char* block;  // body lines, each ending in '\n', zero-terminated
  TimingEntry* next;
  std::uint32_t blockLength;  // without the terminator; a body is never longer than its scratch area
  std::uint32_t line;         // line of the section header, 0 when unknown
};

// A mode text as mode lines give it, stored once however many give it, and
// the timing it names once the link pass has looked it up.
struct ModeTextEntry {
  char* text;
  TimingEntry* timing;  // set by LinkModeRefs; not owned
  std::uint32_t hash;   // the Catalogue's own: the text's index hash
};

// One mode line of a monitor.
struct ModeRef {
  const ModeTextEntry* name;
  std::uint32_t line;  // line of the mode line, 0 when unknown
  bool linked;         // set by LinkModeRefs, which stops at the first that names no timing
  // The full timing name as the mode line gives it.
  const char* Text() const { return name->text; }
  // The timing it names, or nullptr until the link pass has reached it.
  const TimingEntry* Timing() const { return linked ? name->timing : nullptr; }
};

// A monitor's mode lines in file order, side by side; walk it with a range
// for. A pointer into it lasts while no mode line is added to the monitor.
struct ModeRefList {
  ModeRef* refs;
  std::uint32_t count;
  std::uint32_t room;      // the Catalogue's own: the bytes the run's block holds
  std::uint32_t indexTag;  // the Catalogue's own: which part of its mode index a long list is, 0 until indexed
  const ModeRef* begin() const { return refs; }
  const ModeRef* end() const { return refs + count; }
};

struct MonitorEntry {
  char* name;
  ModeRefList modes;
  MonitorEntry* next;
};

enum class HeaderKey : int { kBusType, kMemAddr, kDefMode, kMemSize };
constexpr int kHeaderKeyCount = 4;
// The data file's key names, in HeaderKey order.
constexpr const char* kHeaderKeyNames[kHeaderKeyCount] = {"BusType", "MemAddr", "DefMode", "MemSize"};

// Why a load failed: its LoadStatus, the text the tools show, and a stable
// short code for programs. One constant per reason; a failure points at one.
struct LoadReason {
  LoadStatus status;
  const char* text;
  const char* code;
};
namespace load_reason {
inline constexpr LoadReason kNoFailure{LoadStatus::kNone, "no failure", "none"};
inline constexpr LoadReason kOutOfMemory{LoadStatus::kOutOfMemory, "out of memory", "out-of-memory"};
inline constexpr LoadReason kCannotOpen{LoadStatus::kCannotOpen, "cannot open file", "cannot-open"};
inline constexpr LoadReason kDuplicateMonitor{LoadStatus::kBadFormat, "duplicate monitor name", "duplicate-monitor"};
inline constexpr LoadReason kDuplicateTiming{LoadStatus::kBadFormat, "duplicate timing name", "duplicate-timing"};
inline constexpr LoadReason kDuplicateMode{LoadStatus::kBadFormat, "duplicate mode line", "duplicate-mode"};
inline constexpr LoadReason kUnknownMonitor{LoadStatus::kBadFormat, "mode line for an unknown monitor",
                                            "unknown-monitor"};
inline constexpr LoadReason kUnlinkedMode{LoadStatus::kBadFormat, "mode line names no timing", "unlinked-mode"};
inline constexpr LoadReason kUnknownSection{LoadStatus::kBadFormat, "unknown section", "unknown-section"};
inline constexpr LoadReason kNoNameLine{LoadStatus::kBadFormat, "monitor section ends before its name line",
                                        "no-name-line"};
inline constexpr LoadReason kNameWithoutValue{LoadStatus::kBadFormat, "monitor name line has no value",
                                              "name-without-value"};
inline constexpr LoadReason kBodyTooLong{LoadStatus::kBadFormat, "timing body too long", "body-too-long"};
inline constexpr LoadReason kMissingDefMode{LoadStatus::kBadFormat, "missing DefMode", "missing-defmode"};
inline constexpr LoadReason kMissingMemSize{LoadStatus::kBadFormat, "missing MemSize", "missing-memsize"};
// Every reason, for those who list them.
inline constexpr const LoadReason* kAll[] = {&kNoFailure,       &kOutOfMemory,   &kCannotOpen,       &kDuplicateMonitor,
                                             &kDuplicateTiming, &kDuplicateMode, &kUnknownMonitor,   &kUnlinkedMode,
                                             &kUnknownSection,  &kNoNameLine,    &kNameWithoutValue, &kBodyTooLong,
                                             &kMissingDefMode,  &kMissingMemSize};
}  // namespace load_reason

// Why the last load failed. line is 0 when the failure has none.
struct LoadFailure {
  std::uint32_t line;
  const LoadReason* reason;  // never nullptr; its status is GetLoadStatus()
};

// Its members are its own: they change only through the operations below.
struct Catalogue {
  const char* header[kHeaderKeyCount] = {};
  MonitorEntry* firstMonitor = nullptr;
  MonitorEntry* lastMonitor = nullptr;
  TimingEntry* firstTiming = nullptr;
  TimingEntry* lastTiming = nullptr;
  LoadFailure failure = {0, &load_reason::kNoFailure};
  MonitorEntry* monitorCursor = nullptr;
  const MonitorEntry* modeMonitor = nullptr;  // the monitor whose modes NextMonitorMode walks
  std::uint32_t modeCursor = 0;
  // True until the rename pass cuts a name: from then on the timing index
  // holds names the list no longer has, and timing searches walk the list.
  bool timingIndexCurrent = true;
  // Timing records and their names have an arena of their own, apart from
  // the bulky blocks: the link pass looks them up at random, and packed
  // together they stay in the caches.
  Arena timingArena;
  Arena mainArena;
  Arena textArena = {nullptr, 0, true};  // blocks and header values, without gaps
  // Each distinct mode text once, whichever mode lines give it, and the
  // mode lines themselves in a run for each monitor: the reader fills one
  // monitor's at a time, so a run grows in place.
  Arena nameArena;
  Arena runArena;
  CompactIndex monitorIndex;
  CompactIndex timingIndex;
  CompactIndex nameIndex;  // the mode texts, by their exact bytes
  NameIndex modeIndex;     // the long mode lists, each list its own owner
  IndexOwner lastListTag = 0;
};

// Gives everything back and leaves the Catalogue empty, to be filled again.
void ReleaseCatalogue(Catalogue& catalogue);

// Each operation takes the Catalogue it works on first; the same name
// without one works on the utility's.

// Add operations copy their texts. On failure they record the failure (with
// `line`, the data file line they come from, 0 when none), return nullptr
// and leave the Catalogue as it was.
MonitorEntry* AddMonitor(Catalogue& catalogue, std::string_view name, std::uint32_t line = 0);
ModeRef* AddModeRef(Catalogue& catalogue, std::string_view monitorName, std::string_view text, std::uint32_t line = 0);
TimingEntry* AddTiming(Catalogue& catalogue, std::string_view fullName, std::string_view body, std::uint32_t line = 0);
// AddModeRef for a monitor the caller holds, as the reader does for the one
// it just added.
ModeRef* AddModeRefTo(Catalogue& catalogue, MonitorEntry* monitor, std::string_view text, std::uint32_t line = 0);
// AddModeRefTo for each of several mode lines in turn, their texts looked
// up side by side, as the reader adds a monitor's: false at the first that
// fails, with the ones before it added.
struct GatheredMode {
  std::string_view text;
  std::uint32_t line;
};
bool AddModeRefsTo(Catalogue& catalogue, MonitorEntry* monitor, const GatheredMode* modes, std::size_t count);

// First match in list order, or nullptr.
MonitorEntry* FindMonitor(const Catalogue& catalogue, std::string_view name);
TimingEntry* FindTiming(const Catalogue& catalogue, std::string_view name);
const ModeRef* FindModeRef(const Catalogue& catalogue, const ModeRefList& list, std::string_view text);

// Links every ModeRef to the first timing of its text; stops at the first
// that names none (LoadStatus 2).
bool LinkModeRefs(Catalogue& catalogue);
// The name a timing's full name gets from the rename pass: what lies
// between its first colon and its last lower-case 'x'. False, for a name
// without that shape, which keeps its full name.
bool RenamedTimingName(std::string_view fullName, std::string_view* renamed);

// Cuts each timing name down to what lies between its first colon and its
// last lower-case 'x'. A name without that shape is left as it is. The new
// name takes the old one's place, so the pass needs no memory: it is true.
bool RenameTimings(Catalogue& catalogue);

// Monitor names in list order; restart moves back to the first.
const char* NextMonitorName(Catalogue& catalogue, bool restart);
// With a monitor name, starts a walk over that monitor's linked timings in
// mode-line order; without one (nullptr), goes on. Returns the timing's
// block and writes its name to *timingName, or returns nullptr and leaves
// *timingName alone. Mode references without a link are skipped.
const char* NextMonitorTiming(Catalogue& catalogue, const char* monitorName, const char** timingName);
// The same walk, on the same cursor, yielding the mode reference itself.
const ModeRef* NextMonitorMode(Catalogue& catalogue, const char* monitorName);

const char* GetBusType(const Catalogue& catalogue);

// Header values: nullptr when absent. Setting copies the text; a failed copy
// records out of memory at `line` and keeps the old value.
const char* GetHeaderValue(const Catalogue& catalogue, HeaderKey key);
bool SetHeaderValue(Catalogue& catalogue, HeaderKey key, std::string_view value, std::uint32_t line = 0);

LoadStatus GetLoadStatus(const Catalogue& catalogue);
LoadFailure GetLoadFailure(const Catalogue& catalogue);
// Records a failure, its status and its line in one step. Always false, so
// that a failing step can return it.
bool FailLoad(Catalogue& catalogue, const LoadReason& reason, std::uint32_t line);

// Whole lists, for the tools that show a Catalogue.
const MonitorEntry* FirstMonitor(const Catalogue& catalogue);
const TimingEntry* FirstTiming(const Catalogue& catalogue);

// The same operations on the utility's Catalogue.
MonitorEntry* AddMonitor(std::string_view name, std::uint32_t line = 0);
ModeRef* AddModeRef(std::string_view monitorName, std::string_view text, std::uint32_t line = 0);
TimingEntry* AddTiming(std::string_view fullName, std::string_view body, std::uint32_t line = 0);
ModeRef* AddModeRefTo(MonitorEntry* monitor, std::string_view text, std::uint32_t line = 0);
bool AddModeRefsTo(MonitorEntry* monitor, const GatheredMode* modes, std::size_t count);
MonitorEntry* FindMonitor(std::string_view name);
TimingEntry* FindTiming(std::string_view name);
const ModeRef* FindModeRef(const ModeRefList& list, std::string_view text);
bool LinkModeRefs();
bool RenameTimings();
const char* NextMonitorName(bool restart);
const char* NextMonitorTiming(const char* monitorName, const char** timingName);
const ModeRef* NextMonitorMode(const char* monitorName);
const char* GetBusType();
const char* GetHeaderValue(HeaderKey key);
bool SetHeaderValue(HeaderKey key, std::string_view value, std::uint32_t line = 0);
LoadStatus GetLoadStatus();
LoadFailure GetLoadFailure();
bool FailLoad(const LoadReason& reason, std::uint32_t line);
const MonitorEntry* FirstMonitor();
const TimingEntry* FirstTiming();
// The utility's Catalogue itself, for the reader's and the commit's forms
// without one; the tool never names it.
Catalogue& UtilityCatalogue();

// The utility's tests only: release its Catalogue and start again from an
// empty one. The utility itself never releases it.
void ResetCatalogue();
