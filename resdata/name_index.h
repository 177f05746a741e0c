// Open-addressing index over (owner, folded text), so that the Catalogue's
// searches stay constant-time. An entry is found by its name, which every
// indexed record holds as its first member. Names compare as whole texts
// with only A-Z folded; an equal name is never inserted twice, so a search
// finds the one entry that list order would find first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Which part of an index an entry belongs to: 0 for a whole list, or the
// tag a long mode list is given when it is indexed.
using IndexOwner = std::uint32_t;

struct IndexSlot {
  void* entry;  // nullptr: empty
  std::uint32_t hash;
  IndexOwner owner;
};

struct NameIndex {
  IndexSlot* slots = nullptr;
  std::size_t capacity = 0;  // a power of two, or 0
  std::size_t count = 0;
};

// The hash of text (A-Z folded) within owner's part of an index.
std::uint32_t HashName(std::string_view text, IndexOwner owner);

// True when the zero-terminated name equals text under the folded comparison.
bool NameEquals(const char* name, std::string_view text);

// The slot of the entry named text within owner, or nullptr.
IndexSlot* IndexFind(const NameIndex& index, std::string_view text, IndexOwner owner, std::uint32_t hash);

// Makes room for `more` entries, so that the inserts after it cannot fail.
// False, with the index unchanged, when the heap helper fails.
bool IndexReserve(NameIndex& index, std::size_t more);

// Inserts into room that IndexReserve made.
void IndexInsert(NameIndex& index, void* entry, IndexOwner owner, std::uint32_t hash);

// Gives the slots back to the heap; the index is empty afterwards.
void IndexRelease(NameIndex& index);

// The Catalogue's large indexes, of one list each, in 8-byte slots: an
// entry's address, and beside it as much of its hash as fits (the top 16
// bits on a 64-bit build, whose user addresses take 48; all 32 on a 32-bit
// one), so that most other names are passed over without being read.
using CompactSlot = std::uint64_t;  // 0: empty

struct CompactIndex {
  CompactSlot* slots = nullptr;
  std::size_t capacity = 0;  // a power of two, or 0
  std::size_t count = 0;
};

// The entry named text (A-Z folded, or byte for byte), or nullptr.
void* CompactFind(const CompactIndex& index, std::string_view text, std::uint32_t hash);
void* CompactFindExact(const CompactIndex& index, std::string_view text, std::uint32_t hash);

// The entry in the slot a search for hash starts at, or nullptr; and that
// slot, to fetch ahead. The index must not be empty.
const void* CompactHomeEntry(const CompactIndex& index, std::uint32_t hash);
const CompactSlot* CompactHomeSlot(const CompactIndex& index, std::uint32_t hash);

// As IndexReserve, IndexInsert and IndexRelease.
bool CompactReserve(CompactIndex& index, std::size_t more);
void CompactInsert(CompactIndex& index, void* entry, std::uint32_t hash);
void CompactRelease(CompactIndex& index);
