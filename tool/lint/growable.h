// A growable array through the heap helper, for the lint's lists: every
// growth can fail, and says so, so that running out of memory is a state
// the lint reports instead of an abort.
#pragma once

#include <cstddef>
#include <cstring>

#include "common/heap.h"

template <class T>
struct Growable {
  T* items = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;

  // Room for one more; false when memory ran out.
  bool Reserve() {
    if (count < capacity) return true;
    constexpr std::size_t kFirstCapacity = 16;
    const std::size_t wanted = capacity ? capacity * 2 : kFirstCapacity;
    auto* grown = static_cast<T*>(HeapTake(wanted * sizeof(T)));
    if (!grown) return false;
    if (count) std::memcpy(static_cast<void*>(grown), items, count * sizeof(T));
    HeapRelease(items);
    items = grown;
    capacity = wanted;
    return true;
  }
  bool Add(const T& item) {
    if (!Reserve()) return false;
    items[count++] = item;
    return true;
  }
  void Release() {
    HeapRelease(items);
    *this = Growable{};
  }
};
