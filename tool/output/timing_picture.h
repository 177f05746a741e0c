// A timing drawn to scale as SVG, written by the tool itself (deterministic
// text, no library): the line and the frame as bars of active, front porch,
// sync and back porch with their values, the sync's polarity as a pulse up
// or down, the clock and both rates; beneath, where the timing departs from
// a standard of its size and rate, the standard's bars with what differs
// marked; and a value a diagnostic names in the diagnostic's colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/timing_record.h"
#include "tool/timings/standard_timing.h"

// A value (1 to 14, as the record counts them) that a diagnostic names.
struct PictureMark {
  std::size_t value;
  std::string code;
};

struct TimingPicture {
  std::string title;  // the section's header, as the file writes it
  StandardTiming timing;
  std::uint32_t refresh;  // value 8
  bool haveStandard;
  StandardTiming standard;   // drawn beneath where it differs
  std::string standardName;  // "DMT 0x09"
  std::vector<PictureMark> marks;
};

// The timing of a record's fourteen words (negative counts drawn as 0).
StandardTiming TimingOfRecord(const CrtTimingRecord& record);

std::string TimingSvg(const TimingPicture& picture);

struct FileCheck;
// Each timing of a checked file that holds a diagnostic, drawn beside the
// standard of its size and rate, the values its diagnostics name marked.
struct DrawnTiming {
  std::string name;    // the timing's full name
  std::uint32_t line;  // its header's
  std::string svg;
};
std::vector<DrawnTiming> PicturesOfCheck(const FileCheck& c);
