// Where a name the reader met twice was first given: a walk of its own over
// the file's bytes, run only for a file that failed on a duplicate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resdata/catalogue.h"

// The line of text's first definition before the failure's line, for a
// duplicate monitor, timing or mode; 0 when there is none or no memory.
std::uint32_t FindFirstDefinition(const unsigned char* data, std::size_t size, const LoadFailure& failure,
                                  std::string_view text);
