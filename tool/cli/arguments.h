// The tool's command lines: each command declares its options in a table,
// and the parser, the help text and every usage error come from that table,
// in the tool's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class OptionKind {
  kFlag,           // present or not
  kValue,          // one value, given once
  kList,           // values that add up: repeated, or given as a comma list
  kOptionalValue,  // present, or with one value: --option=VALUE, or the next word when it is a number
};

struct OptionSpec {
  const char* name;   // "--json"
  const char* alias;  // "-o", or nullptr
  OptionKind kind;
  const char* valueName;  // "FILE", for values and lists
  const char* help;
};

// The option of every command that reads or writes the data file's or the
// key's 8-bit texts: the code page they are in.
#define TQ_CODEPAGE_OPTION_SPEC                                                                             \
  {                                                                                                         \
    "--codepage", nullptr, OptionKind::kValue, "N",                                                         \
        "The code page of the 8-bit texts: 874 or 1250 to 1258; by default the system's ANSI code page on " \
        "Windows, else 1252"                                                                                \
  }

struct CommandSpec {
  const char* name;
  const char* summary;
  const OptionSpec* options;
  std::size_t optionCount;
  const char* operandName;  // nullptr: the command takes none
  std::size_t leastOperands;
  std::size_t mostOperands;
  const char* operandHelp;
};

struct GivenOption {
  const OptionSpec* option;
  std::string value;  // empty for a flag
};

struct ParsedArguments {
  std::vector<std::string> operands;
  std::vector<GivenOption> options;  // in command-line order, lists split at their commas

  bool Has(std::string_view name) const;
  // The value of a kValue option, or fallback when it was not given.
  std::string Value(std::string_view name, const std::string& fallback = std::string()) const;
  // Every value of a kList option, in order.
  std::vector<std::string> Values(std::string_view name) const;
};

constexpr char kHelpOption[] = "--help";

// A number given on the command line, read whole: digits of the base only
// (with an optional 0x before hex ones), no sign, and no more than 32 bits.
// False for anything else, so that "0x04zzz" or "0x100000004" is never
// taken for 4.
bool ReadWholeNumber(std::string_view text, int base, std::uint32_t* value);

// Parses args[first...] for the command. False with the reason (one line,
// without the program's name) for a usage error. A --help anywhere before
// "--" sets *help instead and returns true.
bool ParseCommandLine(const CommandSpec& command, const std::vector<std::string>& args, std::size_t first,
                      ParsedArguments* parsed, bool* help, std::string* error);

// The command's help: its usage line, summary, operands and options.
std::string CommandHelp(const CommandSpec& command);

// The candidate nearest to word when it is near enough to be a likely
// slip (A-Z folded), or nullptr.
const char* NearestName(std::string_view word, const std::vector<const char*>& candidates);

// " (did you mean 'X'?)" for the nearest candidate, or nothing.
std::string DidYouMean(std::string_view word, const std::vector<const char*>& candidates);
