#include "tool/lint/fix/fixer.h"

#include <algorithm>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/text/line_index.h"
#include "tool/text/text_form.h"

namespace {

constexpr std::size_t kDiffContext = 3;
// Past this many the search would cost more than showing the lines replaced.
constexpr int kMostDiffEdits = 1000;

// Every CR CR LF's extra CR: the reader keeps it at the end of its line.
void AddCrCrEdits(const std::string& bytes, std::size_t fix, std::vector<FixEdit>* edits) {
  const std::size_t mark = bytes.find('\x1a');
  const std::size_t end = mark == std::string::npos ? bytes.size() : mark;
  for (std::size_t at = bytes.find("\r\r\n"); at != std::string::npos && at < end; at = bytes.find("\r\r\n", at + 2)) {
    edits->push_back(FixEdit{at, at + 1, "", fix});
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
void AddEditsOf(const std::string& bytes, const LineIndex& lines, const Diagnostic& d, std::size_t which,
                std::vector<FixEdit>* edits) {
  if (d.rule == RuleId::kLineEnds) {
    AddCrCrEdits(bytes, which, edits);
    return;
  }
  std::size_t lineStart;
  const DiagnosticFix& fix = *d.fix;
  if (fix.column == 0 || !lines.Start(fix.line, &lineStart)) return;
  const std::size_t start = lineStart + fix.column - 1;
  const std::size_t end = lineStart + std::max(fix.endColumn, fix.column) - 1;
  if (end > bytes.size()) return;
  edits->push_back(FixEdit{start, end, fix.text, which});
}

void SortEdits(std::vector<FixEdit>* edits) {
  std::stable_sort(edits->begin(), edits->end(), [](const FixEdit& a, const FixEdit& b) { return a.start < b.start; });
}

// A finding as the proof weighs it: where it stands, and its rule.
struct Finding {
  std::uint32_t line;
  std::uint32_t rule;
};

std::vector<Finding> Sorted(std::vector<Finding> findings) {
  std::sort(findings.begin(), findings.end(),
            [](const Finding& a, const Finding& b) { return a.line != b.line ? a.line < b.line : a.rule < b.rule; });
  return findings;
}

// Everything the report found, in line order: its diagnostics, their
// notes of consequences and the warnings claims left out.
std::vector<Finding> FindingsOf(const LintReport& report) {
  std::vector<Finding> findings;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    findings.push_back(Finding{d->line, static_cast<std::uint32_t>(d->rule)});
  }
  for (const LeftOutFinding* f = report.leftOut; f; f = f->next) {
    findings.push_back(Finding{f->line, static_cast<std::uint32_t>(f->rule)});
  }
  return Sorted(std::move(findings));
}

// Its errors, notes left out, in line order.
std::vector<Finding> ErrorsOf(const LintReport& report) {
  std::vector<Finding> errors;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->parent && d->severity == Severity::kError)
      errors.push_back(Finding{d->line, static_cast<std::uint32_t>(d->rule)});
  }
  return Sorted(std::move(errors));
}

// Whether the report shows the reader's failure.
bool ShowsLoadFailure(const std::vector<Finding>& findings) {
  for (const Finding& f : findings) {
    if (IsLoadFailureRule(static_cast<RuleId>(f.rule))) return true;
  }
  return false;
}

// The keys of the findings on lines first to last, sorted.
std::vector<std::uint32_t> KeysOn(const std::vector<Finding>& findings, std::uint32_t first, std::uint32_t last) {
  auto from = std::lower_bound(findings.begin(), findings.end(), first,
                               [](const Finding& f, std::uint32_t line) { return f.line < line; });
  std::vector<std::uint32_t> keys;
  for (; from != findings.end() && from->line <= last; ++from) keys.push_back(from->rule);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Whether `after` holds no key more often than `before`.
bool NoneAdded(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
  std::size_t b = 0;
  for (const std::uint32_t key : after) {
    while (b < before.size() && before[b] < key) ++b;
    if (b == before.size() || before[b] != key) return false;
    ++b;
  }
  return true;
}

// Lines first to last of a file.
struct JudgedLines {
  std::uint32_t first;
  std::uint32_t last;
};

// One fix on trial: its edits, and the lines it is judged by.
struct Trial {
  Diagnostic* d;
  std::vector<FixEdit> edits;
  JudgedLines scope;  // of the file before the fix
  bool holds;
  bool besideOthers;  // judged so far only beside other fixes, which may have been what failed it
};

// Fixes judged as one: a fix alone, or those of one section that mend only
// together (a comment's "=" and a last line without its line end).
struct Unit {
  std::vector<Trial*> trials;
  JudgedLines scope;
};

// A timing body's values hang together, so a fix in a timing section is
// judged by the whole section; any other by its own lines. A body is
// shorter than the reader's buffer, so its header is near.
JudgedLines ScopeOf(const LineIndex& lines, std::uint32_t line) {
  std::uint32_t header = 0;
  std::size_t walked = 0;
  for (std::uint32_t n = line; n >= 1 && walked <= kScratchSize; --n) {
    const std::string_view text = lines.Content(n);
    if (text.empty() && n != line) break;
    if (!text.empty() && text[0] == '[') {
      if (text.size() > 1 && text[1] == 'T') header = n;
      break;
    }
    walked += text.size() + 1;
  }
  if (header == 0) return JudgedLines{line, line};
  std::uint32_t last = line;
  while (last < lines.Count() && !lines.Content(last + 1).empty() && lines.Content(last + 1)[0] != '[') ++last;
  return JudgedLines{header, last};
}

// Where line `line` of the file before the edits stands after them.
std::uint32_t LineAfter(const LineIndex& lines, const std::vector<const FixEdit*>& edits,
                        const std::vector<long>& lineShift, std::uint32_t line) {
  std::size_t start = 0;
  if (line == 0 || !lines.Start(line, &start)) return line;
  // The edits that end before the line starts move it.
  const auto before =
      std::upper_bound(edits.begin(), edits.end(), start, [](std::size_t at, const FixEdit* e) { return at < e->end; });
  const long shift = before == edits.begin() ? 0 : lineShift[static_cast<std::size_t>(before - edits.begin()) - 1];
  return static_cast<std::uint32_t>(static_cast<long>(line) + shift);
}

}  // namespace

std::vector<FixEdit> CollectFixes(const std::string& bytes, const LintReport& report, bool unsafe,
                                  std::size_t* unsafeLeft) {
  *unsafeLeft = 0;
  const LineIndex lines(bytes, LineSpan::kContent);
  std::vector<FixEdit> edits;
  std::size_t fixes = 0;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    if (!d->fix || d->parent) continue;
    if (!d->fix->safe && !unsafe) {
      ++*unsafeLeft;
      continue;
    }
    AddEditsOf(bytes, lines, *d, fixes++, &edits);
  }
  SortEdits(&edits);
  return edits;
}

std::vector<FixEdit> FixEditsOf(const std::string& bytes, const LineIndex& lines, const Diagnostic& d) {
  std::vector<FixEdit> edits;
  if (d.fix) AddEditsOf(bytes, lines, d, 0, &edits);
  SortEdits(&edits);
  return edits;
}

std::string DescribeFix(std::string_view before, std::string_view after) {
  if (before.empty()) return "insert \"" + Escaped(after) + "\"";
  if (after.empty()) return "remove \"" + Escaped(before) + "\"";
  return "replace \"" + Escaped(before) + "\" with \"" + Escaped(after) + "\"";
}

namespace {

// A version of the file as --fix weighs it: whether it loads, and its errors by rule.
struct Linted {
  LintReport report{};
  bool loaded = false;
  std::vector<std::size_t> errors;
};

void Lint(const std::string& bytes, const LintOptions* options, Linted* linted) {
  {
    OwnedCatalogue scratch;
    linted->loaded = LoadAndLintDataFile(scratch, bytes.data(), bytes.size(), &linted->report, options);
  }
  linted->errors.assign(kRuleSlots, 0);
  for (const Diagnostic* d = linted->report.first; d; d = d->next) {
    if (!d->parent && d->severity == Severity::kError) ++linted->errors[static_cast<std::size_t>(d->rule)];
  }
}

// Whether `after` keeps what `before` had: its load, and no more errors of any rule.
// A file that did not load may stop at a later line instead, which its
// warnings foretold: then only the number of errors counts.
bool Holds(const Linted& before, const Linted& after) {
  if (!after.report.complete || (before.loaded && !after.loaded)) return false;
  std::size_t errorsBefore = 0;
  std::size_t errorsAfter = 0;
  for (std::size_t r = 0; r < kRuleSlots; ++r) {
    if (before.loaded && after.errors[r] > before.errors[r]) return false;
    errorsBefore += before.errors[r];
    errorsAfter += after.errors[r];
  }
  return errorsAfter <= errorsBefore;
}

}  // namespace

std::string MendInTurns(const std::string& bytes, const LintOptions* options, bool unsafe, std::size_t* applied,
                        std::size_t* unsafeLeft, std::size_t* left) {
  std::string mended = bytes;
  *applied = 0;
  *unsafeLeft = 0;
  *left = 0;
  Linted now;
  Lint(mended, options, &now);
  for (int turn = 0; turn <= kMostFixTurns; ++turn) {
    KeepFixesThatMend(mended, &now.report, options);
    const std::vector<FixEdit> edits = CollectFixes(mended, now.report, unsafe, unsafeLeft);
    std::size_t fixes = 0;
    for (const FixEdit& e : edits) fixes = std::max(fixes, e.fix + 1);
    *left = fixes;
    // The last turn only counts what is left.
    if (edits.empty() || turn == kMostFixTurns) break;
    // Each fix was proven alone or beside others on other lines; made
    // together they may still clash (two names that become one), so the
    // first half of them is taken while the whole would add an error.
    std::size_t made = 0;
    std::string candidate;
    Linted next;
    for (std::size_t take = fixes; take != 0; take /= 2) {
      std::vector<FixEdit> taken;
      for (const FixEdit& e : edits) {
        if (e.fix < take) taken.push_back(e);
      }
      candidate = ApplyFixes(mended, taken, &made);
      ReleaseLintReport(&next.report);
      Lint(candidate, options, &next);
      if (Holds(now, next)) break;
      made = 0;
    }
    if (made == 0) {
      ReleaseLintReport(&next.report);
      break;
    }
    ReleaseLintReport(&now.report);
    now = std::move(next);
    next.report = LintReport{};
    mended = std::move(candidate);
    *applied += made;
    *left = 0;
  }
  ReleaseLintReport(&now.report);
  return mended;
}

namespace {

// What the proof has to go on: the file, its lines and what its lint found.
struct Proof {
  const std::string& bytes;
  const LineIndex& lines;
  const std::vector<Finding>& before;        // everything found
  const std::vector<Finding>& errorsBefore;  // the errors
  bool loadedBefore;
  const LintOptions* options;
  std::size_t relints;
};

// Lints the file with the batch's fixes made, and holds each unit whose
// fixes mend their own diagnostics and add none on its lines. A batch whose
// fixes together add an error elsewhere, or stop a file that loaded from
// loading, is tried again in halves. Units left when the relints run out
// do not hold.
void TryBatch(Proof& proof, const std::vector<Unit*>& batch) {
  if (batch.empty() || proof.relints == kMostRelints) return;
  ++proof.relints;
  std::vector<FixEdit> edits;
  std::size_t fixes = 0;
  for (const Unit* unit : batch) {
    for (const Trial* trial : unit->trials) {
      edits.insert(edits.end(), trial->edits.begin(), trial->edits.end());
      ++fixes;
    }
  }
  SortEdits(&edits);
  std::size_t applied = 0;
  const std::string mended = ApplyFixes(proof.bytes, edits, &applied);
  LintReport after{};
  bool loadedAfter = false;
  {
    OwnedCatalogue scratch;
    loadedAfter = LoadAndLintDataFile(scratch, mended.data(), mended.size(), &after, proof.options);
  }
  const bool complete = after.complete && applied == fixes;
  const std::vector<Finding> found = FindingsOf(after);
  const std::vector<Finding> errorsAfter = ErrorsOf(after);
  ReleaseLintReport(&after);
  // How many lines each edit adds, summed in file order.
  std::vector<const FixEdit*> ordered;
  std::vector<long> lineShift;
  long shift = 0;
  for (const FixEdit& e : edits) {
    shift += static_cast<long>(std::count(e.text.begin(), e.text.end(), '\n')) -
             static_cast<long>(std::count(proof.bytes.begin() + static_cast<long>(e.start),
                                          proof.bytes.begin() + static_cast<long>(e.end), '\n'));
    ordered.push_back(&e);
    lineShift.push_back(shift);
  }
  const auto lineAfter = [&](std::uint32_t line) { return LineAfter(proof.lines, ordered, lineShift, line); };
  // Errors outside the batch's lines: none more of any rule than before.
  const auto outside = [&batch](std::uint32_t line, const auto& toScope) {
    for (const Unit* unit : batch) {
      if (line >= toScope(unit->scope.first) && line <= toScope(unit->scope.last)) return false;
    }
    return true;
  };
  std::vector<std::uint32_t> outsideBefore;
  std::vector<std::uint32_t> outsideAfter;
  for (const Finding& f : proof.errorsBefore) {
    if (outside(f.line, [](std::uint32_t line) { return line; })) outsideBefore.push_back(f.rule);
  }
  for (const Finding& f : errorsAfter) {
    if (outside(f.line, lineAfter)) outsideAfter.push_back(f.rule);
  }
  std::sort(outsideBefore.begin(), outsideBefore.end());
  std::sort(outsideAfter.begin(), outsideAfter.end());
  // A file that did not load may stop at a later line instead, which its
  // warnings foretold: then only the number of errors counts.
  const bool fewerErrors =
      proof.loadedBefore ? NoneAdded(outsideBefore, outsideAfter) : errorsAfter.size() <= proof.errorsBefore.size();
  const bool whole = complete && (loadedAfter || !proof.loadedBefore) && fewerErrors;
  if (!whole) {
    if (batch.size() == 1) return;
    const auto middle = batch.begin() + static_cast<long>(batch.size() / 2);
    TryBatch(proof, std::vector<Unit*>(batch.begin(), middle));
    TryBatch(proof, std::vector<Unit*>(middle, batch.end()));
    return;
  }
  // A file that loads at last shows what its load hid: only errors count then.
  const std::vector<Finding>& judged = loadedAfter && !proof.loadedBefore ? errorsAfter : found;
  for (Unit* unit : batch) {
    // Each finding is gone from its line, as a diagnostic or a consequence.
    bool mends = true;
    for (const Trial* trial : unit->trials) {
      const std::uint32_t own = lineAfter(trial->d->line);
      for (const std::uint32_t rule : KeysOn(found, own, own)) {
        mends = mends && rule != static_cast<std::uint32_t>(trial->d->rule);
      }
    }
    const std::uint32_t first = lineAfter(unit->scope.first);
    const std::uint32_t last = lineAfter(unit->scope.last + 1) - 1;
    mends = mends && NoneAdded(KeysOn(proof.before, unit->scope.first, unit->scope.last), KeysOn(judged, first, last));
    for (Trial* trial : unit->trials) {
      trial->holds = mends;
      trial->besideOthers = batch.size() > 1;
    }
  }
}

// The units in batches whose lines do not meet, each judged by one relint:
// a unit goes into the first batch it fits, so that a file's fixes take a few.
void TryUnits(Proof& proof, std::vector<Unit>& units) {
  std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.scope.first < b.scope.first; });
  std::vector<std::vector<Unit*>> batches;
  std::vector<std::uint32_t> batchEnds;  // the last line each batch reaches
  for (Unit& unit : units) {
    std::size_t b = 0;
    while (b < batches.size() && batchEnds[b] >= unit.scope.first) ++b;
    if (b == batches.size()) {
      batches.emplace_back();
      batchEnds.push_back(0);
    }
    batches[b].push_back(&unit);
    batchEnds[b] = unit.scope.last;
  }
  for (const std::vector<Unit*>& batch : batches) TryBatch(proof, batch);
}

}  // namespace

void KeepFixesThatMend(const std::string& bytes, LintReport* report, const LintOptions* options) {
  bool anyFix = false;
  for (const Diagnostic* d = report->first; d && !anyFix; d = d->next) anyFix = d->fix && !d->parent;
  if (!report->complete || !anyFix) return;
  const LineIndex lines(bytes, LineSpan::kContent);
  std::vector<Trial> trials;
  for (Diagnostic* d = report->first; d; d = d->next) {
    if (!d->fix || d->parent) continue;
    Trial trial{d, {}, JudgedLines{0, 0}, false, false};
    AddEditsOf(bytes, lines, *d, trials.size(), &trial.edits);
    SortEdits(&trial.edits);
    if (trial.edits.empty() || bytes.size() > kLargestRelinted) {
      d->fix = nullptr;
      continue;
    }
    for (std::size_t i = 0; i < trial.edits.size(); ++i) {
      const JudgedLines scope = ScopeOf(lines, lines.LineOf(trial.edits[i].start));
      trial.scope.first = i == 0 ? scope.first : std::min(trial.scope.first, scope.first);
      trial.scope.last = std::max(trial.scope.last, scope.last);
    }
    if (d->line != 0) trial.scope.first = std::min(trial.scope.first, d->line);
    trial.scope.last = std::max(trial.scope.last, d->line);
    trials.push_back(std::move(trial));
  }
  const std::vector<Finding> before = FindingsOf(*report);
  const std::vector<Finding> errorsBefore = ErrorsOf(*report);
  Proof proof{bytes, lines, before, errorsBefore, !ShowsLoadFailure(before), options, 0};
  std::vector<Unit> alone;
  for (Trial& trial : trials) alone.push_back(Unit{{&trial}, trial.scope});
  TryUnits(proof, alone);
  // A fix that failed beside others on other lines (a name another fix made
  // the same) is judged again by itself.
  for (Unit& unit : alone) {
    if (!unit.trials[0]->holds && unit.trials[0]->besideOthers) TryBatch(proof, {&unit});
  }
  // The fixes of one section that did not hold alone, tried together.
  std::vector<Trial*> failed;
  for (Trial& trial : trials) {
    if (!trial.holds) failed.push_back(&trial);
  }
  std::stable_sort(failed.begin(), failed.end(),
                   [](const Trial* a, const Trial* b) { return a->scope.first < b->scope.first; });
  std::vector<Unit> together;
  for (Trial* trial : failed) {
    if (!together.empty() && together.back().scope.first == trial->scope.first) {
      together.back().trials.push_back(trial);
      together.back().scope.last = std::max(together.back().scope.last, trial->scope.last);
    } else {
      together.push_back(Unit{{trial}, trial->scope});
    }
  }
  together.erase(std::remove_if(together.begin(), together.end(), [](const Unit& u) { return u.trials.size() < 2; }),
                 together.end());
  TryUnits(proof, together);
  for (const Trial& trial : trials) {
    if (!trial.holds) trial.d->fix = nullptr;
  }
}

std::string ApplyFixes(const std::string& bytes, const std::vector<FixEdit>& edits, std::size_t* applied) {
  *applied = 0;
  std::string out;
  out.reserve(bytes.size());
  std::size_t done = 0;
  bool any = false;
  std::vector<bool> made;
  for (const FixEdit& edit : edits) {
    // Overlapping or touching the last one: the next turn sees it afresh.
    if (any && edit.start < done) continue;
    out.append(bytes, done, edit.start - done);
    out += edit.text;
    done = edit.end;
    any = true;
    if (edit.fix >= made.size()) made.resize(edit.fix + 1, false);
    if (!made[edit.fix]) ++*applied;
    made[edit.fix] = true;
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
