// A registry file (REGEDIT4: 8-bit text, CR LF line ends) that the system's
// registry editor imports to the same effect as the commit: the values it
// sets, in its order, the delete of Crttiming, and the record it chooses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resdata/catalogue.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"
#include "tool/cli/arguments.h"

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

// Where the file puts the key, and how it is encoded.
struct RegistryFileForm {
  std::string keyRoot = "HKEY_LOCAL_MACHINE\\SYSTEM";  // where SYSTEM is loaded
  unsigned controlSet = 0;                             // 1 to 999: ControlSet00N; 0: CurrentControlSet
  bool utf16 = false;                                  // "Windows Registry Editor Version 5.00", UTF-16LE with its mark
};
constexpr unsigned kMostControlSet = 999;
// --control-set N, where given: 1 to kMostControlSet, else false with why.
// *controlSet is left alone without the option.
bool ReadControlSetOption(const ParsedArguments& arguments, unsigned* controlSet, std::string* why);

// The device key's path below its control set: "\Services\...\Device0".
std::string_view DriverKeyPart();
// The key's whole path in that form.
std::string DeviceKeyPathIn(const RegistryFileForm& form);

// What OK would leave in the key: the values it sets, and the timing it
// chooses for the default mode (its record complete when chosen).
struct CommitExpectation {
  CommitPlan plan;
  const ModeRef* chosen;
  CrtTimingRecord record;
};
CommitExpectation ExpectCommit(Catalogue& catalogue, const Selections& selections, const DefaultModeChoice& mode);

// The file for the Selections and the catalogue's bus type, as REGEDIT4.
// `comments` go first, each line as a ';' comment.
RegistryFile MakeRegistryFile(Catalogue& catalogue, const Selections& selections, const DefaultModeChoice& mode,
                              const std::string& comments, const RegistryFileForm& form = RegistryFileForm());

// The text in the form's encoding: REGEDIT4 as it is, Version 5.00 as
// UTF-16LE after its byte-order mark. False when a text cannot be encoded.
bool EncodeRegistryFile(const RegistryFile& file, const RegistryFileForm& form, std::string* bytes);

// Puts `comments` first in the file, each line as a ';' comment, as
// MakeRegistryFile does with its own.
void AddRegistryComments(RegistryFile* file, const std::string& comments);

// A REG_SZ text as the file writes it between its quotes. (A text with a
// line break in it goes as hex(1) bytes instead.)
std::string RegistryFileString(const char* text);
