// What keeps a name from the reader, for the checks that explain a name
// found in vain: a section another took, the end-of-file mark, an unknown
// section. Each reads the file's facts and the findings so far.
#pragma once

#include <string_view>

#include "tool/lint/facts.h"
#include "tool/lint/report.h"

// Whether text names a timing section whose lines another section took.
bool NamesSwallowedSection(const FileFacts& file, std::string_view text);

// The end-of-file mark's diagnostic, when it hides a timing of that full
// name, which a mode text then names in vain.
const Diagnostic* HiddenByEndMark(const FileFacts& file, const Reporter& report, std::string_view text);

// The unknown section's diagnostic, when its header names a timing of that
// full name but for case, or one of its lines would be a mode line naming
// it.
const Diagnostic* HiddenByUnknownSection(const FileFacts& file, const Reporter& report, std::string_view text);

// What an unknown section's header was meant to be, when it is a monitor
// or timing header in the wrong case: "[M..." or "[T..."; empty otherwise.
std::string_view MeantSectionLetter(std::string_view header);

// The note under an unknown section's error: how many of its lines are
// read outside the sections.
void NoteSectionLines(const Diagnostic* error, const Seen& section, Reporter& report);
