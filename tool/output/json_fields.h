// What a client sent, read without throwing: a member that is missing
// reads as its default; one of another shape reads as its default too and
// is named in the JsonRead (the first such), so that the request can be
// refused as invalid params instead of answered as if it were right.
#pragma once

#include <cstdint>
#include <string>

#include "tool/output/format.h"

struct JsonRead {
  std::string wrong;  // empty: every member read had its shape
};

// The member, of any shape; null when object is no object or lacks it.
const Json& MemberOf(const Json& object, const char* key);
// An object, an array: empty when missing.
const Json& ObjectAt(const Json& object, const char* key, JsonRead* read);
const Json& ArrayAt(const Json& object, const char* key, JsonRead* read);
std::string StringAt(const Json& object, const char* key, JsonRead* read, const std::string& fallback = std::string());
// A whole number of 0 to 2^32 - 1, as positions are.
std::uint32_t UnsignedAt(const Json& object, const char* key, JsonRead* read, std::uint32_t fallback = 0);
// A whole number that a long long holds.
long long IntegerAt(const Json& object, const char* key, JsonRead* read, long long fallback = 0);
bool BoolAt(const Json& object, const char* key, JsonRead* read, bool fallback = false);
