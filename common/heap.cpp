#include "common/heap.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {
std::size_t takeCount = 0;
std::size_t failAt = 0;  // absolute take count that fails; 0 = none
}  // namespace

void* HeapTake(std::size_t size) {
  ++takeCount;
  if (failAt != 0 && takeCount == failAt) {
    failAt = 0;
    return nullptr;
  }
#ifdef _WIN32
  return HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size);
#else
  return std::malloc(size == 0 ? 1 : size);
#endif
}

void HeapRelease(void* block) {
  if (!block) return;
#ifdef _WIN32
  HeapFree(GetProcessHeap(), 0, block);
#else
  std::free(block);
#endif
}

void ArmHeapFailure(std::size_t nth) { failAt = nth == 0 ? 0 : takeCount + nth; }

bool HeapFailurePending() { return failAt != 0; }
