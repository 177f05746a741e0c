// A data file that checks clean, in parts, and the one edit the lint tests
// make of it to put a mistake in.
#pragma once

#include <string>

inline const std::string kHeader = "DefMode=640x480x60\nMemSize=2\nBusType=PCI\n";
inline const std::string kMonitor = "[M]\nName=Vga\nMode=T:640x480x60\n\n";
inline const std::string kBody =
    "c=25.175\n=640\n=16\n=96\n=48\n=800\n=negative\n=60\n=480\n=10\n=2\n=33\n=525\n=negative\n";
inline const std::string kTiming = "[T:640x480x60]\n" + kBody + "\n";
// Lines: 1-3 header, 4 [M], 5 Name, 6 Mode, 8 [T:...], 9 the clock, 10 HActive, 15 first polarity,
// 16 refresh, 22 the last polarity.
inline const std::string kClean = kHeader + kMonitor + kTiming;

// text with its first `from` made `to`.
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
