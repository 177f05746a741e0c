// The reading of a renamed timing name into width and height.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> name(data, data + size);
  name.push_back('\0');
  ReadTimingResolution(name.data());
  return 0;
}
