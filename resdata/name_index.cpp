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

IndexSlot* IndexFindExact(const NameIndex& index, std::string_view text, std::uint32_t hash) {
  if (index.capacity == 0) return nullptr;
  const std::size_t mask = index.capacity - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    IndexSlot& slot = index.slots[i];
    if (!slot.entry) return nullptr;
    const char* name = NameOf(slot);
    if (slot.hash == hash && slot.owner == 0 && std::strncmp(name, text.data(), text.size()) == 0 &&
        name[text.size()] == '\0') {
      return &slot;
    }
  }
}

const IndexSlot& IndexHomeSlot(const NameIndex& index, std::uint32_t hash) {
  return index.slots[hash & (index.capacity - 1)];
}

bool IndexReserve(NameIndex& index, std::size_t more) {
  // At most half full, so that probe runs stay short.
  if ((index.count + more) * 2 <= index.capacity) return true;
  std::size_t capacity = index.capacity ? index.capacity * 2 : kFirstCapacity;
  while ((index.count + more) * 2 > capacity) capacity *= 2;
  if (capacity > SIZE_MAX / sizeof(IndexSlot)) return false;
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
