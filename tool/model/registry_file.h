// A registry file (REGEDIT4: 8-bit text, CR LF line ends) that the system's
// registry editor imports to the same effect as the commit: the values it
// sets, in its order, the delete of Crttiming, and the record it chooses.
#pragma once

#include <cstdint>
#include <string>

#include "resdata/catalogue.h"
#include "settings/settings_store.h"

// The driver's default mode the file is made for.
struct DefaultModeChoice {
  bool present;  // false: the key holds none, and no timing is chosen
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;  // 0: any rate
};

struct RegistryFile {
  std::string text;
  const ModeRef* chosen;  // the mode line whose timing became Crttiming, or nullptr
};

// The file for the Selections and bus type over the loaded Catalogue.
// `comments` go first, each line as a ';' comment.
RegistryFile MakeRegistryFile(const Selections& selections, const char* busType, const DefaultModeChoice& mode,
                              const std::string& comments);

// Puts `comments` first in the file, each line as a ';' comment, as
// MakeRegistryFile does with its own.
void AddRegistryComments(RegistryFile* file, const std::string& comments);

// A REG_SZ text as the file writes it between its quotes. (A text with a
// line break in it goes as hex(1) bytes instead.)
std::string RegistryFileString(const char* text);
