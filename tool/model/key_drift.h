// What differs between what the device key holds and what OK would leave
// in it, value by value, and what the dialog cannot show of it.
#pragma once

#include <string>
#include <vector>

#include "tool/model/key_values.h"
#include "tool/model/registry_file.h"

struct ValueDifference {
  std::string name;
  std::string expected;  // what OK would leave, in words shown as UTF-8: "2", "\"Vga\"", "absent", "the record of ..."
  std::string held;      // what the key holds, in the same words
  // The same as the key stores them, for scripts: absent where a side has none.
  bool wanted = false;
  RegistryValue wantedValue{};
  bool holds = false;
  RegistryValue heldValue{};
};

// Every value OK sets, and Crttiming, where the key differs from it.
std::vector<ValueDifference> DriftFromCommit(const KeyValues& key, const CommitExpectation& expected);

// Every value of the wanted state (an export that was deployed) that the key
// does not hold as it is, type and bytes; each side in words that name the
// type ("REG_DWORD 0x00000002 (2)").
std::vector<ValueDifference> DriftFromWanted(const KeyValues& key, const KeyValues& wanted);

// What the dialog and the driver cannot take of the key as it stands: a
// Crttiming of the wrong size, a Monitortype too long for the dialog.
std::vector<std::string> KeyFindings(const KeyValues& key);

// The registry's result in words: a missing key, access denied, or the system's own.
std::string RegistryResultText(LONG result);
