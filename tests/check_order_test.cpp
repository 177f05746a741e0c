// The order of a group's checks comes from what each reads, and a check
// sees no finding of a rule it does not read.
#include <gtest/gtest.h>

#include "tool/lint/check_order.h"
#include "tool/lint/report.h"

namespace {

enum Rule : std::size_t { kA, kB, kC, kD };
constexpr int kGroup = 0;
constexpr int kOther = 1;

// A reads what B finds, so B runs first though its row comes later.
constexpr OrderRow kReadsBelow[] = {
    {kA, kGroup, 0, After<Rule>({kB})},
    {kB, kGroup, 0, After<Rule>({})},
    {kC, kGroup, 0, After<Rule>({kA})},
    {kD, kOther, 0, After<Rule>({})},
};
constexpr OrderRow kRound[] = {
    {kA, kGroup, 0, After<Rule>({kC})},
    {kB, kGroup, 0, After<Rule>({kA})},
    {kC, kGroup, 0, After<Rule>({kB})},
};
static_assert(!DeriveGroupOrder(kReadsBelow, kGroup).cycle, "rows that read below them have an order");
static_assert(DeriveGroupOrder(kRound, kGroup).cycle, "rows that read each other round are refused");

TEST(CheckOrder, ARowRunsAfterTheRulesItReads) {
  const auto order = DeriveGroupOrder(kReadsBelow, kGroup);
  ASSERT_EQ(order.count, 3u);
  EXPECT_EQ(order.rows[0], 1u);  // B
  EXPECT_EQ(order.rows[1], 0u);  // A
  EXPECT_EQ(order.rows[2], 2u);  // C
  EXPECT_TRUE(DeriveGroupOrder(kRound, kGroup).cycle);
}

TEST(CheckOrder, ARuleFoundLaterIsRefused) {
  constexpr int kWalk = 2;
  constexpr int kFailure = 4;
  struct Case {
    const char* what;
    OrderRow rows[2];
    bool earlier;
  };
  const Case cases[] = {
      {"an earlier stage", {{kA, 1, 1, After<Rule>({})}, {kB, 3, 3, After<Rule>({kA})}}, true},
      {"a later stage", {{kA, 3, 3, After<Rule>({kB})}, {kB, 5, 5, After<Rule>({})}}, false},
      {"another group of the walk", {{kA, 2, kWalk, After<Rule>({kB})}, {kB, 3, kWalk, After<Rule>({})}}, true},
      {"another group of one stage", {{kA, 6, 3, After<Rule>({kB})}, {kB, 7, 3, After<Rule>({})}}, false},
      {"the reader's, once explained", {{kA, 5, kFailure + 1, After<Rule>({kC})}, {kB, 1, 1, After<Rule>({})}}, true},
      {"the reader's, before", {{kA, 3, 3, After<Rule>({kC})}, {kB, 1, 1, After<Rule>({})}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(AfterIsEarlier(c.rows, kWalk, kFailure), c.earlier) << c.what;
}

TEST(CheckOrder, ACheckFindsOnlyWhatItReads) {
  LintReport result{};
  Reporter report(&result, nullptr);
  Message m;
  m.Add("a long line"_static);
  ASSERT_NE(report.Report(RuleId::kLongLine, Location(3), m), nullptr);
  RuleSet reads{};
  reads.Add(RuleId::kBadNumber);
  report.Reading(&reads);
  EXPECT_EQ(report.Find(RuleId::kLongLine, 3), nullptr);
  reads.Add(RuleId::kLongLine);
  EXPECT_NE(report.Find(RuleId::kLongLine, 3), nullptr);
  report.Reading(nullptr);
  EXPECT_NE(report.Find(RuleId::kLongLine, 3), nullptr);
  report.Finish();
  ReleaseLintReport(&result);
}

}  // namespace
