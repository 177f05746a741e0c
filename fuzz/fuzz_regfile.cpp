// A registry export of any bytes, as show --reg and apply --check --wanted
// read one: the device key's values, each read again as the dialog reads
// it, the findings, and the key held against itself, which drifts only
// where a value is given twice.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings_store.h"
#include "settings/stored_choices.h"
#include "tool/model/key_drift.h"
#include "tool/model/key_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  KeyValues key;
  std::string why;
  if (!ReadRegistryExport(bytes, &key, &why)) {
    if (why.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  for (const RegistryValue& v : key.values) {
    // A name is found by itself, up to a NUL, where the registry's calls end it.
    if (v.name.find('\0') == std::string::npos && !FindRegistryValue(key, v.name.c_str())) __builtin_trap();
    RegistryTypeName(v.type);
  }
  Selections selections{0, 0, 0, {}};
  StoredChoices read{};
  ReadStoredChoicesFrom(RegistryValueSource(key), &selections, &read);
  KeyFindings(key);
  // Held against itself, the key drifts only where a value is shadowed by
  // an earlier one of its name, A-Z folded (the first is found), or a name holds a NUL.
  for (const ValueDifference& d : DriftFromWanted(key, key)) {
    bool shadowed = d.name.find('\0') != std::string::npos;
    for (const RegistryValue& v : key.values) {
      shadowed = shadowed || (v.name == d.name && FindRegistryValue(key, v.name.c_str()) != &v);
    }
    if (!shadowed) __builtin_trap();
  }
  RegistryValue value;
  FindExportedValue(bytes, kMemsizeValue, &value, &why);
  return 0;
}
