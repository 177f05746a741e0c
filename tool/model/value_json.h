// A registry value as the tool's JSON gives it: its name, its type by name
// and number, its size, its bytes in hex, and a DWORD as a number or a
// text as a string beside them.
#pragma once

#include "tool/model/key_drift.h"
#include "tool/model/key_values.h"
#include "tool/output/format.h"

Json RegistryValueJson(const RegistryValue& value);

// A difference of the drift: its name, both sides in words, and both as the
// key stores them (null for a side that has none).
Json DifferenceJson(const ValueDifference& d);
