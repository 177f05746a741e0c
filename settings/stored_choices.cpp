/*
 * Finds the button entry for a value and fills the Selections from the device key. Opening the key
 * is kept apart from the reading, so the same reading runs on any ValueSource. Each value is read
 * by itself: one that fails leaves its Selection as it was and its flag false, and the others are
 * still read.
 */
#include "settings/stored_choices.h"

#include <cstring>

const ChoiceValue* FindChoice(const ChoiceList& list, std::uint32_t value) {
  for (std::size_t i = 0; i < list.count; ++i) {
    if (list.values[i].value == value) return &list.values[i];
  }
  return nullptr;
}

void ReadStoredChoicesFrom(const ValueSource& values, Selections* selections, StoredChoices* read) {
  *read = StoredChoices{false, false, false, false};
  read->memorySize = QueryDword(values, kMemsizeValue, &selections->memorySizeCode);
  read->memoryBase = QueryDword(values, kMembaseValue, &selections->memoryBase);
  read->fontSize = QueryDword(values, kFontsizeValue, &selections->fontSize);

  // Read aside first: a failed read may leave anything in its buffer. The
  // stored bytes need no terminator; the last byte is kept for one.
  char text[kMonitorTypeSize];
  std::memcpy(text, selections->monitorType, sizeof text);
  DWORD size = sizeof text;
  if (values.query(values.context, kMonitortypeValue, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS) {
    // A value of exactly 256 bytes loses its last byte here; a longer one fails with
    // ERROR_MORE_DATA and never gets this far.
    text[kLongestMonitorType] = '\0';
    std::memcpy(selections->monitorType, text, sizeof text);
    read->monitorType = true;
  }
}

bool ReadStoredChoices(Selections* selections, StoredChoices* read) {
  *read = StoredChoices{false, false, false, false};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  ReadStoredChoicesFrom(KeyValueSource(key), selections, read);
  RegCloseKey(key);
  return true;
}
