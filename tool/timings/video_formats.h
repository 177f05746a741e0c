// The CTA-861 video formats, by their VIC, as timings: the table that HDMI
// and its TVs use, for timing --vic and for the EDID's video data block.
#pragma once

#include <cstdint>
#include <string_view>

#include "tool/timings/standard_timing.h"

// 128 to 192 are reserved, as bit 7 of the EDID's first 64 codes flags a native format.
constexpr unsigned kHighestVicKnown = 219;
constexpr char kVicsKnown[] = "1 to 127 and 193 to 219";

// The video format of a VIC (kVicsKnown) as a timing of method kCta, its VIC
// in dmtId; false for a VIC the table does not hold. *interlaced for a
// field's timing.
bool VideoFormatTiming(unsigned vic, StandardTiming* timing, bool* interlaced);
// The progressive video format whose timing this is, value for value; 0 for none.
unsigned VicOfTiming(const StandardTiming& timing);

// The standard a section's header comment names, as StandardTimingFor finds
// it, and "CTA-861 VIC 16" too; false when it names none of that size.
bool NamedStandardTiming(std::uint32_t width, std::uint32_t height, std::uint32_t rate, std::string_view comment,
                         StandardTiming* standard);
