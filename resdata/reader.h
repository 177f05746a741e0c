// Reader of the resolution data file into the Catalogue.
#pragma once

#include <cstddef>

// Reads the data file at path into the (empty) Catalogue. True when the
// whole file was read, both required header keys were present, and every
// mode line was linked and every timing renamed. Otherwise false, with the
// reason in GetLoadStatus() and GetLoadFailure(); what was added before the
// failure stays in the Catalogue.
bool ReadResolutionData(const char* path);

// The same reading over bytes in memory, for tests and fuzzing. Each read
// the reader makes takes at most chunkLimit bytes (0: no limit), so that
// read-buffer boundaries can be put anywhere.
bool ReadResolutionDataFromBytes(const void* data, std::size_t size, std::size_t chunkLimit = 0);
