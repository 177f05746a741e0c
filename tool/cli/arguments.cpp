#include "tool/cli/arguments.h"

#include <charconv>

#include <algorithm>

#include "common/text_number.h"
#include "tool/text/text_form.h"

namespace {

constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kHelpWidth = 100;
constexpr OptionSpec kHelpSpec{kHelpOption, "-h", OptionKind::kFlag, nullptr, "Show this help"};

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (std::size_t i = 0; i < command.optionCount; ++i) {
    const OptionSpec& o = command.options[i];
    if (name == o.name || (o.alias && name == o.alias)) return &o;
  }
  return nullptr;
}

std::vector<const char*> OptionNames(const CommandSpec& command) {
  std::vector<const char*> names{kHelpOption};
  for (std::size_t i = 0; i < command.optionCount; ++i) names.push_back(command.options[i].name);
  return names;
}

std::string Quote(std::string_view text) { return "'" + Escaped(text) + "'"; }

bool AddListValues(const OptionSpec& option, std::string_view given, ParsedArguments* parsed, std::string* error) {
  std::string_view text = given;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    if (part.empty()) {
      *error = std::string(option.name) + " has an empty " + option.valueName + " in " + Quote(given);
      return false;
    }
    parsed->options.push_back(GivenOption{&option, std::string(part)});
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

std::string OperandUsage(const CommandSpec& command) {
  if (!command.operandName) return "";
  std::string usage = command.operandName;
  if (command.mostOperands > 1) usage += "...";
  return command.leastOperands == 0 ? " [" + usage + "]" : " " + usage;
}

// The left column, then the help wrapped at word boundaries beside it.
std::string HelpRow(const std::string& left, std::string_view help) {
  const std::string indent(kHelpColumn, ' ');
  std::string row = "  " + left;
  row += row.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - row.size(), ' ') : "\n" + indent;
  std::size_t column = kHelpColumn;
  while (!help.empty()) {
    const std::size_t space = help.find(' ');
    const std::string_view word = help.substr(0, space);
    if (column > kHelpColumn && column + 1 + word.size() > kHelpWidth) {
      row += "\n" + indent;
      column = kHelpColumn;
    } else if (column > kHelpColumn) {
      row += ' ';
      ++column;
    }
    row += word;
    column += word.size();
    help.remove_prefix(space == std::string_view::npos ? help.size() : space + 1);
  }
  return row + "\n";
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [name](const GivenOption& o) { return name == o.option->name; });
}

std::string ParsedArguments::Value(std::string_view name, const std::string& fallback) const {
  for (const GivenOption& o : options) {
    if (name == o.option->name) return o.value;
  }
  return fallback;
}

std::vector<std::string> ParsedArguments::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const GivenOption& o : options) {
    if (name == o.option->name) values.push_back(o.value);
  }
  return values;
}

bool ParseCommandLine(const CommandSpec& command, const std::vector<std::string>& args, std::size_t first,
                      ParsedArguments* parsed, bool* help, std::string* error) {
  *parsed = ParsedArguments{};
  *help = false;
  bool optionsEnded = false;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is standard input, an operand like any file name.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == kHelpSpec.name || name == kHelpSpec.alias) {
      *help = true;
      return true;
    }
    const OptionSpec* option = FindOption(command, name);
    if (!option) {
      *error = "unknown option " + Quote(name) + DidYouMean(name, OptionNames(command));
      return false;
    }
    if (option->kind == OptionKind::kFlag) {
      if (equals != std::string::npos) {
        *error = std::string(option->name) + " takes no value";
        return false;
      }
      if (!parsed->Has(option->name)) parsed->options.push_back(GivenOption{option, ""});
      continue;
    }
    std::string value;
    if (option->kind == OptionKind::kOptionalValue && equals == std::string::npos) {
      // The next word is its value only when it is a number, so that an operand is never taken.
      if (i + 1 < args.size() && !args[i + 1].empty() &&
          args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
        value = args[++i];
      }
      if (!parsed->Has(option->name)) parsed->options.push_back(GivenOption{option, value});
      continue;
    }
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      *error = std::string(option->name) + " needs a value (" + option->valueName + ")";
      return false;
    }
    if (option->kind == OptionKind::kList) {
      if (!AddListValues(*option, value, parsed, error)) return false;
      continue;
    }
    if (parsed->Has(option->name)) {
      *error = std::string(option->name) + " is given twice";
      return false;
    }
    parsed->options.push_back(GivenOption{option, value});
  }
  // Standard input is read once: a second "-" would read it empty.
  constexpr std::string_view kFileValue = "FILE";
  std::size_t standardInputs = 0;
  if (command.operandName && command.operandName == kFileValue) {
    standardInputs += static_cast<std::size_t>(std::count(parsed->operands.begin(), parsed->operands.end(), "-"));
  }
  for (const GivenOption& given : parsed->options) {
    standardInputs += given.option->valueName && given.option->valueName == kFileValue && given.value == "-";
  }
  if (standardInputs > 1) {
    *error = "'-' (standard input) may stand for one input of a run, but was given " + std::to_string(standardInputs) +
             " times";
    return false;
  }
  const std::size_t count = parsed->operands.size();
  if (!command.operandName && count != 0) {
    *error = "takes no " + std::string(count == 1 ? "argument" : "arguments") + ", but was given " +
             Quote(parsed->operands[0]);
    return false;
  }
  if (count < command.leastOperands) {
    *error = std::string("needs ") + (command.mostOperands > 1 ? "at least one " : "a ") + command.operandName;
    return false;
  }
  if (count > command.mostOperands) {
    *error = std::string("takes one ") + command.operandName + ", but was given " + std::to_string(count) + ": " +
             Quote(parsed->operands[0]) + " and " + Quote(parsed->operands[1]);
    return false;
  }
  return true;
}

std::string CommandHelp(const CommandSpec& command) {
  std::string text = std::string("Usage: tq571res ") + command.name + " [OPTIONS]" + OperandUsage(command) + "\n\n" +
                     command.summary + "\n";
  if (command.operandName) {
    text += "\nArguments:\n" +
            HelpRow(std::string(command.operandName) + (command.mostOperands > 1 ? "..." : ""), command.operandHelp);
  }
  text += "\nOptions:\n";
  for (std::size_t i = 0; i < command.optionCount; ++i) {
    const OptionSpec& o = command.options[i];
    std::string left = o.alias ? std::string(o.alias) + ", " + o.name : std::string(o.name);
    if (o.kind == OptionKind::kOptionalValue) {
      left += std::string(" [") + o.valueName + "]";
    } else if (o.kind != OptionKind::kFlag) {
      left += std::string(" ") + o.valueName;
    }
    text += HelpRow(left, o.help);
  }
  text += HelpRow(std::string(kHelpSpec.alias) + ", " + kHelpSpec.name, kHelpSpec.help);
  return text;
}

const char* NearestName(std::string_view word, const std::vector<const char*>& candidates) {
  const char* nearest = nullptr;
  std::size_t best = 0;
  for (const char* candidate : candidates) {
    const std::size_t distance = FoldedEditDistance(word, candidate);
    if (!nearest || distance < best) {
      nearest = candidate;
      best = distance;
    }
  }
  return nearest && IsSlip(best, word.size()) ? nearest : nullptr;
}

std::string DidYouMean(std::string_view word, const std::vector<const char*>& candidates) {
  const char* nearest = NearestName(word, candidates);
  return nearest ? std::string("; did you mean '") + nearest + "'?" : std::string();
}

bool ReadWholeNumber(std::string_view text, int base, std::uint32_t* value) {
  if (base == kHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty()) return false;
  std::uint32_t read = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), read, base);
  if (error != std::errc() || stop != text.data() + text.size()) return false;
  *value = read;
  return true;
}
