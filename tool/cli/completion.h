// Shell completion scripts for the tool, made from the command tables, so
// that a command or an option can never be in one and missing in the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/cli/arguments.h"

enum class Shell { kBash, kZsh, kFish };

// "bash", "zsh" or "fish". False for another name.
bool FindShell(std::string_view name, Shell* shell);

// The words a value can be that no command table spells out.
struct CompletionWords {
  std::vector<std::string> ruleCodes;     // check's codes, for explain
  std::vector<std::string> warningCodes;  // the warnings', for --warn and --no-warn
  std::vector<std::string> dmtIds;     // "0x55", for timing's operand
  std::vector<std::string> codePages;  // "1252", for --codepage
};

// What completes an option's value or a command's operands.
enum class ValueKind { kNothing, kFile, kDirectory, kWords };

struct ValueCompletion {
  ValueKind kind;
  std::vector<std::string> words;  // for kWords
  bool commaList;                  // several words in one, "a,b"
};

ValueCompletion OptionValueCompletion(const OptionSpec& option, const CompletionWords& words);
ValueCompletion OperandCompletion(const CommandSpec& command, const CompletionWords& words);

// The whole script for the shell, for the program named tq571res.
std::string CompletionScript(Shell shell, const CommandSpec* const* commands, std::size_t count,
                             const CompletionWords& words);
