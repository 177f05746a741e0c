// Writes valid, realistic resolution data files of about a given size.
#pragma once

#include <cstddef>
#include <string>

struct GeneratorOptions {
  std::size_t targetBytes;
  bool crlf;            // DOS line ends, as files edited on Windows have
  unsigned seed;
  int modesPerMonitor;  // mode lines in each monitor section
};

// A header with comments, then monitors, each listing several timings, then
// the timings, each with the fourteen values of a standard mode. Every name
// is unique and every mode line names a timing, so the file loads.
std::string GenerateDataFile(const GeneratorOptions& options);
