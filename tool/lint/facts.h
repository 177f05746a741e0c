// What the walk gathers of a data file, for the rules to read. A section's
// facts are handed over at its end, the file's at the end of the walk (and
// so far, during it). No rule changes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "resdata/line_source.h"
#include "settings/timing_record.h"
#include "tool/lint/lint.h"

constexpr std::size_t kMostBodyLines = kScratchSize / 2 + 1;  // each holds a character and its line feed

// A run of lines, counted as the reader counts them.
struct LineRange {
  std::uint32_t first;
  std::uint32_t last;
};

// How the file's bytes are text: 8-bit, as the reader takes them, or UTF-16
// that an editor saved (with its byte-order mark, or by a NUL after nearly
// every byte of its start).
enum class TextEncoding { kEightBit, kUtf16LittleEndian, kUtf16BigEndian };

// The line ends of the whole file, counted before the walk.
struct LineEndFacts {
  bool anyLineFeed;
  std::size_t crLineFeeds;      // CR LF
  std::size_t crCrLineFeeds;    // CR CR LF: the reader keeps one CR
  std::size_t loneCrs;          // CR before neither LF nor CR LF
  const LineRange* crCrRanges;  // the lines that end in CR CR LF
  std::size_t crCrRangeCount;
  std::uint32_t firstCrColumn;    // of the first CR CR LF's kept CR, or of a file of CR alone's first CR
  std::size_t contentLength;      // up to a Ctrl-Z: without a LF, the one line the reader sees
  std::uint32_t firstLoneCrLine;  // where the first lone CR stands
  std::uint32_t firstLoneCrColumn;
};

// One physical line, once it is complete.
struct LineFacts {
  std::uint32_t line;
  std::size_t length;  // without its line end
  std::size_t pieces;  // more than one: the reader took it in pieces
  bool nul;            // a NUL ended its text early
  std::uint32_t nulColumn;
};

// A line outside the sections, as the walk met it.
struct TopLevelFacts {
  std::uint32_t line;
  std::uint32_t column;   // of the text's first byte
  std::string_view text;  // up to a NUL, line end included
  bool laterPiece;        // a later piece of a long line
  bool firstLine;         // line 1, where a byte-order mark would stand
  // The monitor whose section ended with an empty line right after its
  // name line, when this line follows it before the next empty line.
  std::uint32_t afterEmptyMonitor;
  // The unknown section whose lines these are, up to an empty line.
  std::uint32_t inUnknownSection;
  // The "/*" line of what its author took for a block comment, from it up
  // to the line that holds "*/"; opensBlockComment on the "/*" line itself.
  std::uint32_t inBlockComment;
  bool opensBlockComment;
  // The line of a comment that is a section's header with ";" before it,
  // for a line under it that is no comment, up to the next empty line.
  std::uint32_t afterCommentedHeader;
  std::uint32_t commentedHeaderColumn;
  std::string_view commentedHeader;  // that comment, without its line end
  bool firstAfterCommentedHeader;
};

struct HeaderFacts {
  std::uint32_t line;
  std::uint32_t column;  // of the text's first byte
  HeaderKey key;
  std::string_view text;  // the whole line
  bool hasValue;
  std::string_view value;
  // Where the same key was given a value before, which this one replaces; line 0: nowhere.
  std::uint32_t earlierLine;
  std::uint32_t earlierColumn;
};

struct ModeLineFacts {
  std::uint32_t line;
  std::uint32_t column;      // of raw's first byte
  std::uint32_t textColumn;  // of text's
  std::string_view raw;      // the line without its line end
  bool hasText;
  std::string_view text;
  bool laterPiece;
};

struct MonitorFacts {
  std::uint32_t headerLine;
  bool named;
  std::uint32_t nameLine;
  std::uint32_t nameColumn;
  std::size_t nameLineLength;
  std::size_t headerLength;  // of the [M] line, without its line end
  std::string_view name;
  std::string_view nameKey;        // what stands before the name line's "=", blanks trimmed ("Name")
  std::string_view afterQuote;     // a quoted name's line after its closing quote, without the line end
  std::uint32_t afterQuoteColumn;  // where that begins; 0: the name is not quoted, or has no closing quote
  const ModeLineFacts* lines;  // every line after the name line
  std::size_t lineCount;
  std::size_t modes;  // lines that add a mode
  SectionEnd end;
  std::uint32_t cutOffLine;  // for kCutOffLine: the last line, not taken
  std::uint32_t cutOffColumn;
  std::size_t cutOffLength;  // its bytes, a NUL and what follows it included
  std::string_view cutOffText;
};

struct BodyLineFacts {
  std::uint32_t line;
  std::uint32_t column;  // of the piece's first byte
  std::size_t start;     // in the body
  bool laterPiece;
};

// Why the values from some point on are not the ones the author meant.
enum class ValueShift {
  kNone,
  kEqualsInComment,  // a comment's "=" counts as a value
  kLongLinePiece,    // a long line's later piece holds "="
  kSectionHeader,    // another section's lines are read as this body's
  kMissingValue,     // the keys say a value is missing
  kExtraValue,       // the keys say a line is no value of the record
  kSwappedValues,    // the keys say two values stand in each other's places
  kReorderedValues,  // the keys name every value once, in another order than the record's
};

struct TimingFacts {
  std::uint32_t headerLine;
  std::uint32_t nameColumn;
  std::string_view fullName;
  std::string_view headerComment;  // what follows a ";" on the header line, after the name
  const char* body;                // zero-terminated, cut where the reader would fail
  std::size_t used;
  const BodyLineFacts* lines;
  std::size_t lineCount;
  std::size_t equalsCount;  // every "=", read or not
  const char* values[kCrtTimingWordCount];
  std::size_t valueCount;
  CrtTimingRecord record;  // every value found, read at any refresh
  ValueShift shift;
  std::size_t shiftValue;   // the first shifted value, from 1; 0 when none
  std::uint32_t shiftLine;  // where the shift comes from
  // For a shift the keys show: the line out of its place, and for a
  // missing value which one.
  std::uint32_t keyColumn;
  std::string_view keyLine;
  std::size_t missingValue;
  SectionEnd end;
  // A body cut short by an empty line, with lines of values after it that
  // the reader takes for lines outside the sections: the empty line, and
  // how many such lines follow it.
  std::uint32_t emptyLine;
  std::uint32_t valueLinesAfter;
  bool emptyIsLongLinesEnd;  // the empty line is a long line's last piece
  std::uint32_t cutOffLine;
  std::uint32_t cutOffColumn;
  std::size_t cutOffLength;
  std::string_view cutOffText;
};

// What the lint remembers of a name or text of the file; the text comes
// first, so that a name index can find it.
struct Seen {
  char* text;
  std::uint32_t line;
  std::uint32_t column;  // of the text, for a timing its name's
  Seen* next;
  std::uint32_t cause;  // for a would-be mode text: its empty monitor's line; for a duplicate: its first's
  std::uint32_t causeColumn;
  ValueShift shift;  // for a timing: what shifted its values, and where
  std::uint32_t shiftLine;
};

// A timing whose name says another size or rate than its body: what a
// mode text naming the body's mode may have meant.
struct BodyMode {
  const Seen* timing;  // its full name, where it stands
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh;
};

// Why the commit takes the timing of that header line at no rate its name
// gives: its diagnostic.
struct TimingRejection {
  std::uint32_t line;
  const Diagnostic* cause;
};

// Why a header key did not count, for the notes of a missing key.
struct NearMiss {
  std::uint32_t line;  // 0: none seen
  std::uint32_t column;
  std::uint32_t endColumn;
  const char* why;
  std::size_t value;             // for a key read as a body value: which value
  char timing[kLineBufferSize];  // and of which timing
  std::size_t timingLength;
};

struct FileFacts {
  const Catalogue* catalogue;  // what the reader made of the file, loaded or not
  bool loaded;
  LoadFailure failure;
  LineEndFacts lineEnds;
  bool byteOrderMark;
  TextEncoding encoding;  // what the bytes look like: 8-bit text, or UTF-16 and how
  struct {
    const char* value;
    std::uint32_t line;
    std::uint32_t column;
  } header[kHeaderKeyCount];
  NearMiss nearMiss[kHeaderKeyCount];
  std::size_t monitors;
  const Location* monitorLines;  // every monitor's header line, in order, when loaded
  std::size_t monitorLineCount;
  bool anyShift;                      // some timing's values are shifted
  const TimingRejection* rejections;  // in line order, when loaded
  std::size_t rejectionCount;
  const Seen* timings;          // every timing's full name, in file order (distinct when not loaded)
  const Seen* modeTexts;        // the distinct mode texts, when not loaded
  const Seen* blankEndedModes;  // those of them with unseen bytes or a kept line end at an end
  const Seen* wouldBeModes;     // would-be mode lines after empty monitors
  const Seen* swallowed;        // sections read as another's lines: their header texts
  const Seen* unknownSections;  // their headers; each one's cause counts the lines read outside the sections
  // When not loaded: each monitor name, timing name and mode text (within
  // its monitor) given a second time, with its first line as its cause.
  const Seen* duplicateMonitors;
  const Seen* duplicateTimings;
  const Seen* duplicateModes;
  bool endMark;  // a Ctrl-Z ended the content
  bool textAfterEndMark;
  std::uint32_t endMarkLine;
  std::uint32_t endMarkColumn;
  const Seen* timingsAfterEndMark;  // the timing sections after it, which the reader never sees
  // The text the reader failed on, the monitor it stood in, and the timing being read.
  std::string_view failingText;
  std::uint32_t failingColumn;
  bool haveFailingText;
  std::string_view failingSection;
  // Finds whether a timing's full name or a mode text was seen (A-Z folded).
  bool (*hasTiming)(const void* context, std::string_view name);
  bool (*hasModeText)(const void* context, std::string_view text);
  // Whether monitor (counted from 1) lists the text, when not loaded.
  bool (*monitorLists)(const void* context, std::string_view text, std::uint32_t monitor);
  const MonitorLimits* limits;  // check --edid's, or nullptr
  // When not loaded: the timings whose names say another mode than their bodies.
  const BodyMode* bodyModes;
  std::size_t bodyModeCount;
  const void* context;
};
