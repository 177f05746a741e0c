// Writes valid, realistic resolution data files of about a given size.
#pragma once

#include <cstddef>
#include <string>

struct GeneratorOptions {
  std::size_t targetBytes;
  bool crlf;            // DOS line ends, as files edited on Windows have
  unsigned seed;
  int modesPerMonitor;  // mode lines in each monitor section
  // Every monitor lists a timing of the default mode and every timing is
  // named, so that `check` has nothing to say: the shape of a file in use.
  // Otherwise the mode lines are picked at random, and most monitors lack
  // the default mode.
  bool clean = false;
};

// A header with comments, then monitors, each listing several timings, then
// the timings, each with the fourteen values of a standard mode. Every name
// is unique and every mode line names a timing, so the file loads.
std::string GenerateDataFile(const GeneratorOptions& options);
