// The choices of the writing commands (export, apply): what the user picks
// in the dialog, given as options and checked the way OK checks them.
#pragma once

#include <string>

#include "settings/settings_store.h"

struct ChoiceOptions {
  std::string monitor;
  std::string memsize;
  std::string membase;
  std::string font = "small";
};

// The Selections OK would commit for these choices over the loaded
// Catalogue: the monitor one of its monitors, as the dialog shows and
// reads it back. False, with the refusal's text, when OK would refuse them
// or the monitor is none of the data file's.
bool MakeSelections(const ChoiceOptions& o, Selections* selections, std::string* refusal);
