// The reader's first failure, explained in the words of the file: the
// text it failed on, where a name was first given, what would have set a
// missing key; under the mistake that caused it, when the lint found one.
#include <cstring>

#include "common/text_number.h"
#include "tool/lint/hidden_names.h"
#include "tool/lint/rules.h"
#include "tool/lint/timing_suggestion.h"

namespace {

// The section header whose lines were read as another section's, when the
// failing mode text names it.
const Diagnostic* SwallowedCause(const FileFacts& file, Reporter& report, std::string_view text) {
  for (const Seen* swallowed = file.swallowed; swallowed; swallowed = swallowed->next) {
    if (EqualsIgnoreCase(TimingNameOf(swallowed->text), text)) {
      return report.Find(RuleId::kUnendedSection, swallowed->line);
    }
  }
  return nullptr;
}

// The name given twice that the load failed on, with where it was first given.
const Seen* FailingDuplicate(const FileFacts& file) {
  const LoadReason* reason = file.failure.reason;
  const Seen* list = reason == &load_reason::kDuplicateMonitor  ? file.duplicateMonitors
                     : reason == &load_reason::kDuplicateTiming ? file.duplicateTimings
                     : reason == &load_reason::kDuplicateMode   ? file.duplicateModes
                                                                : nullptr;
  for (const Seen* d = list; d; d = d->next) {
    if (d->line == file.failure.line) return d;
  }
  return nullptr;
}

}  // namespace

void ExplainLoadFailure(const FileFacts&, const FileFacts& file, Reporter& report) {
  if (file.loaded) return;
  const LoadReason* reason = file.failure.reason;
  const Rule* rule = RuleOfLoadFailure(*reason);
  if (!rule) return;
  const std::string_view text = file.failingText;
  Message m;
  m.Add(std::string_view(reason->text));
  if (file.haveFailingText && reason != &load_reason::kBodyTooLong) m.Add(" "_static).Quote(text);
  NoteId noteId = NoteId::kFirstDefinition;
  Message noteDetail;
  std::uint32_t noteLine = 0;
  Location noteAt;
  const Diagnostic* cause = nullptr;
  TimingSuggestion suggestion{};
  const Seen* unknown = nullptr;
  if (reason == &load_reason::kUnlinkedMode && file.haveFailingText) {
    const std::string_view trimmed = TrimLookalikes(text);
    if (trimmed.size() != text.size()) {
      const std::string_view unseen =
          trimmed.empty() ? text : text.substr(trimmed.data() - text.data() + trimmed.size());
      if (file.hasTiming(file.context, trimmed)) {
        m.Add(" (it ends in "_static)
            .Add(UnseenWords(unseen))
            .Add(": the timing is "_static)
            .Quote(trimmed)
            .Add(")"_static);
        cause = report.Find(RuleId::kTrailingBlank, file.failure.line);
      } else {
        m.Add(" ("_static).Add(UnseenWords(text)).Add(" around it)"_static);
      }
    } else if (!text.empty() && text.back() == '\n') {
      m.Add(" (an unclosed quote keeps the line end)"_static);
      cause = report.Find(RuleId::kUnclosedQuote, file.failure.line);
    } else if ((cause = HiddenByEndMark(file, report, text)) != nullptr) {
      m.Add(" (its timing stands after the end-of-file mark)"_static);
    } else {
      suggestion = SuggestTiming(file, text, MonitorOfModeText(file, file.failure.line));
      AddSuggestion(m, suggestion, text);
    }
    if (!cause) cause = SwallowedCause(file, report, text);
  } else if (const Seen* duplicate = FailingDuplicate(file)) {
    if (reason == &load_reason::kDuplicateMode) m.Add(" in monitor "_static).Quote(file.failingSection);
    noteLine = duplicate->cause;
    noteAt = Span(duplicate->cause, duplicate->causeColumn, std::strlen(duplicate->text));
  } else if (reason == &load_reason::kUnknownSection) {
    m.Add(": sections begin \"[M\" (monitor) or \"[T\" (timing), in upper case"_static);
    unknown = file.unknownSections && file.unknownSections->line == file.failure.line ? file.unknownSections : nullptr;
  } else if (reason == &load_reason::kBodyTooLong) {
    m.Add(": the body of "_static).Quote(file.failingSection);
    m.Add(" with its line ends is over "_static).Number(static_cast<long long>(kLongestBody)).Add(" bytes"_static);
  } else if (reason == &load_reason::kMissingDefMode || reason == &load_reason::kMissingMemSize) {
    const HeaderKey missing = reason == &load_reason::kMissingDefMode ? HeaderKey::kDefMode : HeaderKey::kMemSize;
    const NearMiss& miss = file.nearMiss[static_cast<int>(missing)];
    if (miss.line != 0) {
      noteLine = miss.line;
      noteAt = Location(miss.line, miss.column, miss.endColumn);
      noteId = NoteId::kWouldSetKey;
      noteDetail.Add(kHeaderKeyNames[static_cast<int>(missing)]);
      if (miss.value != 0) {
        noteDetail.Add(", but it is read as value "_static)
            .Number(static_cast<long long>(miss.value))
            .Add(" of timing "_static);
        noteDetail.Quote(std::string_view(miss.timing, miss.timingLength))
            .Add(": end the timing with an empty line"_static);
      } else {
        noteDetail.Add(" but for "_static).Add(miss.why);
      }
    }
  }
  const Location at =
      file.haveFailingText ? Span(file.failure.line, file.failingColumn, text.size()) : Location(file.failure.line);
  const Diagnostic* error = cause ? report.ReportUnder(cause, rule->id, at, m) : report.Report(rule->id, at, m);
  if (error && !error->parent) FixBySuggestion(report, error, suggestion, text);
  if (unknown && error) {
    const std::string_view letter = MeantSectionLetter(unknown->text);
    if (!letter.empty() && !error->parent)
      report.Fix(error, letter, false, Span(unknown->line, unknown->column + 1, 1));
    NoteSectionLines(error, *unknown, report);
  }
  // Under a cause, where the name was first given explains nothing more.
  if (noteLine != 0 && error && !error->parent)
    report.Note(error, noteAt.line ? noteAt : Location(noteLine), noteId, noteDetail);
}
