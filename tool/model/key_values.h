// The device key's values as the key stores them, whatever they were read
// from: the live key (Windows), an export of it (a .reg file in either of
// the registry editor's encodings) or a SYSTEM hive (native, through
// libhivex). The dialog's and the commit's own reading runs over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_store.h"

// The registry's value types, as .reg files number them in hex(N).
enum RegistryType : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegDwordBigEndian = 5,
  kRegLink = 6,
  kRegMultiSz = 7,
  kRegResourceList = 8,
  kRegFullResourceDescriptor = 9,
  kRegResourceRequirementsList = 10,
  kRegQword = 11,
};

struct RegistryValue {
  std::string name;  // Windows-1252, as the ANSI functions name it
  std::uint32_t type;
  std::string data;  // as stored: a text in UTF-16LE, with its terminator
};

struct KeyValues {
  std::string where;  // the key's path as its source names it
  std::vector<RegistryValue> values;
  std::vector<std::string> notes;  // what reading it noticed: another default control set, an unfinished hive
};

// The type's name ("REG_DWORD", "REG_QWORD"), or for one of no name its number ("type 12").
std::string RegistryTypeName(std::uint32_t type);

// Whether the type holds text, which the key keeps as UTF-16.
bool IsTextType(std::uint32_t type);

// The value of that name (A-Z folded), or nullptr.
const RegistryValue* FindRegistryValue(const KeyValues& key, const char* name);

// Reads the values as RegQueryValueExA would from the key: a text as
// Windows-1252 with its terminator, and its size in those bytes.
ValueSource RegistryValueSource(const KeyValues& key);

// An export of the device key: REGEDIT4 (8-bit, Windows-1252) or "Windows
// Registry Editor Version 5.00" (UTF-16LE after its byte-order mark). The
// device key is the section whose path ends in the driver's part of it,
// under any control set or key root. False, with the reason, otherwise.
bool ReadRegistryExport(const std::string& bytes, KeyValues* key, std::string* why);

// The first value of that name (A-Z folded) in any section of an export, as
// the key would store it. False, with the reason, when there is none.
bool FindExportedValue(const std::string& bytes, const char* name, RegistryValue* value, std::string* why);

// Whether the bytes begin as a registry export does, in either encoding.
bool LooksLikeRegistryExport(const std::string& bytes);

// The device key in a SYSTEM hive, through the control set that Select's
// Current names, or controlSet when it is not 0. False, with the reason.
bool ReadHiveKey(const std::string& path, unsigned controlSet, KeyValues* key, std::string* why);

// The live device key (Windows). False, with the registry's result in
// *result, when it cannot be opened.
bool ReadLiveKey(KeyValues* key, LONG* result);
