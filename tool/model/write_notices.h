// What export and apply say besides their result, so that nothing they do
// goes unseen: a data file that does not load, a monitor that gets no
// timing, a timing chosen by its resolution alone.
#pragma once

#include <string>

#include "resdata/catalogue.h"
#include "tool/io/data_input.h"
#include "tool/model/timing_choice.h"
#include "tool/timings/mode_text.h"

// The load failure as check prints it, and that nothing was written and
// how --force writes anyway.
std::string NotLoadedRefusal(const Catalogue& catalogue, const DataInput& input);

// The warning for a monitor that gets no timing: which monitor and mode,
// why (as record says it), and what becomes of Crttiming. mode nullptr:
// the key holds no default mode.
std::string NoTimingWarning(const char* monitor, const ModeText* mode, const TimingChoice& choice,
                            const char* consequence);

// For a mode without a rate: which timing was chosen by its resolution,
// at which rate, and how to require one. Empty when the mode has a rate
// or nothing was chosen.
std::string ResolutionOnlyNote(const MonitorEntry* monitor, const ModeText& mode, const TimingChoice& choice,
                               const char* option);
