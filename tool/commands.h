// The tool's commands. Each adds its own subcommand, with its options, to
// the parser and returns how to run it once parsed.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "tool/choices.h"
#include "tool/output.h"

struct Command {
  CLI::App* parser;
  std::function<int(const ToolStreams&)> run;
};

// Adds --monitor, --memsize, --membase and --font, for export and apply. A
// malformed value (not a number, not hex) is a usage error; a missing or
// out-of-range one is the command's refusal (MakeSelections).
void AddChoiceOptions(CLI::App* command, ChoiceOptions& o);

Command AddCheckCommand(CLI::App& app);
Command AddDumpCommand(CLI::App& app);
Command AddRecordCommand(CLI::App& app);
Command AddExportCommand(CLI::App& app);
// Windows only; elsewhere they say so.
Command AddApplyCommand(CLI::App& app);
Command AddShowCommand(CLI::App& app);
