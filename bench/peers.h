// The two peers the reader is measured against, on the same file: a floor
// that reads it in 1 MiB blocks and counts its lines with memchr, and inih
// loading it with a handler that copies every section, name and value.
#pragma once

#include <cstddef>

// The file's line count; 0 when it cannot be read.
std::size_t FloorCountLines(const char* path);

// How many values inih handed over; 0 when it cannot be read.
std::size_t InihCopyEverything(const char* path);
