// The timing decoder on arbitrary blocks and refresh rates, and the number
// readers on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/text_number.h"
#include "settings/timing_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t refresh = 0;
  if (size >= 4) {
    std::memcpy(&refresh, data, 4);
    refresh %= 4;  // mostly 0 (any rate), sometimes a real test
    data += 4;
    size -= 4;
  }
  // An exact-size copy, so that reading past the terminator shows.
  std::vector<char> block(data, data + size);
  block.push_back('\0');
  CrtTimingRecord record;
  DecodeCrtTiming(block.data(), refresh == 3 ? 60 : refresh, &record);

  const char* text = reinterpret_cast<const char*>(data);
  ReadRealDecimal(text, text + size);
  ReadClockHundredths(text, text + size);
  ReadSignedDecimal(text, text + size);
  ReadUnsignedDecimal(text, text + size);
  return 0;
}
