/*
 * Turns the fixes that a lint report offers into byte edits, applies them to a text and shows a
 * change as a unified diff. CollectFixes translates lines and columns into byte offsets and sorts
 * the edits by start, an order ApplyFixes needs to copy the text between them in one pass.
 * UnifiedDiff is independent of the edits: it takes two texts and compares the lines at equal
 * positions.
 */
#include "tool/fixer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kLineEndsCode[] = "line-ends";
constexpr std::size_t kDiffContext = 3;

// Where each line starts, as the reader numbers lines: at each LF.
std::vector<std::size_t> LineStarts(const std::string& bytes) {
  // A final line feed opens one more, empty line: "a\n" gives the starts 0 and 2.
  std::vector<std::size_t> starts{0};
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  return starts;
}

// Every CR CR LF's extra CR: the reader keeps it at the end of its line.
void AddCrCrEdits(const std::string& bytes, std::vector<FixEdit>* edits) {
  const std::size_t mark = bytes.find('\x1a');
  const std::size_t end = mark == std::string::npos ? bytes.size() : mark;
  // Only matches before the first 0x1A byte count. In CR CR CR LF the match begins at the second
  // CR, so one pass removes one CR.
  for (std::size_t at = bytes.find("\r\r\n"); at != std::string::npos && at < end; at = bytes.find("\r\r\n", at + 2)) {
    edits->push_back(FixEdit{at, at + 1, ""});
  }
}

// The lines of text, each with its line feed.
std::vector<std::string_view> SplitLines(const std::string& text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.emplace_back(text.data() + at, next - at);
    at = next;
  }
  return lines;
}

void AppendDiffLine(char mark, std::string_view line, std::string* diff) {
  *diff += mark;
  diff->append(line.data(), line.size());
  if (line.empty() || line.back() != '\n') *diff += "\n\\ No newline at end of file\n";
}

}  // namespace

std::vector<FixEdit> CollectFixes(const std::string& bytes, const LintReport& report, bool unsafe,
                                  std::size_t* unsafeLeft) {
  *unsafeLeft = 0;
  const std::vector<std::size_t> starts = LineStarts(bytes);
  std::vector<FixEdit> edits;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->fixText || d->parent) continue;
    if (!d->fixSafe && !unsafe) {
      ++*unsafeLeft;
      continue;
    }
    if (std::strcmp(d->code, kLineEndsCode) == 0) {
      // Covers the whole text at once. A second diagnostic of this code would add the same edits
      // again, and ApplyFixes skips those because they start before the end of the first.
      AddCrCrEdits(bytes, &edits);
      continue;
    }
    if (d->fixLine == 0 || d->fixLine > starts.size() || d->fixColumn == 0) continue;
    const std::size_t start = starts[d->fixLine - 1] + d->fixColumn - 1;
    // Columns count from 1 and the end is exclusive: on a line starting at byte 20, columns 5 to 8
    // give bytes 24 to 27. An end column below the start gives an empty range, which makes the
    // edit an insertion.
    const std::size_t end = starts[d->fixLine - 1] + std::max(d->fixEndColumn, d->fixColumn) - 1;
    if (end > bytes.size()) continue;
    edits.push_back(FixEdit{start, end, d->fixText});
  }
  std::stable_sort(edits.begin(), edits.end(), [](const FixEdit& a, const FixEdit& b) { return a.start < b.start; });
  return edits;
}

// The edits must be sorted by start and end within the text. With "abcdef", replacing bytes 1 to 3
// by X and 2 to 4 by Y gives "aXdef" and a count of 1, as the second starts inside the first.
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
  const std::size_t count = std::max(a.size(), b.size());
  // Lines are not realigned: after an inserted line, the following ones are compared with their
  // shifted neighbours and mostly show as changed.
  auto differs = [&](std::size_t i) { return i >= a.size() || i >= b.size() || a[i] != b[i]; };
  std::string diff;
  for (std::size_t i = 0; i < count;) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    // A hunk: from the context before the first change to the context after the last close one.
    const std::size_t first = i >= kDiffContext ? i - kDiffContext : 0;
    std::size_t last = i;
    // Changes join one hunk while their contexts would overlap. With the last change at index 10
    // the search runs to 16 and the hunk ends before 14; the next change is at 17 or later, so its
    // context starts at 14 at the earliest.
    for (std::size_t k = i; k < count && k <= last + 2 * kDiffContext; ++k) {
      if (differs(k)) last = k;
    }
    const std::size_t end = std::min(count, last + kDiffContext + 1);
    const std::size_t aEnd = std::min(end, a.size());
    const std::size_t bEnd = std::min(end, b.size());
    if (diff.empty()) diff = "--- " + name + "\n+++ " + name + "\n";
    // Both sides start at the same line number because lines are paired by position; only the
    // counts can differ.
    diff += "@@ -" + std::to_string(first + 1) + "," + std::to_string(aEnd - first) + " +" + std::to_string(first + 1) +
            "," + std::to_string(bEnd - first) + " @@\n";
    // Context, then each run of changed lines as removed and added.
    std::string hunk;
    for (std::size_t k = first; k < end;) {
      if (!differs(k)) {
        AppendDiffLine(' ', a[k], &hunk);
        ++k;
        continue;
      }
      std::size_t run = k;
      while (run < end && differs(run)) ++run;
      for (std::size_t r = k; r < run; ++r) {
        if (r < a.size()) AppendDiffLine('-', a[r], &hunk);
      }
      for (std::size_t r = k; r < run; ++r) {
        if (r < b.size()) AppendDiffLine('+', b[r], &hunk);
      }
      k = run;
    }
    diff += hunk;
    i = end;
  }
  return diff;
}
