// Rules over monitor sections and what the monitors name.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/data_file.h"
#include "settings/settings_store.h"
#include "tool/lint/growable.h"
#include "tool/lint/hidden_names.h"
#include "tool/lint/rules.h"
#include "tool/lint/text_facts.h"
#include "tool/lint/timing_suggestion.h"
#include "tool/lint/timing_values.h"
#include "tool/timings/mode_text.h"

namespace {

// Beyond this many timings a nearest name costs more than it is worth.

struct AcceptContext {
  std::uint32_t refresh;
};

// The decoded record is dropped: only the verdict counts. The context must point to an
// AcceptContext, since the cast cannot check it.
bool AcceptsAtRefresh(void* context, const char* block) {
  CrtTimingRecord record;
  return DecodeCrtTiming(block, static_cast<AcceptContext*>(context)->refresh, &record) == TimingDecode::kAccepted;
}

// Runs ahead of a walk over every mode line in file order and fetches the
// timing record of the line kAhead lines further on: the records lie at
// random in memory, and each would otherwise be waited for in turn.
class TimingPrefetch {
 public:
  explicit TimingPrefetch(const Catalogue& catalogue) : monitor_(FirstMonitor(catalogue)) {
    for (std::size_t i = 0; i < kAhead; ++i) Next();
  }
  // The walk has moved one line on.
  void Next() {
    while (monitor_ && at_ == monitor_->modes.count) {
      monitor_ = monitor_->next;
      at_ = 0;
    }
    if (!monitor_) return;
    __builtin_prefetch(monitor_->modes.refs[at_++].Timing());
  }

 private:
  static constexpr std::size_t kAhead = 16;
  const MonitorEntry* monitor_;
  std::uint32_t at_ = 0;
};

// One bit per line of the file. The reader gives each timing the line of
// its section header, so a set of lines stands for a set of the
// Catalogue's timings: a mark array, where a search by pointer would sort.
class LineMarks {
 public:
  ~LineMarks() { HeapRelease(words_); }
  // Room for every timing's line; false when memory ran out.
  bool ForTimings(const Catalogue& catalogue) {
    std::uint32_t last = 0;
    for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) last = std::max(last, t->line);
    const std::size_t words = last / kBits + 1;
    words_ = static_cast<std::uint64_t*>(HeapTake(words * sizeof(std::uint64_t)));
    if (words_) std::memset(words_, 0, words * sizeof(std::uint64_t));
    return words_ != nullptr;
  }
  void Mark(const TimingEntry& timing) { words_[timing.line / kBits] |= Bit(timing.line); }
  bool Marked(std::uint32_t line) const { return (words_[line / kBits] & Bit(line)) != 0; }
  bool Marked(const TimingEntry& timing) const { return Marked(timing.line); }

 private:
  static constexpr std::uint32_t kBits = 64;
  // The 1 is made 64 bits wide before the shift, since the shift goes up to 63 and would overflow
  // an int.
  static std::uint64_t Bit(std::uint32_t line) { return std::uint64_t{1} << (line % kBits); }
  std::uint64_t* words_ = nullptr;
};

}  // namespace

const char* FileLineEnd(const FileFacts& file) { return file.lineEnds.crLineFeeds != 0 ? "\r\n" : "\n"; }

void CheckUnendedMonitor(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    if (line.laterPiece || !IsSectionHeader(line.raw)) continue;
    const std::uint32_t last = monitor.cutOffLine ? monitor.cutOffLine : monitor.lines[monitor.lineCount - 1].line;
    Message m;
    // A line of blanks just before, meant as the empty line, is the mistake.
    const ModeLineFacts* blanks = i > 0 ? &monitor.lines[i - 1] : nullptr;
    if (blanks && !blanks->laterPiece && blanks->line + 1 == line.line && !blanks->raw.empty() &&
        IsBlankLine(blanks->raw)) {
      m.Add("a line of only blanks ends no section: "_static)
          .Quote(line.raw)
          .Add(" after it is read as a mode line of "_static);
      m.Add("monitor "_static)
          .Quote(monitor.name)
          .Add(", and every line of its section with it: make the line empty"_static);
      const Diagnostic* d =
          report.Report(RuleId::kUnendedSection, Span(blanks->line, blanks->column, blanks->raw.size()), m);
      report.Fix(d, "", false);
      report.Claim(d, blanks->line, last, ClaimKind::kErrorsOnly);
      return;
    }
    m.Quote(line.raw).Add(" is read as a mode line of monitor "_static).Quote(monitor.name);
    m.Add(", and every line of its section with it: only an empty line ends a section"_static);
    m.Add(": end the monitor with an empty line"_static);
    report.Claim(report.Report(RuleId::kUnendedSection, Span(line.line, line.column, line.raw.size()), m), line.line,
                 last, ClaimKind::kErrorsOnly);
    return;
  }
}

void CheckEmptyMonitor(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || monitor.modes != 0) return;
  Message m;
  if (EqualsIgnoreCase(monitor.nameKey, "Mode")) {
    // No name line: the first mode line was taken for it.
    m.Add("monitor "_static)
        .Quote(monitor.name)
        .Add(" has no name line: the reader takes the line after [M] for it, so this mode line names the monitor "
             "and the monitor lists no mode; put a Name= line first"_static);
    report.Report(RuleId::kEmptyMonitor, Span(monitor.nameLine, 1, monitor.nameLineLength), m);
    return;
  }
  m.Add("monitor "_static).Quote(monitor.name).Add(" has no mode lines"_static);
  if (monitor.lineCount != 0) {
    m.Add(": its lines have no \"=\" value"_static);
  } else if (monitor.end == SectionEnd::kEmptyLine) {
    m.Add(": the empty line after its name line ends the section"_static);
  } else if (monitor.end == SectionEnd::kCutOffLine) {
    m.Add(": its one mode line has no line end at the end of the file"_static);
  } else {
    m.Add(": the file ends after its name line"_static);
  }
  report.Report(RuleId::kEmptyMonitor, Span(monitor.headerLine, 1, monitor.headerLength), m);
}

void CheckEmptyName(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || !monitor.name.empty()) return;
  Message m;
  m.Add("the monitor's name is empty: the dialog lists an empty line for it, and OK refuses it"_static);
  report.Report(RuleId::kEmptyName, Span(monitor.nameLine, 1, monitor.nameLineLength), m);
}

void CheckNameTrailingBlank(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || !EndsInBlank(monitor.name)) return;
  Message m;
  AddEndsInBlanks(m.Add("monitor name "_static).Quote(monitor.name), monitor.name);
  report.Fix(
      report.Report(RuleId::kTrailingBlank, TrailingBlanks(monitor.nameLine, monitor.nameColumn, monitor.name), m), "",
      false);
}

void CheckNameUnclosedQuote(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || monitor.name.empty() || monitor.name.back() != '\n') return;
  Message m;
  m.Add("monitor name "_static)
      .Quote(monitor.name)
      .Add(" has no closing quote: it keeps the line end, which the list shows"_static);
  report.Report(RuleId::kUnclosedQuote,
                Span(monitor.nameLine, monitor.nameColumn - 1, WithoutLineEnd(monitor.name).size() + 1), m);
}

void CheckNameTextAfterQuote(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || monitor.afterQuoteColumn == 0) return;
  // Blanks, and a comment after them, are what a closing quote is for.
  const std::string_view rest = monitor.afterQuote;
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos || rest[first] == ';') return;
  Message m;
  m.Add("monitor name "_static)
      .Quote(monitor.name)
      .Add(" ends at its closing quote: the dialog never shows "_static)
      .Quote(rest.substr(first))
      .Add(", which follows it"_static);
  report.Report(RuleId::kTextAfterQuote,
                Span(monitor.nameLine, monitor.afterQuoteColumn + static_cast<std::uint32_t>(first),
                     rest.size() - first),
                m);
}

void CheckModeUnclosedQuote(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    if (!line.hasText || line.text.empty() || line.text.back() != '\n') continue;
    Message m;
    m.Add("mode text "_static)
        .Quote(line.text)
        .Add(" has no closing quote: it keeps the line end, and names no timing"_static);
    report.Report(RuleId::kUnclosedQuote, Span(line.line, line.textColumn - 1, WithoutLineEnd(line.text).size() + 1),
                  m);
  }
}

void CheckUtf8Name(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  if (!monitor.named || !LooksLikeUtf8(monitor.name)) return;
  Message m;
  m.Add("monitor name "_static).Quote(monitor.name).Add(" is UTF-8 for \""_static).Add(monitor.name);
  m.Add(
      "\": the dialog shows 8-bit text in the system's code page, as the first quote shows it on a Western "
      "system"_static);
  report.Report(RuleId::kUtf8Text, Span(monitor.nameLine, monitor.nameColumn, monitor.name.size()), m);
}

void CheckModeWithoutValue(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    // A section header here is unended-section's.
    if (line.hasText || line.raw.empty() || line.raw[0] == ';' || IsBlankLine(line.raw) || IsSectionHeader(line.raw)) {
      continue;
    }
    Message m;
    m.Quote(line.raw).Add(" adds no mode: a mode line needs \"=\" and a value"_static);
    report.Report(RuleId::kNoValue, Span(line.line, line.column, line.raw.size()), m);
  }
}

void CheckCommentAsMode(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    if (!line.hasText || line.raw.empty() || line.raw[0] != ';') continue;
    Message m;
    m.Add("a line beginning with \";\" inside a monitor section is a mode line, not a comment: it adds mode "_static);
    m.Quote(line.text);
    // What the mode it adds breaks follows from it.
    report.Claim(report.Report(RuleId::kCommentAsMode, Span(line.line, line.column, line.raw.size()), m), line.line,
                 line.line, ClaimKind::kNotes);
  }
}

void CheckForeignComment(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    if (!line.hasText || line.laterPiece || !StartsLikeForeignComment(line.raw)) continue;
    Message m;
    m.Quote(line.raw).Add(" is a mode line, not a comment: it adds mode "_static).Quote(line.text);
    m.Add("; comments begin with \";\", and inside a monitor section not even that"_static);
    report.Claim(report.Report(RuleId::kForeignComment, Span(line.line, line.column, line.raw.size()), m), line.line,
                 line.line, ClaimKind::kNotes);
  }
}

void CheckModeTrailingBlank(const MonitorFacts& monitor, const FileFacts&, Reporter& report) {
  for (std::size_t i = 0; i < monitor.lineCount; ++i) {
    const ModeLineFacts& line = monitor.lines[i];
    if (!line.hasText || !EndsInBlank(line.text)) continue;
    Message m;
    AddEndsInBlanks(m.Add("mode text "_static).Quote(line.text), line.text);
    report.Fix(report.Report(RuleId::kTrailingBlank, TrailingBlanks(line.line, line.textColumn, line.text), m), "",
               false);
  }
}

void CheckMonitorCutOffLine(const MonitorFacts& monitor, const FileFacts& file, Reporter& report) {
  if (monitor.end != SectionEnd::kCutOffLine) return;
  Message m;
  m.Quote(monitor.cutOffText).Add(" is not taken: the last mode line of the file needs its line end"_static);
  const Diagnostic* d =
      report.Report(RuleId::kCutOffLine, Span(monitor.cutOffLine, monitor.cutOffColumn, monitor.cutOffText.size()), m);
  const auto end = monitor.cutOffColumn + static_cast<std::uint32_t>(monitor.cutOffLength);
  report.Fix(d, FileLineEnd(file), true, Location(monitor.cutOffLine, end, end));
}

namespace {

// Joins the two views of one timing: the Catalogue's entry, which the mode lines link to, and the
// header as seen in the file, which knows about shifts and lines.
struct TimingSeen {
  const TimingEntry* timing;
  const Seen* seen;
};

// What shifted the values of one of the monitor's timings of that size.
// The rate after a full timing name's last lower-case x, digits to its end; 0 when none reads.
std::uint32_t NamedRate(std::string_view name) {
  const std::size_t x = name.rfind('x');
  if (x == std::string_view::npos) return 0;
  const char* stop = nullptr;
  const std::uint32_t rate = ReadUnsignedDecimal(name.data() + x + 1, name.data() + name.size(), &stop);
  return stop == name.data() + name.size() ? rate : 0;
}

// Looks among the monitor's timings for one that would have served the default mode but for an
// error already reported. The timings must be sorted by entry address and file.rejections by line,
// since both are searched by halves. A null result with *explained false means that no earlier
// diagnostic accounts for it.
const Diagnostic* DefaultModeCause(const FileFacts& file, const MonitorEntry& monitor, const ModeText& mode,
                                   const TimingSeen* timings, std::size_t count, const Reporter& report,
                                   bool* explained) {
  *explained = false;
  if (count == 0) return nullptr;  // no timing had its values shifted or rejected
  for (const ModeRef& rLine : monitor.modes) {
    const ModeRef* r = &rLine;
    const TimingResolution size = ReadTimingResolution(r->Timing()->name);
    // Only a timing named for the default mode's size could have been chosen for it, so the others
    // cannot be the cause.
    if (size.width != mode.width || size.height != mode.height) continue;
    const TimingSeen* found = std::lower_bound(timings, timings + count, r->Timing(),
                                               [](const TimingSeen& a, const TimingEntry* b) { return a.timing < b; });
    // lower_bound gives the first entry not below the one sought, which may be a different timing
    // or the end; both must be ruled out before found is read.
    if (found == timings + count || found->timing != r->Timing()) continue;
    if (found->seen->shift != ValueShift::kNone) {
      // The first shifted timing of the right size settles the question, and later mode lines are
      // not looked at.
      return ShiftCause(found->seen->shift, found->seen->shiftLine, report, explained);
    }
    // A timing named for the default mode that the commit does not take at it.
    if (NamedRate(found->seen->text) != mode.refresh) continue;
    const TimingRejection* end = file.rejections + file.rejectionCount;
    const TimingRejection* rejection =
        std::lower_bound(file.rejections, end, found->seen->line,
                         [](const TimingRejection& entry, std::uint32_t line) { return entry.line < line; });
    // The same caution as above: the entry found counts only if it is for this very line.
    if (rejection != end && rejection->line == found->seen->line) return rejection->cause;
  }
  return nullptr;
}

}  // namespace

// For each monitor of a file that loads: the timing the commit would choose
// for the file's own DefMode, when that reads as a mode.
// From how many monitors on a DefMode that none of them takes is the DefMode's mistake.
constexpr std::size_t kMonitorsForAStaleDefMode = 2;

void CheckNoDefaultMode(const FileFacts&, const FileFacts& file, Reporter& report) {
  const char* defMode = GetHeaderValue(*file.catalogue, HeaderKey::kDefMode);
  ModeText mode;
  if (!file.loaded || !defMode || !ParseModeText(defMode, &mode)) return;
  // Which timings had their values shifted or were rejected, looked up by the Catalogue's entry.
  TimingSeen* timings = nullptr;
  std::size_t count = 0;
  if (file.anyShift || file.rejectionCount != 0) {
    std::size_t all = 0;
    for (const TimingEntry* t = FirstTiming(*file.catalogue); t; t = t->next) ++all;
    timings = static_cast<TimingSeen*>(HeapTake((all ? all : 1) * sizeof(TimingSeen)));
    if (!timings) {
      report.SetOutOfMemory();
      return;
    }
    const Seen* seen = file.timings;
    for (const TimingEntry* t = FirstTiming(*file.catalogue); t && seen; t = t->next, seen = seen->next) {
      timings[count++] = TimingSeen{t, seen};
    }
    std::sort(timings, timings + count, [](const TimingSeen& a, const TimingSeen& b) { return a.timing < b.timing; });
  }
  // The commit's choice for a monitor takes the first of its timings that
  // suits; whether one does is worked out once per timing, not per mode line.
  LineMarks suits;
  if (!suits.ForTimings(*file.catalogue)) {
    HeapRelease(timings);
    report.SetOutOfMemory();
    return;
  }
  AcceptContext accept{mode.refresh};
  for (const TimingEntry* t = FirstTiming(*file.catalogue); t; t = t->next) {
    if (TimingSuitsChoice(*t, mode.width, mode.height, AcceptsAtRefresh, &accept)) suits.Mark(*t);
  }
  // A DefMode that no monitor takes is one mistake, at its own line, not one per monitor.
  std::size_t listing = 0;
  bool anyChosen = false;
  for (const MonitorEntry* m = FirstMonitor(*file.catalogue); m && !anyChosen; m = m->next) {
    if (m->modes.count != 0) ++listing;
    for (const ModeRef& r : m->modes) anyChosen = anyChosen || suits.Marked(*r.Timing());
  }
  const bool stale = !anyChosen && listing >= kMonitorsForAStaleDefMode;
  const Diagnostic* staleDiagnostic = nullptr;
  std::size_t index = 0;
  TimingPrefetch ahead(*file.catalogue);
  for (const MonitorEntry* m = FirstMonitor(*file.catalogue);
       m && index < file.monitorLineCount && !report.OutOfMemory(); m = m->next, ++index) {
    bool chosen = false;
    for (const ModeRef& rLine : m->modes) {
      const ModeRef* r = &rLine;
      ahead.Next();
      chosen = chosen || suits.Marked(*r->Timing());
    }
    if (m->modes.count == 0 || chosen) continue;
    bool explained = false;
    const Diagnostic* cause = DefaultModeCause(file, *m, mode, timings, count, report, &explained);
    if (explained) continue;
    if (stale && !cause) {
      if (!staleDiagnostic) {
        const auto& key = file.header[static_cast<int>(HeaderKey::kDefMode)];
        Message message;
        message.Add("DefMode "_static)
            .Quote(defMode)
            .Add(": none of the file's "_static)
            .Number(static_cast<long long>(listing))
            .Add(" monitors lists a timing that the commit accepts for it: on a driver with that default mode, no "
                 "monitor gets a Crttiming"_static);
        staleDiagnostic = report.Report(RuleId::kNoDefaultMode,
                                        Span(key.line, key.column, std::strlen(defMode)), message);
      }
      Message note;
      note.Add("monitor "_static).Quote(m->name).Add(" lists none"_static);
      report.ReportUnder(staleDiagnostic, RuleId::kNoDefaultMode, file.monitorLines[index], note);
      continue;
    }
    Message message;
    message.Add("monitor "_static)
        .Quote(m->name)
        .Add(" lists no timing that the commit accepts for DefMode "_static)
        .Quote(defMode);
    message.Add(": on a driver with that default mode, Crttiming stays deleted"_static);
    report.ReportUnder(cause, RuleId::kNoDefaultMode, file.monitorLines[index], message);
  }
  HeapRelease(timings);
}

void CheckNoMonitor(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (!file.loaded || file.monitors != 0) return;
  Message m;
  m.Add("the file has no monitor: the dialog's list is empty, and OK can never be chosen"_static);
  report.Report(RuleId::kNoMonitor, 0, m);
}

namespace {

void ReportUnused(const Seen& timing, const FileFacts& file, Reporter& report) {
  Message m;
  m.Add("no mode line names timing "_static).Quote(timing.text);
  // Named only by a mode line that an empty line cut off from its monitor.
  for (const Seen* wouldBe = file.wouldBeModes; wouldBe; wouldBe = wouldBe->next) {
    if (!EqualsIgnoreCase(wouldBe->text, timing.text)) continue;
    const Diagnostic* cause = report.Find(RuleId::kEmptyMonitor, wouldBe->cause);
    if (!cause) cause = report.Find(RuleId::kUnknownSection, wouldBe->cause);
    if (cause) {
      Message note;
      note.Add("so timing "_static).Quote(timing.text).Add(" is named by no mode line"_static);
      report.ReportUnder(cause, RuleId::kUnusedTiming, Span(timing.line, timing.column, std::strlen(timing.text)),
                         note);
      return;
    }
  }
  // A timing the load's failing mode text meant: that error says so.
  if (!file.loaded && file.failure.reason == &load_reason::kUnlinkedMode && file.haveFailingText) {
    const TimingSuggestion meant = SuggestTiming(file, file.failingText, MonitorOfModeText(file, file.failure.line));
    // The timing the failing text is to be renamed for, or the one it meant.
    if (meant.rename == &timing ||
        (!meant.rename && !meant.name.empty() && EqualsIgnoreCase(meant.name, timing.text))) {
      if (const Diagnostic* cause = report.Find(RuleId::kUnlinkedMode, file.failure.line)) {
        Message note;
        note.Add("so timing "_static).Quote(timing.text).Add(" is named by no mode line"_static);
        report.ReportUnder(cause, RuleId::kUnusedTiming, Span(timing.line, timing.column, std::strlen(timing.text)),
                           note);
        return;
      }
    }
  }
  report.Report(RuleId::kUnusedTiming, Span(timing.line, timing.column, std::strlen(timing.text)), m);
}

}  // namespace

// The timings that some mode line links to, when the file loaded: the
// Catalogue's timings and the headers seen stand in the same order.
void CheckUnusedTimings(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (!file.loaded) {
    for (const Seen* timing = file.timings; timing; timing = timing->next) {
      if (file.hasModeText(file.context, timing->text)) continue;
      // Named but for an unseen byte at an end: that mode line's diagnostic says so.
      bool namedButForBlanks = false;
      for (const Seen* mode = file.blankEndedModes; mode && !namedButForBlanks; mode = mode->next) {
        namedButForBlanks = EqualsIgnoreCase(TrimLookalikes(WithoutLineEnd(mode->text)), timing->text);
      }
      if (!namedButForBlanks) ReportUnused(*timing, file, report);
    }
    return;
  }
  LineMarks named;
  if (!named.ForTimings(*file.catalogue)) {
    report.SetOutOfMemory();
    return;
  }
  TimingPrefetch ahead(*file.catalogue);
  for (const MonitorEntry* m = FirstMonitor(*file.catalogue); m; m = m->next) {
    for (const ModeRef& rLine : m->modes) {
      const ModeRef* r = &rLine;
      ahead.Next();
      named.Mark(*r->Timing());
    }
  }
  const Seen* seen = file.timings;
  for (const TimingEntry* t = FirstTiming(*file.catalogue); t && seen; t = t->next, seen = seen->next) {
    if (!named.Marked(*t)) ReportUnused(*seen, file, report);
  }
}

// A file that failed before the link pass: the mode lines it would stop at next.
void CheckNoSuchTiming(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (file.loaded || file.failure.reason == &load_reason::kUnlinkedMode) return;
  for (const Seen* mode = file.modeTexts; mode; mode = mode->next) {
    const std::string_view text = mode->text;
    if (file.hasTiming(file.context, text) || NamesSwallowedSection(file, text)) continue;
    Message m;
    m.Add("mode text "_static)
        .Quote(text)
        .Add(" names no timing: once the error above is mended, loading stops here"_static);
    const Diagnostic* hidden = HiddenByEndMark(file, report, text);
    if (!hidden) hidden = HiddenByUnknownSection(file, report, text);
    const TimingSuggestion suggestion = hidden ? TimingSuggestion{} : SuggestTiming(file, text, mode->cause);
    AddSuggestion(m, suggestion, text);
    const Diagnostic* d =
        report.ReportUnder(hidden, RuleId::kNoSuchTiming, Span(mode->line, mode->column, text.size()), m);
    FixBySuggestion(report, d, suggestion, text);
  }
}

namespace {

// A name given twice that stops the load as well, once the first stop is
// mended: an error of its rule, with where the name was first given.
void ReportFurtherDuplicates(const Seen* duplicates, const LoadReason& reason, RuleId rule, const FileFacts& file,
                             Reporter& report) {
  for (const Seen* d = duplicates; d; d = d->next) {
    if (d->line == file.failure.line) continue;  // the load's own failure, explained with it
    Message m;
    m.Add(std::string_view(reason.text)).Add(" "_static).Quote(d->text).Add(": this too stops the load"_static);
    const Diagnostic* error = report.Report(rule, Span(d->line, d->column, std::strlen(d->text)), m);
    report.Note(error, Span(d->cause, d->causeColumn, d->causeColumn ? std::strlen(d->text) : 0),
                NoteId::kFirstDefinition);
  }
}

}  // namespace

// This and the next two checks differ only in the list, the reason and the rule they hand on.
void CheckFurtherDuplicateMonitors(const FileFacts&, const FileFacts& file, Reporter& report) {
  ReportFurtherDuplicates(file.duplicateMonitors, load_reason::kDuplicateMonitor, RuleId::kDuplicateMonitor, file,
                          report);
}

void CheckFurtherDuplicateTimings(const FileFacts&, const FileFacts& file, Reporter& report) {
  ReportFurtherDuplicates(file.duplicateTimings, load_reason::kDuplicateTiming, RuleId::kDuplicateTiming, file, report);
}

void CheckFurtherDuplicateModes(const FileFacts&, const FileFacts& file, Reporter& report) {
  ReportFurtherDuplicates(file.duplicateModes, load_reason::kDuplicateMode, RuleId::kDuplicateMode, file, report);
}

// A load that stopped at a mode text naming no timing: the others that would stop it too.
void CheckFurtherUnlinkedModes(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (file.loaded || file.failure.reason != &load_reason::kUnlinkedMode) return;
  for (const Seen* mode = file.modeTexts; mode; mode = mode->next) {
    const std::string_view text = mode->text;
    if (mode->line == file.failure.line || file.hasTiming(file.context, text) || NamesSwallowedSection(file, text)) {
      continue;
    }
    Message m;
    m.Add(std::string_view(load_reason::kUnlinkedMode.text)).Add(" "_static).Quote(text);
    const Diagnostic* hidden = HiddenByEndMark(file, report, text);
    // Blanks that the eye does not see, after a timing's name: they are the cause.
    const std::string_view trimmed = TrimLookalikes(text);
    const bool blanksOnly = !hidden && trimmed.size() != text.size() && file.hasTiming(file.context, trimmed);
    if (blanksOnly) {
      m.Add(" (it ends in "_static)
          .Add(UnseenWords(text.substr(trimmed.data() - text.data() + trimmed.size())))
          .Add(": the timing is "_static)
          .Quote(trimmed)
          .Add(")"_static);
      hidden = report.Find(RuleId::kTrailingBlank, mode->line);
    }
    const TimingSuggestion suggestion =
        hidden || blanksOnly ? TimingSuggestion{} : SuggestTiming(file, text, mode->cause);
    AddSuggestion(m, suggestion, text);
    m.Add(": this too stops the load"_static);
    const Diagnostic* d =
        report.ReportUnder(hidden, RuleId::kUnlinkedMode, Span(mode->line, mode->column, text.size()), m);
    FixBySuggestion(report, d, suggestion, text);
  }
}

void CheckFurtherUnknownSections(const FileFacts&, const FileFacts& file, Reporter& report) {
  for (const Seen* section = file.unknownSections; section; section = section->next) {
    if (section->line == file.failure.line) continue;  // the load's own failure, explained with it
    Message m;
    m.Add(std::string_view(load_reason::kUnknownSection.text))
        .Add(" "_static)
        .Quote(section->text)
        .Add(": this too stops the load"_static);
    const Diagnostic* d =
        report.Report(RuleId::kUnknownSection, Span(section->line, section->column, std::strlen(section->text)), m);
    const std::string_view letter = MeantSectionLetter(section->text);
    if (!letter.empty()) report.Fix(d, letter, false, Span(section->line, section->column + 1, 1));
    NoteSectionLines(d, *section, report);
  }
}

namespace {

// Works out each of the EDID's own timings in the record's form, with the record's refresh word,
// and compares all the words. One that differs in a single word is not the same timing.
bool IsOwnTiming(const MonitorLimits& limits, const CrtTimingRecord& record) {
  for (std::size_t i = 0; i < limits.ownCount; ++i) {
    const StandardTiming& t = limits.own[i];
    std::uint32_t words[kCrtTimingWordCount];
    StandardWords(t, record.words[kRefreshWord], words);
    bool same = true;
    for (std::size_t w = 0; w < kCrtTimingWordCount && same; ++w) same = words[w] == record.words[w];
    if (same) return true;
  }
  return false;
}

// "is 91.15 kHz, above the monitor's 30 to 83 kHz by 8.15 kHz"
void AddOutside(Message& m, const char* what, double value, double low, double high, const char* unit) {
  // The value must lie outside the range, as the caller makes sure; inside it the difference would
  // come out negative. For example, 25 against 50 to 75 is below by 25.
  const bool above = value > high;
  const double by = above ? value - high : low - value;
  char text[160];
  // A low of 0 means that there is no lower limit, so the text speaks of the highest alone. The
  // pixel clock is passed this way.
  if (low == 0) {
    std::snprintf(text, sizeof text, "%s of %.2f %s, above the monitor's highest of %.0f %s by %.2f %s", what, value,
                  unit, high, unit, by, unit);
  } else {
    std::snprintf(text, sizeof text, "%s of %.2f %s, %s the monitor's %.0f to %.0f %s by %.2f %s", what, value, unit,
                  above ? "above" : "below", low, high, unit, by, unit);
  }
  m.Add(text);
}

}  // namespace

// check --edid: each timing the monitor lists against its EDID's range limits.
void CheckOutOfRange(const FileFacts&, const FileFacts& file, Reporter& report) {
  const MonitorLimits* limits = file.limits;
  if (!limits || !file.loaded) return;
  // The monitor asked for, else the one of the EDID's name, else every one.
  const char* only = limits->monitor;
  if (!only) {
    for (const MonitorEntry* m = FirstMonitor(*file.catalogue); m; m = m->next) {
      if (limits->edidName && EqualsIgnoreCase(m->name, limits->edidName)) only = m->name;
    }
    // Another monitor's limits would be a guess: none is held, and the report says so.
    if (!only && limits->edidName) {
      Message m;
      m.Add("no monitor is named "_static).Quote(limits->edidName);
      m.Add(", as the EDID names its monitor: none is held against its limits (--monitor NAME holds one)"_static);
      report.Report(RuleId::kOutOfRange, Location(), m);
      return;
    }
  }
  LineMarks held;
  if (!held.ForTimings(*file.catalogue)) {
    report.SetOutOfMemory();
    return;
  }
  // Each timing's name as the file gives it, found by its header line in one walk.
  struct ByLine : Growable<const Seen*> {
    ~ByLine() { Release(); }
  } byLine;
  for (const Seen* seen = file.timings; seen; seen = seen->next) {
    if (!byLine.Add(seen)) {
      report.SetOutOfMemory();
      return;
    }
  }
  const Seen* const* first = byLine.items;
  const Seen* const* last = byLine.items + byLine.count;
  std::sort(byLine.items, byLine.items + byLine.count, [](const Seen* a, const Seen* b) { return a->line < b->line; });
  for (const MonitorEntry* m = FirstMonitor(*file.catalogue); m; m = m->next) {
    if (only && !EqualsIgnoreCase(m->name, only)) continue;
    for (const ModeRef& rLine : m->modes) {
      const ModeRef* r = &rLine;
      if (!r->Timing() || held.Marked(*r->Timing())) continue;
      held.Mark(*r->Timing());
      CrtTimingRecord record{};
      if (DecodeCrtTiming(r->Timing()->block, 0, &record) != TimingDecode::kAccepted) continue;
      const double clockMhz = record.words[0] / 100.0;
      const double hTotal = static_cast<std::int32_t>(record.words[5]);
      const double vTotal = static_cast<std::int32_t>(record.words[12]);
      if (clockMhz <= 0 || hTotal <= 0 || vTotal <= 0 || IsOwnTiming(*limits, record)) continue;
      const double horizontalKhz = clockMhz * 1000.0 / hTotal;
      const double verticalHz = clockMhz * 1e6 / (hTotal * vTotal);
      // The timing by its full name, as the file gives it.
      const Seen* const* found = std::lower_bound(first, last, r->Timing()->line,
                                                  [](const Seen* s, std::uint32_t line) { return s->line < line; });
      const Seen* seen = found != last && (*found)->line == r->Timing()->line ? *found : nullptr;
      Message m2;
      m2.Add("timing "_static)
          .Quote(seen ? std::string_view(seen->text) : std::string_view(r->Timing()->name))
          .Add(" has "_static);
      bool outside = false;
      // The EDID gives its rates in whole Hz and kHz: a rate that rounds into the range is in it.
      const auto add = [&](const char* what, double value, double low, double high, const char* unit, double slack) {
        if (value >= low - slack && value <= high + slack) return;
        if (outside) m2.Add(", and "_static);
        AddOutside(m2, what, value, low, high, unit);
        outside = true;
      };
      constexpr double kWholeUnit = 0.5;
      add("a vertical rate", verticalHz, limits->minVerticalHz, limits->maxVerticalHz, "Hz", kWholeUnit);
      add("a horizontal rate", horizontalKhz, limits->minHorizontalKhz, limits->maxHorizontalKhz, "kHz", kWholeUnit);
      if (limits->maxClockMhz) add("a pixel clock", clockMhz, 0, limits->maxClockMhz, "MHz", 0);
      if (!outside) continue;
      m2.Add(": monitor "_static).Quote(m->name).Add(" may show no picture"_static);
      report.Report(RuleId::kOutOfRange,
                    seen ? Span(seen->line, seen->column, std::strlen(seen->text)) : Location(r->Timing()->line), m2);
    }
  }
}
