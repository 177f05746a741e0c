// A display mode as people and the data file's DefMode write it: "WxH" or
// "WxHxR" in decimal digits, x or X between. The --mode options and the
// lint's default-mode check read it alike.
#pragma once

#include <cstdint>
#include <string_view>

struct ModeText {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;  // 0: any rate
};

// False when the text is not wholly of that form or a number exceeds 32 bits.
bool ParseModeText(std::string_view text, ModeText* mode);
