// The groups of checks, made from the rows of checks.def: each check is
// declared from its row, and each group runs its checks in the order their
// rows' "after" lists give.
#include "tool/lint/check_order.h"
#include "tool/lint/rules.h"

namespace {

// The facts each group's checks read.
#define TQ_FACTS_Start FileFacts
#define TQ_FACTS_Lines LineFacts
#define TQ_FACTS_TopLevel TopLevelFacts
#define TQ_FACTS_Headers HeaderFacts
#define TQ_FACTS_Monitors MonitorFacts
#define TQ_FACTS_Timings TimingFacts
#define TQ_FACTS_End FileFacts
#define TQ_FACTS_Failure FileFacts
#define TQ_FACTS_AfterFailure FileFacts

enum class Group { Start, Lines, TopLevel, Headers, Monitors, Timings, End, Failure, AfterFailure };

// When a group runs: the walk meets the groups of its stage in the file's order.
constexpr int kWalkStage = 2;
constexpr int kFailureStage = 4;
constexpr int StageOf(Group group) {
  switch (group) {
    case Group::Start:
      return 0;
    case Group::Lines:
      return 1;
    case Group::TopLevel:
    case Group::Headers:
    case Group::Monitors:
    case Group::Timings:
      return kWalkStage;
    case Group::End:
      return 3;
    case Group::Failure:
      return kFailureStage;
    case Group::AfterFailure:
      break;
  }
  return kFailureStage + 1;
}

}  // namespace

// Each check, declared from its row: a row and a definition that disagree
// do not link.
#define TQ_DECLARE_CHECK(group, check) void check(const TQ_FACTS_##group&, const FileFacts&, Reporter&);
#define TQ_CHECK(id, group, after, check) TQ_DECLARE_CHECK(group, check)
#define TQ_EXPLAIN(after, check) TQ_DECLARE_CHECK(Failure, check)
#include "tool/lint/checks.def"
#undef TQ_EXPLAIN
#undef TQ_CHECK
#undef TQ_DECLARE_CHECK

namespace {

// The rules by their bare names, as the rows' "after" lists give them.
namespace rule_names {
#define TQ_RULE(id, code, severity, offByDefault, summary, explanation, fix) constexpr RuleId id = RuleId::id;
#define TQ_ALIAS(id, oldCode)
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_RULE
// What the load's failure reports: whichever rule it is.
constexpr RuleId kLoadFailure = RuleId::kRuleIdCount;
}  // namespace rule_names

template <class Facts>
using CheckFunction = void (*)(const Facts&, const FileFacts&, Reporter&);

// One check of a row, with a place for each kind of facts; the one its
// function takes is set.
struct CheckRow {
  RuleId rule;
  CheckFunction<FileFacts> file;
  CheckFunction<LineFacts> line;
  CheckFunction<TopLevelFacts> topLevel;
  CheckFunction<HeaderFacts> header;
  CheckFunction<MonitorFacts> monitor;
  CheckFunction<TimingFacts> timing;
};

// Where a row keeps the check of each kind of facts.
template <class Facts>
struct SlotOf;
template <>
struct SlotOf<FileFacts> {
  static constexpr CheckFunction<FileFacts> CheckRow::*member = &CheckRow::file;
};
template <>
struct SlotOf<LineFacts> {
  static constexpr CheckFunction<LineFacts> CheckRow::*member = &CheckRow::line;
};
template <>
struct SlotOf<TopLevelFacts> {
  static constexpr CheckFunction<TopLevelFacts> CheckRow::*member = &CheckRow::topLevel;
};
template <>
struct SlotOf<HeaderFacts> {
  static constexpr CheckFunction<HeaderFacts> CheckRow::*member = &CheckRow::header;
};
template <>
struct SlotOf<MonitorFacts> {
  static constexpr CheckFunction<MonitorFacts> CheckRow::*member = &CheckRow::monitor;
};
template <>
struct SlotOf<TimingFacts> {
  static constexpr CheckFunction<TimingFacts> CheckRow::*member = &CheckRow::timing;
};

template <class Facts>
constexpr CheckRow Row(RuleId rule, CheckFunction<Facts> check) {
  CheckRow row{rule, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  row.*SlotOf<Facts>::member = check;
  return row;
}

using namespace rule_names;

constexpr CheckRow kCheckRows[] = {
#define TQ_CHECK(id, group, after, check) Row(id, check),
#define TQ_EXPLAIN(after, check) Row(kLoadFailure, check),
#include "tool/lint/checks.def"
#undef TQ_EXPLAIN
#undef TQ_CHECK
};
constexpr std::size_t kCheckRowCount = sizeof kCheckRows / sizeof *kCheckRows;

// The same rows as the ordering sees them.
#define TQ_AFTER(...) After<RuleId>({__VA_ARGS__})
#define TQ_ORDER_ROW(id, group, after) \
  OrderRow{static_cast<std::size_t>(id), static_cast<int>(Group::group), StageOf(Group::group), TQ_AFTER after},
constexpr OrderRow kOrderRows[] = {
#define TQ_CHECK(id, group, after, check) TQ_ORDER_ROW(id, group, after)
#define TQ_EXPLAIN(after, check) TQ_ORDER_ROW(kLoadFailure, Failure, after)
#include "tool/lint/checks.def"
#undef TQ_EXPLAIN
#undef TQ_CHECK
};
#undef TQ_ORDER_ROW
#undef TQ_AFTER
static_assert(sizeof kOrderRows / sizeof *kOrderRows == kCheckRowCount, "one order row per check");
static_assert(AfterIsEarlier(kOrderRows, kWalkStage, kFailureStage),
              "a check reads a rule whose findings come after it runs");

constexpr RuleSet ReadsOf(std::size_t row) {
  RuleSet reads{};
  const OrderRow& order = kOrderRows[row];
  if (order.rule < kRuleSlots) reads.Add(static_cast<RuleId>(order.rule));
  for (std::size_t a = 0; a < order.after.count; ++a) reads.Add(static_cast<RuleId>(order.after.rules[a]));
  return reads;
}

template <class Facts>
struct GroupRows {
  RuleRow<Facts> rows[kCheckRowCount];
  std::size_t count;
  bool cycle;
};

// The group's checks in their order.
template <class Facts>
constexpr GroupRows<Facts> Collect(Group group) {
  GroupRows<Facts> collected{};
  const GroupOrder<kCheckRowCount> order = DeriveGroupOrder(kOrderRows, static_cast<int>(group));
  collected.cycle = order.cycle;
  for (std::size_t i = 0; i < order.count; ++i) {
    const CheckRow& row = kCheckRows[order.rows[i]];
    collected.rows[collected.count++] = RuleRow<Facts>{row.rule, row.*SlotOf<Facts>::member, ReadsOf(order.rows[i])};
  }
  return collected;
}

constexpr GroupRows<FileFacts> kStart = Collect<FileFacts>(Group::Start);
constexpr GroupRows<LineFacts> kLines = Collect<LineFacts>(Group::Lines);
constexpr GroupRows<TopLevelFacts> kTopLevel = Collect<TopLevelFacts>(Group::TopLevel);
constexpr GroupRows<HeaderFacts> kHeaders = Collect<HeaderFacts>(Group::Headers);
constexpr GroupRows<MonitorFacts> kMonitors = Collect<MonitorFacts>(Group::Monitors);
constexpr GroupRows<TimingFacts> kTimings = Collect<TimingFacts>(Group::Timings);
constexpr GroupRows<FileFacts> kEnd = Collect<FileFacts>(Group::End);
constexpr GroupRows<FileFacts> kFailure = Collect<FileFacts>(Group::Failure);
constexpr GroupRows<FileFacts> kAfterFailure = Collect<FileFacts>(Group::AfterFailure);
static_assert(!kStart.cycle && !kLines.cycle && !kTopLevel.cycle && !kHeaders.cycle && !kMonitors.cycle &&
                  !kTimings.cycle && !kEnd.cycle && !kFailure.cycle && !kAfterFailure.cycle,
              "the checks of a group name each other round");

}  // namespace

const RuleGroup<FileFacts> kStartRules{kStart.rows, kStart.count};
const RuleGroup<LineFacts> kLineRules{kLines.rows, kLines.count};
const RuleGroup<TopLevelFacts> kTopLevelRules{kTopLevel.rows, kTopLevel.count};
const RuleGroup<HeaderFacts> kHeaderRules{kHeaders.rows, kHeaders.count};
const RuleGroup<MonitorFacts> kMonitorRules{kMonitors.rows, kMonitors.count};
const RuleGroup<TimingFacts> kTimingRules{kTimings.rows, kTimings.count};
const RuleGroup<FileFacts> kEndRules{kEnd.rows, kEnd.count};
const RuleGroup<FileFacts> kFailureRules{kFailure.rows, kFailure.count};
const RuleGroup<FileFacts> kAfterFailureRules{kAfterFailure.rows, kAfterFailure.count};
