// The commit's own choice of timing for a monitor and a default mode, and
// why each of the monitor's mode lines was or was not taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "settings/timing_record.h"
#include "tool/timings/mode_text.h"

// What became of one mode line in the commit's walk.
enum class Outcome { kChosen, kOtherResolution, kRefreshMismatch, kTooFewValues, kNotLinked, kNotReached };
const char* OutcomeCode(Outcome outcome);

struct Candidate {
  const ModeRef* mode;
  long index;  // in the monitor's mode lines, from 0
  Outcome outcome;
  std::uint32_t width;  // the timing's resolution, for another resolution
  std::uint32_t height;
  std::uint32_t refresh;  // the refresh value, for a refresh mismatch
};

// Why no timing is chosen, when none is: a stable code and a sentence.
struct NoChoice {
  const char* code;
  std::string message;
};

struct TimingChoice {
  const ModeRef* chosen;  // nullptr: none
  long chosenIndex;
  CrtTimingRecord record;  // complete when chosen
  std::vector<Candidate> candidates;
  NoChoice why;  // when none is chosen
};

// The choice over the loaded Catalogue; `loaded` is the load's result.
// monitor may be nullptr (no such monitor; name is what was asked for).
TimingChoice ChooseFor(Catalogue& catalogue, const std::string& name, const MonitorEntry* monitor, const ModeText& mode,
                       bool loaded);

// "800x600" or "800x600 at 60 Hz".
std::string ModeName(const ModeText& mode);
