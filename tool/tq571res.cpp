#include "tool/tq571res.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "common/text_number.h"
#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/text/code_page.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "tq571res " TQ_VERSION;
constexpr char kVersionOption[] = "--version";

const Command* const kCommands[] = {&kCheckCommand,  &kExplainCommand, &kDumpCommand,   &kRecordCommand,
                                    &kTimingCommand, &kMonitorCommand, &kExportCommand, &kApplyCommand,
                                    &kShowCommand,   &kLspCommand,     &kCompletionCommand};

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

const Command* const* ToolCommands(std::size_t* count) {
  *count = sizeof kCommands / sizeof *kCommands;
  return kCommands;
}

namespace {

// The code page of the 8-bit texts, for a command that has them: the one
// given, else the system's ANSI one on Windows (the dialog's calls are the
// ANSI ones), else Windows-1252. One the tool does not know is refused.
bool TakeCodePage(const CommandSpec& form, const ParsedArguments& parsed, std::string* why) {
  bool texts = false;
  for (std::size_t i = 0; i < form.optionCount; ++i) texts = texts || std::string(form.options[i].name) == "--codepage";
  if (!texts) return true;
  if (parsed.Has("--codepage")) {
    std::uint32_t page = 0;
    if (!ReadWholeNumber(parsed.Value("--codepage"), kDecimal, &page)) {
      *why = "--codepage: \"" + parsed.Value("--codepage") + "\" is not a number";
      return false;
    }
    return SetTextCodePage(page, why);
  }
#ifdef _WIN32
  if (!SetTextCodePage(GetACP(), why)) {
    *why = "the system's ANSI " + *why + "; give --codepage N for the data file's";
    return false;
  }
#endif
  return true;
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
  if (!TakeCodePage(*command->form, parsed, &why)) return UsageError(*command->form, why, streams);
  return command->run(parsed, streams);
}
