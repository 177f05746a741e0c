// The lint's walk: the reader's own walk over the file's bytes, with a sink
// that gathers the facts and hands each section's to its rules as it ends.
#include <cstring>
#include <new>
#include <string_view>

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/data_file.h"
#include "resdata/name_index.h"
#include "resdata/reader.h"
#include "tool/lint/gatherers.h"
#include "tool/lint/growable.h"
#include "tool/lint/line_ends.h"
#include "tool/lint/lint.h"
#include "tool/lint/reader_tee.h"
#include "tool/lint/rules.h"
#include "tool/lint/text_facts.h"
#include "tool/lint/timing_values.h"
#include "tool/lint/value_keys.h"
#include "tool/timings/mode_text.h"
#include "tool/timings/standard_timing.h"

namespace {

constexpr std::string_view kByteOrderMarkBytes = "\xEF\xBB\xBF";
// A start of text long enough to tell UTF-16 by its NULs, and how many of its
// character places must hold one.
constexpr std::size_t kEncodingSample = 256;
constexpr std::size_t kNulsInEightOfTen = 8;

TextEncoding EncodingOf(const unsigned char* data, std::size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) return TextEncoding::kUtf16LittleEndian;
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) return TextEncoding::kUtf16BigEndian;
  // Without a mark: a NUL in the high byte of nearly every character.
  const std::size_t pairs = (size < kEncodingSample ? size : kEncodingSample) / 2;
  if (pairs < 4) return TextEncoding::kEightBit;
  std::size_t odd = 0;
  std::size_t even = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    even += data[2 * i] == 0;
    odd += data[2 * i + 1] == 0;
  }
  if (odd * 10 >= pairs * kNulsInEightOfTen && even == 0) return TextEncoding::kUtf16LittleEndian;
  if (even * 10 >= pairs * kNulsInEightOfTen && odd == 0) return TextEncoding::kUtf16BigEndian;
  return TextEncoding::kEightBit;
}

class FactSink : public WalkSink {
 public:
  FactSink(const Catalogue& catalogue, const unsigned char* data, std::size_t size, const LoadFailure* failure,
           LintReport* report, const LintOptions* options)
      : data_(data), size_(size), report_(report), reporter_(report, options) {
    file_.catalogue = &catalogue;
    file_.loaded = failure == nullptr;
    file_.limits = options ? options->limits : nullptr;
    observer_ = options ? options->sections : nullptr;
    file_.failure = failure ? *failure : LoadFailure{0, &load_reason::kNoFailure};
    file_.context = this;
    file_.hasTiming = [](const void* self, std::string_view name) {
      return static_cast<const FactSink*>(self)->Indexed(static_cast<const FactSink*>(self)->timingNames_, name);
    };
    file_.hasModeText = [](const void* self, std::string_view text) {
      return static_cast<const FactSink*>(self)->Indexed(static_cast<const FactSink*>(self)->modeTexts_, text);
    };
    file_.monitorLists = [](const void* self, std::string_view text, std::uint32_t monitor) {
      auto& index = const_cast<NameIndex&>(static_cast<const FactSink*>(self)->monitorModes_);
      return IndexFind(index, text, monitor, HashName(text, monitor)) != nullptr;
    };
  }
  ~FactSink() {
    IndexRelease(modeTexts_);
    IndexRelease(timingNames_);
    IndexRelease(monitorNames_);
    IndexRelease(monitorModes_);
    crCrRanges_.Release();
    monitorLines_.Release();
    pending_.Release();
    bodyModes_.Release();
    rejections_.Release();
    modeLines_.Release();
    outlineModes_.Release();
    HeapRelease(sectionText_);
  }

  // The lint on its own: Begin, its own walk over the bytes, End.
  void Run();
  // Before the walk: the file's line ends and byte-order mark.
  void Begin();
  // After the walk, with its source as it left it.
  void WalkEnded(const LineSource& lines);
  // The checks over the whole file, and the report's order.
  void End();
  void KeepTimingsAfterEndMark(const unsigned char* mark);
  void KeepBodyMode(const TimingFacts& t);
  std::uint32_t ValueLinesAfter(std::uint32_t line);

  // The walk's sink.
  bool TopLevelLine(const Piece& piece);
  bool HeaderLine(const Piece& piece, HeaderKey key, bool hasValue, std::string_view value);
  bool UnknownSection(const Piece& piece);
  bool MonitorHeader(const Piece& piece);
  bool NoNameLine(std::uint32_t) { return Going(); }
  bool MonitorName(const Piece& piece, bool hasName, std::string_view name);
  bool ModeLine(const Piece& piece, bool hasText, std::string_view text);
  bool MonitorEnd(SectionEnd end, const Piece& last);
  bool TimingHeader(const Piece& piece, std::string_view fullName);
  bool BodyLine(const Piece& piece);
  bool TimingEnd(SectionEnd end, const Piece& last);

 private:
  bool Going() const { return !reporter_.OutOfMemory(); }
  void OutOfMemory() { reporter_.SetOutOfMemory(); }
  bool Indexed(const NameIndex& index, std::string_view text) const {
    return IndexFind(const_cast<NameIndex&>(index), text, 0, HashName(text, 0)) != nullptr;
  }
  Seen* Keep(std::string_view text, std::uint32_t line, std::uint32_t cause = 0, std::uint32_t column = 0);
  Seen* Remember(NameIndex& index, std::string_view text, std::uint32_t line, std::uint32_t column, bool* added,
                 IndexOwner owner = 0);
  // A name given before, at first's line: a further stop of the load.
  void KeepDuplicate(const Seen* first, std::string_view text, std::uint32_t line, std::uint32_t column,
                     const Seen*& list, Seen*& last);
  void Append(Seen*& first, Seen*& last, Seen* seen);
  bool KeepSectionText(std::string_view text, std::size_t* start);

  void Observe(const Piece& piece);
  void TellMonitor(const MonitorFacts& facts);
  void TellTiming(const TimingFacts& facts);
  void FinishPhysicalLine();
  void ObserveSectionEnd(SectionEnd end, const Piece& last, std::uint32_t* cutOffLine, std::uint32_t* cutOffColumn,
                         std::size_t* cutOffLength, std::string_view* cutOffText);
  void CaptureFailingText(const Piece& piece, std::string_view text);
  // The name of the section the failing line is in.
  void CaptureFailingSection(const Piece& piece, std::string_view name);
  void NoteNearMiss(HeaderKey key, std::uint32_t line, const char* why, Location at = Location());
  void NoteShift(ValueShift shift, std::uint32_t line, std::size_t value);

  const unsigned char* data_;
  std::size_t size_;
  LintReport* report_;
  Reporter reporter_;
  SectionObserver* observer_ = nullptr;
  Growable<OutlineMode> outlineModes_;
  FileFacts file_{};
  Growable<LineRange> crCrRanges_;

  PhysicalLine physical_;
  // Where a byte of the current piece stands on its line.
  std::uint32_t ColumnOf(const Piece& piece, const char* at) const {
    return physical_.pieceColumn + static_cast<std::uint32_t>(at - piece.text);
  }

  NameIndex modeTexts_;     // every mode text, first occurrence, when not loaded
  NameIndex timingNames_;   // every timing's full name, first occurrence, when not loaded
  NameIndex monitorNames_;  // every monitor name, first occurrence, when not loaded
  NameIndex monitorModes_;  // each monitor's mode texts, the monitor's number as owner, when not loaded
  Seen* lastDuplicateMonitor_ = nullptr;
  Seen* lastDuplicateTiming_ = nullptr;
  Seen* lastDuplicateMode_ = nullptr;
  Seen* lastTiming_ = nullptr;
  Growable<Location> monitorLines_;
  Seen* lastMode_ = nullptr;
  Seen* lastBlankEnded_ = nullptr;
  Seen* lastWouldBe_ = nullptr;
  Seen* lastSwallowed_ = nullptr;
  std::uint32_t afterEmptyMonitor_ = 0;
  std::uint32_t inUnknownSection_ = 0;  // its header's line, while its lines are read
  std::uint32_t blockComment_ = 0;      // the line of a "/*" whose "*/" has not come
  // A comment that is a section's header with ";" before it, up to the next empty line.
  std::uint32_t commentedHeader_ = 0;
  std::uint32_t commentedHeaderColumn_ = 0;
  char commentedHeaderText_[kLineBufferSize] = {};
  std::size_t commentedHeaderLength_ = 0;
  std::size_t commentedOrphans_ = 0;  // the lines under it that are no comment
  Seen* lastUnknown_ = nullptr;

  // The section being read: its texts kept whole, its mode lines, and what
  // it is, a monitor or a timing.
  char* sectionText_ = nullptr;
  std::size_t sectionTextUsed_ = 0;
  std::size_t sectionTextCapacity_ = 0;
  Growable<PendingMode> pending_;
  Growable<BodyMode> bodyModes_;
  Growable<TimingRejection> rejections_;
  std::size_t lastPieces_ = 0;  // of the line whose line feed came last
  // Where ValueLinesAfter has read to: the start of line scanLine_ (from 1).
  std::uint32_t scanLine_ = 1;
  std::size_t scanOffset_ = 0;
  Growable<ModeLineFacts> modeLines_;
  MonitorBeingRead monitor_;
  TimingBeingRead timing_;

  // The text the reader failed on, and the section it stood in.
  char failingText_[kLineBufferSize] = {};
  char failingSection_[kLineBufferSize] = {};
};

Seen* FactSink::Keep(std::string_view text, std::uint32_t line, std::uint32_t cause, std::uint32_t column) {
  char* memory = Going() ? ArenaTake(report_->arena, sizeof(Seen) + text.size() + 1) : nullptr;
  if (!memory) {
    OutOfMemory();
    return nullptr;
  }
  auto* seen = reinterpret_cast<Seen*>(memory);
  seen->text = memory + sizeof(Seen);
  std::memcpy(seen->text, text.data(), text.size());
  seen->text[text.size()] = '\0';
  seen->line = line;
  seen->column = column;
  seen->next = nullptr;
  seen->cause = cause;
  seen->causeColumn = 0;
  seen->shift = ValueShift::kNone;
  seen->shiftLine = 0;
  return seen;
}

// The first text of its kind in the index, added when it is new.
Seen* FactSink::Remember(NameIndex& index, std::string_view text, std::uint32_t line, std::uint32_t column, bool* added,
                         IndexOwner owner) {
  *added = false;
  if (!Going()) return nullptr;
  const std::uint32_t hash = HashName(text, owner);
  if (IndexSlot* slot = IndexFind(index, text, owner, hash)) return static_cast<Seen*>(slot->entry);
  if (!IndexReserve(index, 1)) {
    OutOfMemory();
    return nullptr;
  }
  Seen* seen = Keep(text, line, 0, column);
  if (!seen) return nullptr;
  IndexInsert(index, seen, owner, hash);
  *added = true;
  return seen;
}

void FactSink::KeepDuplicate(const Seen* first, std::string_view text, std::uint32_t line, std::uint32_t column,
                             const Seen*& list, Seen*& last) {
  Seen* duplicate = Keep(text, line, first->line, column);
  if (!duplicate) return;
  duplicate->causeColumn = first->column;
  Seen* head = const_cast<Seen*>(list);
  Append(head, last, duplicate);
  list = head;
}

void FactSink::Append(Seen*& first, Seen*& last, Seen* seen) {
  if (!seen) return;
  (last ? last->next : first) = seen;
  last = seen;
}

bool FactSink::KeepSectionText(std::string_view text, std::size_t* start) {
  if (sectionTextUsed_ + text.size() > sectionTextCapacity_) {
    std::size_t wanted = sectionTextCapacity_ ? sectionTextCapacity_ * 2 : 4096;
    while (wanted < sectionTextUsed_ + text.size()) wanted *= 2;
    auto* grown = static_cast<char*>(HeapTake(wanted));
    if (!grown) {
      OutOfMemory();
      return false;
    }
    if (sectionTextUsed_) std::memcpy(grown, sectionText_, sectionTextUsed_);
    HeapRelease(sectionText_);
    sectionText_ = grown;
    sectionTextCapacity_ = wanted;
  }
  *start = sectionTextUsed_;
  if (!text.empty()) std::memcpy(sectionText_ + sectionTextUsed_, text.data(), text.size());
  sectionTextUsed_ += text.size();
  return true;
}

void FactSink::Observe(const Piece& piece) {
  LineFacts done;
  if (physical_.Take(piece, &done)) RunRules(kLineRules, done, file_, reporter_);
  // A line is whole at its line feed: its diagnostics come before what its
  // section makes of it.
  if (piece.newline) {
    lastPieces_ = physical_.pieceOfLine;
    FinishPhysicalLine();
  }
}

void FactSink::FinishPhysicalLine() {
  LineFacts done;
  if (physical_.Finish(&done)) RunRules(kLineRules, done, file_, reporter_);
}

void FactSink::ObserveSectionEnd(SectionEnd end, const Piece& last, std::uint32_t* cutOffLine,
                                 std::uint32_t* cutOffColumn, std::size_t* cutOffLength, std::string_view* cutOffText) {
  *cutOffLine = 0;
  *cutOffColumn = 0;
  *cutOffLength = 0;
  *cutOffText = std::string_view();
  if (end != SectionEnd::kEndOfFile) Observe(last);
  if (end != SectionEnd::kCutOffLine) return;
  std::size_t start = 0;
  if (!KeepSectionText(TextOf(last), &start)) return;
  *cutOffLine = last.line;
  *cutOffColumn = physical_.pieceColumn;
  *cutOffLength = last.length;
  *cutOffText = std::string_view(sectionText_ + start, last.textLength);
}

void FactSink::CaptureFailingText(const Piece& piece, std::string_view text) {
  if (file_.loaded || piece.line != file_.failure.line || file_.haveFailingText) return;
  std::memcpy(failingText_, text.data(), text.size());
  file_.failingText = std::string_view(failingText_, text.size());
  file_.failingColumn = text.data() >= piece.text && text.data() <= piece.text + piece.length
                            ? ColumnOf(piece, text.data())
                            : physical_.pieceColumn;
  file_.haveFailingText = true;
}

void FactSink::CaptureFailingSection(const Piece& piece, std::string_view name) {
  if (file_.loaded || piece.line != file_.failure.line || !file_.failingSection.empty()) return;
  std::memcpy(failingSection_, name.data(), name.size());
  file_.failingSection = std::string_view(failingSection_, name.size());
}

void FactSink::NoteNearMiss(HeaderKey key, std::uint32_t line, const char* why, Location at) {
  NearMiss& miss = file_.nearMiss[static_cast<int>(key)];
  if (miss.line == 0) {
    miss.line = line;
    miss.why = why;
    miss.column = at.column;
    miss.endColumn = at.endColumn;
  }
}

void FactSink::NoteShift(ValueShift shift, std::uint32_t line, std::size_t value) {
  if (timing_.shift != ValueShift::kNone) return;
  timing_.shift = shift;
  timing_.shiftLine = line;
  timing_.shiftValue = value;
}

bool FactSink::TopLevelLine(const Piece& piece) {
  Observe(piece);
  const std::string_view text = TextOf(piece);
  const bool laterPiece = physical_.pieceOfLine > 1;
  if (!laterPiece) {
    const IgnoredLineKind kind = ClassifyIgnoredLine(text, piece.line == 1 && file_.byteOrderMark);
    const auto shown = static_cast<std::uint32_t>(WithoutLineEnd(text).size());
    if (kind.key >= 0) {
      NoteNearMiss(static_cast<HeaderKey>(kind.key), piece.line, kind.nearMissWhy,
                   Location(piece.line, physical_.pieceColumn, physical_.pieceColumn + shown));
    }
  }
  if (IsBlankLine(text)) inUnknownSection_ = 0;
  std::string_view value;
  // A line with a value after an empty monitor, or in an unknown section, may be a mode line that
  // the reader never sees.
  const std::uint32_t wouldBeCause = afterEmptyMonitor_ ? afterEmptyMonitor_ : inUnknownSection_;
  if (inUnknownSection_ && !laterPiece && !IsBlankLine(text)) ++lastUnknown_->cause;
  if (wouldBeCause && !laterPiece && FindValue(text, &value)) {
    Seen* seen = Keep(value, piece.line, wouldBeCause, ColumnOf(piece, value.data()));
    Seen* first = const_cast<Seen*>(file_.wouldBeModes);
    Append(first, lastWouldBe_, seen);
    file_.wouldBeModes = first;
  }
  // A "/*" opens what its author took for a block comment, up to a line that holds "*/".
  const std::string_view trimmed = SkipLeadingBlanks(text);
  const bool opens = !laterPiece && !blockComment_ && trimmed.substr(0, 2) == "/*";
  if (opens) blockComment_ = piece.line;
  const std::uint32_t inBlockComment = blockComment_;
  if (!laterPiece && blockComment_ &&
      text.find("*/", opens ? 2 + static_cast<std::size_t>(trimmed.data() - text.data()) : 0) !=
          std::string_view::npos) {
    blockComment_ = 0;
  }
  // ";[T:640x480x60]": a section commented out by its header alone leaves its lines outside the sections.
  std::uint32_t afterCommentedHeader = 0;
  bool firstOrphan = false;
  if (!laterPiece) {
    const std::string_view shownLine = WithoutLineEnd(text);
    const std::string_view commented =
        !shownLine.empty() && shownLine[0] == ';' ? SkipLeadingBlanks(shownLine.substr(1)) : std::string_view();
    if (IsBlankLine(text)) {
      commentedHeader_ = 0;
    } else if (commented.size() >= 2 && commented[0] == '[' && (commented[1] == 'M' || commented[1] == 'T')) {
      commentedHeader_ = piece.line;
      commentedHeaderColumn_ = physical_.pieceColumn;
      commentedHeaderLength_ = shownLine.size();
      std::memcpy(commentedHeaderText_, shownLine.data(), shownLine.size());
      commentedOrphans_ = 0;
    } else if (commentedHeader_ && shownLine[0] != ';') {
      afterCommentedHeader = commentedHeader_;
      // The first line under it that the reader skips carries the one note for them all.
      const IgnoredKind skipped = ClassifyIgnoredLine(text, piece.line == 1 && file_.byteOrderMark).kind;
      if (skipped != IgnoredKind::kNothing && skipped != IgnoredKind::kAfterByteOrderMark) {
        firstOrphan = commentedOrphans_++ == 0;
      }
    }
  }
  const TopLevelFacts facts{piece.line,
                            physical_.pieceColumn,
                            text,
                            laterPiece,
                            piece.line == 1,
                            afterEmptyMonitor_,
                            inUnknownSection_,
                            inBlockComment,
                            opens,
                            afterCommentedHeader,
                            commentedHeaderColumn_,
                            std::string_view(commentedHeaderText_, afterCommentedHeader ? commentedHeaderLength_ : 0),
                            firstOrphan};
  RunRules(kTopLevelRules, facts, file_, reporter_);
  if (IsBlankLine(text)) afterEmptyMonitor_ = 0;
  return Going();
}

bool FactSink::HeaderLine(const Piece& piece, HeaderKey key, bool hasValue, std::string_view value) {
  Observe(piece);
  inUnknownSection_ = 0;
  const int k = static_cast<int>(key);
  const std::string_view text = TextOf(piece);
  const std::uint32_t earlierLine = hasValue && file_.header[k].value ? file_.header[k].line : 0;
  const std::uint32_t earlierColumn = earlierLine ? file_.header[k].column : 0;
  if (!hasValue) {
    NoteNearMiss(key, piece.line,
                 text.find('=') == std::string_view::npos ? "its missing \"=\"" : "the missing value after its \"=\"",
                 Location(piece.line, physical_.pieceColumn,
                          physical_.pieceColumn + static_cast<std::uint32_t>(WithoutLineEnd(text).size())));
  } else {
    char* copy = nullptr;
    if (Going()) {
      copy = ArenaTake(report_->arena, value.size() + 1);
      if (!copy) {
        OutOfMemory();
      } else {
        std::memcpy(copy, value.data(), value.size());
        copy[value.size()] = '\0';
      }
    }
    file_.header[k].value = copy;
    file_.header[k].line = piece.line;
    file_.header[k].column = ColumnOf(piece, value.data());
  }
  const HeaderFacts facts{piece.line, physical_.pieceColumn, key, text, hasValue, value, earlierLine, earlierColumn};
  RunRules(kHeaderRules, facts, file_, reporter_);
  return Going();
}

bool FactSink::UnknownSection(const Piece& piece) {
  Observe(piece);
  afterEmptyMonitor_ = 0;
  CaptureFailingText(piece, WithoutLineEnd(TextOf(piece)));
  // Its lines, up to an empty line, are read outside the sections.
  Seen* first = const_cast<Seen*>(file_.unknownSections);
  Append(first, lastUnknown_, Keep(WithoutLineEnd(TextOf(piece)), piece.line, 0, physical_.pieceColumn));
  file_.unknownSections = first;
  inUnknownSection_ = lastUnknown_ && lastUnknown_->line == piece.line ? piece.line : 0;
  return Going();
}

bool FactSink::MonitorHeader(const Piece& piece) {
  Observe(piece);
  inUnknownSection_ = 0;
  afterEmptyMonitor_ = 0;
  monitor_.Start(piece.line, WithoutLineEnd(TextOf(piece)).size());
  sectionTextUsed_ = 0;
  pending_.count = 0;
  return Going();
}

bool FactSink::MonitorName(const Piece& piece, bool hasName, std::string_view name) {
  Observe(piece);
  CaptureFailingText(piece, hasName ? name : WithoutLineEnd(TextOf(piece)));
  monitor_.nameLine = piece.line;
  monitor_.nameLineLength = WithoutLineEnd(TextOf(piece)).size();
  monitor_.nameColumn = hasName ? ColumnOf(piece, name.data()) : physical_.pieceColumn;
  if (!hasName) return Going();
  monitor_.named = true;
  std::memcpy(monitor_.name, name.data(), name.size());
  monitor_.nameLength = name.size();
  const std::string_view line = WithoutLineEnd(TextOf(piece));
  const std::string_view key = TrimBlanks(line.substr(0, line.find('=')));
  std::memcpy(monitor_.nameKey, key.data(), key.size());
  monitor_.nameKeyLength = key.size();
  // A quoted name's closing quote: what follows it on the line is never read.
  const char* close = name.data() + name.size();
  if (name.data() > line.data() && name.data()[-1] == '"' && close < line.data() + line.size() && *close == '"') {
    const std::string_view rest = line.substr(static_cast<std::size_t>(close + 1 - line.data()));
    std::memcpy(monitor_.afterQuote, rest.data(), rest.size());
    monitor_.afterQuoteLength = rest.size();
    monitor_.afterQuoteColumn = ColumnOf(piece, close + 1);
  }
  if (!file_.loaded) {
    bool added;
    const std::uint32_t column = ColumnOf(piece, name.data());
    const Seen* first = Remember(monitorNames_, name, piece.line, column, &added);
    if (first && !added) KeepDuplicate(first, name, piece.line, column, file_.duplicateMonitors, lastDuplicateMonitor_);
  }
  return Going();
}

bool FactSink::ModeLine(const Piece& piece, bool hasText, std::string_view text) {
  Observe(piece);
  const std::string_view line = TextOf(piece);
  CaptureFailingText(piece, hasText ? text : WithoutLineEnd(line));
  CaptureFailingSection(piece, monitor_.Name());
  const bool laterPiece = physical_.pieceOfLine > 1;
  if (!laterPiece && IsSectionHeader(line)) {
    Seen* first = const_cast<Seen*>(file_.swallowed);
    Append(first, lastSwallowed_, Keep(WithoutLineEnd(line), piece.line, monitor_.headerLine, physical_.pieceColumn));
    file_.swallowed = first;
  }
  const std::string_view raw = WithoutLineEnd(line);
  std::size_t rawStart = 0;
  std::size_t textStart = 0;
  if (!KeepSectionText(raw, &rawStart) || !KeepSectionText(hasText ? text : std::string_view(), &textStart) ||
      !pending_.Add(PendingMode{piece.line, physical_.pieceColumn, hasText ? ColumnOf(piece, text.data()) : 0, rawStart,
                                raw.size(), hasText, textStart, hasText ? text.size() : 0, laterPiece})) {
    OutOfMemory();
    return Going();
  }
  if (!hasText) return Going();
  ++monitor_.modes;
  // A file that loaded has every mode line linked: the Catalogue tells
  // which timings are named, and no text needs keeping.
  if (file_.loaded) return Going();
  bool added;
  const std::uint32_t column = ColumnOf(piece, text.data());
  Seen* seen = Remember(modeTexts_, text, piece.line, column, &added);
  if (seen && added) {
    seen->cause = static_cast<std::uint32_t>(file_.monitors + 1);
    Seen* first = const_cast<Seen*>(file_.modeTexts);
    Append(first, lastMode_, seen);
    file_.modeTexts = first;
    if (TrimLookalikes(WithoutLineEnd(text)).size() != text.size()) {
      Seen* blankEnded = const_cast<Seen*>(file_.blankEndedModes);
      Append(blankEnded, lastBlankEnded_, Keep(text, piece.line, 0, column));
      file_.blankEndedModes = blankEnded;
    }
  }
  // Within its monitor: the monitors are counted as they end, so this one's number is one more.
  const Seen* inMonitor =
      Remember(monitorModes_, text, piece.line, column, &added, static_cast<IndexOwner>(file_.monitors + 1));
  if (inMonitor && !added) KeepDuplicate(inMonitor, text, piece.line, column, file_.duplicateModes, lastDuplicateMode_);
  return Going();
}

bool FactSink::MonitorEnd(SectionEnd end, const Piece& last) {
  MonitorFacts facts{};
  ObserveSectionEnd(end, last, &facts.cutOffLine, &facts.cutOffColumn, &facts.cutOffLength, &facts.cutOffText);
  ++file_.monitors;
  modeLines_.count = 0;
  for (std::size_t i = 0; i < pending_.count; ++i) {
    const PendingMode& p = pending_.items[i];
    if (!modeLines_.Add(ModeLineFacts{p.line, p.column, p.textColumn,
                                      std::string_view(sectionText_ + p.rawStart, p.rawLength), p.hasText,
                                      std::string_view(sectionText_ + p.textStart, p.textLength), p.laterPiece})) {
      OutOfMemory();
      return Going();
    }
  }
  facts.headerLine = monitor_.headerLine;
  facts.named = monitor_.named;
  facts.nameLine = monitor_.nameLine;
  facts.nameColumn = monitor_.nameColumn;
  facts.nameLineLength = monitor_.nameLineLength;
  facts.headerLength = monitor_.headerLength;
  facts.name = monitor_.Name();
  facts.nameKey = monitor_.NameKey();
  facts.afterQuote = monitor_.AfterQuote();
  facts.afterQuoteColumn = monitor_.afterQuoteColumn;
  facts.lines = modeLines_.items;
  facts.lineCount = modeLines_.count;
  facts.modes = monitor_.modes;
  facts.end = end;
  RunRules(kMonitorRules, facts, file_, reporter_);
  if (observer_) TellMonitor(facts);
  if (file_.loaded && monitor_.named) {
    if (!monitorLines_.Add(Span(monitor_.headerLine, 1, monitor_.headerLength))) OutOfMemory();
    file_.monitorLines = monitorLines_.items;
    file_.monitorLineCount = monitorLines_.count;
  }
  if (monitor_.named && pending_.count == 0 && end == SectionEnd::kEmptyLine) afterEmptyMonitor_ = monitor_.headerLine;
  return Going();
}

void FactSink::TellMonitor(const MonitorFacts& facts) {
  outlineModes_.count = 0;
  for (std::size_t i = 0; i < facts.lineCount; ++i) {
    const ModeLineFacts& line = facts.lines[i];
    if (line.hasText && !outlineModes_.Add(OutlineMode{line.line, line.textColumn, line.text})) {
      OutOfMemory();
      return;
    }
  }
  SectionOutline s{};
  s.headerLine = facts.headerLine;
  s.lastLine = facts.lineCount ? facts.lines[facts.lineCount - 1].line
               : facts.named   ? facts.nameLine
                               : facts.headerLine;
  s.name = facts.name;
  s.nameLine = facts.named ? facts.nameLine : 0;
  s.nameColumn = facts.nameColumn;
  s.modes = outlineModes_.items;
  s.modeCount = outlineModes_.count;
  observer_->section(observer_->context, s);
}

void FactSink::TellTiming(const TimingFacts& facts) {
  SectionOutline s{};
  s.timing = true;
  s.headerLine = facts.headerLine;
  s.lastLine = facts.lineCount ? facts.lines[facts.lineCount - 1].line : facts.headerLine;
  s.name = facts.fullName;
  s.nameLine = facts.headerLine;
  s.nameColumn = facts.nameColumn;
  s.comment = facts.headerComment;
  s.valueCount = facts.valueCount;
  s.record = &facts.record;
  observer_->section(observer_->context, s);
}

bool FactSink::TimingHeader(const Piece& piece, std::string_view fullName) {
  Observe(piece);
  inUnknownSection_ = 0;
  afterEmptyMonitor_ = 0;
  CaptureFailingText(piece, fullName);
  const std::string_view line = WithoutLineEnd(TextOf(piece));
  const std::size_t semicolon =
      line.find(';', static_cast<std::size_t>(fullName.data() - piece.text) + fullName.size());
  const std::string_view comment =
      semicolon == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(semicolon + 1));
  const std::uint32_t column = ColumnOf(piece, fullName.data());
  timing_.Start(fullName, piece.line, column, comment);
  sectionTextUsed_ = 0;
  bool added = true;
  Seen* seen = file_.loaded ? Keep(fullName, piece.line, 0, column)
                            : Remember(timingNames_, fullName, piece.line, column, &added);
  if (seen && added) {
    Seen* first = const_cast<Seen*>(file_.timings);
    Append(first, lastTiming_, seen);
    file_.timings = first;
  } else if (seen && !file_.loaded) {
    KeepDuplicate(seen, fullName, piece.line, column, file_.duplicateTimings, lastDuplicateTiming_);
  }
  return Going();
}

bool FactSink::BodyLine(const Piece& piece) {
  Observe(piece);
  const std::string_view text = TextOf(piece);
  const bool laterPiece = physical_.pieceOfLine > 1;
  std::size_t equalsHere = 0;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end && (p = static_cast<const char*>(std::memchr(p, '=', end - p))); ++p) {
    ++equalsHere;
  }
  if (equalsHere != 0) {
    if (!laterPiece && !text.empty() && text[0] == ';')
      NoteShift(ValueShift::kEqualsInComment, piece.line, timing_.equals + 1);
    if (laterPiece) NoteShift(ValueShift::kLongLinePiece, piece.line, timing_.equals + 1);
  }
  HeaderKey key;
  if (!laterPiece && equalsHere != 0 && MatchHeaderKey(text, &key)) {
    NearMiss& miss = file_.nearMiss[static_cast<int>(key)];
    if (miss.line == 0) {
      miss = NearMiss{piece.line,
                      physical_.pieceColumn,
                      physical_.pieceColumn + static_cast<std::uint32_t>(WithoutLineEnd(text).size()),
                      "it is read as a value of a timing",
                      timing_.equals + 1,
                      {},
                      timing_.nameLength};
      std::memcpy(miss.timing, timing_.name, timing_.nameLength);
    }
  }
  if (!laterPiece && IsSectionHeader(text)) {
    NoteShift(ValueShift::kSectionHeader, piece.line, timing_.equals + 1);
    Seen* first = const_cast<Seen*>(file_.swallowed);
    Append(first, lastSwallowed_, Keep(WithoutLineEnd(text), piece.line, timing_.headerLine, physical_.pieceColumn));
    file_.swallowed = first;
  }
  timing_.equals += equalsHere;
  // The timing whose body is too long is named, not whichever comes last.
  CaptureFailingSection(piece, timing_.Name());
  // The reader fails on a body that does not fit; this one is cut there.
  if (!BodyFits(timing_.used, text.size()) || timing_.lineCount == kMostBodyLines) return Going();
  timing_.lines[timing_.lineCount++] = BodyLineFacts{piece.line, physical_.pieceColumn, timing_.used, laterPiece};
  std::memcpy(timing_.body + timing_.used, text.data(), text.size());
  timing_.used += text.size();
  return Going();
}

bool FactSink::TimingEnd(SectionEnd end, const Piece& last) {
  TimingFacts facts{};
  ObserveSectionEnd(end, last, &facts.cutOffLine, &facts.cutOffColumn, &facts.cutOffLength, &facts.cutOffText);
  timing_.body[timing_.used] = '\0';
  facts.headerLine = timing_.headerLine;
  facts.nameColumn = timing_.nameColumn;
  facts.fullName = timing_.Name();
  facts.headerComment = std::string_view(timing_.headerComment, timing_.headerCommentLength);
  facts.body = timing_.body;
  facts.used = timing_.used;
  facts.lines = timing_.lines;
  facts.lineCount = timing_.lineCount;
  facts.equalsCount = timing_.equals;
  facts.valueCount = FindTimingValues(timing_.body, facts.values);
  // Every value found, as the commit's decoder reads it at any refresh.
  for (std::size_t value = 1; value <= facts.valueCount; ++value) {
    facts.record.words[value - 1] = ReadTimingWord(value, facts.values[value - 1], timing_.body + timing_.used);
  }
  // Failing any other shift, what the keys say.
  if (timing_.shift == ValueShift::kNone) {
    const KeyedShift keyed = FindKeyedShift(facts);
    if (keyed.kind != ValueShift::kNone) {
      NoteShift(keyed.kind, keyed.line, keyed.value);
      facts.keyColumn = keyed.column;
      facts.keyLine = keyed.lineText;
      facts.missingValue = keyed.meant;
    }
  }
  facts.shift = timing_.shift;
  facts.shiftValue = timing_.shiftValue;
  facts.shiftLine = timing_.shiftLine;
  facts.end = end;
  if (end == SectionEnd::kEmptyLine && facts.valueCount < kCrtTimingWordCount && facts.shift == ValueShift::kNone) {
    facts.emptyLine = last.line;
    facts.valueLinesAfter = ValueLinesAfter(last.line);
    facts.emptyIsLongLinesEnd = lastPieces_ > 1;
  }
  RunRules(kTimingRules, facts, file_, reporter_);
  if (observer_) TellTiming(facts);
  if (!file_.loaded && lastTiming_ && lastTiming_->line == timing_.headerLine) KeepBodyMode(facts);
  // A file that loads keeps every timing, so the last one kept is this one.
  if (file_.loaded && lastTiming_) {
    if (const Diagnostic* cause = RejectionOf(facts, reporter_)) {
      if (!rejections_.Add(TimingRejection{timing_.headerLine, cause})) OutOfMemory();
      file_.rejections = rejections_.items;
      file_.rejectionCount = rejections_.count;
    }
  }
  if (timing_.shift != ValueShift::kNone) {
    file_.anyShift = true;
    if (file_.loaded && lastTiming_) {
      lastTiming_->shift = timing_.shift;
      lastTiming_->shiftLine = timing_.shiftLine;
    }
  }
  return Going();
}

// A timing whose name says another mode than its body.
void FactSink::KeepBodyMode(const TimingFacts& t) {
  constexpr std::size_t kWidthWord = 1, kRefreshWord = 7, kHeightWord = 8;  // indexes into the words
  if (t.valueCount <= kHeightWord) return;
  const std::string_view name = t.fullName;
  const std::size_t colon = name.find(':');
  ModeText named{};
  const bool reads = colon != std::string_view::npos && ParseModeText(name.substr(colon + 1), &named);
  const BodyMode body{lastTiming_, t.record.words[kWidthWord], t.record.words[kHeightWord],
                      t.record.words[kRefreshWord]};
  if (reads && named.width == body.width && named.height == body.height && named.refresh == body.refresh) return;
  if (!bodyModes_.Add(body)) {
    OutOfMemory();
    return;
  }
  file_.bodyModes = bodyModes_.items;
  file_.bodyModeCount = bodyModes_.count;
}

// The lines of body values right after line `line`, up to an empty line,
// a section header or the end. The file is scanned forward from where the
// last call left off, so that all calls together read it once.
std::uint32_t FactSink::ValueLinesAfter(std::uint32_t line) {
  const char* const text = reinterpret_cast<const char*>(data_);
  const auto nextLine = [this, text]() {
    const void* lf = std::memchr(text + scanOffset_, '\n', size_ - scanOffset_);
    scanOffset_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1 : size_;
    ++scanLine_;
  };
  while (scanLine_ <= line && scanOffset_ < size_) nextLine();
  std::uint32_t count = 0;
  while (scanOffset_ < size_) {
    const void* lf = std::memchr(text + scanOffset_, '\n', size_ - scanOffset_);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size_;
    const std::string_view content = WithoutLineEnd(std::string_view(text + scanOffset_, end - scanOffset_));
    const std::size_t equals = content.find('=');
    if (IsBlankLine(content) || IsSectionHeader(content) || equals == std::string_view::npos) break;
    const std::string_view key = TrimBlanks(content.substr(0, equals));
    bool valueKey = key.empty();
    for (const char* name : kTimingValueNames) valueKey = valueKey || EqualsIgnoreCase(key, name);
    if (!valueKey) break;
    ++count;
    nextLine();
  }
  return count;
}

void FactSink::Begin() {
  if (observer_) observer_->started(observer_->context);
  file_.byteOrderMark =
      std::string_view(reinterpret_cast<const char*>(data_), size_ < 3 ? size_ : 3) == kByteOrderMarkBytes;
  file_.encoding = EncodingOf(data_, size_);
  if (!CountLineEnds(data_, size_, &file_.lineEnds, &crCrRanges_)) OutOfMemory();
  RunRules(kStartRules, file_, file_, reporter_);
}

void FactSink::WalkEnded(const LineSource& lines) {
  FinishPhysicalLine();
  file_.endMark = lines.endMark;
  file_.endMarkLine = lines.atLineStart ? lines.line + 1 : lines.line;
}

void FactSink::Run() {
  Begin();
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (!buffer) {
    OutOfMemory();
  } else {
    BytesContext bytes{data_, size_, 0, 0};
    LineSource lines = StartLineSource(ReadBytes, &bytes, buffer);
    WalkDataFile(lines, *this);
    WalkEnded(lines);
    HeapRelease(buffer);
  }
  End();
}

// The timing sections that the mark hides, by their full names.
void FactSink::KeepTimingsAfterEndMark(const unsigned char* mark) {
  const char* p = reinterpret_cast<const char*>(mark);
  const char* const end = reinterpret_cast<const char*>(data_ + size_);
  std::uint32_t line = file_.endMarkLine;
  Seen* last = nullptr;
  for (; p < end && Going(); ++line) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::string_view text(p, static_cast<std::size_t>((lineEnd ? lineEnd : end) - p));
    if (line == file_.endMarkLine && !text.empty()) text.remove_prefix(1);  // the mark itself
    text = WithoutLineEnd(text);
    if (text.size() < kLineBufferSize && IsSectionHeader(text) && text.substr(0, 2) == "[T") {
      Seen* first = const_cast<Seen*>(file_.timingsAfterEndMark);
      Append(first, last, Keep(TimingNameOf(text), line, 0, 2));
      file_.timingsAfterEndMark = first;
    }
    if (!lineEnd) break;
    p = lineEnd + 1;
  }
}

void FactSink::End() {
  if (file_.endMark) {
    const auto* mark = static_cast<const unsigned char*>(std::memchr(data_, kCtrlZ, size_));
    for (const unsigned char* p = mark; p && p < data_ + size_; ++p) {
      if (*p != kCtrlZ && *p != '\r' && *p != '\n' && !IsBlank(static_cast<char>(*p))) {
        file_.textAfterEndMark = true;
        break;
      }
    }
    if (mark) {
      const unsigned char* lineStart = mark;
      while (lineStart > data_ && lineStart[-1] != '\n') --lineStart;
      file_.endMarkColumn = static_cast<std::uint32_t>(mark - lineStart + 1);
    }
    if (file_.textAfterEndMark) KeepTimingsAfterEndMark(mark);
  }
  RunRules(kEndRules, file_, file_, reporter_);
  // The load failure comes once the causes it may belong to are reported,
  // and before what may follow from it.
  RunRules(kFailureRules, file_, file_, reporter_);
  RunRules(kAfterFailureRules, file_, file_, reporter_);
  reporter_.Finish();
}

}  // namespace

void SetDefaultRules(LintOptions* options) {
  for (std::size_t i = 0; i < kRuleCount; ++i)
    options->off[static_cast<std::size_t>(kRules[i].id)] = kRules[i].offByDefault;
}

void LintDataFile(const Catalogue& catalogue, const void* data, std::size_t size, const LoadFailure* failure,
                  LintReport* report, const LintOptions* options) {
  *report = LintReport{};
  void* memory = HeapTake(sizeof(FactSink));
  if (!memory) return;
  auto* sink =
      new (memory) FactSink(catalogue, static_cast<const unsigned char*>(data), size, failure, report, options);
  sink->Run();
  sink->~FactSink();
  HeapRelease(memory);
}

bool LoadAndLintDataFile(Catalogue& catalogue, const void* data, std::size_t size, LintReport* report,
                         const LintOptions* options) {
  *report = LintReport{};
  ReadSession session;
  if (!StartReadingBytes(catalogue, data, size, &session)) {
    LintDataFile(catalogue, data, size, &session.failure, report, options);
    return false;
  }
  // Until the walk is over nobody knows whether the file loads: the lint
  // takes it that it does, as nearly every file does.
  void* memory = HeapTake(sizeof(FactSink));
  FactSink* sink =
      memory ? new (memory) FactSink(catalogue, static_cast<const unsigned char*>(data), size, nullptr, report, options)
             : nullptr;
  bool walked;
  bool heardAll = false;
  if (sink) {
    sink->Begin();
    ReaderTee<FactSink> both(session.sink, *sink);
    walked = WalkDataFile(session.source, both);
    heardAll = walked && both.besideGoing;
    if (heardAll) sink->WalkEnded(session.source);
  } else {
    walked = WalkDataFile(session.source, session.sink);
  }
  const bool loaded = FinishReading(&session, walked);
  if (sink) {
    if (loaded && heardAll) sink->End();
    sink->~FactSink();
    HeapRelease(memory);
  }
  // A file that does not load is linted from the start, knowing it; so is
  // one whose lint stopped, for want of memory, before the reader did.
  if (!loaded || !heardAll) {
    ReleaseLintReport(report);
    LintDataFile(catalogue, data, size, loaded ? nullptr : &session.failure, report, options);
  }
  return loaded;
}

void ReleaseLintReport(LintReport* report) {
  ArenaRelease(report->arena);
  *report = LintReport{};
}
