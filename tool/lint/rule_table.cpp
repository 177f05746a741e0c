#include "tool/lint/rule_table.h"

#include <cstring>

#include "resdata/catalogue.h"

const Rule kRules[] = {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix) \
  {RuleId::id, code, Severity::severity, summary, explanation, fix, offByDefault},
#define TQ_ALIAS(id, oldCode)
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_RULE
};

const std::size_t kRuleCount = sizeof kRules / sizeof kRules[0];
static_assert(sizeof kRules / sizeof kRules[0] == kRuleSlots, "one row per rule");

const RuleAlias kRuleAliases[] = {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix)
#define TQ_ALIAS(id, oldCode) {oldCode, RuleId::id},
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_RULE
};
const std::size_t kRuleAliasCount = sizeof kRuleAliases / sizeof kRuleAliases[0];

const Rule* FindRuleAlias(std::string_view code) {
  for (const RuleAlias& alias : kRuleAliases) {
    if (code == alias.code) return &RuleOf(alias.rule);
  }
  return nullptr;
}

namespace {

struct NoteRow {
  StaticText text;
  StaticText pluralText;
};
constexpr NoteRow kNotes[] = {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix)
#define TQ_ALIAS(id, oldCode)
#define TQ_NOTE(id, text, pluralText) {text##_static, pluralText##_static},
#include "tool/lint/rules.def"
#undef TQ_NOTE
#undef TQ_ALIAS
#undef TQ_RULE
};
static_assert(sizeof kNotes / sizeof kNotes[0] == static_cast<std::size_t>(NoteId::kNoteIdCount), "one row per note");

}  // namespace

StaticText NoteText(NoteId id, std::size_t count) {
  const NoteRow& row = kNotes[static_cast<std::size_t>(id)];
  return count == 1 ? row.text : row.pluralText;
}

const Rule& RuleOf(RuleId id) { return kRules[static_cast<std::size_t>(id)]; }

std::string RuleExplanation(const Rule& rule) {
  std::string text =
      std::string(rule.code) + " (" + SeverityName(rule.severity) + "): " + rule.summary + "\n\n" + rule.explanation;
  if (!rule.fix) {
    text += "\nFix: by hand; check --fix makes none for it.\n";
  } else if (std::strstr(rule.fix, "(unsafe") != nullptr) {
    text += std::string("\nFix: ") + rule.fix + "; check --fix makes it with --unsafe-fixes.\n";
  } else {
    text += std::string("\nFix: ") + rule.fix + " (safe: the commit writes the same); check --fix makes it.\n";
  }
  return text;
}

const Rule* FindRule(std::string_view code) {
  for (const Rule& rule : kRules) {
    if (code == rule.code) return &rule;
  }
  return nullptr;
}

namespace {

struct LoadFailureRow {
  const LoadReason* reason;
  RuleId rule;
};

constexpr LoadFailureRow kLoadFailureRules[] = {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix)
#define TQ_ALIAS(id, oldCode)
#define TQ_LOAD_FAILURE(id, summary, explanation, fix) {&load_reason::id, RuleId::id},
#include "tool/lint/rules.def"
#undef TQ_LOAD_FAILURE
#undef TQ_ALIAS
#undef TQ_RULE
};

}  // namespace

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      break;
  }
  return "note";
}

const Rule* RuleOfLoadFailure(const LoadReason& reason) {
  for (const LoadFailureRow& row : kLoadFailureRules) {
    if (row.reason == &reason) return &RuleOf(row.rule);
  }
  return nullptr;
}

bool IsLoadFailureRule(RuleId rule) {
  for (const LoadFailureRow& row : kLoadFailureRules) {
    if (row.rule == rule) return true;
  }
  return false;
}

const Rule* FindWarning(std::string_view code, bool* renamed) {
  *renamed = false;
  const Rule* rule = FindRule(code);
  if (rule && rule->severity == Severity::kWarning) return rule;
  // An error's code may be a warning's old name.
  rule = FindRuleAlias(code);
  *renamed = rule != nullptr;
  return rule;
}
