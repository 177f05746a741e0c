// check's fixes: each replaces the bytes of one span of the file, and
// everything outside the spans stays byte for byte, its line ends and its
// last byte included.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/lint/lint.h"
#include "tool/text/line_index.h"

struct FixEdit {
  std::size_t start;  // byte offsets into the file
  std::size_t end;
  std::string text;
  std::size_t fix = 0;  // which fix of a list it is part of: line-ends' is one fix of many edits
};

// The fixes of the report's diagnostics as edits of the bytes, in file
// order: the safe ones, and the unsafe ones too when asked. *unsafeLeft
// counts those left out.
std::vector<FixEdit> CollectFixes(const std::string& bytes, const LintReport& report, bool unsafe,
                                  std::size_t* unsafeLeft);

// The edits of one diagnostic's fix, in file order; none when it has none.
// lines indexes bytes (LineSpan::kContent).
std::vector<FixEdit> FixEditsOf(const std::string& bytes, const LineIndex& lines, const Diagnostic& d);

// What a fix does, as its help says: insert "after", remove "before" or
// replace "before" with "after" (escaped for a line of text).
std::string DescribeFix(std::string_view before, std::string_view after);

// Keeps a diagnostic's fix only where it mends: with it made, the diagnostic
// is gone and its lines (a timing's whole section, else its own) hold no
// finding they did not, and no error is added elsewhere nor a file that
// loaded stopped from loading. Fixes whose lines do not meet are judged
// together, in a few relints of the file, each into a Catalogue of its own;
// a batch that adds an error is judged again in halves. So many relints at
// most, after which the fixes not judged lose theirs; a file larger than
// kLargestRelinted is not linted again at all: the mended copy, its
// Catalogue and its report beside the first report would double what check
// holds.
constexpr std::size_t kMostRelints = 64;
constexpr std::size_t kLargestRelinted = std::size_t{16} << 20;
void KeepFixesThatMend(const std::string& bytes, LintReport* report, const LintOptions* options);

// The bytes with the edits made; an edit that overlaps one before it waits
// for the next turn. *applied counts the fixes made, each once however
// many edits it has.
std::string ApplyFixes(const std::string& bytes, const std::vector<FixEdit>& edits, std::size_t* applied);

// The bytes with every fix made that mends, as check --fix makes them: in
// turns, since one fix may bring another to light, at most so many; each
// turn makes every fix that does not overlap another, or the first half of
// them while together they would add an error. *applied counts the fixes
// made; *unsafeLeft, those that --unsafe-fixes would make besides in the
// last turn; *left, those that mend but were not made (the turns ran out,
// or they clash).
constexpr int kMostFixTurns = 4;
std::string MendInTurns(const std::string& bytes, const LintOptions* options, bool unsafe, std::size_t* applied,
                        std::size_t* unsafeLeft, std::size_t* left);

// A unified diff from `before` to `after`, with the fewest lines removed
// and added, that `patch -p0` applies to the file named `name`.
std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after);
