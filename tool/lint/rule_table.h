// Every code check can report, in one table made from the rows of
// rules.def: the load failures (errors) and the lint's warnings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tool/text/static_text.h"

enum class Severity { kError, kWarning, kNote };

// "error", "warning" or "note": as every format names it (SARIF's levels too).
const char* SeverityName(Severity severity);

// The rules, in table order; RuleOf(id) is the row.
enum class RuleId {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix) id,
#define TQ_ALIAS(id, oldCode)
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_RULE
  kRuleIdCount,  // not a rule: how many there are
};
constexpr std::size_t kRuleSlots = static_cast<std::size_t>(RuleId::kRuleIdCount);

struct Rule {
  RuleId id;
  const char* code;  // stable: scripts and --no-warn use it
  Severity severity;
  const char* summary;
  // What it means, what the dialog or the driver then does, and a wrong
  // and a right example; lines end in "\n".
  const char* explanation;
  const char* fix;            // what a fix would change, or nullptr when there is none
  bool offByDefault = false;  // reported only when check --warn asks for it
};

extern const Rule kRules[];
extern const std::size_t kRuleCount;

const Rule& RuleOf(RuleId id);

// What explain says of a rule: its code, severity and summary, what it
// means, and its fix and whether check --fix makes it; lines end in "\n".
std::string RuleExplanation(const Rule& rule);

// A warning's old name, and the rule it now is.
struct RuleAlias {
  const char* code;
  RuleId rule;
};
extern const RuleAlias kRuleAliases[];
extern const std::size_t kRuleAliasCount;
// The rule whose old name the code is, or nullptr.
const Rule* FindRuleAlias(std::string_view code);

// The notes that explain a diagnostic, in table order.
enum class NoteId {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix)
#define TQ_ALIAS(id, oldCode)
#define TQ_NOTE(id, text, pluralText) id,
#include "tool/lint/rules.def"
#undef TQ_NOTE
#undef TQ_ALIAS
#undef TQ_RULE
  kNoteIdCount,  // not a note: how many there are
};
// The note's text, for a count of one or of more.
StaticText NoteText(NoteId id, std::size_t count = 1);

struct LoadReason;
// The rule of a reason the reader fails with, by the reason itself, never
// by its text; nullptr for one that is no failure.
const Rule* RuleOfLoadFailure(const LoadReason& reason);
// Whether the rule is one of the reader's failures.
bool IsLoadFailureRule(RuleId rule);
// The row of that code, or nullptr.
const Rule* FindRule(std::string_view code);
// The warning of that code, or of its old name (*renamed then true);
// nullptr for an error's code or one no rule has.
const Rule* FindWarning(std::string_view code, bool* renamed);
