// The data file's outer format: which line is what, the value rule, and the
// walk over a file's lines that the reader fills the Catalogue from. The
// walk hands every line to a sink (WalkSink below) and knows none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "resdata/line_source.h"

// A timing section's body, terminator included, never grows past this.
constexpr std::size_t kScratchSize = 5120;
constexpr std::size_t kLongestBody = kScratchSize - 1;

// Whether a body of `used` bytes still holds `more` with its terminator.
constexpr bool BodyFits(std::size_t used, std::size_t more) { return used + more + 1 <= kScratchSize; }

// The first position at or after from that holds one of the stop bytes, or
// npos. One memchr per stop byte, each only as far as the nearest stop found
// so far: the library's find_first_of calls memchr per byte of the text.
template <std::size_t N>
std::size_t FindFirstOf(std::string_view text, std::size_t from, const char (&stops)[N]) {
  std::size_t nearest = text.size();
  for (std::size_t k = 0; k + 1 < N && from < nearest; ++k) {
    const void* at = std::memchr(text.data() + from, stops[k], nearest - from);
    if (at) nearest = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
  }
  return nearest == text.size() ? std::string_view::npos : nearest;
}

// text[from, to), with npos as the end; from never lies past the end here.
// (substr would do, but its range check brings exception support along.)
inline std::string_view Slice(std::string_view text, std::size_t from, std::size_t to) {
  if (to == std::string_view::npos) to = text.size();
  return std::string_view(text.data() + from, to - from);
}

// The value of a header, name or mode line; false when the line has none.
inline bool FindValue(std::string_view text, std::string_view* value) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  std::size_t p = equals + 1;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p == text.size()) return false;
  if (text[p] == '"') {
    const std::size_t open = p + 1;
    const std::size_t close = text.find('"', open);
    *value = Slice(text, open, close);
    return true;
  }
  const std::size_t stop = FindFirstOf(text, p, ";\n");
  *value = Slice(text, p, stop);
  return true;
}

// The header key a line starts with (case-insensitively, no leading
// blanks); false when it starts with none. No key is the start of another.
inline bool MatchHeaderKey(std::string_view text, HeaderKey* key) {
  if (text.empty()) return false;
  // Most lines a caller offers are values: their first letter rules out every key.
  const unsigned char first = AsciiToLower(static_cast<unsigned char>(text[0]));
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    if (AsciiToLower(static_cast<unsigned char>(kHeaderKeyNames[i][0])) == first &&
        StartsWithIgnoreCase(text, kHeaderKeyNames[i])) {
      *key = static_cast<HeaderKey>(i);
      return true;
    }
  }
  return false;
}

// What a line that begins with '[' opens: only the one character after the
// '[' counts, in upper case.
enum class SectionKind { kMonitor, kTiming, kUnknown };
inline SectionKind SectionKindOf(std::string_view header) {
  const char kind = header.size() > 1 ? header[1] : '\0';
  return kind == 'M' ? SectionKind::kMonitor : kind == 'T' ? SectionKind::kTiming : SectionKind::kUnknown;
}

// Whether the reader takes the line for a monitor's or a timing's header.
inline bool IsSectionHeader(std::string_view text) {
  return !text.empty() && text[0] == '[' && SectionKindOf(text) != SectionKind::kUnknown;
}

// A timing's full name: from after the '[' up to the first ']', blank, tab
// or line feed of its header line.
inline std::string_view TimingNameOf(std::string_view header) {
  return Slice(header, 1, FindFirstOf(header, 1, "] \t\n"));
}

// How a section ended.
enum class SectionEnd {
  kEmptyLine,  // consumed with the section
  kEndOfFile,
  kCutOffLine,  // a last line without its line feed, not taken
};

// What the walk tells a sink, line by line: the walk's whole protocol. Each
// member returns false to stop the walk (a failure). A sink derives from
// WalkSink and declares again the members it heeds; the others hear their
// lines and let the walk go on. A piece is valid only during the call that
// receives it.
struct WalkSink {
  // A comment, or any line the reader skips outside the sections.
  bool TopLevelLine(const Piece&) { return true; }
  bool HeaderLine(const Piece&, HeaderKey, bool /*hasValue*/, std::string_view /*value*/) { return true; }
  // '[' followed by neither M nor T.
  bool UnknownSection(const Piece&) { return true; }
  bool MonitorHeader(const Piece&) { return true; }
  // The file ends right after a monitor's header line.
  bool NoNameLine(std::uint32_t /*headerLine*/) { return true; }
  bool MonitorName(const Piece&, bool /*hasValue*/, std::string_view /*name*/) { return true; }
  bool ModeLine(const Piece&, bool /*hasValue*/, std::string_view /*text*/) { return true; }
  // `last` is valid unless the section ended with the file.
  bool MonitorEnd(SectionEnd, const Piece& /*last*/) { return true; }
  bool TimingHeader(const Piece&, std::string_view /*fullName*/) { return true; }
  bool BodyLine(const Piece&) { return true; }
  bool TimingEnd(SectionEnd, const Piece& /*last*/) { return true; }
};

// True when the next line belongs to the section; otherwise *end says why not.
inline bool NextSectionLine(LineSource& s, Piece& piece, SectionEnd* end) {
  if (!NextPiece(s, piece)) {
    *end = SectionEnd::kEndOfFile;
  } else if (IsEmptyLine(piece)) {
    *end = SectionEnd::kEmptyLine;
  } else if (piece.cutOff) {
    *end = SectionEnd::kCutOffLine;
  } else {
    return true;
  }
  return false;
}

template <class Sink>
bool WalkMonitorSection(LineSource& s, Piece& piece, Sink& sink) {
  const std::uint32_t headerLine = piece.line;
  if (!sink.MonitorHeader(piece)) return false;
  if (!NextPiece(s, piece)) return sink.NoNameLine(headerLine);
  std::string_view name;
  const bool hasName = FindValue(TextOf(piece), &name);
  if (!sink.MonitorName(piece, hasName, name)) return false;
  SectionEnd end;
  while (NextSectionLine(s, piece, &end)) {
    std::string_view text;
    const bool hasText = FindValue(TextOf(piece), &text);
    if (!sink.ModeLine(piece, hasText, text)) return false;
  }
  return sink.MonitorEnd(end, piece);
}

template <class Sink>
bool WalkTimingSection(LineSource& s, Piece& piece, Sink& sink) {
  if (!sink.TimingHeader(piece, TimingNameOf(TextOf(piece)))) return false;
  SectionEnd end;
  while (NextSectionLine(s, piece, &end)) {
    if (!sink.BodyLine(piece)) return false;
  }
  return sink.TimingEnd(end, piece);
}

// Walks every line of the content; false when the sink stopped it.
template <class Sink>
bool WalkDataFile(LineSource& s, Sink& sink) {
  static_assert(std::is_base_of_v<WalkSink, Sink>, "a sink of the walk derives from WalkSink");
  Piece piece;
  while (NextPiece(s, piece)) {
    const std::string_view text = TextOf(piece);
    if (text.empty() || text[0] == ';') {
      if (!sink.TopLevelLine(piece)) return false;
      continue;
    }
    if (text[0] == '[') {
      const SectionKind kind = SectionKindOf(text);
      bool go;
      if (kind == SectionKind::kMonitor) {
        go = WalkMonitorSection(s, piece, sink);
      } else if (kind == SectionKind::kTiming) {
        go = WalkTimingSection(s, piece, sink);
      } else {
        go = sink.UnknownSection(piece);
      }
      if (!go) return false;
      continue;
    }
    HeaderKey key;
    if (MatchHeaderKey(text, &key)) {
      std::string_view value;
      const bool hasValue = FindValue(text, &value);
      if (!sink.HeaderLine(piece, key, hasValue, value)) return false;
      continue;
    }
    if (!sink.TopLevelLine(piece)) return false;
  }
  return true;
}
