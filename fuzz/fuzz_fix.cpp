// check's fixes over arbitrary file bytes, in turns as --fix makes them:
// every edit lies within the file and after the one before it, the mended
// text is the file with exactly those edits, and it checks again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/lint/fix/fixer.h"
#include "tool/lint/lint.h"

namespace {

constexpr int kMostTurns = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int turn = 0; turn < kMostTurns; ++turn) {
    ResetCatalogue();
    const bool loaded = ReadResolutionDataFromBytes(bytes.data(), bytes.size());
    LintReport report;
    const LoadFailure failure = GetLoadFailure();
    LintDataFile(bytes.data(), bytes.size(), loaded ? nullptr : &failure, &report);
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
  ResetCatalogue();
  return 0;
}
