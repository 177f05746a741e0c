// The groups of checks, made from the rows of rules.def: each check is
// declared from its row, and each group runs its checks in their order.
#include "tool/lint/rules.h"

namespace {

// The facts each group's checks read; a load failure's row names no check.
#define TQ_FACTS_None FileFacts
#define TQ_FACTS_Start FileFacts
#define TQ_FACTS_Lines LineFacts
#define TQ_FACTS_TopLevel TopLevelFacts
#define TQ_FACTS_Headers HeaderFacts
#define TQ_FACTS_Monitors MonitorFacts
#define TQ_FACTS_Timings TimingFacts
#define TQ_FACTS_End FileFacts
#define TQ_FACTS_AfterFailure FileFacts

enum class Group { None, Start, Lines, TopLevel, Headers, Monitors, Timings, End, AfterFailure };

}  // namespace

// Each check, declared from its row: a row and a definition that disagree
// do not link.
#define TQ_DECLARE_CHECK(group, check) void check(const TQ_FACTS_##group&, const FileFacts&, Reporter&);
#define TQ_RULE(id, code, severity, offByDefault, group, order, check, summary, explanation, fix) \
  TQ_DECLARE_CHECK(group, check)
#define TQ_CHECK(id, group, order, check) TQ_DECLARE_CHECK(group, check)
#define TQ_ALIAS(id, oldCode)
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_CHECK
#undef TQ_RULE
#undef TQ_DECLARE_CHECK

// What a load failure's row names: the reader finds those, and
// ExplainLoadFailure explains them after every group.
void NoCheck(const FileFacts&, const FileFacts&, Reporter&) {}

namespace {

template <class Facts>
using CheckFunction = void (*)(const Facts&, const FileFacts&, Reporter&);

// One check of a row, with a place for each kind of facts; the one its
// function takes is set.
struct CheckRow {
  RuleId rule;
  Group group;
  int order;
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
constexpr CheckRow Row(RuleId rule, Group group, int order, CheckFunction<Facts> check) {
  CheckRow row{rule, group, order, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  row.*SlotOf<Facts>::member = check;
  return row;
}

constexpr CheckRow kCheckRows[] = {
#define TQ_RULE(id, code, severity, offByDefault, group, order, check, summary, explanation, fix) \
  Row(RuleId::id, Group::group, order, check),
#define TQ_CHECK(id, group, order, check) Row(RuleId::id, Group::group, order, check),
#define TQ_ALIAS(id, oldCode)
#include "tool/lint/rules.def"
#undef TQ_ALIAS
#undef TQ_CHECK
#undef TQ_RULE
};
constexpr std::size_t kCheckRowCount = sizeof kCheckRows / sizeof *kCheckRows;

template <class Facts>
struct GroupRows {
  RuleRow<Facts> rows[kCheckRowCount];
  std::size_t count;
};

// The group's checks in their order.
template <class Facts>
constexpr GroupRows<Facts> Collect(Group group) {
  GroupRows<Facts> collected{};
  int orders[kCheckRowCount] = {};
  for (const CheckRow& row : kCheckRows) {
    if (row.group != group) continue;
    std::size_t at = collected.count++;
    for (; at > 0 && orders[at - 1] > row.order; --at) {
      orders[at] = orders[at - 1];
      collected.rows[at] = collected.rows[at - 1];
    }
    orders[at] = row.order;
    collected.rows[at] = RuleRow<Facts>{row.rule, row.*SlotOf<Facts>::member};
  }
  return collected;
}

// No two checks of a group share an order, so the order of a group is
// never left to chance. (Each check sits in a group of the facts it takes:
// its declaration above is made from its group.)
constexpr bool OrdersAreOwn() {
  for (std::size_t i = 0; i < kCheckRowCount; ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      const CheckRow& a = kCheckRows[i];
      const CheckRow& b = kCheckRows[k];
      if (a.group != Group::None && a.group == b.group && a.order == b.order) return false;
    }
  }
  return true;
}
static_assert(OrdersAreOwn(), "two checks of a group at one order");

constexpr GroupRows<FileFacts> kStart = Collect<FileFacts>(Group::Start);
constexpr GroupRows<LineFacts> kLines = Collect<LineFacts>(Group::Lines);
constexpr GroupRows<TopLevelFacts> kTopLevel = Collect<TopLevelFacts>(Group::TopLevel);
constexpr GroupRows<HeaderFacts> kHeaders = Collect<HeaderFacts>(Group::Headers);
constexpr GroupRows<MonitorFacts> kMonitors = Collect<MonitorFacts>(Group::Monitors);
constexpr GroupRows<TimingFacts> kTimings = Collect<TimingFacts>(Group::Timings);
constexpr GroupRows<FileFacts> kEnd = Collect<FileFacts>(Group::End);
constexpr GroupRows<FileFacts> kAfterFailure = Collect<FileFacts>(Group::AfterFailure);

}  // namespace

const RuleGroup<FileFacts> kStartRules{kStart.rows, kStart.count};
const RuleGroup<LineFacts> kLineRules{kLines.rows, kLines.count};
const RuleGroup<TopLevelFacts> kTopLevelRules{kTopLevel.rows, kTopLevel.count};
const RuleGroup<HeaderFacts> kHeaderRules{kHeaders.rows, kHeaders.count};
const RuleGroup<MonitorFacts> kMonitorRules{kMonitors.rows, kMonitors.count};
const RuleGroup<TimingFacts> kTimingRules{kTimings.rows, kTimings.count};
const RuleGroup<FileFacts> kEndRules{kEnd.rows, kEnd.count};
const RuleGroup<FileFacts> kAfterFailureRules{kAfterFailure.rows, kAfterFailure.count};
