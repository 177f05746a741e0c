/*
 * Walks a data file again after the reader has accepted or refused it, and reports the load error
 * with any note, then the warnings in line order. WalkDataFile drives the Linter as its sink: the
 * callbacks remember names, values and line numbers and warn about what one line or section shows.
 * Run then makes the passes that need the whole file and joins the lists. The load state is
 * shared, so the loaded flag, GetLoadFailure and the Catalogue must still describe these same
 * bytes. A failed allocation stops the collecting and leaves the report incomplete.
 */
#include "tool/lint.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "resdata/line_source.h"
#include "resdata/name_index.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"
#include "tool/mode_text.h"
#include "tool/text_form.h"

namespace {


// The size includes the closing NUL, so a message holds at most 1023 characters.
constexpr std::size_t kMessageSize = 1024;
// Every body line holds at least one character and its line feed.
constexpr std::size_t kMostBodyLines = kScratchSize / 2 + 1;
constexpr std::string_view kByteOrderMarkBytes = "\xEF\xBB\xBF";
// The most edits by which an ignored line's name may differ from a header key and still be offered
// as a misspelling of it.
constexpr std::size_t kKeyGuessDistance = 2;

// A message put together in place; the file's texts go in quoted.
struct Message {
  // Stays uninitialised until the first Add or Quote. Linter::Add copies length + 1 bytes, so a
  // message must have received some text before it is handed over.
  char text[kMessageSize];
  std::size_t length = 0;

  Message& Add(std::string_view part) {
    // One byte is held back for the NUL. A part that does not fit is cut, not refused: with length
    // 1020, room is 3, so a part of ten characters adds its first three.
    const std::size_t room = kMessageSize - 1 - length;
    const std::size_t n = part.size() < room ? part.size() : room;
    std::memcpy(text + length, part.data(), n);
    length += n;
    text[length] = '\0';
    return *this;
  }
  Message& Quote(std::string_view part) {
    length = AppendQuoted(text, length, kMessageSize, part);
    return *this;
  }
  Message& Number(long long value) {
    // A 64-bit magnitude has at most 20 digits, so 24 bytes also leave room for the sign.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type. The digits are then filled from the back: -120
    // gives 0, 2, 1 and last the minus sign.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return Add(std::string_view(p, static_cast<std::size_t>(end - p)));
  }
};

// What the lint remembers of a name or text of the file; the text comes
// first, so that a name index can find it.
struct Seen {
  char* text;
  std::uint32_t line;
  // Chains the entries in file order. Timings and mode texts have a chain each, and an entry may
  // be appended once only.
  Seen* next;
};

// Removes the whole run of CR and LF at the end, so a line shows the same in a message whether the
// file uses LF or CRLF.
std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsInBlank(std::string_view text) { return !text.empty() && IsBlank(text.back()); }

// Strips CR as well as blanks: a value cut off at its LF in a CRLF file still ends in CR, which
// would otherwise make a good number look malformed. LF is not stripped.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Callers compare the size of the result with that of the input to learn whether a line was
// indented at all.
std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A line of nothing but blanks (and its line end) says nothing.
bool IsBlankLine(std::string_view text) { return WithoutLineEnd(SkipLeadingBlanks(text)).empty(); }

struct AcceptContext {
  std::uint32_t refresh;
};

// The test that CheckDefaultMode hands to ChooseTiming. It decodes a candidate body at the refresh
// rate in the context; the decoded record is thrown away, as only the verdict matters here.
bool AcceptsAtRefresh(void* context, const char* block) {
  CrtTimingRecord record;
  return DecodeCrtTiming(block, static_cast<AcceptContext*>(context)->refresh, &record) == TimingDecode::kAccepted;
}

// Why a key did not count, for the notes of a missing key.
struct NearMiss {
  std::uint32_t line;  // 0: none seen
  const char* why;
};

// Where the lint reads the file from: its read function, over and over
// from the start.
struct LintSource {
  // The walk, the look behind the end mark and the search for a first definition each read from
  // the start, so rewind must bring the context back to the first byte.
  ReadFunction read;
  void* context;
  void (*rewind)(void* context);
};

void RewindBytes(void* context) { static_cast<BytesContext*>(context)->pos = 0; }

class Linter {
 public:
  // The load failure is copied here, so the lint must be constructed before another load replaces
  // it.
  Linter(const LintSource& source, bool loaded, LintReport* report)
      : source_(source), loaded_(loaded), failure_(GetLoadFailure()), report_(report) {}

  void Run();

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
  // The answer the sink callbacks give the walk. Problems in the file do not stop it, so one run
  // can report many of them; running out of memory does.
  bool Going() const { return !outOfMemory_; }
  Diagnostic* Add(Severity severity, std::uint32_t line, const char* code, const Message& message);
  void Warn(std::uint32_t line, RuleId rule, const Message& message) {
    Add(Severity::kWarning, line, RuleOf(rule).code, message);
  }
  char* Copy(std::string_view text);
  Seen* Remember(NameIndex& index, std::string_view text, std::uint32_t line, bool* added);

  void Observe(const Piece& piece);
  void FinishPhysicalLine();
  // The line a section ended at, and the warning when it is cut off.
  void ObserveSectionEnd(SectionEnd end, const Piece& last, const char* lineKind);
  void CaptureFailingText(const Piece& piece, std::string_view text);
  void CheckTrailingBlank(std::uint32_t line, const char* what, std::string_view text);
  void CheckIgnoredLine(const Piece& piece, std::string_view text);
  void CheckTimingName();
  void CheckBody();
  void CheckBodyValue(std::size_t value, const char* start, const CrtTimingRecord& record);
  void CheckDefaultMode();
  void CheckAfterEndMark(const LineSource& lines, unsigned char* buffer);
  void CheckUnusedTimings();
  void CheckUnusedTimingsOfCatalogue();
  Seen* Keep(std::string_view text, std::uint32_t line);
  void CheckUnlinkedModes();
  void CheckBusType();
  void ExplainFailure();
  std::uint32_t BodyLineOf(const char* at) const;
  std::uint32_t FirstDefinition(std::string_view text);
  void SortWarnings();

  LintSource source_;
  bool loaded_;
  LoadFailure failure_;
  LintReport* report_;
  // Never cleared once set. It makes Add, Copy, Keep and Remember return null, stops the walk and
  // leaves the report marked incomplete.
  bool outOfMemory_ = false;

  Diagnostic* errors_ = nullptr;  // the error and its notes
  Diagnostic* lastError_ = nullptr;
  Diagnostic* warnings_ = nullptr;
  Diagnostic* lastWarning_ = nullptr;

  // The physical line being read, which may come in several pieces.
  std::uint32_t physicalLine_ = 0;
  // Summed over the pieces of the line, without its line feed.
  std::size_t physicalLength_ = 0;
  std::size_t physicalPieces_ = 0;
  bool startsWithByteOrderMark_ = false;

  NameIndex modeTexts_;  // every mode text, first occurrence
  NameIndex timingNames_;  // every timing's full name, first occurrence
  Seen* firstTiming_ = nullptr;
  Seen* lastTiming_ = nullptr;
  Seen* firstMode_ = nullptr;  // the distinct mode texts, in file order
  Seen* lastMode_ = nullptr;

  struct HeaderSeen {
    // Null until a line with a value was seen for the key. A later line with a value replaces an
    // earlier one.
    const char* value;
    std::uint32_t line;
  } header_[kHeaderKeyCount] = {};
  NearMiss nearMiss_[kHeaderKeyCount] = {};

  std::uint32_t monitorLine_ = 0;
  bool monitorNamed_ = false;
  // Not NUL-terminated; it is valid only together with monitorNameLength_.
  char monitorName_[kLineBufferSize] = {};
  std::size_t monitorNameLength_ = 0;
  std::size_t modes_ = 0;
  std::size_t linesWithoutValue_ = 0;

  char timingName_[kLineBufferSize] = {};
  std::size_t timingNameLength_ = 0;
  std::uint32_t timingLine_ = 0;
  char body_[kScratchSize] = {};
  std::size_t used_ = 0;
  // Runs in parallel with bodyLineNumber_: entry i holds the offset in body_ where a line begins
  // and the file line it came from. BodyLineOf uses the pair to turn a pointer into body_ back
  // into a line number.
  std::uint32_t bodyLineStart_[kMostBodyLines] = {};
  std::uint32_t bodyLineNumber_[kMostBodyLines] = {};
  std::size_t bodyLines_ = 0;

  // The text the reader failed on, and the section it stood in.
  char failingText_[kLineBufferSize] = {};
  std::size_t failingLength_ = 0;
  bool haveFailingText_ = false;
  char failingSection_[kLineBufferSize] = {};
  std::size_t failingSectionLength_ = 0;
};

static_assert(alignof(Diagnostic) <= kArenaAlignment && alignof(Seen) <= kArenaAlignment,
              "the report's arena aligns what is put in it");

// Takes one block from the report's arena for the Diagnostic and its text, so both live as long as
// the report. Warnings go to one chain, errors and notes to the other; Run joins them. Returns
// null once memory has run out.
Diagnostic* Linter::Add(Severity severity, std::uint32_t line, const char* code, const Message& message) {
  if (outOfMemory_) return nullptr;
  char* memory = ArenaTake(report_->arena, sizeof(Diagnostic) + message.length + 1);
  if (!memory) {
    outOfMemory_ = true;
    return nullptr;
  }
  auto* d = reinterpret_cast<Diagnostic*>(memory);
  char* text = memory + sizeof(Diagnostic);
  std::memcpy(text, message.text, message.length + 1);
  *d = Diagnostic{line, severity, code, text, nullptr};
  // References to the chain's own head and tail, so the linking below updates the members
  // themselves.
  Diagnostic*& last = severity == Severity::kWarning ? lastWarning_ : lastError_;
  Diagnostic*& first = severity == Severity::kWarning ? warnings_ : errors_;
  if (last) {
    last->next = d;
  } else {
    first = d;
  }
  last = d;
  if (severity == Severity::kWarning) ++report_->warnings;
  return d;
}

char* Linter::Copy(std::string_view text) {
  if (outOfMemory_) return nullptr;
  char* copy = ArenaTake(report_->arena, text.size() + 1);
  if (!copy) {
    outOfMemory_ = true;
    return nullptr;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// A text kept without an index.
Seen* Linter::Keep(std::string_view text, std::uint32_t line) {
  // Entry and text share one block, with the text directly behind the struct. Nothing is checked
  // for duplicates here: each call makes a new entry.
  char* memory = outOfMemory_ ? nullptr : ArenaTake(report_->arena, sizeof(Seen) + text.size() + 1);
  if (!memory) {
    outOfMemory_ = true;
    return nullptr;
  }
  auto* seen = reinterpret_cast<Seen*>(memory);
  seen->text = memory + sizeof(Seen);
  std::memcpy(seen->text, text.data(), text.size());
  seen->text[text.size()] = '\0';
  seen->line = line;
  seen->next = nullptr;
  return seen;
}

// The first text of its kind in the index, added when it is new.
Seen* Linter::Remember(NameIndex& index, std::string_view text, std::uint32_t line, bool* added) {
  *added = false;
  // A null result means memory ran out, now or earlier. For a text already known, the older entry
  // comes back with added still false, and its line stays that of the first occurrence.
  if (outOfMemory_) return nullptr;
  // The later lookups in both indexes hash with the same seed of 0; a different seed on either
  // side would miss entries.
  const std::uint32_t hash = HashName(text, 0);
  if (IndexSlot* slot = IndexFind(index, text, 0, hash)) return static_cast<Seen*>(slot->entry);
  // The slot is reserved before the text is kept, so that the insertion below has its place ready
  // once the entry exists.
  if (!IndexReserve(index, 1)) {
    outOfMemory_ = true;
    return nullptr;
  }
  Seen* seen = Keep(text, line);
  if (!seen) return nullptr;
  IndexInsert(index, seen, 0, hash);
  *added = true;
  return seen;
}

// Must see each piece once, before the callback's own checks, because CheckIgnoredLine relies on
// the piece count kept here. Pieces with the same line number belong to one physical line; a new
// number closes the line before it.
void Linter::Observe(const Piece& piece) {
  if (piece.line != physicalLine_) {
    FinishPhysicalLine();
    physicalLine_ = piece.line;
    physicalLength_ = 0;
    physicalPieces_ = 0;
  }
  if (piece.line == 1 && physicalPieces_ == 0 &&
      std::string_view(piece.text, piece.length).substr(0, kByteOrderMarkBytes.size()) == kByteOrderMarkBytes) {
    startsWithByteOrderMark_ = true;
    Message m;
    m.Add("the file starts with a UTF-8 byte-order mark, which hides what line 1 begins with: ");
    m.Add("save it without one");
    Warn(1, RuleId::kByteOrderMark, m);
  }
  // A line of 300 characters arrives as 255 and 45, which adds up to a length of 300 in 2 pieces.
  physicalLength_ += piece.length - (piece.newline ? 1 : 0);
  ++physicalPieces_;
}

void Linter::FinishPhysicalLine() {
  // A line that came in one piece is in order. With no piece counted yet, as on the first call,
  // this also returns without a warning.
  if (physicalPieces_ < 2) return;
  Message m;
  m.Add("line of ").Number(static_cast<long long>(physicalLength_));
  m.Add(" characters: the reader takes it in pieces of 255, each read as a line of its own");
  Warn(physicalLine_, RuleId::kLongLine, m);
}

void Linter::CaptureFailingText(const Piece& piece, std::string_view text) {
  // Only the first text on the failing line is kept. Later pieces of a long line carry the same
  // number and would otherwise overwrite it.
  if (loaded_ || piece.line != failure_.line || haveFailingText_) return;
  std::memcpy(failingText_, text.data(), text.size());
  failingLength_ = text.size();
  haveFailingText_ = true;
}

void Linter::CheckTrailingBlank(std::uint32_t line, const char* what, std::string_view text) {
  if (!EndsInBlank(text)) return;
  Message m;
  m.Add(what).Add(" ").Quote(text).Add(" ends in blanks, which the value keeps");
  Warn(line, RuleId::kTrailingBlank, m);
}

// Warns about a top-level line that the reader passes over, and records in nearMiss_ when it looks
// like a failed attempt at a header key. ExplainFailure uses that record if the key turns out to
// be missing. The first attempt for a key is the one kept.
void Linter::CheckIgnoredLine(const Piece& piece, std::string_view text) {
  if (IsBlankLine(text) || physicalPieces_ > 1) return;  // a long line's later pieces have their own warning
  if (piece.line == 1 && startsWithByteOrderMark_) {
    HeaderKey key;
    if (MatchHeaderKey(text.substr(kByteOrderMarkBytes.size()), &key) && nearMiss_[static_cast<int>(key)].line == 0) {
      nearMiss_[static_cast<int>(key)] = NearMiss{piece.line, "the byte-order mark before it"};
    }
    return;
  }
  const std::string_view shown = WithoutLineEnd(text);
  const std::string_view stripped = SkipLeadingBlanks(text);
  Message m;
  HeaderKey key;
  // Differing sizes mean the line was indented. An indented bracket or key is reported by its real
  // cause, before any spelling guess is tried.
  if (stripped.size() != text.size() && !stripped.empty() && stripped[0] == '[') {
    m.Quote(shown).Add(" is never read as a section header: a section header must begin its line");
  } else if (stripped.size() != text.size() && MatchHeaderKey(stripped, &key)) {
    if (nearMiss_[static_cast<int>(key)].line == 0)
      nearMiss_[static_cast<int>(key)] = NearMiss{piece.line, "its leading blanks"};
    m.Quote(shown).Add(" is ignored: the key ").Add(kHeaderKeyNames[static_cast<int>(key)]);
    m.Add(" must begin its line");
  } else {
    const std::size_t equals = text.find('=');
    // Without an equals sign the name is empty and no key is guessed, so ordinary prose gets the
    // plain message.
    const std::string_view name = TrimBlanks(text.substr(0, equals == std::string_view::npos ? 0 : equals));
    int guess = -1;
    for (int i = 0; i < kHeaderKeyCount; ++i) {
      if (!name.empty() && FoldedEditDistance(name, kHeaderKeyNames[i]) <= kKeyGuessDistance) guess = i;
    }
    m.Quote(shown).Add(" is ignored: it is no comment, section header or key");
    if (guess >= 0) {
      m.Add(" (did you mean ").Add(kHeaderKeyNames[guess]).Add("?)");
      if (nearMiss_[guess].line == 0) nearMiss_[guess] = NearMiss{piece.line, "its misspelt key"};
    }
  }
  Warn(piece.line, RuleId::kIgnoredLine, m);
}

bool Linter::TopLevelLine(const Piece& piece) {
  Observe(piece);
  const std::string_view text = TextOf(piece);
  if (text.empty() || text[0] == ';') return Going();
  CheckIgnoredLine(piece, text);
  return Going();
}

bool Linter::HeaderLine(const Piece& piece, HeaderKey key, bool hasValue, std::string_view value) {
  Observe(piece);
  const int k = static_cast<int>(key);
  const std::string_view text = TextOf(piece);
  if (!hasValue) {
    const bool noEquals = text.find('=') == std::string_view::npos;
    // A line without a value leaves header_ alone, so a value set by an earlier line stays in
    // force. The line is remembered as the reason in case the key is missing altogether.
    if (nearMiss_[k].line == 0) {
      nearMiss_[k] = NearMiss{piece.line, noEquals ? "its missing \"=\"" : "the missing value after its \"=\""};
    }
    Message m;
    m.Quote(WithoutLineEnd(text)).Add(" sets no ").Add(kHeaderKeyNames[k]);
    m.Add(noEquals ? ": it has no \"=\"" : ": nothing follows its \"=\"");
    Warn(piece.line, RuleId::kNoValue, m);
    return Going();
  }
  header_[k] = HeaderSeen{Copy(value), piece.line};
  // A value still ending in a line feed was never closed by a quote. Its trailing blanks are not
  // reported as well, since they follow from the same mistake.
  if (!value.empty() && value.back() == '\n') {
    Message m;
    m.Add(kHeaderKeyNames[k]).Add(" value ").Quote(value).Add(" has no closing quote: it keeps the line end");
    Warn(piece.line, RuleId::kUnclosedQuote, m);
  } else {
    CheckTrailingBlank(piece.line, kHeaderKeyNames[k], value);
  }
  return Going();
}

bool Linter::UnknownSection(const Piece& piece) {
  Observe(piece);
  CaptureFailingText(piece, WithoutLineEnd(TextOf(piece)));
  return Going();
}

bool Linter::MonitorHeader(const Piece& piece) {
  Observe(piece);
  // Starts the counts afresh for this section. The old name's bytes may stay in the buffer because
  // its length is now zero.
  monitorLine_ = piece.line;
  monitorNamed_ = false;
  monitorNameLength_ = 0;
  modes_ = 0;
  linesWithoutValue_ = 0;
  return Going();
}

bool Linter::MonitorName(const Piece& piece, bool hasName, std::string_view name) {
  Observe(piece);
  CaptureFailingText(piece, hasName ? name : WithoutLineEnd(TextOf(piece)));
  // With no name, monitorNamed_ stays false and MonitorEnd leaves out its checks, whose messages
  // quote the name.
  if (!hasName) return Going();
  monitorNamed_ = true;
  std::memcpy(monitorName_, name.data(), name.size());
  monitorNameLength_ = name.size();
  CheckTrailingBlank(piece.line, "monitor name", name);
  if (LooksLikeUtf8(name)) {
    Message m;
    m.Add("monitor name ").Quote(name).Add(" is UTF-8: the dialog shows 8-bit text in the system's code page, ");
    m.Add("where it appears garbled");
    Warn(piece.line, RuleId::kUtf8Text, m);
  }
  return Going();
}

// Counts the line for MonitorEnd, warns about lines that do not do what they seem to, and for a
// failed load keeps the mode text for the link checks.
bool Linter::ModeLine(const Piece& piece, bool hasText, std::string_view text) {
  Observe(piece);
  const std::string_view line = TextOf(piece);
  CaptureFailingText(piece, hasText ? text : WithoutLineEnd(line));
  // Duplicate modes are judged within one monitor, so the section's name is saved together with
  // the failing text. The walk goes on past the failure, and later sections overwrite
  // monitorName_.
  if (haveFailingText_ && failingSectionLength_ == 0 && piece.line == failure_.line) {
    std::memcpy(failingSection_, monitorName_, monitorNameLength_);
    failingSectionLength_ = monitorNameLength_;
  }
  const bool comment = !line.empty() && line[0] == ';';
  if (!hasText) {
    // Also counts comments and blank lines. MonitorEnd uses the number only to choose its
    // explanation for a monitor without modes.
    ++linesWithoutValue_;
    if (!comment && !IsBlankLine(line)) {
      Message m;
      m.Quote(WithoutLineEnd(line)).Add(" adds no mode: a mode line needs \"=\" and a value");
      Warn(piece.line, RuleId::kNoValue, m);
    }
    return Going();
  }
  ++modes_;
  if (comment) {
    Message m;
    m.Add("a line beginning with \";\" inside a monitor section is a mode line, not a comment: it adds mode ");
    m.Quote(text);
    Warn(piece.line, RuleId::kCommentAsMode, m);
  }
  CheckTrailingBlank(piece.line, "mode text", text);
  // A file that loaded has every mode line linked: the Catalogue tells
  // which timings are named, and no text needs keeping.
  if (loaded_) return Going();
  bool added;
  Seen* seen = Remember(modeTexts_, text, piece.line, &added);
  // Only a new entry is appended. Linking one that is already in the chain would bend the chain
  // into a loop, and the passes over it would not end.
  if (seen && added) {
    if (lastMode_) {
      lastMode_->next = seen;
    } else {
      firstMode_ = seen;
    }
    lastMode_ = seen;
  }
  return Going();
}

void Linter::ObserveSectionEnd(SectionEnd end, const Piece& last, const char* lineKind) {
  // At the end of the file there is no further piece to count. For the other endings, last is a
  // piece that no other callback observes here.
  if (end != SectionEnd::kEndOfFile) Observe(last);
  if (end != SectionEnd::kCutOffLine) return;
  Message m;
  m.Quote(TextOf(last)).Add(" is not taken: the last ").Add(lineKind).Add(" line of the file needs its line end");
  Warn(last.line, RuleId::kCutOffLine, m);
}

bool Linter::MonitorEnd(SectionEnd end, const Piece& last) {
  ObserveSectionEnd(end, last, "mode");
  if (!monitorNamed_) return Going();
  const std::string_view name(monitorName_, monitorNameLength_);
  // The explanations are tried from the most specific to the least: lines without a value, then an
  // empty line, then a cut-off line, and otherwise the plain end of the file.
  if (modes_ == 0) {
    Message m;
    m.Add("monitor ").Quote(name).Add(" has no mode lines");
    if (linesWithoutValue_ != 0) {
      m.Add(": its lines have no \"=\" value");
    } else if (end == SectionEnd::kEmptyLine) {
      m.Add(": the empty line after its name line ends the section");
    } else if (end == SectionEnd::kCutOffLine) {
      m.Add(": its one mode line has no line end at the end of the file");
    } else {
      m.Add(": the file ends after its name line");
    }
    Warn(monitorLine_, RuleId::kEmptyMonitor, m);
    return Going();
  }
  CheckDefaultMode();
  return Going();
}

// For a monitor of a file that loads: the timing the commit would choose
// for the file's own DefMode, when that reads as a mode.
void Linter::CheckDefaultMode() {
  // ChooseTiming and GetHeaderValue answer from the loaded data, so the check is left out after a
  // failed load. It also ends quietly when DefMode is absent or does not parse as a mode.
  if (!loaded_) return;
  const char* defMode = GetHeaderValue(HeaderKey::kDefMode);
  if (!defMode) return;
  ModeText mode;
  if (!ParseModeText(defMode, &mode)) return;
  char name[kLineBufferSize];
  // monitorName_ has no terminator, while ChooseTiming takes the name without a length, hence this
  // terminated copy.
  std::memcpy(name, monitorName_, monitorNameLength_);
  name[monitorNameLength_] = '\0';
  AcceptContext accept{mode.refresh};
  if (ChooseTiming(name, mode.width, mode.height, AcceptsAtRefresh, &accept)) return;
  Message m;
  m.Add("monitor ").Quote(std::string_view(name, monitorNameLength_));
  m.Add(" lists no timing that the commit accepts for DefMode ").Quote(defMode);
  m.Add(": on a driver with that default mode, Crttiming stays deleted");
  Warn(monitorLine_, RuleId::kNoDefaultMode, m);
}

bool Linter::TimingHeader(const Piece& piece, std::string_view fullName) {
  Observe(piece);
  CaptureFailingText(piece, fullName);
  std::memcpy(timingName_, fullName.data(), fullName.size());
  timingNameLength_ = fullName.size();
  timingLine_ = piece.line;
  used_ = 0;
  bodyLines_ = 0;
  bool added = true;
  // For a loaded file each header gets an entry, with no search for duplicates, because
  // CheckUnusedTimingsOfCatalogue pairs the entries with the Catalogue one by one. After a failed
  // load the name goes into the index, and a repeated name adds no entry.
  Seen* seen = loaded_ ? Keep(fullName, piece.line) : Remember(timingNames_, fullName, piece.line, &added);
  if (seen && added) {
    if (lastTiming_) {
      lastTiming_->next = seen;
    } else {
      firstTiming_ = seen;
    }
    lastTiming_ = seen;
  }
  CheckTimingName();
  return Going();
}

// Tests the name in two stages: first whether the reader's renaming applies to it at all, then
// whether the renamed form yields a width and a height other than zero. Either failure means that
// no resolution can match the timing.
void Linter::CheckTimingName() {
  const std::string_view fullName(timingName_, timingNameLength_);
  std::string_view renamed;
  Message m;
  if (!RenamedTimingName(fullName, &renamed)) {
    m.Add("timing name ").Quote(fullName);
    m.Add(fullName.find(':') == std::string_view::npos ? " has no colon" : " has no lower-case \"x\" after its colon");
    m.Add(": it keeps its full name and never matches a resolution (names read T:WxHxR)");
    Warn(timingLine_, RuleId::kUnrenamedTiming, m);
    return;
  }
  char name[kLineBufferSize];
  std::memcpy(name, renamed.data(), renamed.size());
  name[renamed.size()] = '\0';
  const TimingResolution resolution = ReadTimingResolution(name);
  if (resolution.width == 0 || resolution.height == 0) {
    m.Add("timing name ").Quote(fullName).Add(" becomes ").Quote(renamed);
    m.Add(", which never matches a resolution (names read T:WxHxR)");
    Warn(timingLine_, RuleId::kUnrenamedTiming, m);
  }
}

bool Linter::BodyLine(const Piece& piece) {
  Observe(piece);
  const std::string_view text = TextOf(piece);
  if (!text.empty() && text[0] == ';' && text.find('=') != std::string_view::npos) {
    Message m;
    m.Add("comment ").Quote(WithoutLineEnd(text));
    m.Add(" holds \"=\": in a timing body it counts as a value and shifts every value after it");
    Warn(piece.line, RuleId::kEqualsInComment, m);
  }
  // The reader fails on a body that does not fit; this one is cut there.
  if (!BodyFits(used_, text.size()) || bodyLines_ == kMostBodyLines) return Going();
  // Records where the line begins before its text is appended, so the offset is the value of used_
  // ahead of the copy.
  bodyLineStart_[bodyLines_] = static_cast<std::uint32_t>(used_);
  bodyLineNumber_[bodyLines_] = piece.line;
  ++bodyLines_;
  std::memcpy(body_ + used_, text.data(), text.size());
  used_ += text.size();
  return Going();
}

bool Linter::TimingEnd(SectionEnd end, const Piece& last) {
  ObserveSectionEnd(end, last, "body");
  // FindTimingValues and DecodeCrtTiming receive the body without a length, so it must be
  // terminated before CheckBody runs.
  body_[used_] = '\0';
  CheckBody();
  return Going();
}

// Finds the last body line that begins at or before the pointer. With lines starting at offsets 0,
// 12 and 30, offset 15 passes 12, stops before 30 and gives the second line. An empty body gives
// the line of the timing's header.
std::uint32_t Linter::BodyLineOf(const char* at) const {
  const auto offset = static_cast<std::uint32_t>(at - body_);
  std::size_t i = 0;
  while (i + 1 < bodyLines_ && bodyLineStart_[i + 1] <= offset) ++i;
  return bodyLines_ ? bodyLineNumber_[i] : timingLine_;
}

// Checks the collected body as a whole: enough values, each value well formed, and the refresh
// rate in agreement with the name. The decoded record supplies the words that the messages say a
// bad value becomes.
void Linter::CheckBody() {
  const std::string_view name(timingName_, timingNameLength_);
  const char* values[kCrtTimingWordCount];
  const std::size_t count = FindTimingValues(body_, values);
  CrtTimingRecord record{};
  DecodeCrtTiming(body_, 0, &record);  // any refresh: every value found is read
  if (count < kCrtTimingWordCount) {
    Message m;
    m.Add("timing ").Quote(name).Add(" has ").Number(static_cast<long long>(count));
    m.Add(count == 1 ? " value" : " values").Add(" of the 14 a record needs: the commit never accepts it");
    Warn(timingLine_, RuleId::kTooFewValues, m);
  }
  // Values are numbered from 1 in messages and from 0 in the arrays. Only the first count entries
  // of values are looked at.
  for (std::size_t i = 0; i < count; ++i) CheckBodyValue(i + 1, values[i], record);

  std::string_view renamed;
  // With fewer values than this, the refresh word was not read from the body and there is nothing
  // to compare.
  if (count < kRefreshValue || !RenamedTimingName(name, &renamed)) return;
  // The rate stands behind the last "x": in T:640x480x60 the text from there on is 60, so a body
  // whose refresh value is 75 gets the warning. The renaming has already succeeded, so an "x"
  // exists.
  const std::size_t lastX = name.rfind('x');
  const char* after = name.data() + lastX + 1;
  const char* end = name.data() + name.size();
  const char* stop = after;
  const std::uint32_t named = ReadUnsignedDecimal(after, end, &stop);
  const auto refresh = static_cast<std::int32_t>(record.words[kRefreshWord]);
  // A name with no digits behind its last "x" claims no rate. The comparison is made in 64 bits,
  // because between 32-bit types a refresh of -1 would equal 4294967295.
  if (stop == after || static_cast<long long>(named) == refresh) return;
  Message m;
  m.Add("timing ").Quote(name).Add(" is named for ").Number(named).Add(" Hz, but its refresh value (value 8) is ");
  m.Number(refresh).Add(": the commit tests the body's");
  Warn(timingLine_, RuleId::kRefreshMismatch, m);
}

// Looks at one value, numbered from 1, and compares what is written on its line with what the
// decoder made of it. Polarities are judged as words, the clock as a real number and the rest as
// integers.
void Linter::CheckBodyValue(std::size_t value, const char* start, const CrtTimingRecord& record) {
  const char* blockEnd = body_ + used_;
  const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(blockEnd - start)));
  if (!lineEnd) lineEnd = blockEnd;
  const std::uint32_t line = BodyLineOf(start);
  const char* meaning = kCrtTimingWordMeanings[value - 1];
  const TimingValueKind kind = KindOfTimingValue(value);
  Message m;
  if (kind == TimingValueKind::kPolarity) {
    // Bounded by the end of the body, not of the line, so a short word is shown together with what
    // follows it in the eight characters.
    const std::string_view text = PolarityText(start, blockEnd);
    if (EqualsIgnoreCase(text, "positive") || EqualsIgnoreCase(text, "negative")) return;
    m.Add("polarity ").Quote(text).Add(" (value ").Number(static_cast<long long>(value));
    m.Add(") is neither \"positive\" nor \"negative\" in its eight characters: it reads as ");
    m.Add(record.words[value - 1] ? "positive" : "negative");
    Warn(line, RuleId::kBadPolarity, m);
    return;
  }
  // What stands on the value's own line, up to a comment.
  const char* semicolon = static_cast<const char*>(std::memchr(start, ';', static_cast<std::size_t>(lineEnd - start)));
  const char* textEnd = semicolon ? semicolon : lineEnd;
  const std::string_view text = TrimBlanks(std::string_view(start, static_cast<std::size_t>(textEnd - start)));
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The number parser moves this to where it gave up. A value is whole only if that is the end of
  // the trimmed text: for 640abc it would stop after 640, short of the end, and the warning is
  // given.
  const char* stop = first;
  bool whole;
  if (kind == TimingValueKind::kClock) {
    whole = ReadRealDecimal(first, last, &stop).status == RealStatus::kNumber && stop == last;
  } else {
    ReadSignedDecimal(first, last, &stop);
    whole = stop != first && stop == last;
  }
  if (whole && !text.empty()) return;
  m.Add("value ").Number(static_cast<long long>(value)).Add(" (").Add(meaning).Add(") ");
  if (text.empty()) {
    m.Add("has no number on its line: it reads from what follows");
  } else {
    m.Quote(text).Add(kind == TimingValueKind::kClock ? " is not a whole decimal number" : " is not a whole integer");
  }
  m.Add(", and word ").Number(static_cast<long long>(value)).Add(" becomes ");
  // Shown as signed, so a word with its top bit set appears as a negative number.
  m.Number(static_cast<std::int32_t>(record.words[value - 1]));
  Warn(line, RuleId::kBadNumber, m);
}

// The bytes after the first Ctrl-Z, which ended the content: warns when any
// of them is more than blanks, line ends and further Ctrl-Z.
void Linter::CheckAfterEndMark(const LineSource& lines, unsigned char* buffer) {
  // Runs after the walk, because it needs the final position in lines and overwrites the buffer
  // that the walk read through.
  if (!lines.endMark) return;
  source_.rewind(source_.context);
  // Kept outside the loop over the blocks, since the mark may end one block and the text after it
  // begin the next.
  bool pastMark = false;
  for (std::size_t got; (got = source_.read(source_.context, buffer, kReadBufferSize)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = buffer[i];
      if (!pastMark) {
        pastMark = c == kCtrlZ;
        continue;
      }
      if (c == kCtrlZ || c == '\r' || c == '\n' || IsBlank(static_cast<char>(c))) continue;
      Message m;
      m.Add("text after the end-of-file mark (Ctrl-Z) is never read");
      Warn(lines.atLineStart ? lines.line + 1 : lines.line, RuleId::kAfterEndMark, m);
      return;
    }
  }
}

// The timings that some mode line links to, when the file loaded: the
// Catalogue's timings and the headers seen stand in the same order.
void Linter::CheckUnusedTimingsOfCatalogue() {
  // Counts the links first, so that one block can hold them all. After sorting, each timing is
  // looked up by its address, which avoids comparing names again.
  std::size_t refs = 0;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) refs += m->modes.count;
  // Asks for at least one element, so a Catalogue without links does not request zero bytes.
  auto** linked = static_cast<const TimingEntry**>(HeapTake((refs ? refs : 1) * sizeof(TimingEntry*)));
  if (!linked) {
    outOfMemory_ = true;
    return;
  }
  std::size_t n = 0;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) {
    for (const ModeRef* r = m->modes.first; r; r = r->next) linked[n++] = r->timing;
  }
  std::sort(linked, linked + n);
  const Seen* seen = firstTiming_;
  // Both lists advance together: the third timing of the Catalogue takes its line number from the
  // third header seen. Skipping an entry on one side would put the later warnings on the wrong
  // lines.
  for (const TimingEntry* t = FirstTiming(); t && seen; t = t->next, seen = seen->next) {
    if (std::binary_search(linked, linked + n, t)) continue;
    Message m;
    m.Add("no mode line names timing ").Quote(seen->text);
    Warn(seen->line, RuleId::kUnusedTiming, m);
  }
  HeapRelease(linked);
}

void Linter::CheckUnusedTimings() {
  if (loaded_) return CheckUnusedTimingsOfCatalogue();
  // A failed load leaves no links to follow, so the names are compared with the mode texts
  // gathered in the walk.
  for (const Seen* timing = firstTiming_; timing; timing = timing->next) {
    const std::string_view name = timing->text;
    if (IndexFind(modeTexts_, name, 0, HashName(name, 0))) continue;
    Message m;
    m.Add("no mode line names timing ").Quote(name);
    Warn(timing->line, RuleId::kUnusedTiming, m);
  }
}

// A file that failed before the link pass: the mode lines it would stop at next.
void Linter::CheckUnlinkedModes() {
  // When linking itself failed, the offending mode is already the error. Reasons are compared by
  // address here and below, so each must be one shared object.
  if (loaded_ || failure_.reason == &load_reason::kUnlinkedMode) return;
  for (const Seen* mode = firstMode_; mode; mode = mode->next) {
    const std::string_view text = mode->text;
    if (IndexFind(timingNames_, text, 0, HashName(text, 0))) continue;
    Message m;
    m.Add("mode text ").Quote(text).Add(" names no timing: the link pass would fail here too");
    Warn(mode->line, RuleId::kNoSuchTiming, m);
  }
}

void Linter::CheckBusType() {
  const HeaderSeen& bus = header_[static_cast<int>(HeaderKey::kBusType)];
  // A null value means that no BusType line set one, and there is nothing to warn about.
  if (!bus.value || BusTypeCode(bus.value) != 0) return;
  Message m;
  m.Add("BusType ").Quote(bus.value).Add(" is none of OPTI, VESA, PCI: Bustype is never written");
  Warn(bus.line, RuleId::kUnknownBusType, m);
}

// Finds where a name the reader met twice was first given.
struct FirstDefinitionSink {
  // A second sink for the same walk. It remembers the first line that gives the repeated text and
  // stops on reaching the failing line, so that line is not taken for its own first definition.
  const LoadReason* reason;
  std::uint32_t failureLine;
  std::string_view text;
  std::uint32_t candidate;  // in the current monitor section, for a mode line
  std::uint32_t found;

  bool Before(const Piece& piece) const { return piece.line < failureLine; }
  void Consider(const Piece& piece, std::string_view seen) {
    if (candidate == 0 && EqualsIgnoreCase(seen, text)) candidate = piece.line;
  }
  bool TopLevelLine(const Piece& piece) { return Before(piece); }
  bool HeaderLine(const Piece& piece, HeaderKey, bool, std::string_view) { return Before(piece); }
  bool UnknownSection(const Piece& piece) { return Before(piece); }
  bool MonitorHeader(const Piece& piece) {
    if (reason == &load_reason::kDuplicateMode) candidate = 0;
    return Before(piece);
  }
  bool NoNameLine(std::uint32_t) { return false; }
  bool MonitorName(const Piece& piece, bool hasName, std::string_view name) {
    if (!Before(piece)) return false;
    if (hasName && reason == &load_reason::kDuplicateMonitor) Consider(piece, name);
    return true;
  }
  bool ModeLine(const Piece& piece, bool hasText, std::string_view modeText) {
    if (!Before(piece)) {
      // Reached at the failing mode line, where candidate still belongs to the current section.
      // Stopping anywhere else leaves found at 0.
      found = candidate;
      return false;
    }
    if (hasText && reason == &load_reason::kDuplicateMode) Consider(piece, modeText);
    return true;
  }
  bool MonitorEnd(SectionEnd, const Piece&) { return true; }
  bool TimingHeader(const Piece& piece, std::string_view fullName) {
    if (!Before(piece)) return false;
    if (reason == &load_reason::kDuplicateTiming) Consider(piece, fullName);
    return true;
  }
  bool BodyLine(const Piece& piece) { return Before(piece); }
  bool TimingEnd(SectionEnd, const Piece&) { return true; }
};

std::uint32_t Linter::FirstDefinition(std::string_view text) {
  // Takes a buffer of its own, as Run has released its buffer by the time the failure is
  // explained.
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (!buffer) {
    outOfMemory_ = true;
    return 0;
  }
  source_.rewind(source_.context);
  LineSource source = StartLineSource(source_.read, source_.context, buffer);
  FirstDefinitionSink sink{failure_.reason, failure_.line, text, 0, 0};
  WalkDataFile(source, sink);
  HeapRelease(buffer);
  // A result of 0 means that no earlier line was found, and the caller then adds no note.
  return sink.reason == &load_reason::kDuplicateMode ? sink.found : sink.candidate;
}

// Turns the load failure into the error and, where another line helps to understand it, a note. It
// needs the finished walk: the failing text, the near misses and the timing names are all gathered
// there.
void Linter::ExplainFailure() {
  if (loaded_) return;
  const LoadReason* reason = failure_.reason;
  const std::string_view text(failingText_, failingLength_);
  Message m;
  m.Add(reason->text);
  if (haveFailingText_ && reason != &load_reason::kBodyTooLong) m.Add(" ").Quote(text);
  Message note;
  std::uint32_t noteLine = 0;
  if (reason == &load_reason::kUnlinkedMode && haveFailingText_) {
    const std::string_view trimmed = TrimBlanks(text);
    // A difference in size means the mode text has blanks at an end. The trimmed form is looked up
    // among the timings, and is offered as the intended name only if one has it.
    if (trimmed.size() != text.size()) {
      const bool named = IndexFind(timingNames_, trimmed, 0, HashName(trimmed, 0)) != nullptr;
      m.Add(named ? " (trailing blank: the timing is " : " (blanks around it");
      if (named) m.Quote(trimmed).Add(")");
      if (!named) m.Add(")");
    }
  } else if (reason == &load_reason::kDuplicateMode && haveFailingText_) {
    m.Add(" in monitor ").Quote(std::string_view(failingSection_, failingSectionLength_));
    noteLine = FirstDefinition(text);
  } else if ((reason == &load_reason::kDuplicateMonitor || reason == &load_reason::kDuplicateTiming) &&
             haveFailingText_) {
    noteLine = FirstDefinition(text);
  } else if (reason == &load_reason::kUnknownSection) {
    m.Add(": sections begin \"[M\" (monitor) or \"[T\" (timing), in upper case");
  } else if (reason == &load_reason::kBodyTooLong) {
    m.Add(": the body of ").Quote(std::string_view(timingName_, timingNameLength_));
    m.Add(" with its line ends is over ").Number(static_cast<long long>(kLongestBody)).Add(" bytes");
  } else if (reason == &load_reason::kMissingDefMode || reason == &load_reason::kMissingMemSize) {
    const HeaderKey missing = reason == &load_reason::kMissingDefMode ? HeaderKey::kDefMode : HeaderKey::kMemSize;
    const int key = static_cast<int>(missing);
    // A line that almost set the missing key was recorded during the walk, and the note points to
    // it with the reason it did not count.
    if (nearMiss_[key].line != 0) {
      noteLine = nearMiss_[key].line;
      note.Add("this line would set ").Add(kHeaderKeyNames[key]).Add(" but for ").Add(nearMiss_[key].why);
    }
  }
  // An empty note with a line number can only come from the search for a first definition.
  if (noteLine != 0 && note.length == 0) note.Add("first defined here");
  // The error goes in before its note, since the chain keeps the order in which entries are added.
  Add(Severity::kError, failure_.line, reason->code, m);
  if (noteLine != 0) Add(Severity::kNote, noteLine, nullptr, note);
}

void Linter::SortWarnings() {
  // The passes after the walk add warnings for lines long gone by, which is why sorting is needed.
  // Add raises the count with each warning it links, so the count is also the size of the array.
  if (report_->warnings < 2 || outOfMemory_) return;
  auto** list = static_cast<Diagnostic**>(HeapTake(report_->warnings * sizeof(Diagnostic*)));
  if (!list) {
    outOfMemory_ = true;
    return;
  }
  std::size_t n = 0;
  for (Diagnostic* d = warnings_; d; d = d->next) list[n++] = d;
  // The sort is stable, so several warnings on one line keep the order in which they were found.
  std::stable_sort(list, list + n, [](const Diagnostic* a, const Diagnostic* b) { return a->line < b->line; });
  for (std::size_t i = 0; i + 1 < n; ++i) list[i]->next = list[i + 1];
  // The entry now last may have had a successor in the old order; without this the chain could run
  // in a circle.
  list[n - 1]->next = nullptr;
  warnings_ = list[0];
  lastWarning_ = list[n - 1];
  HeapRelease(list);
}

// Keeps a fixed order: the walk fills the indexes and records, the passes after it read them, the
// sorting follows the last warning, and the indexes are released at the end.
void Linter::Run() {
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (!buffer) {
    outOfMemory_ = true;
  } else {
    source_.rewind(source_.context);
    LineSource lines = StartLineSource(source_.read, source_.context, buffer);
    WalkDataFile(lines, *this);
    // The last line has no following piece to close it, so its length is checked here.
    FinishPhysicalLine();
    CheckAfterEndMark(lines, buffer);
    HeapRelease(buffer);
  }
  CheckUnusedTimings();
  CheckUnlinkedModes();
  CheckBusType();
  ExplainFailure();
  SortWarnings();
  if (lastError_) {
    // Puts the error and its note ahead of the warnings, whatever their line numbers.
    lastError_->next = warnings_;
    report_->first = errors_;
  } else {
    report_->first = warnings_;
  }
  report_->complete = !outOfMemory_;
  IndexRelease(modeTexts_);
  IndexRelease(timingNames_);
}

}  // namespace


namespace {

void Lint(const LintSource& source, bool loaded, LintReport* report) {
  *report = LintReport{};
  // The Linter carries several line and body buffers as members, so it is placed on the heap and
  // not on the stack. If that fails, the report keeps its default state.
  void* memory = HeapTake(sizeof(Linter));
  if (!memory) return;
  auto* linter = new (memory) Linter(source, loaded, report);
  linter->Run();
  // Built by placement new, so the destructor is called by hand before the memory goes back. The
  // diagnostics stay valid, as they lie in the report's arena.
  linter->~Linter();
  HeapRelease(memory);
}

}  // namespace

void LintDataFile(const void* data, std::size_t size, bool loaded, LintReport* report) {
  // The context lives on this stack frame, which suffices because the report keeps copies of the
  // texts it quotes. The caller's data must stay unchanged until the call returns, as it may be
  // read several times.
  BytesContext bytes{static_cast<const unsigned char*>(data), size, 0, 0};
  Lint(LintSource{ReadBytes, &bytes, RewindBytes}, loaded, report);
}

void ReleaseLintReport(LintReport* report) {
  // Frees the diagnostics and their texts together, so pointers taken from the report are invalid
  // afterwards. The reset that follows keeps the report from pointing into released memory.
  ArenaRelease(report->arena);
  *report = LintReport{};
}
