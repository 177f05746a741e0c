#include "tool/tq571res.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tool/commands.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "tq571res " TQ_VERSION;
constexpr char kVersionOption[] = "--version";
constexpr std::size_t kListIndent = 2;
constexpr std::size_t kListGap = 2;

const Command* const kCommands[] = {&kCheckCommand,  &kExplainCommand, &kDumpCommand,  &kRecordCommand,
                                    &kTimingCommand, &kExportCommand,  &kApplyCommand, &kShowCommand};

std::vector<const char*> CommandNames() {
  std::vector<const char*> names;
  for (const Command* c : kCommands) names.push_back(c->form->name);
  return names;
}

std::string ToolHelp() {
  std::string text =
      "Usage: tq571res COMMAND [OPTIONS] [ARGUMENTS]\n\n"
      "Checks and explains tq571 resolution data files (TQ571RES.DAT) with the utility's own reader, and sets the\n"
      "device key as the dialog would.\n\nCommands:\n";
  return text + CommandList(kCommands, sizeof kCommands / sizeof *kCommands) +
         "\nOptions:\n  -h, --help  Show this help; after a command, that command's\n"
         "  --version   Show the version\n";
}

int ToolUsageError(const std::string& why, std::string* err) {
  *err += "tq571res: " + why + " (see 'tq571res --help')\n";
  return kExitUsage;
}

}  // namespace

std::string CommandList(const Command* const* commands, std::size_t count) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < count; ++i) width = std::max(width, std::strlen(commands[i]->form->name));
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = commands[i]->form->name;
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

int RunTq571res(const std::vector<std::string>& args, std::FILE* in, std::string* out, std::string* err,
                bool colourTerminal, OutputStream* outStream) {
  if (args.empty()) return ToolUsageError("a command is required", err);
  const std::string& first = args[0];
  if (first == kHelpOption || first == "-h") {
    *out += ToolHelp();
    return kExitOk;
  }
  if (first == kVersionOption) {
    *out += std::string(kVersion) + "\n";
    return kExitOk;
  }
  const Command* command = nullptr;
  for (const Command* c : kCommands) {
    if (first == c->form->name) command = c;
  }
  if (!command) {
    if (first.size() > 1 && first[0] == '-') {
      const std::string nearest = DidYouMean(first, {kHelpOption, kVersionOption});
      return ToolUsageError(
          "unknown option '" + first + "'" + (nearest.empty() ? ": a command's options follow its name" : nearest),
          err);
    }
    return ToolUsageError("unknown command '" + first + "'" + DidYouMean(first, CommandNames()), err);
  }
  ParsedArguments parsed;
  bool help = false;
  std::string why;
  const ToolStreams streams{in, out, err, colourTerminal, outStream};
  if (!ParseCommandLine(*command->form, args, 1, &parsed, &help, &why)) {
    return UsageError(*command->form, why, streams);
  }
  if (help) {
    *out += CommandHelp(*command->form);
    return kExitOk;
  }
  return command->run(parsed, streams);
}
