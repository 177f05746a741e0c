#include "settings/stored_choices.h"

#include <cstring>

const ChoiceValue* FindChoice(const ChoiceList& list, std::uint32_t value) {
  for (std::size_t i = 0; i < list.count; ++i) {
    if (list.values[i].value == value) return &list.values[i];
  }
  return nullptr;
}

bool ReadStoredChoices(Selections* selections, StoredChoices* read) {
  *read = StoredChoices{false, false, false, false};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  read->memorySize = QueryDword(key, kMemsizeValue, &selections->memorySizeCode);
  read->memoryBase = QueryDword(key, kMembaseValue, &selections->memoryBase);
  read->fontSize = QueryDword(key, kFontsizeValue, &selections->fontSize);

  // Read aside first: a failed read may leave anything in its buffer. The
  // stored bytes need no terminator; the last byte is kept for one.
  char text[kMonitorTypeSize];
  std::memcpy(text, selections->monitorType, sizeof text);
  DWORD size = sizeof text;
  if (RegQueryValueExA(key, kMonitortypeValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
      ERROR_SUCCESS) {
    text[kLongestMonitorType] = '\0';
    std::memcpy(selections->monitorType, text, sizeof text);
    read->monitorType = true;
  }
  RegCloseKey(key);
  return true;
}
