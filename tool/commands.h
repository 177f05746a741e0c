// The tool's commands. Each adds its own subcommand, with its options, to
// the parser and returns how to run it once parsed.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "tool/output.h"

struct Command {
  CLI::App* parser;
  std::function<int(const ToolStreams&)> run;
};

Command AddCheckCommand(CLI::App& app);
Command AddDumpCommand(CLI::App& app);
Command AddRecordCommand(CLI::App& app);
