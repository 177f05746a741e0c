/*
 * Lays out the command list in two passes, widths first, and gives commands their two ways to
 * fail: each appends one line to the error text and returns the exit code, so a command can end by
 * returning the call.
 */
#include "tool/cli/commands.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kListIndent = 2;
constexpr std::size_t kListGap = 2;

}  // namespace

std::string CommandList(const Command* const* commands, std::size_t count) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < count; ++i) width = std::max(width, std::strlen(commands[i]->form->name));
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = commands[i]->form->name;
    // No name exceeds width, so the unsigned subtraction cannot wrap: beside a 7-letter longest
    // name, "dump" gets 7 - 4 + 2 = 5 spaces.
    list += std::string(kListIndent, ' ') + name + std::string(width - std::strlen(name) + kListGap, ' ') +
            commands[i]->form->summary + "\n";
  }
  return list;
}

int UsageError(const CommandSpec& command, const std::string& why, const ToolStreams& streams) {
  *streams.err +=
      std::string("tq571res ") + command.name + ": " + why + " (see 'tq571res " + command.name + " --help')\n";
  return kExitUsage;
}

int Failure(const std::string& what, const ToolStreams& streams) {
  *streams.err += "tq571res: " + what + "\n";
  return kExitFailed;
}
