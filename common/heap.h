// The one way the system takes dynamic memory. Every allocation may fail and
// callers report that as out of memory; tests can make a chosen one fail.
#pragma once

#include <cstddef>

// Uninitialised block of `size` bytes from the process heap, or nullptr.
void* HeapTake(std::size_t size);

// Releases a block from HeapTake; nullptr is ignored.
void HeapRelease(void* block);

// Test hooks. After ArmHeapFailure(n), the n-th following HeapTake (counted
// from 1) fails, once; 0 disarms.
void ArmHeapFailure(std::size_t nth);
// Whether the armed failure has yet to come: the code ran out of takes first.
bool HeapFailurePending();
