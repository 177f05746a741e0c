#include "resdata/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/text_number.h"
#include "resdata/arena.h"
#include "resdata/name_index.h"

namespace {

static_assert(alignof(MonitorEntry) <= kArenaAlignment && alignof(ModeRef) <= kArenaAlignment &&
                  alignof(ModeTextEntry) <= kArenaAlignment && alignof(TimingEntry) <= kArenaAlignment,
              "every record fits an arena's alignment");
static_assert(offsetof(MonitorEntry, name) == 0 && offsetof(TimingEntry, name) == 0 &&
                  offsetof(ModeTextEntry, text) == 0,
              "an index finds the name at the start of its entry");

// Most monitors list a handful of modes; their lists are searched in place,
// and only a long list goes into the mode index.
constexpr std::size_t kIndexedListLength = 16;
// The monitor and timing indexes hold one list each.
constexpr IndexOwner kWholeList = 0;

Catalogue utility;

void CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
}

// hash: the text's own, with no owner. Each name holds its text's, so a
// short list's texts are mostly told apart without being read.
const ModeRef* FindInModes(const Catalogue& c, const ModeRefList& list, std::string_view text, std::uint32_t hash) {
  if (list.count > kIndexedListLength) {
    IndexSlot* slot = IndexFind(c.modeIndex, text, list.indexTag, HashName(text, list.indexTag));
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
bool IndexList(Catalogue& c, ModeRefList& list) {
  list.indexTag = ++c.lastListTag;
  for (const ModeRef& ref : list) {
    if (!IndexReserve(c.modeIndex, 1)) return false;
    IndexInsert(c.modeIndex, const_cast<ModeTextEntry*>(ref.name), list.indexTag,
                HashName(ref.name->text, list.indexTag));
  }
  return true;
}

// The text's one name, found or made; nullptr when there is no memory.
ModeTextEntry* NameOfMode(Catalogue& c, std::string_view text, std::uint32_t hash) {
  if (void* found = CompactFindExact(c.nameIndex, text, hash)) return static_cast<ModeTextEntry*>(found);
  char* memory =
      CompactReserve(c.nameIndex, 1) ? ArenaTake(c.nameArena, sizeof(ModeTextEntry) + text.size() + 1) : nullptr;
  if (!memory) return nullptr;
  auto* name = reinterpret_cast<ModeTextEntry*>(memory);
  name->text = memory + sizeof(ModeTextEntry);
  CopyText(name->text, text);
  name->timing = nullptr;
  name->hash = hash;
  CompactInsert(c.nameIndex, name, hash);
  return name;
}

// Room in the run for one more mode line.
bool GrowRun(Catalogue& c, ModeRefList& list) {
  const std::size_t wanted = (static_cast<std::size_t>(list.count) + 1) * sizeof(ModeRef);
  if (wanted > UINT32_MAX) return false;
  std::size_t room = list.room;
  char* block = ArenaGrow(c.runArena, reinterpret_cast<char*>(list.refs), list.count * sizeof(ModeRef), &room, wanted);
  if (!block || room > UINT32_MAX) return false;
  list.refs = reinterpret_cast<ModeRef*>(block);
  list.room = static_cast<std::uint32_t>(room);
  return true;
}

}  // namespace

bool FailLoad(Catalogue& c, const LoadReason& reason, std::uint32_t line) {
  c.failure = LoadFailure{line, &reason};
  return false;
}

LoadStatus GetLoadStatus(const Catalogue& c) { return c.failure.reason->status; }

LoadFailure GetLoadFailure(const Catalogue& c) { return c.failure; }

MonitorEntry* FindMonitor(const Catalogue& c, std::string_view name) {
  return static_cast<MonitorEntry*>(CompactFind(c.monitorIndex, name, HashName(name, kWholeList)));
}

TimingEntry* FindTiming(const Catalogue& c, std::string_view name) {
  if (c.timingIndexCurrent) {
    return static_cast<TimingEntry*>(CompactFind(c.timingIndex, name, HashName(name, kWholeList)));
  }
  // Renamed names repeat and nothing searches them in bulk.
  for (TimingEntry* t = c.firstTiming; t; t = t->next) {
    if (EqualsIgnoreCase(t->name, name)) return t;
  }
  return nullptr;
}

const ModeRef* FindModeRef(const Catalogue& c, const ModeRefList& list, std::string_view text) {
  return FindInModes(c, list, text, HashName(text, kWholeList));
}

MonitorEntry* AddMonitor(Catalogue& c, std::string_view name, std::uint32_t line) {
  const std::uint32_t hash = HashName(name, kWholeList);
  if (CompactFind(c.monitorIndex, name, hash)) {
    FailLoad(c, load_reason::kDuplicateMonitor, line);
    return nullptr;
  }
  char* memory =
      CompactReserve(c.monitorIndex, 1) ? ArenaTake(c.mainArena, sizeof(MonitorEntry) + name.size() + 1) : nullptr;
  if (!memory) {
    FailLoad(c, load_reason::kOutOfMemory, line);
    return nullptr;
  }
  auto* monitor = reinterpret_cast<MonitorEntry*>(memory);
  monitor->name = memory + sizeof(MonitorEntry);
  CopyText(monitor->name, name);
  monitor->modes = ModeRefList{nullptr, 0, 0, kWholeList};
  monitor->next = nullptr;
  CompactInsert(c.monitorIndex, monitor, hash);
  if (c.lastMonitor) {
    c.lastMonitor->next = monitor;
  } else {
    c.firstMonitor = monitor;
  }
  c.lastMonitor = monitor;
  return monitor;
}

ModeRef* AddModeRef(Catalogue& c, std::string_view monitorName, std::string_view text, std::uint32_t line) {
  MonitorEntry* monitor = FindMonitor(c, monitorName);
  if (!monitor) {
    FailLoad(c, load_reason::kUnknownMonitor, line);
    return nullptr;
  }
  return AddModeRefTo(c, monitor, text, line);
}

namespace {

// AddModeRefTo with the text's hash at hand.
ModeRef* AddHashedModeRef(Catalogue& c, MonitorEntry* monitor, std::string_view text, std::uint32_t line,
                          std::uint32_t hash) {
  ModeRefList& list = monitor->modes;
  if (FindInModes(c, list, text, hash)) {
    FailLoad(c, load_reason::kDuplicateMode, line);
    return nullptr;
  }
  // Room in the index and the run first, then the record: on failure the
  // monitor's list has not changed (a text's name may stay, unused).
  const bool indexed = list.count + 1 > kIndexedListLength;
  bool roomMade = true;
  if (indexed && list.count == kIndexedListLength) roomMade = IndexList(c, list);
  if (indexed && roomMade) roomMade = IndexReserve(c.modeIndex, 1);
  ModeTextEntry* name = roomMade ? NameOfMode(c, text, hash) : nullptr;
  if (!name || !GrowRun(c, list)) {
    FailLoad(c, load_reason::kOutOfMemory, line);
    return nullptr;
  }
  ModeRef* ref = list.refs + list.count;
  *ref = ModeRef{name, line, false};
  if (indexed) IndexInsert(c.modeIndex, name, list.indexTag, HashName(text, list.indexTag));
  ++list.count;
  return ref;
}

// How many mode lines are looked up side by side: enough that the index's
// slots and texts, which lie at random, are fetched while others are read.
constexpr std::size_t kModeBatch = 32;

}  // namespace

ModeRef* AddModeRefTo(Catalogue& c, MonitorEntry* monitor, std::string_view text, std::uint32_t line) {
  return AddHashedModeRef(c, monitor, text, line, HashName(text, kWholeList));
}

bool AddModeRefsTo(Catalogue& c, MonitorEntry* monitor, const GatheredMode* modes, std::size_t count) {
  std::uint32_t hashes[kModeBatch];
  for (std::size_t start = 0; start < count; start += kModeBatch) {
    const std::size_t n = count - start < kModeBatch ? count - start : kModeBatch;
    const bool indexed = c.nameIndex.capacity != 0;
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = HashName(modes[start + i].text, kWholeList);
      if (indexed) __builtin_prefetch(CompactHomeSlot(c.nameIndex, hashes[i]));
    }
    for (std::size_t i = 0; indexed && i < n; ++i) {
      // The text of the entry a search starts at, which is mostly the one it finds.
      if (const void* entry = CompactHomeEntry(c.nameIndex, hashes[i]))
        __builtin_prefetch(static_cast<const char*>(entry) + sizeof(ModeTextEntry));
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!AddHashedModeRef(c, monitor, modes[start + i].text, modes[start + i].line, hashes[i])) return false;
    }
  }
  return true;
}

TimingEntry* AddTiming(Catalogue& c, std::string_view fullName, std::string_view body, std::uint32_t line) {
  const std::uint32_t hash = HashName(fullName, kWholeList);
  const bool duplicate =
      c.timingIndexCurrent ? CompactFind(c.timingIndex, fullName, hash) != nullptr : FindTiming(c, fullName) != nullptr;
  if (duplicate) {
    FailLoad(c, load_reason::kDuplicateTiming, line);
    return nullptr;
  }
  // Every piece is taken before anything is linked: on failure the
  // Catalogue stays as it was.
  // Once renamed, names are no longer indexed.
  char* memory = !c.timingIndexCurrent || CompactReserve(c.timingIndex, 1)
                     ? ArenaTake(c.timingArena, sizeof(TimingEntry) + fullName.size() + 1)
                     : nullptr;
  char* block = memory ? ArenaTake(c.textArena, body.size() + 1) : nullptr;
  if (!block) {
    FailLoad(c, load_reason::kOutOfMemory, line);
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
  if (c.timingIndexCurrent) CompactInsert(c.timingIndex, timing, hash);
  if (c.lastTiming) {
    c.lastTiming->next = timing;
  } else {
    c.firstTiming = timing;
  }
  c.lastTiming = timing;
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

void PrefetchRecord(const Catalogue& c, const PendingLink& link) {
  const ModeTextEntry* name = link.ref->name;
  if (name->timing) return;
  const void* entry = CompactHomeEntry(c.timingIndex, name->hash);
  if (!entry) return;
  // The record, and the name that AddTiming put right after it.
  __builtin_prefetch(entry);
  __builtin_prefetch(static_cast<const char*>(entry) + sizeof(TimingEntry));
}

// A text is looked up once, at its first mode line.
bool Link(Catalogue& c, const PendingLink& link) {
  ModeTextEntry* name = NameOf(*link.ref);
  if (!name->timing) {
    void* timing = CompactFind(c.timingIndex, name->text, name->hash);
    if (!timing) return FailLoad(c, load_reason::kUnlinkedMode, link.ref->line);
    name->timing = static_cast<TimingEntry*>(timing);
  }
  link.ref->linked = true;
  return true;
}

bool LinkThroughIndex(Catalogue& c) {
  PendingLink ring[kLinkRing];
  constexpr std::size_t kMask = kLinkRing - 1;
  std::size_t taken = 0;   // lines whose slot has been asked for
  std::size_t linked = 0;  // lines looked up
  for (MonitorEntry* monitor = c.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.refs; ref != monitor->modes.refs + monitor->modes.count; ++ref) {
      PendingLink& link = ring[taken++ & kMask];
      link = PendingLink{ref};
      if (!ref->name->timing) __builtin_prefetch(CompactHomeSlot(c.timingIndex, ref->name->hash));
      if (taken > kLinkStage) PrefetchRecord(c, ring[(taken - 1 - kLinkStage) & kMask]);
      if (taken > 2 * kLinkStage && !Link(c, ring[linked++ & kMask])) return false;
    }
  }
  for (std::size_t i = taken > kLinkStage ? taken - kLinkStage : 0; i < taken; ++i) PrefetchRecord(c, ring[i & kMask]);
  while (linked < taken) {
    if (!Link(c, ring[linked++ & kMask])) return false;
  }
  return true;
}

}  // namespace

bool LinkModeRefs(Catalogue& c) {
  // Full names are unique and indexed until the rename pass; after it, a
  // search must walk the list, and the pipeline would gain nothing.
  if (c.timingIndexCurrent && c.timingIndex.capacity != 0) return LinkThroughIndex(c);
  for (MonitorEntry* monitor = c.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.refs; ref != monitor->modes.refs + monitor->modes.count; ++ref) {
      TimingEntry* timing = FindTiming(c, ref->name->text);
      if (!timing) return FailLoad(c, load_reason::kUnlinkedMode, ref->line);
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

bool RenameTimings(Catalogue& c) {
  for (TimingEntry* timing = c.firstTiming; timing; timing = timing->next) {
    char* name = timing->name;
    std::string_view renamed;
    if (!RenamedTimingName(name, &renamed)) continue;
    // The new name is a part of the old one, so it is moved into place
    // rather than copied: the pass needs no memory and cannot fail for it.
    std::memmove(name, renamed.data(), renamed.size());
    name[renamed.size()] = '\0';
    c.timingIndexCurrent = false;
  }
  return true;
}

const char* NextMonitorName(Catalogue& c, bool restart) {
  if (restart) c.monitorCursor = c.firstMonitor;
  MonitorEntry* monitor = c.monitorCursor;
  if (!monitor) return nullptr;
  c.monitorCursor = monitor->next;
  return monitor->name;
}

const ModeRef* NextMonitorMode(Catalogue& c, const char* monitorName) {
  if (monitorName) {
    c.modeMonitor = FindMonitor(c, monitorName);
    c.modeCursor = 0;
  }
  const MonitorEntry* monitor = c.modeMonitor;
  if (!monitor) return nullptr;
  while (c.modeCursor < monitor->modes.count) {
    const ModeRef& ref = monitor->modes.refs[c.modeCursor++];
    if (ref.linked) return &ref;
  }
  return nullptr;
}

const char* NextMonitorTiming(Catalogue& c, const char* monitorName, const char** timingName) {
  const ModeRef* ref = NextMonitorMode(c, monitorName);
  if (!ref) return nullptr;
  if (timingName) *timingName = ref->Timing()->name;
  return ref->Timing()->block;
}

const char* GetBusType(const Catalogue& c) { return GetHeaderValue(c, HeaderKey::kBusType); }

const char* GetHeaderValue(const Catalogue& c, HeaderKey key) { return c.header[static_cast<int>(key)]; }

bool SetHeaderValue(Catalogue& c, HeaderKey key, std::string_view value, std::uint32_t line) {
  char* copy = ArenaTake(c.textArena, value.size() + 1);
  if (!copy) return FailLoad(c, load_reason::kOutOfMemory, line);
  CopyText(copy, value);
  c.header[static_cast<int>(key)] = copy;
  return true;
}

const MonitorEntry* FirstMonitor(const Catalogue& c) { return c.firstMonitor; }

const TimingEntry* FirstTiming(const Catalogue& c) { return c.firstTiming; }

void ReleaseCatalogue(Catalogue& c) {
  ArenaRelease(c.timingArena);
  ArenaRelease(c.mainArena);
  ArenaRelease(c.textArena);
  ArenaRelease(c.nameArena);
  ArenaRelease(c.runArena);
  CompactRelease(c.monitorIndex);
  CompactRelease(c.timingIndex);
  CompactRelease(c.nameIndex);
  IndexRelease(c.modeIndex);
  c = Catalogue{};
}

// The utility's Catalogue.

Catalogue& UtilityCatalogue() { return utility; }
MonitorEntry* AddMonitor(std::string_view name, std::uint32_t line) { return AddMonitor(utility, name, line); }
ModeRef* AddModeRef(std::string_view monitorName, std::string_view text, std::uint32_t line) {
  return AddModeRef(utility, monitorName, text, line);
}
TimingEntry* AddTiming(std::string_view fullName, std::string_view body, std::uint32_t line) {
  return AddTiming(utility, fullName, body, line);
}
ModeRef* AddModeRefTo(MonitorEntry* monitor, std::string_view text, std::uint32_t line) {
  return AddModeRefTo(utility, monitor, text, line);
}
bool AddModeRefsTo(MonitorEntry* monitor, const GatheredMode* modes, std::size_t count) {
  return AddModeRefsTo(utility, monitor, modes, count);
}
MonitorEntry* FindMonitor(std::string_view name) { return FindMonitor(utility, name); }
TimingEntry* FindTiming(std::string_view name) { return FindTiming(utility, name); }
const ModeRef* FindModeRef(const ModeRefList& list, std::string_view text) { return FindModeRef(utility, list, text); }
bool LinkModeRefs() { return LinkModeRefs(utility); }
bool RenameTimings() { return RenameTimings(utility); }
const char* NextMonitorName(bool restart) { return NextMonitorName(utility, restart); }
const char* NextMonitorTiming(const char* monitorName, const char** timingName) {
  return NextMonitorTiming(utility, monitorName, timingName);
}
const ModeRef* NextMonitorMode(const char* monitorName) { return NextMonitorMode(utility, monitorName); }
const char* GetBusType() { return GetBusType(utility); }
const char* GetHeaderValue(HeaderKey key) { return GetHeaderValue(utility, key); }
bool SetHeaderValue(HeaderKey key, std::string_view value, std::uint32_t line) {
  return SetHeaderValue(utility, key, value, line);
}
LoadStatus GetLoadStatus() { return GetLoadStatus(utility); }
LoadFailure GetLoadFailure() { return GetLoadFailure(utility); }
bool FailLoad(const LoadReason& reason, std::uint32_t line) { return FailLoad(utility, reason, line); }
const MonitorEntry* FirstMonitor() { return FirstMonitor(utility); }
const TimingEntry* FirstTiming() { return FirstTiming(utility); }
void ResetCatalogue() { ReleaseCatalogue(utility); }
