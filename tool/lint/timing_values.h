// A timing body's values as its checks read them: where each stands, its
// text, how a finding about it goes under what shifted the values; shared
// by the checks of the values (rules_timing_values.cpp) and of the totals
// and rates (rules_timing_rates.cpp), beside the facts they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resdata/data_file.h"
#include "settings/settings_store.h"
#include "tool/lint/facts.h"
#include "tool/lint/report.h"

constexpr long long kHertzPerClockUnit = 10000;              // word 1 holds the clock in units of 10 kHz
constexpr long long kMostRefreshDifferenceHundredths = 100;  // 1 Hz
constexpr std::size_t kLongestPlainClock = 30;               // digits
// What a monitor can show: refresh rates in Hz, and the clock in MHz past
// which a value was typed in kHz (or, a thousand times more, in Hz).
constexpr long long kLowestRefresh = 1;
constexpr long long kHighestRefresh = 500;
constexpr double kHighestClockMhz = 1000.0;
constexpr double kUnitStep = 1000.0;
constexpr double kHertzPerMhz = 1e6;
constexpr double kHundredthsPerMhz = 100.0;
constexpr double kWordLimit = 4294967296.0;  // 2^32: past it the commit's word wraps

// Value `value` (from 1) as the record holds it.
std::int32_t Word(const TimingFacts& t, std::size_t value);
// Whether the value is a width or a count, which is never below 0.
bool IsCount(std::size_t value);
// The file's line and column of a byte of the body.
std::uint32_t LineOf(const TimingFacts& t, const char* at);
std::uint32_t ColumnOf(const TimingFacts& t, const char* at);
// Where a text of the body stands.
Location SpanOf(const TimingFacts& t, std::string_view text);
// The section header's name, for what concerns the whole timing.
Location NameSpan(const TimingFacts& t);
// A value's text on its own line, up to a comment, and where it stands.
std::string_view ValueText(const TimingFacts& t, std::size_t value);
Location ValueSpan(const TimingFacts& t, std::size_t value);
// "HSync (value 4)": a value by its key and its place.
Message& AddValueName(Message& m, std::size_t value);
// The clock word as a clock: "25.17 MHz".
Message& AddClockWord(Message& m, std::uint32_t hundredths);
// The diagnostic of rule on the line of value `value`, that a consequence
// of the same value goes under.
const Diagnostic* CauseOnValue(const TimingFacts& t, const Reporter& report, RuleId rule, std::size_t value);
// Reports a diagnostic about value `value` (from 1) of the body: under the
// mistake that shifted the values, when one reaches it; left out when
// another section's lines explain it whole; under valueCause, when there is
// no shift to go under. Returns what was reported, or nullptr.
const Diagnostic* Consequence(const TimingFacts& t, Reporter& report, std::size_t value, RuleId rule, Location line,
                              const Message& m, const Diagnostic* valueCause = nullptr);
// What a timing's name says: the name the rename gives it, the size that
// name reads as, and the rate after its last lower-case x.
struct NamedMode {
  bool renamed;  // false: the name has not the shape the rename takes
  std::string_view name;
  TimingResolution size;
  bool hasRate;
  std::uint32_t rate;
};
NamedMode ModeOfName(std::string_view fullName);
// For what concerns the whole body: any shift reaches it.
std::size_t Whole(const TimingFacts& t);
// Digits, and for a clock one point between digits: what nearly every value
// is, and what the readers take whole.
bool IsPlainNumber(std::string_view text, bool clock);
// Whether a number value reads whole as its number, as the commit reads it.
bool ReadsWhole(const TimingFacts& t, std::size_t value);

// The diagnostic of what shifted a timing's values, when it is reported;
// *explained when another section's lines explain it whole.
const Diagnostic* ShiftCause(ValueShift shift, std::uint32_t line, const Reporter& report, bool* explained);

// The bad-number of a refresh value that the commit reads otherwise (59.94
// as 59), when the values are not shifted there: the mistake a rate's
// finding follows from.
const Diagnostic* RefreshNumberCause(const TimingFacts& t, const Reporter& report);

// The diagnostic that says why the commit takes the timing at no rate
// its name gives (too few values, a refresh value of another rate), once
// its rules have run; nullptr when there is none.
const Diagnostic* RejectionOf(const TimingFacts& t, const Reporter& report);
