// Test helpers around the Catalogue and the reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "resdata/catalogue.h"

// The whole Catalogue as text, one line per header value, monitor, mode
// reference and timing, so that two loads can be compared at once.
// Without one, the utility's.
std::string DumpCatalogue(const Catalogue& catalogue);
std::string DumpCatalogue();

// Reads the text as a data file from memory into an empty Catalogue;
// without one, empties the utility's first.
bool LoadText(Catalogue& catalogue, std::string_view text, std::size_t chunkLimit = 0);
bool LoadText(std::string_view text, std::size_t chunkLimit = 0);

// Writes bytes to a scratch file in the temp folder and returns its path; the
// file is removed when the test process ends.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// A fixture of tests/fixtures.
std::string FixturePath(const std::string& name);
std::string ReadFixture(const std::string& name);
// A file of the shared test data beside the project (real EDIDs, a hive), read where it lies.
std::string SharedTestDataPath(const std::string& name);
// A whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A small EDID of our own, with its checksum: one detailed timing (640x480
// at 25.18 MHz), established 640x480 and 800x600 at 60 Hz, the name
// "Synthetic", and range limits of 50 to 75 Hz, 30 to 60 kHz and 40 MHz.
std::string SyntheticEdid(unsigned extensions = 0);

// Names each case of a parameterised test by its row's `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const Param& info) const {
    return info.param.name;
  }
};
