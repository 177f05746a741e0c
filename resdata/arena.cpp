#include "resdata/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/heap.h"

namespace {

constexpr std::size_t kFirstChunkSize = 4096;
constexpr std::size_t kLargestChunkSize = 1 << 20;
constexpr std::size_t kAlignment = kArenaAlignment;

std::size_t AlignUp(std::size_t n) { return (n + kAlignment - 1) & ~(kAlignment - 1); }

}  // namespace

struct ArenaChunk {
  ArenaChunk* previous;
  std::size_t size;  // usable bytes after the header
  std::size_t used;
};

namespace {
constexpr std::size_t kChunkHeader = (sizeof(ArenaChunk) + kAlignment - 1) & ~(kAlignment - 1);
}  // namespace

char* ArenaTake(Arena& arena, std::size_t size) {
  if (size == 0) size = 1;
  // Before rounding up: a size near the top would wrap to a small one.
  if (size > SIZE_MAX - kChunkHeader - kAlignment) return nullptr;
  if (!arena.textOnly) size = AlignUp(size);
  ArenaChunk* current = arena.current;
  if (current && current->size - current->used >= size) {
    char* p = reinterpret_cast<char*>(current) + kChunkHeader + current->used;
    current->used += size;
    return p;
  }
  const std::size_t nextSize = arena.nextChunkSize == 0 ? kFirstChunkSize : arena.nextChunkSize;
  const std::size_t chunkSize = std::max(size, nextSize);
  auto* chunk = static_cast<ArenaChunk*>(HeapTake(kChunkHeader + chunkSize));
  if (!chunk) return nullptr;
  arena.nextChunkSize = nextSize < kLargestChunkSize ? nextSize * 2 : nextSize;
  chunk->previous = current;
  chunk->size = chunkSize;
  chunk->used = size;
  arena.current = chunk;
  return reinterpret_cast<char*>(chunk) + kChunkHeader;
}

char* ArenaGrow(Arena& arena, char* block, std::size_t used, std::size_t* capacity, std::size_t wanted) {
  if (block && wanted <= *capacity) return block;
  ArenaChunk* current = arena.current;
  if (block && current && !arena.textOnly &&
      block + *capacity == reinterpret_cast<char*>(current) + kChunkHeader + current->used) {
    const std::size_t more = AlignUp(wanted - *capacity);
    if (current->size - current->used >= more) {
      current->used += more;
      *capacity += more;
      return block;
    }
  }
  // Room for as much again, so that a growing block seldom moves.
  const std::size_t size = std::max(wanted, *capacity <= SIZE_MAX / 2 ? 2 * *capacity : wanted);
  char* moved = ArenaTake(arena, size);
  if (!moved) return nullptr;
  if (used) std::memcpy(moved, block, used);
  *capacity = arena.textOnly ? size : AlignUp(size);
  return moved;
}

void ArenaRelease(Arena& arena) {
  while (arena.current) {
    ArenaChunk* previous = arena.current->previous;
    HeapRelease(arena.current);
    arena.current = previous;
  }
  arena = Arena{nullptr, 0, arena.textOnly};
}
