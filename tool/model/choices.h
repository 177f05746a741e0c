// The choices of the writing commands (export, apply): what the user picks
// in the dialog, given as options and checked the way OK checks them.
#pragma once

#include <string>

#include "settings/settings_store.h"
#include "tool/cli/arguments.h"

struct ChoiceOptions {
  std::string monitor;
  std::string memsize;
  std::string membase;
  std::string font;  // empty: not given (small, where nothing is stored)
};

// The option rows of the four choices, for the commands' tables.
#define TQ_CHOICE_OPTION_SPECS                                                                                    \
  {"--monitor", nullptr, OptionKind::kValue, "NAME",                                                              \
   "The monitor, one of the data file's, as the dialog would commit it"},                                         \
      {"--memsize", nullptr, OptionKind::kValue, "1|2|3|4", "Memory size in megabytes"},                          \
      {"--membase", nullptr, OptionKind::kValue, "C0000000|D0000000|E0000000", "Memory base"}, {                  \
    "--font", nullptr, OptionKind::kValue, "small|big", "Font size: small (the default, as OK commits it) or big" \
  }

ChoiceOptions ChoicesOf(const ParsedArguments& arguments);

// False, with why, when a value is malformed (not a number, not hex): a usage error.
bool CheckChoiceSyntax(const ChoiceOptions& o, std::string* why);

// The Selections OK would commit for these choices over the loaded
// Catalogue: the monitor one of its monitors, as the dialog shows and
// reads it back. False, with every missing or out-of-range choice named,
// when OK would refuse them or the monitor is none of the data file's.
bool MakeSelections(const Catalogue& catalogue, const ChoiceOptions& o, Selections* selections, std::string* refusal);

// The Selections OK would commit as the dialog presets them: the key's
// stored ones (read as the dialog reads them), each choice given replacing
// its own. False, with the reason, when a given choice is refused, or when
// OK would refuse what is left (no monitor type, memory size or base: the
// dialog's "Please fill out all information before exit").
bool PresetSelections(const Catalogue& catalogue, const ChoiceOptions& o, const Selections& stored,
                      Selections* selections, std::string* refusal);
