// What the tool's commands ask of a loaded Catalogue: counts, positions
// and monitors found by the names people type.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "resdata/catalogue.h"

std::size_t CountMonitors(const Catalogue& catalogue);
std::size_t CountTimings(const Catalogue& catalogue);

// Positions of the timings in the timing list, from 0, looked up in
// constant time: a dump of a large file asks for one per mode line.
using TimingPositions = std::unordered_map<const TimingEntry*, long>;
TimingPositions TimingIndexes(const Catalogue& catalogue);

// The monitor of that name as the dialog would commit it: matched as given,
// and else, when the argument is UTF-8 of code points up to U+00FF, as
// those 8-bit characters (a name typed in a UTF-8 terminal). nullptr: none.
const MonitorEntry* FindMonitorArgument(const Catalogue& catalogue, const std::string& name);

// Up to `most` monitor names nearest to name, nearest first, as one text:
// "A", "B" or "C".
std::string NearestMonitorNames(const Catalogue& catalogue, const std::string& name, std::size_t most = 3);

// Why a --monitor NAME finds no monitor: the name, a character of it that
// the data file's code page cannot hold, and the nearest names there.
std::string NoMonitorNamed(const Catalogue& catalogue, const std::string& name);
