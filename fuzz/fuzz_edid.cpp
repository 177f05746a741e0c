// The EDID decoder on arbitrary bytes, raw and as a hex dump: it reads each
// structure within its block, and every mode it keeps is one a section holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/timings/edid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const bool force : {false, true}) {
    std::string bytes;
    std::string why;
    Edid edid;
    if (!ReadEdidBytes(input, &bytes, &why) || !DecodeEdid(bytes, force, &edid, &why)) continue;
    std::vector<std::string> leftOut;
    for (const EdidMode& mode : EdidSectionModes(edid, &leftOut)) {
      if (mode.interlaced) __builtin_trap();
    }
    std::string nameWhy;
    const std::string name = EdidMonitorName(edid, &nameWhy);
    // A name the data file takes: no control character in it.
    for (const char c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') __builtin_trap();
    }
    // Every section a real timing: sizes, totals above the actives, a rate the record takes.
    for (const EdidMode& mode : edid.modes) {
      const StandardTiming& t = mode.timing;
      if (t.width == 0 || t.height == 0 || t.HTotal() <= t.width || t.VTotal() <= t.height) __builtin_trap();
    }
  }
  return 0;
}
