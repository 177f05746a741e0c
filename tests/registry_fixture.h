// A scratch device key for the commit tests: the stand-in natively, Wine's
// real registry in the Windows build. Message boxes are recorded natively
// and found, read and answered on screen under Wine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"

struct StoredValue {
  DWORD type;
  std::vector<unsigned char> data;
};

// Value bytes as the registry holds them: a DWORD, a record of words, a
// REG_SZ text with its terminator.
std::vector<unsigned char> Dword(std::uint32_t value);
std::vector<unsigned char> Record(std::initializer_list<std::uint32_t> words);
std::vector<unsigned char> Text(const std::string& text);

// Removes the device key, then creates it empty when `create`.
void ResetDeviceKey(bool create);
void PutDeviceDword(const char* name, std::uint32_t value);
void PutDeviceValue(const char* name, DWORD type, const void* data, std::size_t size);
bool ReadDeviceValue(const char* name, StoredValue* value);
bool HasDeviceValue(const char* name);
// The value, or REG_NONE with no bytes when it is missing.
StoredValue DeviceValue(const char* name);
std::size_t CountDeviceValues();
// Lets everyone read the key but nobody change it.
void MakeDeviceKeyReadOnly();

// Every value the system knows of, with its type and bytes, in a fixed order.
struct Snapshot {
  std::vector<std::pair<std::string, StoredValue>> values;
  bool operator==(const Snapshot& other) const;
};
Snapshot TakeSnapshot();
// Sets the key to hold exactly the snapshot's values.
void RestoreSnapshot(const Snapshot& snapshot);

struct SeenMessageBox {
  std::string text;
  std::string caption;
  bool hasOk;
  bool hasCancel;
};
// Runs `action`, answering with OK every message box it shows, and returns them.
std::vector<SeenMessageBox> AnswerMessageBoxesDuring(void (*action)());

// The snapshot as text, a value a line, for failure messages.
std::string DescribeSnapshot(const Snapshot& snapshot);

#ifdef _WIN32
// Reads a message box on screen, in this process or another: its text,
// caption and the buttons it shows.
SeenMessageBox ReadMessageBox(HWND box);

// Imports a registry file with the system's own reg import, as a script
// would; false when it cannot be started, does not end in time, or fails.
bool ImportWithReg(const std::string& file);
#endif
