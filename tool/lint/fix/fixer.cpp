#include "tool/lint/fix/fixer.h"

#include <algorithm>

#include "resdata/catalogue.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/text/line_index.h"
#include "tool/text/text_form.h"

namespace {

constexpr std::size_t kDiffContext = 3;
// Past this many the search would cost more than showing the lines replaced.
constexpr int kMostDiffEdits = 1000;

// Every CR CR LF's extra CR: the reader keeps it at the end of its line.
void AddCrCrEdits(const std::string& bytes, std::vector<FixEdit>* edits) {
  const std::size_t mark = bytes.find('\x1a');
  const std::size_t end = mark == std::string::npos ? bytes.size() : mark;
  for (std::size_t at = bytes.find("\r\r\n"); at != std::string::npos && at < end; at = bytes.find("\r\r\n", at + 2)) {
    edits->push_back(FixEdit{at, at + 1, ""});
  }
}

// The lines of text, each with its line feed.
std::vector<std::string_view> SplitLines(const std::string& text) {
  const LineIndex index(text, LineSpan::kWholeText);
  std::vector<std::string_view> lines;
  lines.reserve(index.Count());
  for (std::uint32_t n = 1; n <= index.Count(); ++n) lines.push_back(index.Line(n));
  return lines;
}

enum class LineEdit : unsigned char { kSame, kRemoved, kAdded };

// The shortest edit script of the middle a[0, n) to b[0, m), by Myers'
// greedy walk; false when it takes more than `most` edits.
bool ShortestEdits(const std::string_view* a, int n, const std::string_view* b, int m, int most,
                   std::vector<LineEdit>* edits) {
  const int widest = n + m;
  const int offset = widest + 1;
  std::vector<int> reach(static_cast<std::size_t>(2 * widest + 3), 0);
  // Each step's furthest reaches before it, on the diagonals it may read.
  std::vector<std::vector<int>> trace;
  int steps = -1;
  for (int d = 0; d <= std::min(widest, most) && steps < 0; ++d) {
    trace.emplace_back(reach.begin() + offset - d - 1, reach.begin() + offset + d + 2);
    for (int k = -d; k <= d; k += 2) {
      const bool down = k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1]);
      int x = down ? reach[offset + k + 1] : reach[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y;
      reach[offset + k] = x;
      if (x >= n && y >= m) {
        steps = d;
        break;
      }
    }
  }
  if (steps < 0) return false;
  std::vector<LineEdit> backwards;
  int x = n;
  int y = m;
  for (int d = steps; d > 0; --d) {
    const std::vector<int>& before = trace[static_cast<std::size_t>(d)];
    auto at = [&](int k) { return before[static_cast<std::size_t>(k + d + 1)]; };
    const int k = x - y;
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int fromK = down ? k + 1 : k - 1;
    const int fromX = at(fromK);
    const int fromY = fromX - fromK;
    while (x > fromX && y > fromY) --x, --y, backwards.push_back(LineEdit::kSame);
    if (down) {
      --y, backwards.push_back(LineEdit::kAdded);
    } else {
      --x, backwards.push_back(LineEdit::kRemoved);
    }
  }
  while (x > 0 && y > 0) --x, --y, backwards.push_back(LineEdit::kSame);
  edits->insert(edits->end(), backwards.rbegin(), backwards.rend());
  return true;
}

// One edit a line from a to b: the lines both begin and end with kept, and
// the shortest script between; a middle that needs more than kMostDiffEdits
// edits (every line of a file changed) is shown as replaced whole.
std::vector<LineEdit> LineEdits(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  std::vector<LineEdit> edits(head, LineEdit::kSame);
  const int n = static_cast<int>(a.size() - head - tail);
  const int m = static_cast<int>(b.size() - head - tail);
  if (!ShortestEdits(a.data() + head, n, b.data() + head, m, kMostDiffEdits, &edits)) {
    edits.insert(edits.end(), static_cast<std::size_t>(n), LineEdit::kRemoved);
    edits.insert(edits.end(), static_cast<std::size_t>(m), LineEdit::kAdded);
  }
  edits.insert(edits.end(), tail, LineEdit::kSame);
  return edits;
}

void AppendDiffLine(char mark, std::string_view line, std::string* diff) {
  *diff += mark;
  diff->append(line.data(), line.size());
  if (line.empty() || line.back() != '\n') *diff += "\n\\ No newline at end of file\n";
}

// The edits of one diagnostic's fix.
void AddEditsOf(const std::string& bytes, const LineIndex& lines, const Diagnostic& d, std::vector<FixEdit>* edits) {
  if (d.rule == RuleId::kLineEnds) {
    AddCrCrEdits(bytes, edits);
    return;
  }
  std::size_t lineStart;
  const DiagnosticFix& fix = *d.fix;
  if (fix.column == 0 || !lines.Start(fix.line, &lineStart)) return;
  const std::size_t start = lineStart + fix.column - 1;
  const std::size_t end = lineStart + std::max(fix.endColumn, fix.column) - 1;
  if (end > bytes.size()) return;
  edits->push_back(FixEdit{start, end, fix.text});
}

void SortEdits(std::vector<FixEdit>* edits) {
  std::stable_sort(edits->begin(), edits->end(), [](const FixEdit& a, const FixEdit& b) { return a.start < b.start; });
}

// The diagnostics of each rule, notes left out.
std::vector<std::size_t> CountByRule(const LintReport& report) {
  std::vector<std::size_t> counts(kRuleSlots, 0);
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->parent) ++counts[static_cast<std::size_t>(d->rule)];
  }
  return counts;
}

}  // namespace

std::vector<FixEdit> CollectFixes(const std::string& bytes, const LintReport& report, bool unsafe,
                                  std::size_t* unsafeLeft) {
  *unsafeLeft = 0;
  const LineIndex lines(bytes, LineSpan::kContent);
  std::vector<FixEdit> edits;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->fix || d->parent) continue;
    if (!d->fix->safe && !unsafe) {
      ++*unsafeLeft;
      continue;
    }
    AddEditsOf(bytes, lines, *d, &edits);
  }
  SortEdits(&edits);
  return edits;
}

std::vector<FixEdit> FixEditsOf(const std::string& bytes, const LineIndex& lines, const Diagnostic& d) {
  std::vector<FixEdit> edits;
  if (d.fix) AddEditsOf(bytes, lines, d, &edits);
  SortEdits(&edits);
  return edits;
}

std::string DescribeFix(std::string_view before, std::string_view after) {
  if (before.empty()) return "insert \"" + Escaped(after) + "\"";
  if (after.empty()) return "remove \"" + Escaped(before) + "\"";
  return "replace \"" + Escaped(before) + "\" with \"" + Escaped(after) + "\"";
}

std::string MendInTurns(const std::string& bytes, const LintOptions* options, bool unsafe, std::size_t* applied,
                        std::size_t* unsafeLeft) {
  std::string mended = bytes;
  *applied = 0;
  *unsafeLeft = 0;
  for (int turn = 0; turn <= kMostFixTurns; ++turn) {
    LintReport report{};
    {
      OwnedCatalogue scratch;
      LoadAndLintDataFile(scratch, mended.data(), mended.size(), &report, options);
    }
    KeepFixesThatMend(mended, &report, options);
    const std::vector<FixEdit> edits = CollectFixes(mended, report, unsafe, unsafeLeft);
    ReleaseLintReport(&report);
    // The last turn only counts what is left.
    if (edits.empty() || turn == kMostFixTurns) break;
    std::size_t made = 0;
    mended = ApplyFixes(mended, edits, &made);
    *applied += made;
  }
  return mended;
}

void KeepFixesThatMend(const std::string& bytes, LintReport* report, const LintOptions* options) {
  bool anyFix = false;
  for (const Diagnostic* d = report->first; d && !anyFix; d = d->next) anyFix = d->fix && !d->parent;
  if (!report->complete || !anyFix) return;
  const LineIndex lines(bytes, LineSpan::kContent);
  const std::vector<std::size_t> before = CountByRule(*report);
  std::size_t tried = 0;
  for (Diagnostic* d = report->first; d; d = d->next) {
    if (!d->fix || d->parent) continue;
    if (tried == kMostFixesTried || bytes.size() > kLargestRelinted ||
        (tried + 1) * bytes.size() > kMostBytesRelinted) {
      if (!d->fix->safe) d->fix = nullptr;
      continue;
    }
    ++tried;
    std::vector<FixEdit> edits;
    AddEditsOf(bytes, lines, *d, &edits);
    SortEdits(&edits);
    std::size_t applied = 0;
    const std::string mended = ApplyFixes(bytes, edits, &applied);
    LintReport after{};
    OwnedCatalogue scratch;
    LoadAndLintDataFile(scratch, mended.data(), mended.size(), &after, options);
    // Its diagnostic is gone from its line, and no rule has more than it had
    // (its own may show the same mistake again further on).
    bool mends = after.complete && applied != 0;
    for (const Diagnostic* a = after.first; a && mends; a = a->next) {
      mends = a->parent || a->rule != d->rule || a->line != d->line;
    }
    if (mends) {
      const std::vector<std::size_t> counts = CountByRule(after);
      const auto rule = static_cast<std::size_t>(d->rule);
      for (std::size_t r = 0; r < kRuleSlots && mends; ++r) mends = r == rule || counts[r] <= before[r];
      mends = mends && counts[rule] <= before[rule];
    }
    ReleaseLintReport(&after);
    if (!mends) d->fix = nullptr;
  }
}

std::string ApplyFixes(const std::string& bytes, const std::vector<FixEdit>& edits, std::size_t* applied) {
  *applied = 0;
  std::string out;
  out.reserve(bytes.size());
  std::size_t done = 0;
  bool any = false;
  for (const FixEdit& edit : edits) {
    // Overlapping or touching the last one: the next turn sees it afresh.
    if (any && edit.start < done) continue;
    out.append(bytes, done, edit.start - done);
    out += edit.text;
    done = edit.end;
    any = true;
    ++*applied;
  }
  out.append(bytes, done, std::string::npos);
  return out;
}

std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after) {
  const std::vector<std::string_view> a = SplitLines(before);
  const std::vector<std::string_view> b = SplitLines(after);
  const std::vector<LineEdit> edits = LineEdits(a, b);
  // Lines of each text before each edit, for the hunks' line numbers.
  std::vector<std::size_t> aAt{0};
  std::vector<std::size_t> bAt{0};
  for (const LineEdit e : edits) {
    aAt.push_back(aAt.back() + (e != LineEdit::kAdded));
    bAt.push_back(bAt.back() + (e != LineEdit::kRemoved));
  }
  std::string diff;
  std::size_t shownTo = 0;
  for (std::size_t i = 0; i < edits.size();) {
    if (edits[i] == LineEdit::kSame) {
      ++i;
      continue;
    }
    // A hunk: from the context before this change to the context after the
    // last change that lies close enough to join it.
    const std::size_t first = std::max(shownTo, i >= kDiffContext ? i - kDiffContext : 0);
    std::size_t lastChange = i;
    for (std::size_t k = i; k < edits.size() && k <= lastChange + 2 * kDiffContext; ++k) {
      if (edits[k] != LineEdit::kSame) lastChange = k;
    }
    const std::size_t end = std::min(edits.size(), lastChange + kDiffContext + 1);
    const std::size_t aLength = aAt[end] - aAt[first];
    const std::size_t bLength = bAt[end] - bAt[first];
    if (diff.empty()) diff = "--- " + name + "\n+++ " + name + "\n";
    // An empty range names the line after which it stands.
    diff += "@@ -" + std::to_string(aAt[first] + (aLength ? 1 : 0)) + "," + std::to_string(aLength) + " +" +
            std::to_string(bAt[first] + (bLength ? 1 : 0)) + "," + std::to_string(bLength) + " @@\n";
    // Context, then each run of changed lines as removed and added.
    for (std::size_t k = first; k < end;) {
      if (edits[k] == LineEdit::kSame) {
        AppendDiffLine(' ', a[aAt[k]], &diff);
        ++k;
        continue;
      }
      std::size_t run = k;
      while (run < end && edits[run] != LineEdit::kSame) ++run;
      for (std::size_t r = k; r < run; ++r) {
        if (edits[r] == LineEdit::kRemoved) AppendDiffLine('-', a[aAt[r]], &diff);
      }
      for (std::size_t r = k; r < run; ++r) {
        if (edits[r] == LineEdit::kAdded) AppendDiffLine('+', b[bAt[r]], &diff);
      }
      k = run;
    }
    shownTo = i = end;
  }
  return diff;
}
