// Where the rules report. A diagnostic of a rule that is on goes into the
// report at the rule's severity, unless a cause has claimed its line: then
// it is a note under that cause, or nothing when the cause said it
// explains its lines whole. Out of memory is kept and ends the reporting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tool/lint/growable.h"
#include "tool/lint/lint.h"
#include "tool/lint/message.h"

// What a claim does with the diagnostics on its lines.
enum class ClaimKind {
  kNotes,       // each becomes a note of the cause
  kErrorsOnly,  // errors become notes of the cause; warnings are left out
};

struct ReportEntry;

// A set of rules: those whose findings a check may read.
struct RuleSet {
  static constexpr std::size_t kWordBits = 32;
  std::uint32_t words[(kRuleSlots + kWordBits - 1) / kWordBits];
  constexpr bool Has(RuleId rule) const {
    const auto i = static_cast<std::size_t>(rule);
    return (words[i / kWordBits] >> (i % kWordBits)) & 1u;
  }
  constexpr void Add(RuleId rule) {
    const auto i = static_cast<std::size_t>(rule);
    words[i / kWordBits] |= 1u << (i % kWordBits);
  }
};

class Reporter {
 public:
  Reporter(LintReport* report, const LintOptions* options);
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  bool Enabled(RuleId rule) const { return !options_ || !options_->off[static_cast<std::size_t>(rule)]; }
  bool OutOfMemory() const { return outOfMemory_; }
  void SetOutOfMemory() { outOfMemory_ = true; }

  // At the rule's severity (or `severity`), or under the claim of its line.
  // nullptr when the rule is off, the claim leaves it out, or memory ran out.
  const Diagnostic* Report(RuleId rule, Location at, const Message& message);
  const Diagnostic* ReportAs(Severity severity, RuleId rule, Location at, const Message& message);
  // A consequence of cause: its note when there is a cause, else a diagnostic of its own.
  const Diagnostic* ReportUnder(const Diagnostic* cause, RuleId rule, Location at, const Message& message);
  // A note that only explains its parent; it carries the parent's code.
  // Its text is the note's row, then detail; with a count, the count first
  // and the row's text for that many.
  void Note(const Diagnostic* parent, Location at, NoteId note, const Message& detail = Message(),
            std::size_t count = 0);

  // Gives a diagnostic just reported a fix: the span's bytes become the
  // replacement. Without a span, the diagnostic's own.
  void Fix(const Diagnostic* diagnostic, std::string_view replacement, bool safe, Location span = Location());

  // Lines first to last belong to cause; claims are made in line order.
  void Claim(const Diagnostic* cause, std::uint32_t first, std::uint32_t last, ClaimKind kind);
  // The diagnostic of rule at line, reported so far; nullptr when none, or
  // when the check that runs does not read the rule.
  const Diagnostic* Find(RuleId rule, std::uint32_t line) const;
  // While a check runs: the rules it reads (nullptr: any, outside a check).
  void Reading(const RuleSet* reads) { reads_ = reads; }

  // Orders the diagnostics and links them into the report.
  void Finish();

 private:
  struct ClaimRange {
    ReportEntry* cause;
    std::uint32_t first;
    std::uint32_t last;
    ClaimKind kind;
  };
  ReportEntry* Make(Severity severity, RuleId rule, Location at, const Message& message, ReportEntry* parent);
  const ClaimRange* ClaimOf(std::uint32_t line) const;
  // Room for one more in the list; when memory ran out the report says so.
  template <class T>
  bool Grow(Growable<T>& list);

  LintReport* report_;
  const LintOptions* options_;
  bool outOfMemory_ = false;
  const RuleSet* reads_ = nullptr;
  Growable<ReportEntry*> tops_;  // the diagnostics that are no notes, as reported
  Growable<ClaimRange> claims_;
  // Each rule's diagnostics as reported, for Find; in line order unless a
  // rule reported a line before one it had.
  struct RuleEntries : Growable<ReportEntry*> {
    bool inLineOrder = true;
  };
  RuleEntries byRule_[kRuleSlots];
  // Each cause rule's claims, as indexes into claims_, in line order: a
  // rule's claims do not overlap, so a line is found by binary search.
  Growable<std::size_t> claimsByRule_[kRuleSlots];
};
