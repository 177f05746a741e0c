// The dialog's start-up reads over stored values of any type and size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/presets.h"
#include "platform/standin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {kMemsizeValue, kMembaseValue, kFontsizeValue, kMonitortypeValue};
  standin::Reset();
  standin::CreateKey(kDeviceKeyPath);
  // Per value: a present flag and type byte, a length byte (doubled, so
  // that more than 256 bytes can be stored), then the bytes.
  for (const char* name : kNames) {
    if (size < 2) break;
    const std::uint8_t flags = data[0];
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(data[1]) * 2 + (flags & 1), size - 2);
    if (flags & 0x80) standin::PutValue(kDeviceKeyPath, name, flags & 0x7, data + 2, length);
    data += 2 + length;
    size -= 2 + length;
  }
  Selections selections;
  std::memset(&selections, 0, sizeof selections);
  StoredChoices read;
  ReadStoredChoices(&selections, &read);
  if (std::memchr(selections.monitorType, '\0', sizeof selections.monitorType) == nullptr) __builtin_trap();
  ButtonForValue(kMemorySizeGroup, selections.memorySizeCode);
  ButtonForValue(kMemoryBaseGroup, selections.memoryBase);
  ButtonForValue(kFontSizeGroup, selections.fontSize);
  return 0;
}
