#include "tool/timings/video_formats.h"

#include "common/text_number.h"

namespace {

// CTA-861 video formats 1 to 127 and 193 to 219: the VIC, size, clock and
// horizontal and vertical front porch, sync and back porch.
struct VideoFormat {
  unsigned char vic;
  std::uint16_t width, height;
  std::uint32_t clockKhz;
  std::uint16_t hFront, hSync, hBack, vFront, vSync, vBack;  // a field's, for an interlaced format
  bool hPositive, vPositive;
  bool interlaced;
};
constexpr VideoFormat kVideoFormats[] = {
    {1, 640, 480, 25175, 16, 96, 48, 10, 2, 33, false, false, false},
    {2, 720, 480, 27000, 16, 62, 60, 9, 6, 30, false, false, false},
    {3, 720, 480, 27000, 16, 62, 60, 9, 6, 30, false, false, false},
    {4, 1280, 720, 74250, 110, 40, 220, 5, 5, 20, true, true, false},
    {5, 1920, 1080, 74250, 88, 44, 148, 2, 5, 15, true, true, true},
    {6, 1440, 480, 27000, 38, 124, 114, 4, 3, 15, false, false, true},
    {7, 1440, 480, 27000, 38, 124, 114, 4, 3, 15, false, false, true},
    {8, 1440, 240, 27000, 38, 124, 114, 4, 3, 15, false, false, false},
    {9, 1440, 240, 27000, 38, 124, 114, 4, 3, 15, false, false, false},
    {10, 2880, 480, 54000, 76, 248, 228, 4, 3, 15, false, false, true},
    {11, 2880, 480, 54000, 76, 248, 228, 4, 3, 15, false, false, true},
    {12, 2880, 240, 54000, 76, 248, 228, 4, 3, 15, false, false, false},
    {13, 2880, 240, 54000, 76, 248, 228, 4, 3, 15, false, false, false},
    {14, 1440, 480, 54000, 32, 124, 120, 9, 6, 30, false, false, false},
    {15, 1440, 480, 54000, 32, 124, 120, 9, 6, 30, false, false, false},
    {16, 1920, 1080, 148500, 88, 44, 148, 4, 5, 36, true, true, false},
    {17, 720, 576, 27000, 12, 64, 68, 5, 5, 39, false, false, false},
    {18, 720, 576, 27000, 12, 64, 68, 5, 5, 39, false, false, false},
    {19, 1280, 720, 74250, 440, 40, 220, 5, 5, 20, true, true, false},
    {20, 1920, 1080, 74250, 528, 44, 148, 2, 5, 15, true, true, true},
    {21, 1440, 576, 27000, 24, 126, 138, 2, 3, 19, false, false, true},
    {22, 1440, 576, 27000, 24, 126, 138, 2, 3, 19, false, false, true},
    {23, 1440, 288, 27000, 24, 126, 138, 2, 3, 19, false, false, false},
    {24, 1440, 288, 27000, 24, 126, 138, 2, 3, 19, false, false, false},
    {25, 2880, 576, 54000, 48, 252, 276, 2, 3, 19, false, false, true},
    {26, 2880, 576, 54000, 48, 252, 276, 2, 3, 19, false, false, true},
    {27, 2880, 288, 54000, 48, 252, 276, 2, 3, 19, false, false, false},
    {28, 2880, 288, 54000, 48, 252, 276, 2, 3, 19, false, false, false},
    {29, 1440, 576, 54000, 24, 128, 136, 5, 5, 39, false, false, false},
    {30, 1440, 576, 54000, 24, 128, 136, 5, 5, 39, false, false, false},
    {31, 1920, 1080, 148500, 528, 44, 148, 4, 5, 36, true, true, false},
    {32, 1920, 1080, 74250, 638, 44, 148, 4, 5, 36, true, true, false},
    {33, 1920, 1080, 74250, 528, 44, 148, 4, 5, 36, true, true, false},
    {34, 1920, 1080, 74250, 88, 44, 148, 4, 5, 36, true, true, false},
    {35, 2880, 480, 108000, 64, 248, 240, 9, 6, 30, false, false, false},
    {36, 2880, 480, 108000, 64, 248, 240, 9, 6, 30, false, false, false},
    {37, 2880, 576, 108000, 48, 256, 272, 5, 5, 39, false, false, false},
    {38, 2880, 576, 108000, 48, 256, 272, 5, 5, 39, false, false, false},
    {39, 1920, 1080, 72000, 32, 168, 184, 23, 5, 57, true, false, true},
    {40, 1920, 1080, 148500, 528, 44, 148, 2, 5, 15, true, true, true},
    {41, 1280, 720, 148500, 440, 40, 220, 5, 5, 20, true, true, false},
    {42, 720, 576, 54000, 12, 64, 68, 5, 5, 39, false, false, false},
    {43, 720, 576, 54000, 12, 64, 68, 5, 5, 39, false, false, false},
    {44, 1440, 576, 54000, 24, 126, 138, 2, 3, 19, false, false, true},
    {45, 1440, 576, 54000, 24, 126, 138, 2, 3, 19, false, false, true},
    {46, 1920, 1080, 148500, 88, 44, 148, 2, 5, 15, true, true, true},
    {47, 1280, 720, 148500, 110, 40, 220, 5, 5, 20, true, true, false},
    {48, 720, 480, 54000, 16, 62, 60, 9, 6, 30, false, false, false},
    {49, 720, 480, 54000, 16, 62, 60, 9, 6, 30, false, false, false},
    {50, 1440, 480, 54000, 38, 124, 114, 4, 3, 15, false, false, true},
    {51, 1440, 480, 54000, 38, 124, 114, 4, 3, 15, false, false, true},
    {52, 720, 576, 108000, 12, 64, 68, 5, 5, 39, false, false, false},
    {53, 720, 576, 108000, 12, 64, 68, 5, 5, 39, false, false, false},
    {54, 1440, 576, 108000, 24, 126, 138, 2, 3, 19, false, false, true},
    {55, 1440, 576, 108000, 24, 126, 138, 2, 3, 19, false, false, true},
    {56, 720, 480, 108000, 16, 62, 60, 9, 6, 30, false, false, false},
    {57, 720, 480, 108000, 16, 62, 60, 9, 6, 30, false, false, false},
    {58, 1440, 480, 108000, 38, 124, 114, 4, 3, 15, false, false, true},
    {59, 1440, 480, 108000, 38, 124, 114, 4, 3, 15, false, false, true},
    {60, 1280, 720, 59400, 1760, 40, 220, 5, 5, 20, true, true, false},
    {61, 1280, 720, 74250, 2420, 40, 220, 5, 5, 20, true, true, false},
    {62, 1280, 720, 74250, 1760, 40, 220, 5, 5, 20, true, true, false},
    {63, 1920, 1080, 297000, 88, 44, 148, 4, 5, 36, true, true, false},
    {64, 1920, 1080, 297000, 528, 44, 148, 4, 5, 36, true, true, false},
    {65, 1280, 720, 59400, 1760, 40, 220, 5, 5, 20, true, true, false},
    {66, 1280, 720, 74250, 2420, 40, 220, 5, 5, 20, true, true, false},
    {67, 1280, 720, 74250, 1760, 40, 220, 5, 5, 20, true, true, false},
    {68, 1280, 720, 74250, 440, 40, 220, 5, 5, 20, true, true, false},
    {69, 1280, 720, 74250, 110, 40, 220, 5, 5, 20, true, true, false},
    {70, 1280, 720, 148500, 440, 40, 220, 5, 5, 20, true, true, false},
    {71, 1280, 720, 148500, 110, 40, 220, 5, 5, 20, true, true, false},
    {72, 1920, 1080, 74250, 638, 44, 148, 4, 5, 36, true, true, false},
    {73, 1920, 1080, 74250, 528, 44, 148, 4, 5, 36, true, true, false},
    {74, 1920, 1080, 74250, 88, 44, 148, 4, 5, 36, true, true, false},
    {75, 1920, 1080, 148500, 528, 44, 148, 4, 5, 36, true, true, false},
    {76, 1920, 1080, 148500, 88, 44, 148, 4, 5, 36, true, true, false},
    {77, 1920, 1080, 297000, 528, 44, 148, 4, 5, 36, true, true, false},
    {78, 1920, 1080, 297000, 88, 44, 148, 4, 5, 36, true, true, false},
    {79, 1680, 720, 59400, 1360, 40, 220, 5, 5, 20, true, true, false},
    {80, 1680, 720, 59400, 1228, 40, 220, 5, 5, 20, true, true, false},
    {81, 1680, 720, 59400, 700, 40, 220, 5, 5, 20, true, true, false},
    {82, 1680, 720, 82500, 260, 40, 220, 5, 5, 20, true, true, false},
    {83, 1680, 720, 99000, 260, 40, 220, 5, 5, 20, true, true, false},
    {84, 1680, 720, 165000, 60, 40, 220, 5, 5, 95, true, true, false},
    {85, 1680, 720, 198000, 60, 40, 220, 5, 5, 95, true, true, false},
    {86, 2560, 1080, 99000, 998, 44, 148, 4, 5, 11, true, true, false},
    {87, 2560, 1080, 90000, 448, 44, 148, 4, 5, 36, true, true, false},
    {88, 2560, 1080, 118800, 768, 44, 148, 4, 5, 36, true, true, false},
    {89, 2560, 1080, 185625, 548, 44, 148, 4, 5, 36, true, true, false},
    {90, 2560, 1080, 198000, 248, 44, 148, 4, 5, 11, true, true, false},
    {91, 2560, 1080, 371250, 218, 44, 148, 4, 5, 161, true, true, false},
    {92, 2560, 1080, 495000, 548, 44, 148, 4, 5, 161, true, true, false},
    {93, 3840, 2160, 297000, 1276, 88, 296, 8, 10, 72, true, true, false},
    {94, 3840, 2160, 297000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {95, 3840, 2160, 297000, 176, 88, 296, 8, 10, 72, true, true, false},
    {96, 3840, 2160, 594000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {97, 3840, 2160, 594000, 176, 88, 296, 8, 10, 72, true, true, false},
    {98, 4096, 2160, 297000, 1020, 88, 296, 8, 10, 72, true, true, false},
    {99, 4096, 2160, 297000, 968, 88, 128, 8, 10, 72, true, true, false},
    {100, 4096, 2160, 297000, 88, 88, 128, 8, 10, 72, true, true, false},
    {101, 4096, 2160, 594000, 968, 88, 128, 8, 10, 72, true, true, false},
    {102, 4096, 2160, 594000, 88, 88, 128, 8, 10, 72, true, true, false},
    {103, 3840, 2160, 297000, 1276, 88, 296, 8, 10, 72, true, true, false},
    {104, 3840, 2160, 297000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {105, 3840, 2160, 297000, 176, 88, 296, 8, 10, 72, true, true, false},
    {106, 3840, 2160, 594000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {107, 3840, 2160, 594000, 176, 88, 296, 8, 10, 72, true, true, false},
    {108, 1280, 720, 90000, 960, 40, 220, 5, 5, 20, true, true, false},
    {109, 1280, 720, 90000, 960, 40, 220, 5, 5, 20, true, true, false},
    {110, 1680, 720, 99000, 810, 40, 220, 5, 5, 20, true, true, false},
    {111, 1920, 1080, 148500, 638, 44, 148, 4, 5, 36, true, true, false},
    {112, 1920, 1080, 148500, 638, 44, 148, 4, 5, 36, true, true, false},
    {113, 2560, 1080, 198000, 998, 44, 148, 4, 5, 11, true, true, false},
    {114, 3840, 2160, 594000, 1276, 88, 296, 8, 10, 72, true, true, false},
    {115, 4096, 2160, 594000, 1020, 88, 296, 8, 10, 72, true, true, false},
    {116, 3840, 2160, 594000, 1276, 88, 296, 8, 10, 72, true, true, false},
    {117, 3840, 2160, 1188000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {118, 3840, 2160, 1188000, 176, 88, 296, 8, 10, 72, true, true, false},
    {119, 3840, 2160, 1188000, 1056, 88, 296, 8, 10, 72, true, true, false},
    {120, 3840, 2160, 1188000, 176, 88, 296, 8, 10, 72, true, true, false},
    {121, 5120, 2160, 396000, 1996, 88, 296, 8, 10, 22, true, true, false},
    {122, 5120, 2160, 396000, 1696, 88, 296, 8, 10, 22, true, true, false},
    {123, 5120, 2160, 396000, 664, 88, 128, 8, 10, 22, true, true, false},
    {124, 5120, 2160, 742500, 746, 88, 296, 8, 10, 297, true, true, false},
    {125, 5120, 2160, 742500, 1096, 88, 296, 8, 10, 72, true, true, false},
    {126, 5120, 2160, 742500, 164, 88, 128, 8, 10, 72, true, true, false},
    {127, 5120, 2160, 1485000, 1096, 88, 296, 8, 10, 72, true, true, false},
    {193, 5120, 2160, 1485000, 164, 88, 128, 8, 10, 72, true, true, false},
    {194, 7680, 4320, 1188000, 2552, 176, 592, 16, 20, 144, true, true, false},
    {195, 7680, 4320, 1188000, 2352, 176, 592, 16, 20, 44, true, true, false},
    {196, 7680, 4320, 1188000, 552, 176, 592, 16, 20, 44, true, true, false},
    {197, 7680, 4320, 2376000, 2552, 176, 592, 16, 20, 144, true, true, false},
    {198, 7680, 4320, 2376000, 2352, 176, 592, 16, 20, 44, true, true, false},
    {199, 7680, 4320, 2376000, 552, 176, 592, 16, 20, 44, true, true, false},
    {200, 7680, 4320, 4752000, 2112, 176, 592, 16, 20, 144, true, true, false},
    {201, 7680, 4320, 4752000, 352, 176, 592, 16, 20, 144, true, true, false},
    {202, 7680, 4320, 1188000, 2552, 176, 592, 16, 20, 144, true, true, false},
    {203, 7680, 4320, 1188000, 2352, 176, 592, 16, 20, 44, true, true, false},
    {204, 7680, 4320, 1188000, 552, 176, 592, 16, 20, 44, true, true, false},
    {205, 7680, 4320, 2376000, 2552, 176, 592, 16, 20, 144, true, true, false},
    {206, 7680, 4320, 2376000, 2352, 176, 592, 16, 20, 44, true, true, false},
    {207, 7680, 4320, 2376000, 552, 176, 592, 16, 20, 44, true, true, false},
    {208, 7680, 4320, 4752000, 2112, 176, 592, 16, 20, 144, true, true, false},
    {209, 7680, 4320, 4752000, 352, 176, 592, 16, 20, 144, true, true, false},
    {210, 10240, 4320, 1485000, 1492, 176, 592, 16, 20, 594, true, true, false},
    {211, 10240, 4320, 1485000, 2492, 176, 592, 16, 20, 44, true, true, false},
    {212, 10240, 4320, 1485000, 288, 176, 296, 16, 20, 144, true, true, false},
    {213, 10240, 4320, 2970000, 1492, 176, 592, 16, 20, 594, true, true, false},
    {214, 10240, 4320, 2970000, 2492, 176, 592, 16, 20, 44, true, true, false},
    {215, 10240, 4320, 2970000, 288, 176, 296, 16, 20, 144, true, true, false},
    {216, 10240, 4320, 5940000, 2192, 176, 592, 16, 20, 144, true, true, false},
    {217, 10240, 4320, 5940000, 288, 176, 296, 16, 20, 144, true, true, false},
    {218, 4096, 2160, 1188000, 800, 88, 296, 8, 10, 72, true, true, false},
    {219, 4096, 2160, 1188000, 88, 88, 128, 8, 10, 72, true, true, false},
};

}  // namespace

bool VideoFormatTiming(unsigned vic, StandardTiming* timing, bool* interlaced) {
  for (const VideoFormat& f : kVideoFormats) {
    if (f.vic != vic) continue;
    *timing = StandardTiming{TimingMethod::kCta, f.vic,    f.width,  f.hFront,   f.hSync,     f.hBack,    f.height,
                             f.vFront,           f.vSync, f.vBack, f.clockKhz, f.hPositive, f.vPositive};
    *interlaced = f.interlaced;
    return true;
  }
  return false;
}

unsigned VicOfTiming(const StandardTiming& t) {
  for (const VideoFormat& f : kVideoFormats) {
    if (!f.interlaced && f.width == t.width && f.height == t.height && f.clockKhz == t.clockKhz &&
        f.hFront == t.hFront && f.hSync == t.hSync && f.hBack == t.hBack && f.vFront == t.vFront &&
        f.vSync == t.vSync && f.vBack == t.vBack && f.hPositive == t.hPositive && f.vPositive == t.vPositive) {
      return f.vic;
    }
  }
  return 0;
}

bool NamedStandardTiming(std::uint32_t width, std::uint32_t height, std::uint32_t rate, std::string_view comment,
                         StandardTiming* standard) {
  constexpr std::string_view kVicPrefix = "CTA-861 VIC ";
  if (!StartsWithIgnoreCase(comment, kVicPrefix)) return StandardTimingFor(width, height, rate, comment, standard);
  unsigned vic = 0;
  for (std::size_t i = kVicPrefix.size(); i < comment.size() && comment[i] >= '0' && comment[i] <= '9'; ++i) {
    vic = vic * 10 + static_cast<unsigned>(comment[i] - '0');
  }
  bool interlaced = false;
  return VideoFormatTiming(vic, standard, &interlaced) && !interlaced && standard->width == width &&
         standard->height == height;
}
