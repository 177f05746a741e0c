// tq571res completion: the shell completion script, from the command tables.
#include <string>
#include <vector>

#include "tool/cli/commands.h"
#include "tool/cli/completion.h"
#include "tool/lint/rule_table.h"
#include "tool/text/code_page.h"
#include "tool/timings/standard_timing.h"

namespace {

constexpr unsigned kHexBase = 16;

const CommandSpec kSpec{"completion",
                        "Print the completion script of a shell: bash, zsh or fish",
                        nullptr,
                        0,
                        "bash|zsh|fish",
                        1,
                        1,
                        "The shell"};

std::string DmtIdText(unsigned id) {
  const char* digits = "0123456789abcdef";
  return std::string("0x") + digits[id / kHexBase] + digits[id % kHexBase];
}

CompletionWords ToolWords() {
  CompletionWords words;
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    words.ruleCodes.emplace_back(kRules[i].code);
    if (kRules[i].severity == Severity::kWarning) words.warningCodes.emplace_back(kRules[i].code);
  }
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) words.dmtIds.push_back(DmtIdText(kDmtEntries[i].id));
  for (std::size_t i = 0; i < kSupportedCodePageCount; ++i) {
    words.codePages.push_back(std::to_string(kSupportedCodePages[i]));
  }
  return words;
}

int Completion(const ParsedArguments& arguments, const ToolStreams& streams) {
  Shell shell;
  if (!FindShell(arguments.operands[0], &shell)) {
    return UsageError(kSpec, "no shell '" + arguments.operands[0] + "': bash, zsh or fish", streams);
  }
  std::size_t count = 0;
  const Command* const* commands = ToolCommands(&count);
  std::vector<const CommandSpec*> forms;
  for (std::size_t i = 0; i < count; ++i) forms.push_back(commands[i]->form);
  *streams.out += CompletionScript(shell, forms.data(), forms.size(), ToolWords());
  return kExitOk;
}

}  // namespace

const Command kCompletionCommand{&kSpec, Completion};
