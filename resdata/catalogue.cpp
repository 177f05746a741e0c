#include "resdata/catalogue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/heap.h"
#include "common/text_number.h"

namespace {

// ---- Arena: the Catalogue is never released piecemeal, so its records and
// texts are carved from a few large blocks instead of one heap call each.

constexpr std::size_t kFirstChunkSize = 4096;
constexpr std::size_t kLargestChunkSize = 1 << 20;
// Enough for every record carved here; texts need none.
constexpr std::size_t kAlignment = std::max({alignof(MonitorEntry), alignof(ModeRef), alignof(TimingEntry)});

struct Chunk {
  Chunk* previous;
  std::size_t size;  // usable bytes after the header
  std::size_t used;
};
constexpr std::size_t kChunkHeader = (sizeof(Chunk) + kAlignment - 1) & ~(kAlignment - 1);

struct Arena {
  Chunk* current;
  std::size_t nextChunkSize;
};

// Timing records and their names have an arena of their own, apart from the
// bulky blocks: the link pass looks them up at random, and packed together
// they stay in the caches.
Arena timingArena = {nullptr, kFirstChunkSize};
Arena mainArena = {nullptr, kFirstChunkSize};

std::size_t AlignUp(std::size_t n) { return (n + kAlignment - 1) & ~(kAlignment - 1); }

char* ArenaTake(Arena& arena, std::size_t size) {
  size = AlignUp(size == 0 ? 1 : size);
  Chunk* current = arena.current;
  if (current && current->size - current->used >= size) {
    char* p = reinterpret_cast<char*>(current) + kChunkHeader + current->used;
    current->used += size;
    return p;
  }
  if (size > SIZE_MAX - kChunkHeader) return nullptr;
  const std::size_t chunkSize = size > arena.nextChunkSize ? size : arena.nextChunkSize;
  auto* chunk = static_cast<Chunk*>(HeapTake(kChunkHeader + chunkSize));
  if (!chunk) return nullptr;
  if (arena.nextChunkSize < kLargestChunkSize) arena.nextChunkSize *= 2;
  chunk->previous = current;
  chunk->size = chunkSize;
  chunk->used = size;
  arena.current = chunk;
  return reinterpret_cast<char*>(chunk) + kChunkHeader;
}

void ArenaRelease(Arena& arena) {
  while (arena.current) {
    Chunk* previous = arena.current->previous;
    HeapRelease(arena.current);
    arena.current = previous;
  }
  arena.nextChunkSize = kFirstChunkSize;
}

void CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
}

// ---- Name index: open addressing over (owner, folded text), so the
// searches stay constant-time while keeping first-in-list-order semantics
// (an equal name is never inserted twice). Slots are kept small, so that
// more of a large index stays in the caches: the key is the entry's name,
// which every entry holds as its first member.

struct Slot {
  void* entry;  // nullptr: empty
  const void* owner;
  std::uint32_t hash;
};

struct Index {
  Slot* slots;
  std::size_t capacity;  // power of two, or 0
  std::size_t count;
};

static_assert(offsetof(MonitorEntry, name) == 0 && offsetof(TimingEntry, name) == 0 && offsetof(ModeRef, text) == 0,
              "an index finds the name at the start of its entry");

const char* KeyOf(const Slot& slot) { return *static_cast<char* const*>(slot.entry); }

// Names hold no NUL, so a key equals text when it ends where text does.
bool KeyEquals(const char* key, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (key[i] == '\0') return false;
    if (key[i] != text[i] && AsciiToLower(static_cast<unsigned char>(key[i])) !=
                                 AsciiToLower(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return key[text.size()] == '\0';
}

std::uint32_t HashText(std::string_view text, const void* owner) {
  std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner));
  for (unsigned char c : text) h = (h ^ AsciiToLower(c)) * 16777619u;
  return h;
}

Slot* IndexFind(const Index& index, std::string_view text, const void* owner, std::uint32_t hash) {
  if (index.capacity == 0) return nullptr;
  const std::size_t mask = index.capacity - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = index.slots[i];
    if (!slot.entry) return nullptr;
    if (slot.hash == hash && slot.owner == owner && KeyEquals(KeyOf(slot), text)) return &slot;
  }
}

void PlaceSlot(Slot* slots, std::size_t capacity, const Slot& slot) {
  const std::size_t mask = capacity - 1;
  std::size_t i = slot.hash & mask;
  while (slots[i].entry) i = (i + 1) & mask;
  slots[i] = slot;
}

// Makes room for `more` entries, so that the inserts after it cannot fail.
bool IndexReserve(Index& index, std::size_t more) {
  if ((index.count + more) * 2 <= index.capacity) return true;
  std::size_t capacity = index.capacity ? index.capacity * 2 : 64;
  while ((index.count + more) * 2 > capacity) capacity *= 2;
  if (capacity > SIZE_MAX / sizeof(Slot)) return false;
  auto* slots = static_cast<Slot*>(HeapTake(capacity * sizeof(Slot)));
  if (!slots) return false;
  for (std::size_t i = 0; i < capacity; ++i) slots[i].entry = nullptr;
  for (std::size_t i = 0; i < index.capacity; ++i) {
    if (index.slots[i].entry) PlaceSlot(slots, capacity, index.slots[i]);
  }
  HeapRelease(index.slots);
  index.slots = slots;
  index.capacity = capacity;
  return true;
}

void IndexInsert(Index& index, void* entry, const void* owner, std::uint32_t hash) {
  PlaceSlot(index.slots, index.capacity, Slot{entry, owner, hash});
  ++index.count;
}

void IndexRelease(Index& index) {
  HeapRelease(index.slots);
  index = Index{nullptr, 0, 0};
}

// ---- The Catalogue.

struct Catalogue {
  const char* header[kHeaderKeyCount];
  MonitorEntry* firstMonitor;
  MonitorEntry* lastMonitor;
  TimingEntry* firstTiming;
  TimingEntry* lastTiming;
  LoadFailure failure;
  MonitorEntry* monitorCursor;
  ModeRef* timingCursor;
  bool timingNamesRenamed;  // the timing index holds full names only
};

constexpr const char* kNoFailure = "no failure";
constexpr const char* kOutOfMemory = "out of memory";

Catalogue catalogue = {{}, nullptr, nullptr, nullptr, nullptr, {LoadStatus::kNone, 0, kNoFailure},
                       nullptr, nullptr, false};
Index monitorIndex = {nullptr, 0, 0};
Index timingIndex = {nullptr, 0, 0};
Index modeIndex = {nullptr, 0, 0};

void Fail(LoadStatus status, const char* reason) { SetLoadFailure(status, reason); }

}  // namespace

void SetLoadFailure(LoadStatus status, const char* reason, std::uint32_t line) {
  catalogue.failure = LoadFailure{status, line, reason ? reason : kNoFailure};
}

void SetLoadFailureLine(std::uint32_t line) { catalogue.failure.line = line; }

LoadStatus GetLoadStatus() { return catalogue.failure.status; }

LoadFailure GetLoadFailure() { return catalogue.failure; }

MonitorEntry* FindMonitor(std::string_view name) {
  Slot* slot = IndexFind(monitorIndex, name, nullptr, HashText(name, nullptr));
  return slot ? static_cast<MonitorEntry*>(slot->entry) : nullptr;
}

TimingEntry* FindTiming(std::string_view name) {
  if (!catalogue.timingNamesRenamed) {
    Slot* slot = IndexFind(timingIndex, name, nullptr, HashText(name, nullptr));
    return slot ? static_cast<TimingEntry*>(slot->entry) : nullptr;
  }
  // Renamed names repeat and nothing searches them in bulk.
  for (TimingEntry* t = catalogue.firstTiming; t; t = t->next) {
    if (EqualsIgnoreCase(t->name, name)) return t;
  }
  return nullptr;
}

namespace {

// Most monitors list a handful of modes; their lists are searched in place,
// and only a long list goes into the index.
constexpr std::size_t kIndexedListLength = 16;

ModeRef* FindInList(const ModeRefList& list, std::string_view text) {
  for (ModeRef* ref = list.first; ref; ref = ref->next) {
    if (KeyEquals(ref->text, text)) return ref;
  }
  return nullptr;
}

// Puts a list that grows past the short length into the index.
bool IndexList(const ModeRefList& list) {
  for (ModeRef* ref = list.first; ref; ref = ref->next) {
    if (!IndexReserve(modeIndex, 1)) return false;
    const std::string_view text = ref->text;
    IndexInsert(modeIndex, ref, &list, HashText(text, &list));
  }
  return true;
}

}  // namespace

ModeRef* FindModeRef(const ModeRefList& list, std::string_view text) {
  if (list.count <= kIndexedListLength) return FindInList(list, text);
  Slot* slot = IndexFind(modeIndex, text, &list, HashText(text, &list));
  return slot ? static_cast<ModeRef*>(slot->entry) : nullptr;
}

MonitorEntry* AddMonitor(std::string_view name) {
  const std::uint32_t hash = HashText(name, nullptr);
  if (IndexFind(monitorIndex, name, nullptr, hash)) {
    Fail(LoadStatus::kBadFormat, "duplicate monitor name");
    return nullptr;
  }
  if (!IndexReserve(monitorIndex, 1)) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  char* memory = ArenaTake(mainArena, sizeof(MonitorEntry) + name.size() + 1);
  if (!memory) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  auto* monitor = reinterpret_cast<MonitorEntry*>(memory);
  monitor->name = memory + sizeof(MonitorEntry);
  CopyText(monitor->name, name);
  monitor->modes = ModeRefList{nullptr, nullptr, 0};
  monitor->next = nullptr;
  IndexInsert(monitorIndex, monitor, nullptr, hash);
  if (catalogue.lastMonitor) {
    catalogue.lastMonitor->next = monitor;
  } else {
    catalogue.firstMonitor = monitor;
  }
  catalogue.lastMonitor = monitor;
  return monitor;
}

ModeRef* AddModeRef(std::string_view monitorName, std::string_view text) {
  // The reader names the monitor it just added by that monitor's own text.
  MonitorEntry* last = catalogue.lastMonitor;
  MonitorEntry* monitor = last && monitorName.data() == last->name ? last : FindMonitor(monitorName);
  if (!monitor) {
    Fail(LoadStatus::kBadFormat, "mode line for an unknown monitor");
    return nullptr;
  }
  ModeRefList& list = monitor->modes;
  if (FindModeRef(list, text)) {
    Fail(LoadStatus::kBadFormat, "duplicate mode line");
    return nullptr;
  }
  const bool indexed = list.count + 1 > kIndexedListLength;
  if (indexed && list.count == kIndexedListLength && !IndexList(list)) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  if (indexed && !IndexReserve(modeIndex, 1)) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  char* memory = ArenaTake(mainArena, sizeof(ModeRef) + text.size() + 1);
  if (!memory) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  auto* ref = reinterpret_cast<ModeRef*>(memory);
  ref->text = memory + sizeof(ModeRef);
  CopyText(ref->text, text);
  ref->timing = nullptr;
  ref->line = 0;
  ref->next = nullptr;
  if (indexed) IndexInsert(modeIndex, ref, &list, HashText(text, &list));
  if (list.last) {
    list.last->next = ref;
  } else {
    list.first = ref;
  }
  list.last = ref;
  ++list.count;
  return ref;
}

TimingEntry* AddTiming(std::string_view fullName, std::string_view body) {
  const std::uint32_t hash = HashText(fullName, nullptr);
  const bool duplicate = catalogue.timingNamesRenamed
                             ? FindTiming(fullName) != nullptr
                             : IndexFind(timingIndex, fullName, nullptr, hash) != nullptr;
  if (duplicate) {
    Fail(LoadStatus::kBadFormat, "duplicate timing name");
    return nullptr;
  }
  if (!IndexReserve(timingIndex, 1)) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  // Both pieces are taken before anything is linked: on failure the
  // Catalogue stays as it was.
  char* memory = ArenaTake(timingArena, sizeof(TimingEntry) + fullName.size() + 1);
  char* block = memory ? ArenaTake(mainArena, body.size() + 1) : nullptr;
  if (!block) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return nullptr;
  }
  auto* timing = reinterpret_cast<TimingEntry*>(memory);
  timing->name = memory + sizeof(TimingEntry);
  CopyText(timing->name, fullName);
  timing->block = block;
  CopyText(timing->block, body);
  timing->blockLength = body.size();
  timing->line = 0;
  timing->next = nullptr;
  if (!catalogue.timingNamesRenamed) {
    IndexInsert(timingIndex, timing, nullptr, hash);
  }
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
  std::string_view text;
  std::uint32_t hash;
};

const Slot& HomeSlot(std::uint32_t hash) { return timingIndex.slots[hash & (timingIndex.capacity - 1)]; }

void PrefetchRecord(const PendingLink& link) {
  const Slot& slot = HomeSlot(link.hash);
  if (!slot.entry) return;
  // The record, and the name that AddTiming put right after it.
  __builtin_prefetch(slot.entry);
  __builtin_prefetch(static_cast<const char*>(slot.entry) + sizeof(TimingEntry));
}

bool Link(const PendingLink& link) {
  Slot* slot = IndexFind(timingIndex, link.text, nullptr, link.hash);
  if (!slot) {
    SetLoadFailure(LoadStatus::kBadFormat, "mode line names no timing", link.ref->line);
    return false;
  }
  link.ref->timing = static_cast<TimingEntry*>(slot->entry);
  return true;
}

bool LinkThroughIndex() {
  PendingLink ring[kLinkRing];
  constexpr std::size_t kMask = kLinkRing - 1;
  std::size_t taken = 0;   // lines whose slot has been asked for
  std::size_t linked = 0;  // lines looked up
  for (MonitorEntry* monitor = catalogue.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.first; ref; ref = ref->next) {
      const std::string_view text = ref->text;
      PendingLink& link = ring[taken++ & kMask];
      link = PendingLink{ref, text, HashText(text, nullptr)};
      __builtin_prefetch(&HomeSlot(link.hash));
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
  if (!catalogue.timingNamesRenamed && timingIndex.capacity != 0) return LinkThroughIndex();
  for (MonitorEntry* monitor = catalogue.firstMonitor; monitor; monitor = monitor->next) {
    for (ModeRef* ref = monitor->modes.first; ref; ref = ref->next) {
      TimingEntry* timing = FindTiming(ref->text);
      if (!timing) {
        SetLoadFailure(LoadStatus::kBadFormat, "mode line names no timing", ref->line);
        return false;
      }
      ref->timing = timing;
    }
  }
  return true;
}

bool RenameTimings() {
  for (TimingEntry* timing = catalogue.firstTiming; timing; timing = timing->next) {
    char* name = timing->name;
    char* colon = std::strchr(name, ':');
    char* lastX = std::strrchr(name, 'x');
    if (!colon || !lastX || lastX < colon) continue;
    // The new name is a part of the old one, so it is moved into place
    // rather than copied: the pass needs no memory and cannot fail for it.
    const std::size_t length = static_cast<std::size_t>(lastX - (colon + 1));
    std::memmove(name, colon + 1, length);
    name[length] = '\0';
    catalogue.timingNamesRenamed = true;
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

const char* NextMonitorTiming(const char* monitorName, const char** timingName) {
  if (monitorName) {
    MonitorEntry* monitor = FindMonitor(monitorName);
    catalogue.timingCursor = monitor ? monitor->modes.first : nullptr;
  }
  while (catalogue.timingCursor && !catalogue.timingCursor->timing) {
    catalogue.timingCursor = catalogue.timingCursor->next;
  }
  ModeRef* ref = catalogue.timingCursor;
  if (!ref) return nullptr;
  catalogue.timingCursor = ref->next;
  if (timingName) *timingName = ref->timing->name;
  return ref->timing->block;
}

const char* GetBusType() { return GetHeaderValue(HeaderKey::kBusType); }

const char* GetHeaderValue(HeaderKey key) { return catalogue.header[static_cast<int>(key)]; }

bool SetHeaderValue(HeaderKey key, std::string_view value) {
  char* copy = ArenaTake(mainArena, value.size() + 1);
  if (!copy) {
    Fail(LoadStatus::kOutOfMemory, kOutOfMemory);
    return false;
  }
  CopyText(copy, value);
  catalogue.header[static_cast<int>(key)] = copy;
  return true;
}

const MonitorEntry* FirstMonitor() { return catalogue.firstMonitor; }

const TimingEntry* FirstTiming() { return catalogue.firstTiming; }

void ResetCatalogue() {
  ArenaRelease(timingArena);
  ArenaRelease(mainArena);
  IndexRelease(monitorIndex);
  IndexRelease(timingIndex);
  IndexRelease(modeIndex);
  catalogue = Catalogue{{}, nullptr, nullptr, nullptr, nullptr, {LoadStatus::kNone, 0, kNoFailure},
                        nullptr, nullptr, false};
}
