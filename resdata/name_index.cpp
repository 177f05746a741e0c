#include "resdata/name_index.h"

#include <cstdint>
#include <cstring>

#include "common/heap.h"
#include "common/text_number.h"

namespace {

constexpr std::size_t kFirstCapacity = 64;

const char* NameOf(const IndexSlot& slot) { return *static_cast<char* const*>(slot.entry); }

void PlaceSlot(IndexSlot* slots, std::size_t capacity, const IndexSlot& slot) {
  const std::size_t mask = capacity - 1;
  std::size_t i = slot.hash & mask;
  while (slots[i].entry) i = (i + 1) & mask;
  slots[i] = slot;
}

}  // namespace

// Eight bytes at a time. Setting bit 5 of every byte folds A-Z onto a-z;
// it folds a few other pairs too ('@' and '`', say), which only makes
// their names share a hash: NameEquals tells them apart.
std::uint32_t HashName(std::string_view text, IndexOwner owner) {
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(owner) << 32 | text.size()) * kMix;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    h = (h ^ (word | kFold)) * kMix;
    h ^= h >> 29;
  }
  if (i < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, text.size() - i);
    h = (h ^ (word | kFold)) * kMix;
    h ^= h >> 29;
  }
  return static_cast<std::uint32_t>(h >> 32);
}

// Names hold no NUL, so a name equals text when it ends where text does.
bool NameEquals(const char* name, std::string_view text) {
  // Equal names are mostly written alike: compare whole before folding.
  if (std::strncmp(name, text.data(), text.size()) == 0) return name[text.size()] == '\0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (name[i] == '\0') return false;
    if (name[i] != text[i] &&
        AsciiToLower(static_cast<unsigned char>(name[i])) != AsciiToLower(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return name[text.size()] == '\0';
}

IndexSlot* IndexFind(const NameIndex& index, std::string_view text, IndexOwner owner, std::uint32_t hash) {
  if (index.capacity == 0) return nullptr;
  const std::size_t mask = index.capacity - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    IndexSlot& slot = index.slots[i];
    if (!slot.entry) return nullptr;
    if (slot.hash == hash && slot.owner == owner && NameEquals(NameOf(slot), text)) return &slot;
  }
}

namespace {

// The slots an index of `capacity` needs for `count` entries at most half
// full, so that probe runs stay short: capacity itself when it has room, 0
// when the slots' bytes would not fit in a size.
std::size_t CapacityFor(std::size_t count, std::size_t capacity, std::size_t slotSize) {
  if (count * 2 <= capacity) return capacity;
  std::size_t grown = capacity ? capacity * 2 : kFirstCapacity;
  while (count * 2 > grown) grown *= 2;
  return grown > SIZE_MAX / slotSize ? 0 : grown;
}

}  // namespace

bool IndexReserve(NameIndex& index, std::size_t more) {
  const std::size_t capacity = CapacityFor(index.count + more, index.capacity, sizeof(IndexSlot));
  if (capacity == index.capacity) return true;
  if (capacity == 0) return false;
  auto* slots = static_cast<IndexSlot*>(HeapTake(capacity * sizeof(IndexSlot)));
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

void IndexInsert(NameIndex& index, void* entry, IndexOwner owner, std::uint32_t hash) {
  PlaceSlot(index.slots, index.capacity, IndexSlot{entry, hash, owner});
  ++index.count;
}

void IndexRelease(NameIndex& index) {
  HeapRelease(index.slots);
  index = NameIndex{};
}

namespace {

// A slot holds the entry's address and the top bits of its hash: on a
// 64-bit build 16 above the address's 48 and 3 in the zeros of its 8-byte
// alignment, on a 32-bit one all 32 above it. A search starts at the slot
// those top bits give, rotated down; so an index grows from its slots alone,
// but for one of more slots than a 64-bit slot's bits tell apart, whose
// entries' names are hashed again.
constexpr unsigned kHomeShift = 13;  // the 19 top bits first
#if UINTPTR_MAX > 0xFFFFFFFFu
constexpr unsigned kKeptBits = 19;
constexpr CompactSlot kAddressMask = ((CompactSlot{1} << 48) - 1) & ~CompactSlot{7};
CompactSlot Pack(const void* entry, std::uint32_t hash) {
  const std::uint32_t top = hash >> (32 - kKeptBits);
  return static_cast<CompactSlot>(top >> 3) << 48 | reinterpret_cast<std::uintptr_t>(entry) | (top & 7);
}
// The hash's top bits as the slot keeps them, in their places.
std::uint32_t KeptHash(CompactSlot slot) {
  return static_cast<std::uint32_t>((slot >> 48) << 3 | (slot & 7)) << (32 - kKeptBits);
}
#else
constexpr unsigned kKeptBits = 32;
constexpr CompactSlot kAddressMask = 0xFFFFFFFFu;
CompactSlot Pack(const void* entry, std::uint32_t hash) {
  return static_cast<CompactSlot>(hash) << 32 | reinterpret_cast<std::uintptr_t>(entry);
}
std::uint32_t KeptHash(CompactSlot slot) { return static_cast<std::uint32_t>(slot >> 32); }
#endif
constexpr std::uint32_t kKeptMask = kKeptBits == 32 ? 0xFFFFFFFFu : ~((1u << (32 - kKeptBits)) - 1);
constexpr std::size_t kMostSlotsByKeptBits = std::size_t{1} << (kKeptBits < 31 ? kKeptBits : 31);

std::size_t HomeOf(std::uint32_t hash, std::size_t mask) {
  return ((hash >> kHomeShift) | (hash << (32 - kHomeShift))) & mask;
}

void* EntryOf(CompactSlot slot) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot & kAddressMask)); }

const char* NameIn(CompactSlot slot) { return *static_cast<char* const*>(EntryOf(slot)); }

void PlaceCompact(CompactSlot* slots, std::size_t capacity, CompactSlot slot, std::uint32_t hash) {
  const std::size_t mask = capacity - 1;
  std::size_t i = HomeOf(hash, mask);
  while (slots[i]) i = (i + 1) & mask;
  slots[i] = slot;
}

template <class Equal>
void* FindCompact(const CompactIndex& index, std::uint32_t hash, Equal equal) {
  if (index.capacity == 0) return nullptr;
  const std::size_t mask = index.capacity - 1;
  const std::uint32_t kept = hash & kKeptMask;
  for (std::size_t i = HomeOf(hash, mask);; i = (i + 1) & mask) {
    const CompactSlot slot = index.slots[i];
    if (!slot) return nullptr;
    if (KeptHash(slot) == kept && equal(NameIn(slot))) return EntryOf(slot);
  }
}

}  // namespace

void* CompactFind(const CompactIndex& index, std::string_view text, std::uint32_t hash) {
  return FindCompact(index, hash, [text](const char* name) { return NameEquals(name, text); });
}

void* CompactFindExact(const CompactIndex& index, std::string_view text, std::uint32_t hash) {
  return FindCompact(index, hash, [text](const char* name) {
    return std::strncmp(name, text.data(), text.size()) == 0 && name[text.size()] == '\0';
  });
}

const CompactSlot* CompactHomeSlot(const CompactIndex& index, std::uint32_t hash) {
  return &index.slots[HomeOf(hash, index.capacity - 1)];
}

const void* CompactHomeEntry(const CompactIndex& index, std::uint32_t hash) {
  const CompactSlot slot = *CompactHomeSlot(index, hash);
  return slot ? EntryOf(slot) : nullptr;
}

bool CompactReserve(CompactIndex& index, std::size_t more) {
  const std::size_t capacity = CapacityFor(index.count + more, index.capacity, sizeof(CompactSlot));
  if (capacity == index.capacity) return true;
  if (capacity == 0) return false;
  auto* slots = static_cast<CompactSlot*>(HeapTake(capacity * sizeof(CompactSlot)));
  if (!slots) return false;
  std::memset(slots, 0, capacity * sizeof(CompactSlot));
  const bool kept = capacity <= kMostSlotsByKeptBits;
  for (std::size_t i = 0; i < index.capacity; ++i) {
    const CompactSlot slot = index.slots[i];
    if (slot) PlaceCompact(slots, capacity, slot, kept ? KeptHash(slot) : HashName(NameIn(slot), 0));
  }
  HeapRelease(index.slots);
  index.slots = slots;
  index.capacity = capacity;
  return true;
}

void CompactInsert(CompactIndex& index, void* entry, std::uint32_t hash) {
  PlaceCompact(index.slots, index.capacity, Pack(entry, hash), hash);
  ++index.count;
}

void CompactRelease(CompactIndex& index) {
  HeapRelease(index.slots);
  index = CompactIndex{};
}
