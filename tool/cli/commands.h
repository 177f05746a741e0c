// The tool's commands. Each declares its command line in a table and runs
// over what was parsed from it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tool/cli/arguments.h"
#include "tool/io/console.h"

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Where a command reads and what it prints: standard input, output and error.
struct ToolStreams {
  std::FILE* in;
  std::string* out;
  std::string* err;
  bool colourTerminal;      // standard output is a terminal that takes colour, and NO_COLOR is not set
  OutputStream* outStream;  // out's, to write a long report as it is made; nullptr: out is kept whole
};

struct Command {
  const CommandSpec* form;
  int (*run)(const ParsedArguments& arguments, const ToolStreams& streams);
};

extern const Command kCheckCommand;
extern const Command kDumpCommand;
extern const Command kRecordCommand;
extern const Command kExportCommand;
extern const Command kApplyCommand;  // Windows only; elsewhere it says so
extern const Command kShowCommand;   // Windows only; elsewhere it says so
extern const Command kExplainCommand;
extern const Command kTimingCommand;
extern const Command kMonitorCommand;
extern const Command kLspCommand;
extern const Command kCompletionCommand;

// Every command of the tool, in the order its help lists them.
const Command* const* ToolCommands(std::size_t* count);

// The commands' names and summaries, one a line, the summaries in a column
// beside the longest name.
std::string CommandList(const Command* const* commands, std::size_t count);

// A usage error of the command: one line on standard error that points at
// the command's help. Returns kExitUsage.
int UsageError(const CommandSpec& command, const std::string& why, const ToolStreams& streams);

// A failure of the command, "tq571res: what", on standard error. Returns kExitFailed.
int Failure(const std::string& what, const ToolStreams& streams);
