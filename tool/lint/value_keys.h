// What a body's keys say of its values. The reader takes values by their
// place and never reads a key, but an author who writes "HSync=96" says
// which value is meant: a key out of its place locates a value that is
// missing, extra or swapped with its neighbour, or lines in another order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/lint/facts.h"

struct KeyedShift {
  ValueShift kind;            // kNone: the keys say nothing amiss, or the body names too few of them
  std::size_t value;          // the first value out of its place, from 1
  std::uint32_t line;         // the line that holds it
  std::uint32_t column;       // where that line's key begins
  std::string_view lineText;  // that line, without its line end
  std::size_t meant;          // for a missing value, the value whose key is missing (from 1)
};

// From the keys before each "=" of the body.
KeyedShift FindKeyedShift(const TimingFacts& t);
