// The driver's device key: its values, the user's Selections and the commit
// that writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

constexpr char kDeviceKeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0";

constexpr char kMemsizeValue[] = "Memsize";
constexpr char kMembaseValue[] = "Membase";
constexpr char kFontsizeValue[] = "Fontsize";
constexpr char kMonitortypeValue[] = "Monitortype";
constexpr char kBustypeValue[] = "Bustype";
constexpr char kCrttimingValue[] = "Crttiming";
constexpr char kDefaultXValue[] = "DefaultSettings.XResolution";
constexpr char kDefaultYValue[] = "DefaultSettings.YResolution";
constexpr char kDefaultRefreshValue[] = "DefaultSettings.VRefresh";

constexpr std::size_t kMonitorTypeSize = 256;  // 255 characters and the terminator

// The user's four choices; 0 or empty until read or chosen. A stored value
// that no button stands for is kept as read.
struct Selections {
  std::uint32_t memorySizeCode;  // 1 to 4
  std::uint32_t memoryBase;      // 0xC0000000, 0xD0000000 or 0xE0000000
  std::uint32_t fontSize;        // 0 small, 1 big
  char monitorType[kMonitorTypeSize];
};

// The Selections of this process, held for the dialog and read by the commit.
Selections& DialogSelections();

// Writes the Selections, the data file's bus type and the timing that
// matches the driver's default mode to the device key. Reports a key that
// cannot be opened in a message box owned by owner; returns nothing.
void CommitSettings(HWND owner);

// Bus type code of a BusType header value: 1 OPTI, 2 VESA, 3 PCI (whole
// text, A-Z folded); 0 for anything else or none.
std::uint32_t BusTypeCode(const char* busType);

// Width and height read from the start of a renamed timing name ("640x480").
struct TimingResolution {
  std::uint32_t width;
  std::uint32_t height;
};
TimingResolution ReadTimingResolution(const char* name);

// A 32-bit value read into a 4-byte destination that holds *value: the
// stored bytes, whatever their type, replace its first bytes, little-endian.
// False, with *value untouched, when the value is missing or larger than 4 bytes.
bool QueryDword(HKEY key, const char* name, std::uint32_t* value);

// The commit's choice of timing: walks the monitor's timings in mode-line
// order and offers each whose name reads width x height to accept, until
// one is accepted. Returns that timing's block, or nullptr when none is.
using TimingAcceptor = bool (*)(void* context, const char* block);
const char* ChooseTiming(const char* monitorType, std::uint32_t width, std::uint32_t height,
                         TimingAcceptor accept, void* context);
