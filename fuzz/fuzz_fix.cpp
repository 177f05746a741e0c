// check's fixes over arbitrary file bytes, in turns as --fix makes them:
// every edit lies within the file and after the one before it, the mended
// text is the file with exactly those edits, and it checks again. Each fix
// that check keeps, made alone, removes its diagnostic and adds none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/lint/fix/fixer.h"
#include "tool/lint/lint.h"
#include "tool/lint/owned_catalogue.h"

namespace {

constexpr int kMostTurns = 4;

std::vector<std::size_t> Counts(const LintReport& report) {
  std::vector<std::size_t> counts(kRuleSlots, 0);
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->parent) ++counts[static_cast<std::size_t>(d->rule)];
  }
  return counts;
}

// Made alone, in a fresh load of the mended text: its diagnostic is gone
// from its line, and no rule has more than it had.
void CheckEachFixMends(const std::string& bytes, const LintReport& report) {
  const std::vector<std::size_t> before = Counts(report);
  std::size_t tried = 0;
  for (const Diagnostic* d = report.first; d && tried < kMostFixesTried; d = d->next) {
    if (!d->fix || d->parent) continue;
    ++tried;
    LintReport one{};
    one.complete = true;
    Diagnostic alone = *d;
    alone.next = nullptr;
    one.first = &alone;
    std::size_t unsafeLeft = 0;
    const std::vector<FixEdit> edits = CollectFixes(bytes, one, true, &unsafeLeft);
    std::size_t applied = 0;
    const std::string mended = ApplyFixes(bytes, edits, &applied);
    OwnedCatalogue catalogue;
    const bool loaded = ReadResolutionDataFromBytes(catalogue, mended.data(), mended.size());
    const LoadFailure failure = GetLoadFailure(catalogue);
    LintReport after;
    LintDataFile(catalogue, mended.data(), mended.size(), loaded ? nullptr : &failure, &after);
    if (after.complete) {
      const std::vector<std::size_t> counts = Counts(after);
      for (std::size_t r = 0; r < kRuleSlots; ++r) {
        if (counts[r] > before[r]) __builtin_trap();
      }
      for (const Diagnostic* a = after.first; a; a = a->next) {
        if (!a->parent && a->rule == d->rule && a->line == d->line) __builtin_trap();
      }
    }
    ReleaseLintReport(&after);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int turn = 0; turn < kMostTurns; ++turn) {
    LintReport report;
    {
      OwnedCatalogue catalogue;
      const bool loaded = ReadResolutionDataFromBytes(catalogue, bytes.data(), bytes.size());
      const LoadFailure failure = GetLoadFailure(catalogue);
      LintDataFile(catalogue, bytes.data(), bytes.size(), loaded ? nullptr : &failure, &report);
    }
    KeepFixesThatMend(bytes, &report, nullptr);
    if (report.complete) CheckEachFixMends(bytes, report);
    std::size_t unsafeLeft = 0;
    const std::vector<FixEdit> edits = CollectFixes(bytes, report, turn % 2 == 1, &unsafeLeft);
    ReleaseLintReport(&report);
    if (edits.empty()) break;
    std::size_t applied = 0;
    const std::string mended = ApplyFixes(bytes, edits, &applied);
    // The same text, rebuilt from the edits that were made.
    std::string expected;
    std::size_t done = 0;
    bool any = false;
    for (const FixEdit& edit : edits) {
      if (edit.start > edit.end || edit.end > bytes.size()) __builtin_trap();
      if (any && edit.start < done) continue;
      expected.append(bytes, done, edit.start - done);
      expected += edit.text;
      done = edit.end;
      any = true;
    }
    expected.append(bytes, done, std::string::npos);
    if (mended != expected || applied == 0) __builtin_trap();
    bytes = mended;
  }
  return 0;
}
