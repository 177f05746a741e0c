#include "tool/cli/completion.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kProgram[] = "tq571res";
constexpr char kHelpText[] = "Show the help";

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The literal alternatives of a value name such as "full|concise": the
// ones that are words, so "WxH[xR]|none" gives "none".
std::vector<std::string> Alternatives(std::string_view valueName) {
  std::vector<std::string> words;
  while (!valueName.empty()) {
    const std::size_t bar = valueName.find('|');
    const std::string_view word = valueName.substr(0, bar);
    bool plain = !word.empty();
    for (char c : word) plain = plain && IsWordCharacter(c);
    if (plain) words.emplace_back(word);
    valueName.remove_prefix(bar == std::string_view::npos ? valueName.size() : bar + 1);
  }
  return words;
}

ValueCompletion Words(std::vector<std::string> words, bool commaList = false) {
  return {ValueKind::kWords, std::move(words), commaList};
}

bool IsCodePlaceholder(std::string_view placeholder) { return placeholder.substr(0, std::strlen("CODE")) == "CODE"; }

// What a placeholder such as FILE or DIR stands for.
ValueCompletion PlaceholderCompletion(std::string_view placeholder, const CompletionWords& words) {
  if (placeholder == "FILE" || placeholder == "FILE..." || placeholder == "OUT") return {ValueKind::kFile, {}, false};
  if (placeholder == "DIR") return {ValueKind::kDirectory, {}, false};
  if (placeholder == "WxHxR") return Words(words.dmtIds);
  if (placeholder.find('|') != std::string_view::npos) return Words(Alternatives(placeholder));
  return {ValueKind::kNothing, {}, false};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The help's first clause, for a shell's one-line description.
std::string ShortText(std::string_view help) {
  const std::size_t end = std::min({help.find("; "), help.find(": "), help.size()});
  return std::string(help.substr(0, end));
}

std::string Escaped(std::string_view text, std::string_view special) {
  std::string escaped;
  for (char c : text) {
    if (special.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// In single quotes of bash and zsh, a quote closes, is escaped and reopens.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool TakesValue(const OptionSpec& option) {
  return option.kind == OptionKind::kValue || option.kind == OptionKind::kList;
}

std::vector<std::string> OptionWords(const CommandSpec& command) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < command.optionCount; ++i) {
    names.emplace_back(command.options[i].name);
    if (command.options[i].alias) names.emplace_back(command.options[i].alias);
  }
  names.emplace_back(kHelpOption);
  return names;
}

// --- bash ---

std::string BashReply(const ValueCompletion& value) {
  switch (value.kind) {
    case ValueKind::kFile:
      return "_tq571res_files";
    case ValueKind::kDirectory:
      return "_tq571res_directories";
    case ValueKind::kWords:
      return "_tq571res_words " + ShellQuoted(Joined(value.words)) + (value.commaList ? " list" : "");
    case ValueKind::kNothing:
      break;
  }
  return ":";
}

std::string BashCommand(const CommandSpec& command, const CompletionWords& words) {
  std::string text = std::string("    ") + command.name + ")\n";
  std::string values;
  for (std::size_t i = 0; i < command.optionCount; ++i) {
    const OptionSpec& option = command.options[i];
    if (!TakesValue(option)) continue;
    std::string names = option.name;
    if (option.alias) names += std::string("|") + option.alias;
    values += "        " + names + ") " + BashReply(OptionValueCompletion(option, words)) + "; return ;;\n";
  }
  if (!values.empty()) text += "      case $prev in\n" + values + "      esac\n";
  const ValueCompletion operand = OperandCompletion(command, words);
  const std::string options = "_tq571res_words " + ShellQuoted(Joined(OptionWords(command)));
  if (operand.kind == ValueKind::kNothing) {
    text += "      " + options + " ;;\n";
  } else {
    text += "      if [[ $cur == -* ]]; then " + options + "; else " + BashReply(operand) + "; fi ;;\n";
  }
  return text;
}

std::string BashScript(const CommandSpec* const* commands, std::size_t count, const CompletionWords& words) {
  std::vector<std::string> top;
  for (std::size_t i = 0; i < count; ++i) top.emplace_back(commands[i]->name);
  top.insert(top.end(), {"--help", "-h", "--version"});
  std::string text =
      "# bash completion for tq571res, made by 'tq571res completion bash'\n"
      "_tq571res_words() {\n"
      "  local head='' tail=$cur\n"
      "  if [[ $2 == list && $cur == *,* ]]; then head=${cur%,*},; tail=${cur##*,}; fi\n"
      "  mapfile -t COMPREPLY < <(compgen -P \"$head\" -W \"$1\" -- \"$tail\")\n"
      "}\n"
      "_tq571res_files() {\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "}\n"
      "_tq571res_directories() {\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
      "}\n"
      "_tq571res() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  COMPREPLY=()\n"
      "  # --option=value: bash makes the = a word of its own\n"
      "  if [[ $cur == = ]]; then cur=''\n"
      "  elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    _tq571res_words " +
      ShellQuoted(Joined(top)) +
      "\n    return\n"
      "  fi\n"
      "  case ${COMP_WORDS[1]} in\n";
  for (std::size_t i = 0; i < count; ++i) text += BashCommand(*commands[i], words);
  text +=
      "  esac\n"
      "}\n"
      "complete -F _tq571res tq571res\n";
  return text;
}

// --- zsh ---

std::string ZshDescription(std::string_view help) { return Escaped(ShortText(help), "[]\\:"); }

std::string ZshAction(const ValueCompletion& value, const char* placeholder) {
  const bool named = placeholder && std::strchr(placeholder, '|') == nullptr;
  const std::string message = Escaped(named ? placeholder : "value", ":\\");
  switch (value.kind) {
    case ValueKind::kFile:
      return ":" + message + ":_files";
    case ValueKind::kDirectory:
      return ":" + message + ":_files -/";
    case ValueKind::kWords:
      if (value.commaList) return ":" + message + ":_values -s , " + message + " " + Joined(value.words);
      return ":" + message + ":(" + Joined(value.words) + ")";
    case ValueKind::kNothing:
      break;
  }
  return ":" + message + ": ";
}

std::string ZshOption(const OptionSpec& option, const CompletionWords& words) {
  const std::string repeat = option.kind == OptionKind::kList ? "*" : "";
  const std::string action = TakesValue(option) ? ZshAction(OptionValueCompletion(option, words), option.valueName) : "";
  const std::string description = "[" + ZshDescription(option.help) + "]";
  std::string text = "        " + ShellQuoted(repeat + option.name + (TakesValue(option) ? "=" : "") + description + action);
  if (option.alias) text += " \\\n        " + ShellQuoted(repeat + option.alias + description + action);
  return text;
}

std::string ZshCommand(const CommandSpec& command, const CompletionWords& words) {
  std::string text = std::string("      ") + command.name + ")\n        _arguments -s \\\n";
  for (std::size_t i = 0; i < command.optionCount; ++i) text += ZshOption(command.options[i], words) + " \\\n";
  text += "        " + ShellQuoted("(- *)" + std::string(kHelpOption) + "[" + kHelpText + "]");
  const ValueCompletion operand = OperandCompletion(command, words);
  if (command.operandName) {
    const std::string position = command.mostOperands > 1 ? "*" : command.leastOperands == 0 ? "::" : ":";
    const std::string action = ZshAction(operand, command.operandName);
    // "*" takes the action's leading colon as its own separator.
    text += " \\\n        " + ShellQuoted(position == "*" ? "*" + action : position + action.substr(1));
  }
  return text + " ;;\n";
}

std::string ZshScript(const CommandSpec* const* commands, std::size_t count, const CompletionWords& words) {
  std::string text =
      "#compdef tq571res\n"
      "# zsh completion for tq571res, made by 'tq571res completion zsh'\n"
      "_tq571res() {\n"
      "  local curcontext=$curcontext state line\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += "    " + ShellQuoted(std::string(commands[i]->name) + ":" + Escaped(ShortText(commands[i]->summary), "\\")) +
            "\n";
  }
  text +=
      "  )\n"
      "  _arguments -C \\\n"
      "    '(- *)'{-h,--help}'[Show the help]' \\\n"
      "    '(- *)--version[Show the version]' \\\n"
      "    '1:command:->command' \\\n"
      "    '*::argument:->argument'\n"
      "  case $state in\n"
      "    command) _describe -t commands 'tq571res command' commands ;;\n"
      "    argument)\n"
      "      case $line[1] in\n";
  for (std::size_t i = 0; i < count; ++i) text += ZshCommand(*commands[i], words);
  text +=
      "      esac ;;\n"
      "  esac\n"
      "}\n"
      "_tq571res \"$@\"\n";
  return text;
}

// --- fish ---

std::string FishQuoted(std::string_view text) { return "'" + Escaped(text, "\\'") + "'"; }

std::string FishValue(const ValueCompletion& value) {
  switch (value.kind) {
    case ValueKind::kFile:
      return " -r -F";
    case ValueKind::kDirectory:
      return " -x -a '(__fish_complete_directories (commandline -ct))'";
    case ValueKind::kWords:
      return " -x -a " + FishQuoted(Joined(value.words));
    case ValueKind::kNothing:
      break;
  }
  return " -x";
}

std::string FishCommand(const CommandSpec& command, const CompletionWords& words) {
  const std::string head = std::string("complete -c ") + kProgram + " -n '__tq571res_command " + command.name + "'";
  std::string text;
  for (std::size_t i = 0; i < command.optionCount; ++i) {
    const OptionSpec& option = command.options[i];
    text += head + " -l " + (option.name + std::strlen("--"));
    if (option.alias) text += std::string(" -s ") + (option.alias + std::strlen("-"));
    if (TakesValue(option)) text += FishValue(OptionValueCompletion(option, words));
    text += " -d " + FishQuoted(ShortText(option.help)) + "\n";
  }
  text += head + " -s h -l help -d " + FishQuoted(kHelpText) + "\n";
  const ValueCompletion operand = OperandCompletion(command, words);
  if (operand.kind == ValueKind::kNothing) text += head + " -f\n";
  if (operand.kind == ValueKind::kWords) text += head + " -f -a " + FishQuoted(Joined(operand.words)) + "\n";
  return text;
}

std::string FishScript(const CommandSpec* const* commands, std::size_t count, const CompletionWords& words) {
  std::string text =
      "# fish completion for tq571res, made by 'tq571res completion fish'\n"
      "function __tq571res_command\n"
      "    set -l words (commandline -opc)\n"
      "    test (count $words) -ge 2; and test \"$words[2]\" = $argv[1]\n"
      "end\n"
      "set -l top 'test (count (commandline -opc)) -eq 1'\n"
      "complete -c tq571res -n $top -f\n"
      "complete -c tq571res -n $top -s h -l help -d 'Show the help'\n"
      "complete -c tq571res -n $top -l version -d 'Show the version'\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += "complete -c tq571res -n $top -a " + std::string(commands[i]->name) + " -d " +
            FishQuoted(ShortText(commands[i]->summary)) + "\n";
  }
  for (std::size_t i = 0; i < count; ++i) text += FishCommand(*commands[i], words);
  return text;
}

}  // namespace

bool FindShell(std::string_view name, Shell* shell) {
  constexpr struct {
    const char* name;
    Shell shell;
  } kShells[] = {{"bash", Shell::kBash}, {"zsh", Shell::kZsh}, {"fish", Shell::kFish}};
  for (const auto& known : kShells) {
    if (name == known.name) {
      *shell = known.shell;
      return true;
    }
  }
  return false;
}

ValueCompletion OptionValueCompletion(const OptionSpec& option, const CompletionWords& words) {
  if (std::strcmp(option.name, "--codepage") == 0) return Words(words.codePages);
  if (!TakesValue(option) || !option.valueName) return {ValueKind::kNothing, {}, false};
  if (IsCodePlaceholder(option.valueName)) return Words(words.warningCodes, option.kind == OptionKind::kList);
  return PlaceholderCompletion(option.valueName, words);
}

ValueCompletion OperandCompletion(const CommandSpec& command, const CompletionWords& words) {
  if (!command.operandName) return {ValueKind::kNothing, {}, false};
  if (IsCodePlaceholder(command.operandName)) return Words(words.ruleCodes);
  return PlaceholderCompletion(command.operandName, words);
}

std::string CompletionScript(Shell shell, const CommandSpec* const* commands, std::size_t count,
                             const CompletionWords& words) {
  switch (shell) {
    case Shell::kBash:
      return BashScript(commands, count, words);
    case Shell::kZsh:
      return ZshScript(commands, count, words);
    case Shell::kFish:
      break;
  }
  return FishScript(commands, count, words);
}
