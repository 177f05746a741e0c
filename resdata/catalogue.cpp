#include "resdata/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/text_number.h"
#include "resdata/arena.h"
#include "resdata/name_index.h"

namespace {

static_assert(offsetof(MonitorEntry, name) == 0 && offsetof(TimingEntry, name) == 0 &&
                  offsetof(ModeTextEntry, text) == 0,
              "an index finds the name at the start of its entry");

// Most monitors list a handful of modes; their lists are searched in place,
// and only a long list goes into the mode index.
constexpr std::size_t kIndexedListLength = 16;
// The monitor and timing indexes hold one list each.
constexpr IndexOwner kWholeList = 0;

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
  IndexOwner lastListTag = kWholeList;
};

Catalogue catalogue;

void CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
}

// hash: the text's own, with no owner. Each name holds its text's, so a
// short list's texts are mostly told apart without being read.
const ModeRef* FindInModes(const ModeRefList& list, std::string_view text, std::uint32_t hash) {
  if (list.count > kIndexedListLength) {
    IndexSlot* slot = IndexFind(catalogue.modeIndex, text, list.indexTag, HashName(text, list.indexTag));
    if (!slot) return nullptr;
    for (const ModeRef& ref : list) {
      if (ref.name == slot->entry) return &ref;
    }
    return nullptr;
  }
  for (const ModeRef& ref : list) {
    if (ref.name->hash == hash && NameEquals(ref.name->text, text)) return &ref;
  }
  return nullptr;
}

// Puts a list that grows past the short length into the mode index, as a
// part of its own.
bool IndexList(ModeRefList& list) {
  list.indexTag = ++catalogue.lastListTag;
  for (const ModeRef& ref : list) {
    if (!IndexReserve(catalogue.modeIndex, 1)) return false;
    IndexInsert(catalogue.modeIndex, const_cast<ModeTextEntry*>(ref.name), list.indexTag,
                HashName(ref.name->text, list.indexTag));
  }
  return true;
}

// The text's one name, found or made; nullptr when there is no memory.
ModeTextEntry* NameOfMode(std::string_view text, std::uint32_t hash) {
  if (void* found = CompactFindExact(catalogue.nameIndex, text, hash)) return static_cast<ModeTextEntry*>(found);
  char* memory = CompactReserve(catalogue.nameIndex, 1)
                     ? ArenaTake(catalogue.nameArena, sizeof(ModeTextEntry) + text.size() + 1)
                     : nullptr;
  if (!memory) return nullptr;
  auto* name = reinterpret_cast<ModeTextEntry*>(memory);
  name->text = memory + sizeof(ModeTextEntry);
  CopyText(name->text, text);
  name->timing = nullptr;
  name->hash = hash;
  CompactInsert(catalogue.nameIndex, name, hash);
  return name;
}

// Room in the run for one more mode line.
bool GrowRun(ModeRefList& list) {
  const std::size_t wanted = (static_cast<std::size_t>(list.count) + 1) * sizeof(ModeRef);
  if (wanted > UINT32_MAX) return false;
  std::size_t room = list.room;
  char* block =
      ArenaGrow(catalogue.runArena, reinterpret_cast<char*>(list.refs), list.count * sizeof(ModeRef), &room, wanted);
  if (!block || room > UINT32_MAX) return false;
  list.refs = reinterpret_cast<ModeRef*>(block);
  list.room = static_cast<std::uint32_t>(room);
  return true;
}

}  // namespace

bool FailLoad(const LoadReason& reason, std::uint32_t line) {
  catalogue.failure = LoadFailure{line, &reason};
  return false;
}

LoadStatus GetLoadStatus() { return catalogue.failure.reason->status; }

LoadFailure GetLoadFailure() { return catalogue.failure; }

MonitorEntry* FindMonitor(std::string_view name) {
  return static_cast<MonitorEntry*>(CompactFind(catalogue.monitorIndex, name, HashName(name, kWholeList)));
}

TimingEntry* FindTiming(std::string_view name) {
  if (catalogue.timingIndexCurrent) {
    return static_cast<TimingEntry*>(CompactFind(catalogue.timingIndex, name, HashName(name, kWholeList)));
  }
  // Renamed names repeat and nothing searches them in bulk.
  for (TimingEntry* t = catalogue.firstTiming; t; t = t->next) {
    if (EqualsIgnoreCase(t->name, name)) return t;
  }
  return nullptr;
}

const ModeRef* FindModeRef(const ModeRefList& list, std::string_view text) {
  return FindInModes(list, text, HashName(text, kWholeList));
}

MonitorEntry* AddMonitor(std::string_view name, std::uint32_t line) {
  const std::uint32_t hash = HashName(name, kWholeList);
  if (CompactFind(catalogue.monitorIndex, name, hash)) {
    FailLoad(load_reason::kDuplicateMonitor, line);
    return nullptr;
  }
  char* memory = CompactReserve(catalogue.monitorIndex, 1)
                     ? ArenaTake(catalogue.mainArena, sizeof(MonitorEntry) + name.size() + 1)
                     : nullptr;
  if (!memory) {
    FailLoad(load_reason::kOutOfMemory, line);
    return nullptr;
  }
  auto* monitor = reinterpret_cast<MonitorEntry*>(memory);
  monitor->name = memory + sizeof(MonitorEntry);
  CopyText(monitor->name, name);
  monitor->modes = ModeRefList{nullptr, 0, 0, kWholeList};
  monitor->next = nullptr;
  CompactInsert(catalogue.monitorIndex, monitor, hash);
  if (catalogue.lastMonitor) {
    catalogue.lastMonitor->next = monitor;
  } else {
    catalogue.firstMonitor = monitor;
  }
  catalogue.lastMonitor = monitor;
  return monitor;
}

ModeRef* AddModeRef(std::string_view monitorName, std::string_view text, std::uint32_t line) {
  MonitorEntry* monitor = FindMonitor(monitorName);
  if (!monitor) {
    FailLoad(load_reason::kUnknownMonitor, line);
    return nullptr;
  }
  return AddModeRefTo(monitor, text, line);
}

namespace {

// AddModeRefTo with the text's hash at hand.
ModeRef* AddHashedModeRef(MonitorEntry* monitor, std::string_view text, std::uint32_t line, std::uint32_t hash) {
  ModeRefList& list = monitor->modes;
  if (FindInModes(list, text, hash)) {
    FailLoad(load_reason::kDuplicateMode, line);
    return nullptr;
  }
  // Room in the index and the run first, then the record: on failure the
  // monitor's list has not changed (a text's name may stay, unused).
  const bool indexed = list.count + 1 > kIndexedListLength;
  bool roomMade = true;
  if (indexed && list.count == kIndexedListLength) roomMade = IndexList(list);
  if (indexed && roomMade) roomMade = IndexReserve(catalogue.modeIndex, 1);
  ModeTextEntry* name = roomMade ? NameOfMode(text, hash) : nullptr;
  if (!name || !GrowRun(list)) {
    FailLoad(load_reason::kOutOfMemory, line);
    return nullptr;
  }
  ModeRef* ref = list.refs + list.count;
  *ref = ModeRef{name, line, false};
  if (indexed) IndexInsert(catalogue.modeIndex, name, list.indexTag, HashName(text, list.indexTag));
  ++list.count;
  return ref;
}

// How many mode lines are looked up side by side: enough that the index's
// slots and texts, which lie at random, are fetched while others are read.
constexpr std::size_t kModeBatch = 32;

}  // namespace

ModeRef* AddModeRefTo(MonitorEntry* monitor, std::string_view text, std::uint32_t line) {
  return AddHashedModeRef(monitor, text, line, HashName(text, kWholeList));
}

bool AddModeRefsTo(MonitorEntry* monitor, const GatheredMode* modes, std::size_t count) {
  std::uint32_t hashes[kModeBatch];
  for (std::size_t start = 0; start < count; start += kModeBatch) {
    const std::size_t n = count - start < kModeBatch ? count - start : kModeBatch;
    const bool indexed = catalogue.nameIndex.capacity != 0;
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = HashName(modes[start + i].text, kWholeList);
      if (indexed) __builtin_prefetch(CompactHomeSlot(catalogue.nameIndex, hashes[i]));
    }
    for (std::size_t i = 0; indexed && i < n; ++i) {
      // The text of the entry a search starts at, which is mostly the one it finds.
      if (const void* entry = CompactHomeEntry(catalogue.nameIndex, hashes[i]))
        __builtin_prefetch(static_cast<const char*>(entry) + sizeof(ModeTextEntry));
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!AddHashedModeRef(monitor, modes[start + i].text, modes[start + i].line, hashes[i])) return false;
    }
  }
  return true;
}

TimingEntry* AddTiming(std::string_view fullName, std::string_view body, std::uint32_t line) {
  const std::uint32_t hash = HashName(fullName, kWholeList);
  const bool duplicate = catalogue.timingIndexCurrent ? CompactFind(catalogue.timingIndex, fullName, hash) != nullptr
                                                      : FindTiming(fullName) != nullptr;
  if (duplicate) {
    FailLoad(load_reason::kDuplicateTiming, line);
    return nullptr;
  }
  // Every piece is taken before anything is linked: on failure the
  // Catalogue stays as it was.
  // Once renamed, names are no longer indexed.
  char* memory = !catalogue.timingIndexCurrent || CompactReserve(catalogue.timingIndex, 1)
                     ? ArenaTake(catalogue.timingArena, sizeof(TimingEntry) + fullName.size() + 1)
                     : nullptr;
  char* block = memory ? ArenaTake(catalogue.textArena, body.size() + 1) : nullptr;
  if (!block) {
    FailLoad(load_reason::kOutOfMemory, line);
    return nullptr;
  }
  auto* timing = reinterpret_cast<TimingEntry*>(memory);
  timing->name = memory + sizeof(TimingEntry);
  CopyText(timing->name, fullName);
  timing->block = block;
  CopyText(timing->block, body);
  timing->blockLength = static_cast<std::uint32_t>(body.size());
  timing->line = line;
  timing->next = nullptr;
  if (catalogue.timingIndexCurrent) CompactInsert(catalogue.timingIndex, timing, hash);
  if (catalogue.lastTiming) {
    catalogue.lastTiming->next = timing;
  } else {
    catalogue.firstTiming = timing;
  }
  catalogue.lastTiming = timing;
  return timing;
}

namespace {

// The link pass looks up every mode line in a large index at random, so it
// runs as a pipeline over the mode lines: some lines ahead of the lookup it
// asks for the slot, half as far ahead for the record the slot points at.
// Lookups still run in mode-line order, so the first failure is reported.
constexpr std::size_t kLinkStage = 16;  // lines between the stages
constexpr std::size_t kLinkRing = 64;   // a power of two above 2 * kLinkStage
static_assert((kLinkRing & (kLinkRing - 1)) == 0 && kLinkRing > 2 * kLinkStage, "the ring holds every pending line");

struct PendingLink {
  ModeRef* ref;
};

ModeTextEntry* NameOf(const ModeRef& ref) { return const_cast<ModeTextEntry*>(ref.name); }

void PrefetchRecord(const PendingLink& link) {
  const ModeTextEntry* name = link.ref->name;
  if (name->timing) return;
  const void* entry = CompactHomeEntry(catalogue.timingIndex, name->hash);
  if (!entry) return;
  // The record, and the name that AddTiming put right after it.
  __builtin_prefetch(entry);
  __builtin_prefetch(static_cast<const char*>(entry) + sizeof(TimingEntry));
}

// A text is looked up once, at its first mode line.
bool Link(const PendingLink& link) {
  ModeTextEntry* name = NameOf(*link.ref);
  if (!name->timing) {
    void* timing = CompactFind(catalogue.timingIndex, name->text, name->hash);
    if (!timing) return FailLoad(load_reason::kUnlinkedMode, link.ref->line);
    name->timing = static_cast<TimingEntry*>(timing);
  }
  link.ref->linked = true;
  return true;
}

bool LinkThroughIndex() {
  PendingLink ring[kLinkRing];
  constexpr std::size_t kMask = kLinkRing - 1;
  std::size_t taken = 0;   // lines whose slot has been asked for
  std::size_t linked = 0;  // lines looked up
  for (MonitorEntry* monitor = catalogue.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.refs; ref != monitor->modes.refs + monitor->modes.count; ++ref) {
      PendingLink& link = ring[taken++ & kMask];
      link = PendingLink{ref};
      if (!ref->name->timing) __builtin_prefetch(CompactHomeSlot(catalogue.timingIndex, ref->name->hash));
      if (taken > kLinkStage) PrefetchRecord(ring[(taken - 1 - kLinkStage) & kMask]);
      if (taken > 2 * kLinkStage && !Link(ring[linked++ & kMask])) return false;
    }
  }
  for (std::size_t i = taken > kLinkStage ? taken - kLinkStage : 0; i < taken; ++i) PrefetchRecord(ring[i & kMask]);
  while (linked < taken) {
    if (!Link(ring[linked++ & kMask])) return false;
  }
  return true;
}

}  // namespace

bool LinkModeRefs() {
  // Full names are unique and indexed until the rename pass; after it, a
  // search must walk the list, and the pipeline would gain nothing.
  if (catalogue.timingIndexCurrent && catalogue.timingIndex.capacity != 0) return LinkThroughIndex();
  for (MonitorEntry* monitor = catalogue.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.refs; ref != monitor->modes.refs + monitor->modes.count; ++ref) {
      TimingEntry* timing = FindTiming(ref->name->text);
      if (!timing) return FailLoad(load_reason::kUnlinkedMode, ref->line);
      NameOf(*ref)->timing = timing;
      ref->linked = true;
    }
  }
  return true;
}

bool RenamedTimingName(std::string_view fullName, std::string_view* renamed) {
  const std::size_t colon = fullName.find(':');
  const std::size_t lastX = fullName.rfind('x');
  if (colon == std::string_view::npos || lastX == std::string_view::npos || lastX < colon) return false;
  *renamed = std::string_view(fullName.data() + colon + 1, lastX - (colon + 1));
  return true;
}

bool RenameTimings() {
  for (TimingEntry* timing = catalogue.firstTiming; timing; timing = timing->next) {
    char* name = timing->name;
    std::string_view renamed;
    if (!RenamedTimingName(name, &renamed)) continue;
    // The new name is a part of the old one, so it is moved into place
    // rather than copied: the pass needs no memory and cannot fail for it.
    std::memmove(name, renamed.data(), renamed.size());
    name[renamed.size()] = '\0';
    catalogue.timingIndexCurrent = false;
  }
  return true;
}

const char* NextMonitorName(bool restart) {
  if (restart) catalogue.monitorCursor = catalogue.firstMonitor;
  MonitorEntry* monitor = catalogue.monitorCursor;
  if (!monitor) return nullptr;
  catalogue.monitorCursor = monitor->next;
  return monitor->name;
}

const ModeRef* NextMonitorMode(const char* monitorName) {
  if (monitorName) {
    catalogue.modeMonitor = FindMonitor(monitorName);
    catalogue.modeCursor = 0;
  }
  const MonitorEntry* monitor = catalogue.modeMonitor;
  if (!monitor) return nullptr;
  while (catalogue.modeCursor < monitor->modes.count) {
    const ModeRef& ref = monitor->modes.refs[catalogue.modeCursor++];
    if (ref.linked) return &ref;
  }
  return nullptr;
}

const char* NextMonitorTiming(const char* monitorName, const char** timingName) {
  const ModeRef* ref = NextMonitorMode(monitorName);
  if (!ref) return nullptr;
  if (timingName) *timingName = ref->Timing()->name;
  return ref->Timing()->block;
}

const char* GetBusType() { return GetHeaderValue(HeaderKey::kBusType); }

const char* GetHeaderValue(HeaderKey key) { return catalogue.header[static_cast<int>(key)]; }

bool SetHeaderValue(HeaderKey key, std::string_view value, std::uint32_t line) {
  char* copy = ArenaTake(catalogue.textArena, value.size() + 1);
  if (!copy) return FailLoad(load_reason::kOutOfMemory, line);
  CopyText(copy, value);
  catalogue.header[static_cast<int>(key)] = copy;
  return true;
}

const MonitorEntry* FirstMonitor() { return catalogue.firstMonitor; }

const TimingEntry* FirstTiming() { return catalogue.firstTiming; }

void ResetCatalogue() {
  ArenaRelease(catalogue.timingArena);
  ArenaRelease(catalogue.mainArena);
  ArenaRelease(catalogue.textArena);
  ArenaRelease(catalogue.nameArena);
  ArenaRelease(catalogue.runArena);
  CompactRelease(catalogue.monitorIndex);
  CompactRelease(catalogue.timingIndex);
  CompactRelease(catalogue.nameIndex);
  IndexRelease(catalogue.modeIndex);
  catalogue = Catalogue{};
}
