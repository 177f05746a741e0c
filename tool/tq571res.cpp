#include "tool/tq571res.h"

#include <vector>

#include "tool/cli/commands.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "tq571res " TQ_VERSION;
constexpr char kVersionOption[] = "--version";

const Command* const kCommands[] = {&kCheckCommand,  &kExplainCommand, &kDumpCommand,   &kRecordCommand,
                                    &kTimingCommand, &kMonitorCommand, &kExportCommand, &kApplyCommand,
                                    &kShowCommand,   &kLspCommand};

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
         "\nOptions:\n  -h, --help  Show this help; after a command, that command's help\n"
         "  --version   Show the version\n";
}

int ToolUsageError(const std::string& why, std::string* err) {
  *err += "tq571res: " + why + " (see 'tq571res --help')\n";
  return kExitUsage;
}

}  // namespace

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
