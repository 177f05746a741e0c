#include "bench/datafile_generator.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct StandardMode {
  int width, height, refresh;
  const char* clock;
  int h[5];  // active, front porch, sync, back porch, total
  int v[5];
  bool positive;
};

// Public figures of the common standard modes.
const StandardMode kModes[] = {
    {640, 480, 60, "25.175", {640, 16, 96, 48, 800}, {480, 10, 2, 33, 525}, false},
    {640, 480, 72, "31.5", {640, 24, 40, 128, 832}, {480, 9, 3, 28, 520}, false},
    {640, 480, 75, "31.5", {640, 16, 64, 120, 840}, {480, 1, 3, 16, 500}, false},
    {800, 600, 56, "36.0", {800, 24, 72, 128, 1024}, {600, 1, 2, 22, 625}, true},
    {800, 600, 60, "40.0", {800, 40, 128, 88, 1056}, {600, 1, 4, 23, 628}, true},
    {800, 600, 72, "50.0", {800, 56, 120, 64, 1040}, {600, 37, 6, 23, 666}, true},
    {800, 600, 75, "49.5", {800, 16, 80, 160, 1056}, {600, 1, 3, 21, 625}, true},
    {1024, 768, 60, "65.0", {1024, 24, 136, 160, 1344}, {768, 3, 6, 29, 806}, false},
    {1024, 768, 70, "75.0", {1024, 24, 136, 144, 1328}, {768, 3, 6, 29, 806}, false},
    {1024, 768, 75, "78.75", {1024, 16, 96, 176, 1312}, {768, 1, 3, 28, 800}, true},
    {1280, 1024, 60, "108.0", {1280, 48, 112, 248, 1688}, {1024, 1, 3, 38, 1066}, true},
    {1280, 1024, 75, "135.0", {1280, 16, 144, 248, 1688}, {1024, 1, 3, 38, 1066}, true},
};
constexpr int kModeCount = sizeof kModes / sizeof kModes[0];

// A unique full name per timing: the variant number goes before the mode,
// which the rename pass keeps, as vendors' files do for their variants.
std::string TimingName(int index) {
  const StandardMode& m = kModes[index % kModeCount];
  char name[64];
  if (index < kModeCount) {
    std::snprintf(name, sizeof name, "T:%dx%dx%d", m.width, m.height, m.refresh);
  } else {
    std::snprintf(name, sizeof name, "T:%dx%dx%d_%d", m.width, m.height, m.refresh, index / kModeCount);
  }
  return name;
}

}  // namespace

std::string GenerateDataFile(const GeneratorOptions& o) {
  const char* eol = o.crlf ? "\r\n" : "\n";
  std::mt19937 random(o.seed);
  std::string out;
  out.reserve(o.targetBytes + 4096);
  auto line = [&](const std::string& text) {
    out += text;
    out += eol;
  };
  line("; Resolution data, generated for measurements.");
  line("BusType=PCI");
  line("MemAddr=D0000000");
  line("DefMode=640x480x60");
  line("MemSize=2");
  line("");

  // About a third of the bytes for monitors, the rest for their timings.
  constexpr std::size_t kTimingBytes = 260;
  constexpr std::size_t kMonitorBytes = 40;
  const std::size_t perMonitor = kMonitorBytes + static_cast<std::size_t>(o.modesPerMonitor) * 22;
  const int timings = static_cast<int>(o.targetBytes * 2 / 3 / kTimingBytes) + kModeCount;
  const int monitors = static_cast<int>(o.targetBytes / 3 / perMonitor) + 1;

  char text[160];
  for (int m = 0; m < monitors; ++m) {
    if (m % 50 == 0) line("; monitors of series " + std::to_string(m / 50));
    line("[Monitor]");
    // A blank before the comment stays in the name, which check warns of.
    const char* nameLine = m % 3 == 0 ? "Name=\"Model %d-%c\""
                           : o.clean  ? "Name=Model %d-%c; from the catalogue"
                                      : "Name=Model %d-%c ;from the catalogue";
    std::snprintf(text, sizeof text, nameLine, m, 'A' + m % 26);
    line(text);
    std::vector<int> chosen;
    for (int k = 0; k < o.modesPerMonitor && k < timings; ++k) {
      int t;
      if (o.clean) {
        // First a variant of the default mode (kModes[0]), then timings in
        // turn, so that every timing is named by some monitor.
        t = k == 0 ? kModeCount * (m % (timings / kModeCount)) : (m * (o.modesPerMonitor - 1) + k - 1) % timings;
        while (std::find(chosen.begin(), chosen.end(), t) != chosen.end()) t = (t + 1) % timings;
      } else {
        do {
          t = static_cast<int>(random() % static_cast<unsigned>(timings));
        } while (std::find(chosen.begin(), chosen.end(), t) != chosen.end());
      }
      chosen.push_back(t);
      line("Mode=" + TimingName(t));
    }
    line("");
  }
  for (int t = 0; t < timings; ++t) {
    const StandardMode& m = kModes[t % kModeCount];
    line("[" + TimingName(t) + "] standard timing");
    line(std::string("PixelClock=") + m.clock);
    static const char* const kH[5] = {"HActive", "HFrontPorch", "HSync", "HBackPorch", "HTotal"};
    static const char* const kV[5] = {"VActive", "VFrontPorch", "VSync", "VBackPorch", "VTotal"};
    for (int i = 0; i < 5; ++i) line(std::string(kH[i]) + "=" + std::to_string(m.h[i]));
    line(std::string("HPolarity=") + (m.positive ? "positive" : "negative"));
    line("Refresh=" + std::to_string(m.refresh));
    for (int i = 0; i < 5; ++i) line(std::string(kV[i]) + "=" + std::to_string(m.v[i]));
    line(std::string("VPolarity=") + (m.positive ? "positive" : "negative"));
    line("");
  }
  return out;
}
