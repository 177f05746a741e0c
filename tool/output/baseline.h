// A baseline of check's findings, so that a team can adopt --strict on
// files with old warnings and see only new ones. A finding is named by its
// file, its code, the text of its line and of its section's header, and
// how many of the same came before it in the file: not by its line
// number, so adding or removing lines elsewhere changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/output/diagnostic_output.h"

struct Baseline {
  std::vector<std::string> entries;  // "file", then the finding's name, sorted
  std::vector<bool> used;
};

// Each finding of the file (notes apart), in the order of c.diagnostics, as the baseline names it.
std::vector<std::string> FindingNames(const FileCheck& c);
// The baseline file's text for the files' findings.
std::string BaselineText(const std::vector<std::string>& entries);
// Reads a baseline file. False, with why, for one that is not.
bool ReadBaseline(const std::string& bytes, Baseline* baseline, std::string* why);
// Leaves out of c each finding the baseline holds (each entry once), with
// its notes; how many it left out.
std::size_t LeaveOutBaselined(FileCheck* c, Baseline* baseline);
