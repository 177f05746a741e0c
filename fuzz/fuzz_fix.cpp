// check's fixes over arbitrary file bytes: every edit lies within the file
// and after the one before it, the mended text is the file with exactly
// those edits, and --fix in turns, with and without the unsafe fixes,
// never stops a file that loaded from loading nor adds an error (to one
// that does not load, no more errors than it had).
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

struct Weighed {
  bool complete;
  bool loaded;
  std::vector<std::size_t> errors;
};

Weighed Weigh(const std::string& bytes) {
  LintReport report{};
  Weighed w{false, false, std::vector<std::size_t>(kRuleSlots, 0)};
  {
    OwnedCatalogue catalogue;
    w.loaded = LoadAndLintDataFile(catalogue, bytes.data(), bytes.size(), &report);
  }
  w.complete = report.complete;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->parent && d->severity == Severity::kError) ++w.errors[static_cast<std::size_t>(d->rule)];
  }
  ReleaseLintReport(&report);
  return w;
}

// The edits as ApplyFixes makes them, rebuilt by hand.
void CheckEdits(const std::string& bytes, const std::vector<FixEdit>& edits) {
  std::size_t applied = 0;
  const std::string mended = ApplyFixes(bytes, edits, &applied);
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
  if (mended != expected || (any && applied == 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LintReport report{};
  {
    OwnedCatalogue catalogue;
    LoadAndLintDataFile(catalogue, bytes.data(), bytes.size(), &report);
  }
  KeepFixesThatMend(bytes, &report, nullptr);
  std::size_t unsafeLeft = 0;
  CheckEdits(bytes, CollectFixes(bytes, report, true, &unsafeLeft));
  ReleaseLintReport(&report);
  const Weighed before = Weigh(bytes);
  if (!before.complete) return 0;
  for (const bool unsafe : {false, true}) {
    std::size_t applied = 0;
    std::size_t left = 0;
    const std::string mended = MendInTurns(bytes, nullptr, unsafe, &applied, &unsafeLeft, &left);
    if (applied == 0 && mended != bytes) __builtin_trap();
    const Weighed after = Weigh(mended);
    if (!after.complete) continue;
    if (before.loaded && !after.loaded) __builtin_trap();
    // A file that did not load may stop at a later line instead: then only
    // the number of errors counts.
    std::size_t errorsBefore = 0;
    std::size_t errorsAfter = 0;
    for (std::size_t r = 0; r < kRuleSlots; ++r) {
      if (before.loaded && after.errors[r] > before.errors[r]) __builtin_trap();
      errorsBefore += before.errors[r];
      errorsAfter += after.errors[r];
    }
    if (errorsAfter > errorsBefore) __builtin_trap();
  }
  return 0;
}
