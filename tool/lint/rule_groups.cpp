#include "tool/lint/rules.h"

namespace {

template <class Facts, std::size_t N>
constexpr RuleGroup<Facts> Group(const RuleRow<Facts> (&rows)[N]) {
  return RuleGroup<Facts>{rows, N};
}

constexpr RuleRow<FileFacts> kStart[] = {
    {RuleId::kLineEnds, CheckLineEnds},
    {RuleId::kByteOrderMark, CheckByteOrderMark},
};

constexpr RuleRow<LineFacts> kLines[] = {
    {RuleId::kLongLine, CheckLongLine},
    {RuleId::kNulInLine, CheckNulInLine},
};

constexpr RuleRow<TopLevelFacts> kTopLevel[] = {
    {RuleId::kIgnoredLine, CheckIgnoredLine},
};

constexpr RuleRow<HeaderFacts> kHeaders[] = {
    {RuleId::kNoValue, CheckHeaderWithoutValue},
    {RuleId::kUnclosedQuote, CheckUnclosedQuote},
    {RuleId::kTrailingBlank, CheckHeaderTrailingBlank},
};

constexpr RuleRow<MonitorFacts> kMonitors[] = {
    {RuleId::kUnendedSection, CheckUnendedMonitor},
    {RuleId::kEmptyMonitor, CheckEmptyMonitor},
    {RuleId::kEmptyName, CheckEmptyName},
    {RuleId::kTrailingBlank, CheckNameTrailingBlank},
    {RuleId::kUtf8Text, CheckUtf8Name},
    {RuleId::kNoValue, CheckModeWithoutValue},
    {RuleId::kCommentAsMode, CheckCommentAsMode},
    {RuleId::kForeignComment, CheckForeignComment},
    {RuleId::kTrailingBlank, CheckModeTrailingBlank},
    {RuleId::kCutOffLine, CheckMonitorCutOffLine},
};

constexpr RuleRow<TimingFacts> kTimings[] = {
    {RuleId::kUnendedSection, CheckUnendedTiming},    {RuleId::kEqualsInComment, CheckEqualsInComment},
    {RuleId::kUnrenamedTiming, CheckUnrenamedTiming}, {RuleId::kTooFewValues, CheckTooFewValues},
    {RuleId::kTooManyValues, CheckTooManyValues},     {RuleId::kBadNumber, CheckBadNumbers},
    {RuleId::kBadPolarity, CheckBadPolarities},       {RuleId::kNegativeCount, CheckNegativeCounts},
    {RuleId::kRefreshMismatch, CheckRefreshMismatch}, {RuleId::kNameSizeMismatch, CheckNameSizeMismatch},
    {RuleId::kTotalMismatch, CheckTotalMismatch},     {RuleId::kClockRefreshMismatch, CheckClockRefreshMismatch},
    {RuleId::kCutOffLine, CheckTimingCutOffLine},     {RuleId::kNonstandardTiming, CheckNonstandardTiming},
};

// The load failure runs last: the causes it may belong to are all reported.
constexpr RuleRow<FileFacts> kEnd[] = {
    {RuleId::kAfterEndMark, CheckAfterEndMark},   {RuleId::kUnknownBusType, CheckUnknownBusType},
    {RuleId::kBadDefMode, CheckBadDefMode},       {RuleId::kNoMonitor, CheckNoMonitor},
    {RuleId::kNoDefaultMode, CheckNoDefaultMode}, {RuleId::kUnusedTiming, CheckUnusedTimings},
    {RuleId::kNoSuchTiming, CheckNoSuchTiming},   {RuleId::kUnlinkedMode, ExplainLoadFailure},
};

}  // namespace

const RuleGroup<FileFacts> kStartRules = Group(kStart);
const RuleGroup<LineFacts> kLineRules = Group(kLines);
const RuleGroup<TopLevelFacts> kTopLevelRules = Group(kTopLevel);
const RuleGroup<HeaderFacts> kHeaderRules = Group(kHeaders);
const RuleGroup<MonitorFacts> kMonitorRules = Group(kMonitors);
const RuleGroup<TimingFacts> kTimingRules = Group(kTimings);
const RuleGroup<FileFacts> kEndRules = Group(kEnd);
