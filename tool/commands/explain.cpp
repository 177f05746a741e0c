// tq571res explain: what each code of check means, from the rule table.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tool/cli/commands.h"
#include "tool/lint/rule_table.h"

namespace {

constexpr std::size_t kColumnGap = 2;

int Explain(const ParsedArguments& arguments, const ToolStreams& streams);

const CommandSpec kSpec{"explain", "Tell what a code of check means; without a code, list every code",
                        nullptr,   0,
                        "CODE",    0,
                        1,         "A code, such as long-line"};

int Explain(const ParsedArguments& arguments, const ToolStreams& streams) {
  std::string& out = *streams.out;
  if (arguments.operands.empty()) {
    // The severities in one column beside the longest code.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kRuleCount; ++i) longest = std::max(longest, std::strlen(kRules[i].code));
    for (std::size_t i = 0; i < kRuleCount; ++i) {
      const Rule& rule = kRules[i];
      std::string line = std::string(rule.code);
      line += std::string(longest + kColumnGap - line.size(), ' ');
      out += line + SeverityName(rule.severity) + "  " + rule.summary + "\n";
    }
    return kExitOk;
  }
  const std::string& code = arguments.operands[0];
  const Rule* rule = FindRule(code);
  const Rule* renamed = FindRuleAlias(code);
  // An old name that is no code today explains the rule it became.
  if (!rule && renamed) {
    out += code + " is the old name of " + renamed->code + ".\n\n";
    rule = renamed;
    renamed = nullptr;
  }
  if (!rule) {
    std::vector<const char*> codes;
    for (std::size_t i = 0; i < kRuleCount; ++i) codes.push_back(kRules[i].code);
    const std::string nearest = DidYouMean(code, codes);
    return UsageError(kSpec, "no code '" + code + "'" + (nearest.empty() ? "; 'tq571res explain' lists them" : nearest),
                      streams);
  }
  out += RuleExplanation(*rule);
  if (renamed) {
    out += std::string("\nThe warning once named ") + code + " is now " + renamed->code + " ('tq571res explain " +
           renamed->code + "').\n";
  }
  return kExitOk;
}

}  // namespace

const Command kExplainCommand{&kSpec, Explain};
