#include "tool/timings/mode_text.h"

#include <charconv>

bool ParseModeText(std::string_view text, ModeText* mode) {
  std::uint32_t parts[3] = {0, 0, 0};
  std::size_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (count < 3) {
    // from_chars takes no sign, so only digits make a part.
    const auto [stop, error] = std::from_chars(p, end, parts[count]);
    if (error != std::errc() || stop == p) return false;
    ++count;
    p = stop;
    if (p == end) break;
    if (*p != 'x' && *p != 'X') return false;
    ++p;
  }
  if (p != end || count < 2) return false;
  *mode = ModeText{parts[0], parts[1], parts[2]};
  return true;
}
