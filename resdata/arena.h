// Bump allocation for the Catalogue, which is never released piecemeal:
// records and texts are carved from a few large blocks of the heap helper
// instead of one heap call each.
#pragma once

#include <cstddef>
#include <cstdint>

// What every block of an arena that is not for texts only is aligned to:
// enough for pointers and 64-bit numbers, and so for every record put in
// one. A user whose type needs more says so in a static_assert.
constexpr std::size_t kArenaAlignment = alignof(void*) > alignof(std::uint64_t) ? alignof(void*)
                                                                                : alignof(std::uint64_t);

struct ArenaChunk;

struct Arena {
  ArenaChunk* current = nullptr;
  std::size_t nextChunkSize = 0;  // 0: the first chunk's size
  bool textOnly = false;          // blocks need no alignment: texts follow each other without gaps
};

// `size` bytes (at least one), aligned to kArenaAlignment unless the arena
// is for texts only; nullptr when the heap helper fails, with the arena
// unchanged.
char* ArenaTake(Arena& arena, std::size_t size);

// A block that holds *capacity bytes, the first `used` of them in use,
// made to hold at least `wanted`: in place when it is the arena's last and
// its chunk has room, else moved to a new one with room to spare (its old
// bytes stay unused). *capacity becomes what it holds. nullptr when the
// heap helper fails, with the block as it was; a null block is a new one.
char* ArenaGrow(Arena& arena, char* block, std::size_t used, std::size_t* capacity, std::size_t wanted);

// Gives every chunk back to the heap; the arena is empty afterwards, and
// for texts only if it was.
void ArenaRelease(Arena& arena);
