#include "tool/lint/report.h"

#include <algorithm>
#include <cstring>

#include "common/heap.h"

// Until the report is finished, a diagnostic's `next` is its first note,
// and a note's the note after it: Finish then links each diagnostic's last
// note to the next diagnostic.
struct ReportEntry {
  Diagnostic d;  // first, so that the report's list can hold the entry
  ReportEntry* lastNote;
  ReportEntry* lastPlaced;  // the note placed last, where the next search for a place starts when it can
  std::uint32_t order;      // among the tops, for a stable sort
  std::uint32_t leftOut;    // warnings on its claimed lines that it explains whole
};

static_assert(alignof(ReportEntry) <= kArenaAlignment && alignof(DiagnosticFix) <= kArenaAlignment &&
                  alignof(LeftOutFinding) <= kArenaAlignment,
              "the report's arena aligns its entries and fixes");

namespace {

// Errors first, then warnings; each in line order, as reported within a line.
bool ComesBefore(const ReportEntry* a, const ReportEntry* b) {
  const bool aError = a->d.severity == Severity::kError;
  const bool bError = b->d.severity == Severity::kError;
  if (aError != bError) return aError;
  if (a->d.line != b->d.line) return a->d.line < b->d.line;
  return a->order < b->order;
}

// Where the run in order that starts at `start` ends.
std::size_t RunEnd(ReportEntry* const* items, std::size_t start, std::size_t count) {
  std::size_t end = start + 1;
  while (end < count && ComesBefore(items[end - 1], items[end])) ++end;
  return end;
}

// The diagnostics come as a few runs already in order (the walk's, then
// each check over the whole file's), so merging run with run orders them
// in a few passes. Without memory for the merge a sort gives the same order:
// no two entries are equal.
void Order(ReportEntry** items, std::size_t count) {
  if (count < 2 || RunEnd(items, 0, count) == count) return;
  auto** spare = static_cast<ReportEntry**>(HeapTake(count * sizeof(ReportEntry*)));
  if (!spare) {
    std::sort(items, items + count, ComesBefore);
    return;
  }
  ReportEntry** from = items;
  ReportEntry** to = spare;
  for (std::size_t runs = 0; runs != 1; std::swap(from, to)) {
    runs = 0;
    for (std::size_t start = 0; start < count; ++runs) {
      const std::size_t middle = RunEnd(from, start, count);
      const std::size_t end = middle < count ? RunEnd(from, middle, count) : middle;
      std::merge(from + start, from + middle, from + middle, from + end, to + start, ComesBefore);
      start = end;
    }
  }
  if (from != items) std::memcpy(items, from, count * sizeof(ReportEntry*));
  HeapRelease(spare);
}

// A load failure that follows from a cause says so as its note.
Message Consequence(Severity severity, const Message& message) {
  if (severity != Severity::kError) return message;
  Message m;
  m.Add("so the file does not load: "_static).Append(message);
  return m;
}

}  // namespace

Reporter::Reporter(LintReport* report, const LintOptions* options) : report_(report), options_(options) {}

Reporter::~Reporter() {
  tops_.Release();
  claims_.Release();
  for (RuleEntries& entries : byRule_) entries.Release();
  for (Growable<std::size_t>& claims : claimsByRule_) claims.Release();
}

template <class T>
bool Reporter::Grow(Growable<T>& list) {
  if (list.Reserve()) return true;
  outOfMemory_ = true;
  return false;
}

ReportEntry* Reporter::Make(Severity severity, RuleId rule, Location at, const Message& message, ReportEntry* parent) {
  const std::uint32_t line = at.line;
  if (outOfMemory_) return nullptr;
  if (!parent && !Grow(tops_)) return nullptr;
  char* memory = ArenaTake(report_->arena, sizeof(ReportEntry) + message.KeptSize());
  if (!memory) {
    outOfMemory_ = true;
    return nullptr;
  }
  auto* entry = reinterpret_cast<ReportEntry*>(memory);
  auto* parts = reinterpret_cast<unsigned char*>(memory + sizeof(ReportEntry));
  message.Keep(parts);
  *entry = ReportEntry{
      Diagnostic{line, at.column, at.endColumn, severity, rule, parts, parent ? &parent->d : nullptr, nullptr, nullptr},
      nullptr, nullptr, 0, 0};
  if (parent) {
    // Notes stand in line order under their diagnostic; most come in order.
    if (!parent->lastNote || parent->lastNote->d.line <= line) {
      (parent->lastNote ? parent->lastNote->d.next : parent->d.next) = &entry->d;
      parent->lastNote = entry;
    } else {
      // Notes that come in line order among earlier ones are placed in one step each.
      ReportEntry* hint = parent->lastPlaced;
      Diagnostic** place = hint && hint->d.line <= line ? &hint->d.next : &parent->d.next;
      while ((*place)->line <= line) place = &(*place)->next;
      entry->d.next = *place;
      *place = &entry->d;
    }
    parent->lastPlaced = entry;
  } else {
    entry->order = static_cast<std::uint32_t>(tops_.count);
    tops_.items[tops_.count++] = entry;
  }
  return entry;
}

const Reporter::ClaimRange* Reporter::ClaimOf(std::uint32_t line) const {
  // Of the rules' claims that cover the line, the one made last.
  const ClaimRange* found = nullptr;
  for (const Growable<std::size_t>& claims : claimsByRule_) {
    if (claims.count == 0) continue;
    const std::size_t* after =
        std::upper_bound(claims.items, claims.items + claims.count, line,
                         [this](std::uint32_t l, std::size_t i) { return l < claims_.items[i].first; });
    if (after == claims.items) continue;
    const ClaimRange* claim = &claims_.items[*(after - 1)];
    if (line <= claim->last && (!found || claim > found)) found = claim;
  }
  return found;
}

const Diagnostic* Reporter::ReportAs(Severity severity, RuleId rule, Location at, const Message& message) {
  if (!Enabled(rule)) return nullptr;
  const std::uint32_t line = at.line;
  if (const ClaimRange* claim = ClaimOf(line)) {
    if (claim->kind == ClaimKind::kErrorsOnly && severity != Severity::kError) {
      ++claim->cause->leftOut;
      auto* kept = reinterpret_cast<LeftOutFinding*>(ArenaTake(report_->arena, sizeof(LeftOutFinding)));
      if (!kept) {
        outOfMemory_ = true;
        return nullptr;
      }
      *kept = LeftOutFinding{line, rule, report_->leftOut};
      report_->leftOut = kept;
      return nullptr;
    }
    ReportEntry* note = Make(Severity::kNote, rule, at, Consequence(severity, message), claim->cause);
    // A cause whose consequence stops the load is itself an error.
    if (severity == Severity::kError) claim->cause->d.severity = Severity::kError;
    return note ? &note->d : nullptr;
  }
  ReportEntry* entry = Make(severity, rule, at, message, nullptr);
  if (!entry) return nullptr;
  RuleEntries& entries = byRule_[static_cast<std::size_t>(rule)];
  if (!Grow(entries)) return &entry->d;
  if (entries.count && entries.items[entries.count - 1]->d.line > line) entries.inLineOrder = false;
  entries.items[entries.count++] = entry;
  return &entry->d;
}

const Diagnostic* Reporter::Report(RuleId rule, Location at, const Message& message) {
  return ReportAs(RuleOf(rule).severity, rule, at, message);
}

const Diagnostic* Reporter::ReportUnder(const Diagnostic* cause, RuleId rule, Location at, const Message& message) {
  if (!cause) return Report(rule, at, message);
  if (!Enabled(rule)) return nullptr;
  // Entries begin with their Diagnostic, so a cause handed out is its entry.
  auto* parent = reinterpret_cast<ReportEntry*>(const_cast<Diagnostic*>(cause));
  while (parent->d.parent) parent = reinterpret_cast<ReportEntry*>(const_cast<Diagnostic*>(parent->d.parent));
  const Severity severity = RuleOf(rule).severity;
  if (severity == Severity::kError) parent->d.severity = Severity::kError;
  ReportEntry* note = Make(Severity::kNote, rule, at, Consequence(severity, message), parent);
  return note ? &note->d : nullptr;
}

void Reporter::Note(const Diagnostic* parent, Location at, NoteId note, const Message& detail, std::size_t count) {
  if (!parent) return;
  Message message;
  if (count != 0) message.Number(static_cast<long long>(count));
  message.Add(NoteText(note, count == 0 ? 1 : count)).Append(detail);
  auto* entry = reinterpret_cast<ReportEntry*>(const_cast<Diagnostic*>(parent));
  while (entry->d.parent) entry = reinterpret_cast<ReportEntry*>(const_cast<Diagnostic*>(entry->d.parent));
  Make(Severity::kNote, entry->d.rule, at, message, entry);
}

void Reporter::Fix(const Diagnostic* diagnostic, std::string_view replacement, bool safe, Location span) {
  if (!diagnostic || outOfMemory_) return;
  char* memory = ArenaTake(report_->arena, sizeof(DiagnosticFix) + replacement.size() + 1);
  if (!memory) {
    outOfMemory_ = true;
    return;
  }
  char* text = memory + sizeof(DiagnosticFix);
  if (!replacement.empty()) std::memcpy(text, replacement.data(), replacement.size());
  text[replacement.size()] = '\0';
  auto* entry = const_cast<Diagnostic*>(diagnostic);
  const Location at = span.line ? span : Location(entry->line, entry->column, entry->endColumn);
  auto* fix = reinterpret_cast<DiagnosticFix*>(memory);
  *fix = DiagnosticFix{text, safe, at.line, at.column, at.endColumn};
  entry->fix = fix;
}

void Reporter::Claim(const Diagnostic* cause, std::uint32_t first, std::uint32_t last, ClaimKind kind) {
  if (!cause || cause->parent) return;
  auto* entry = reinterpret_cast<ReportEntry*>(const_cast<Diagnostic*>(cause));
  Growable<std::size_t>& claims = claimsByRule_[static_cast<std::size_t>(entry->d.rule)];
  // A rule claims its lines in order; one out of it is not taken.
  if (claims.count && claims_.items[claims.items[claims.count - 1]].last >= first) return;
  if (!Grow(claims_) || !Grow(claims)) return;
  claims_.items[claims_.count] = ClaimRange{entry, first, last, kind};
  claims.items[claims.count++] = claims_.count++;
}

const Diagnostic* Reporter::Find(RuleId rule, std::uint32_t line) const {
  if (reads_ && !reads_->Has(rule)) return nullptr;
  const RuleEntries& entries = byRule_[static_cast<std::size_t>(rule)];
  ReportEntry* const* first = entries.items;
  ReportEntry* const* last = entries.items + entries.count;
  if (entries.inLineOrder) {
    first = std::lower_bound(first, last, line, [](const ReportEntry* e, std::uint32_t l) { return e->d.line < l; });
  }
  for (; first != last; ++first) {
    if ((*first)->d.line == line) return &(*first)->d;
    if (entries.inLineOrder) break;
  }
  return nullptr;
}

void Reporter::Finish() {
  for (std::size_t i = 0, tops = tops_.count; i < tops; ++i) {
    ReportEntry* cause = tops_.items[i];
    if (cause->leftOut == 0) continue;
    Message m;
    m.Number(static_cast<long long>(cause->leftOut));
    m.Add(NoteText(NoteId::kLeftOut, cause->leftOut));
    Make(Severity::kNote, cause->d.rule, Location(cause->d.line, cause->d.column, cause->d.endColumn), m, cause);
  }
  report_->complete = !outOfMemory_;
  report_->errors = 0;
  report_->warnings = 0;
  Order(tops_.items, tops_.count);
  // Each diagnostic is followed by its notes, linked already.
  Diagnostic* last = nullptr;
  report_->first = nullptr;
  for (std::size_t i = 0; i < tops_.count; ++i) {
    ReportEntry* top = tops_.items[i];
    ++(top->d.severity == Severity::kError ? report_->errors : report_->warnings);
    (last ? last->next : report_->first) = &top->d;
    last = top->lastNote ? &top->lastNote->d : &top->d;
  }
  if (last) last->next = nullptr;
}
