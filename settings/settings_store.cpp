#include "settings/settings_store.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "settings/timing_record.h"

namespace {

constexpr char kMessageCaption[] = "Message";
constexpr char kAccessDeniedMessage[] = "Error: Unable to open key. Access Denied.";
// "Error: Unable to open key\nRegOpenKey = %d\nLine = %d", put together here
// rather than by a formatting library that would triple the program's size.
constexpr std::string_view kOpenFailureHead = "Error: Unable to open key\nRegOpenKey = ";
constexpr std::string_view kOpenFailureLineLabel = "\nLine = ";
constexpr int kOpenFailureLine = 371;
constexpr std::size_t kLongestDecimal = 11;  // "-2147483648"
constexpr std::size_t kMessageBufferSize =
    kOpenFailureHead.size() + kLongestDecimal + kOpenFailureLineLabel.size() + kLongestDecimal + 1;

struct BusTypeRow {
  const char* word;
  std::uint32_t code;
};
constexpr BusTypeRow kBusTypes[] = {{"OPTI", 1}, {"VESA", 2}, {"PCI", 3}};

Selections selections = {0, 0, 0, {}};

void SetDword(HKEY key, const char* name, std::uint32_t value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
}

char* Append(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* AppendDecimal(char* to, char* end, int value) { return std::to_chars(to, end, value).ptr; }

void ReportOpenFailure(HWND owner, LONG error) {
  char message[kMessageBufferSize];
  char* const end = message + sizeof message - 1;
  char* p = message;
  if (error == ERROR_ACCESS_DENIED) {
    p = Append(p, kAccessDeniedMessage);
  } else {
    p = Append(p, kOpenFailureHead);
    p = AppendDecimal(p, end, static_cast<int>(error));
    p = Append(p, kOpenFailureLineLabel);
    p = AppendDecimal(p, end, kOpenFailureLine);
  }
  *p = '\0';
  MessageBoxA(owner, message, kMessageCaption, MB_OK);
}

bool StoreIntoKey(void* context, const char* block) { return StoreCrtTiming(static_cast<HKEY>(context), block); }

}  // namespace

Selections& DialogSelections() { return selections; }

std::uint32_t BusTypeCode(const char* busType) {
  if (!busType) return 0;
  for (const BusTypeRow& row : kBusTypes) {
    if (EqualsIgnoreCase(busType, row.word)) return row.code;
  }
  return 0;
}

TimingResolution ReadTimingResolution(const char* name) {
  const char* end = name + std::strlen(name);
  const char* stop = name;
  const std::uint32_t width = ReadUnsignedDecimal(name, end, &stop);
  // One character after the width, whatever it is (normally the 'x').
  const char* heightText = stop < end ? stop + 1 : end;
  return TimingResolution{width, ReadUnsignedDecimal(heightText, end)};
}

bool QueryDword(HKEY key, const char* name, std::uint32_t* value) {
  BYTE bytes[4] = {static_cast<BYTE>(*value), static_cast<BYTE>(*value >> 8), static_cast<BYTE>(*value >> 16),
                   static_cast<BYTE>(*value >> 24)};
  DWORD size = sizeof bytes;
  if (RegQueryValueExA(key, name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) return false;
  *value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

const char* ChooseTiming(const char* monitorType, std::uint32_t width, std::uint32_t height, TimingAcceptor accept,
                         void* context) {
  const char* name = nullptr;
  for (const char* block = NextMonitorTiming(monitorType, &name); block; block = NextMonitorTiming(nullptr, &name)) {
    const TimingResolution resolution = ReadTimingResolution(name);
    if (resolution.width != width || resolution.height != height) continue;
    if (accept(context, block)) return block;
  }
  return nullptr;
}

void CommitSettings(HWND owner) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (opened != ERROR_SUCCESS) {
    ReportOpenFailure(owner, opened);
    return;
  }

  const std::uint32_t busType = BusTypeCode(GetBusType());
  if (busType != 0) SetDword(key, kBustypeValue, busType);
  SetDword(key, kMembaseValue, selections.memoryBase);
  SetDword(key, kMemsizeValue, selections.memorySizeCode);
  SetDword(key, kFontsizeValue, selections.fontSize);
  // The buffer always holds a terminator; the data size counts it.
  selections.monitorType[kMonitorTypeSize - 1] = '\0';
  RegSetValueExA(key, kMonitortypeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(selections.monitorType),
                 static_cast<DWORD>(std::strlen(selections.monitorType) + 1));
  RegDeleteValueA(key, kCrttimingValue);

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const bool haveWidth = QueryDword(key, kDefaultXValue, &width);
  const bool haveHeight = QueryDword(key, kDefaultYValue, &height);
  std::uint32_t refresh = 0;  // stays 0, any rate, when it cannot be read
  QueryDword(key, kDefaultRefreshValue, &refresh);
  SetDefaultRefresh(refresh);

  // Without the default resolution no timing can be the right one.
  if (haveWidth && haveHeight) ChooseTiming(selections.monitorType, width, height, StoreIntoKey, key);
  RegCloseKey(key);
}
