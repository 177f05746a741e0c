// The commit over arbitrary catalogues and default modes, against the
// registry stand-in: the walk, the decoding and the writes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/standin.h"
#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"

namespace {
constexpr std::size_t kModeBytes = 12;  // width, height, refresh
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kModeBytes + 1) return 0;
  std::uint32_t mode[3];
  std::memcpy(mode, data, sizeof mode);
  const std::uint8_t monitorPick = data[kModeBytes];
  data += kModeBytes + 1;
  size -= kModeBytes + 1;

  Catalogue catalogue;
  ReadResolutionDataFromBytes(catalogue, data, size);
  standin::Reset();
  standin::CreateKey(kDeviceKeyPath);
  // Small widths and heights, so that names like 640x480 match often.
  standin::PutDword(kDeviceKeyPath, kDefaultXValue, mode[0] % 2048);
  standin::PutDword(kDeviceKeyPath, kDefaultYValue, mode[1] % 2048);
  if (mode[2] & 0x80000000u) standin::PutDword(kDeviceKeyPath, kDefaultRefreshValue, mode[2] % 128);

  // A listed monitor most of the time, otherwise whatever the bytes say.
  Selections selections;
  std::memset(&selections, 0, sizeof selections);
  const char* name = NextMonitorName(catalogue, true);
  for (int i = 0; name && i < monitorPick % 8; ++i) name = NextMonitorName(catalogue, false);
  if (name) std::strncpy(selections.monitorType, name, kMonitorTypeSize - 1);
  const CommitOutcome outcome = CommitSelections(catalogue, selections, GetBusType(catalogue));

  standin::Value written;
  const bool stored = standin::GetValue(kDeviceKeyPath, kCrttimingValue, &written);
  if (stored != (outcome.chosen != nullptr)) __builtin_trap();
  if (stored && written.data.size() != kCrtTimingRecordSize) __builtin_trap();
  ReleaseCatalogue(catalogue);
  return 0;
}
