#include "resdata/reader.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/catalogue.h"

namespace {

constexpr std::size_t kLineBufferSize = 256;
constexpr std::size_t kLongestPiece = kLineBufferSize - 1;
constexpr std::size_t kScratchSize = 5120;
constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr unsigned char kCtrlZ = 26;

struct HeaderKeyRow {
  HeaderKey key;
  const LoadReason* missing;  // nullptr: the key is optional
};

constexpr HeaderKeyRow kHeaderKeyTable[] = {
    {HeaderKey::kBusType, nullptr},
    {HeaderKey::kMemAddr, nullptr},
    {HeaderKey::kDefMode, &load_reason::kMissingDefMode},
    {HeaderKey::kMemSize, &load_reason::kMissingMemSize},
};

std::string_view NameOf(const HeaderKeyRow& row) { return kHeaderKeyNames[static_cast<int>(row.key)]; }

// ---- Line source: text-mode reading of raw bytes, in the pieces a
// 256-byte fgets would return. CR LF reads as LF, a lone CR stays, Ctrl-Z
// ends the content. Pieces are handed out where they lie in the read buffer,
// which always holds a whole piece and the byte after it.

using ReadFunction = std::size_t (*)(void* context, unsigned char* into, std::size_t capacity);

struct LineSource {
  ReadFunction read;
  void* context;
  unsigned char* buffer;  // kReadBufferSize bytes
  std::size_t pos;
  std::size_t end;        // end of the content in the buffer
  bool drained;           // no more bytes will come: end of file, read error or Ctrl-Z
  bool atLineStart;
  std::uint32_t line;
};

struct Piece {
  const char* text;        // in the read buffer; valid until the next piece
  std::size_t length;      // bytes read, at most kLongestPiece
  std::size_t textLength;  // up to the first NUL: what string handling sees
  bool newline;            // ends with its line feed
  bool cutOff;             // ends without one because the content ended
  std::uint32_t line;
};

// Bytes that need a look in the piece loop.
struct SpecialBytes {
  bool table[256];
  constexpr SpecialBytes() : table() {
    table[static_cast<unsigned char>('\n')] = true;
    table[static_cast<unsigned char>('\r')] = true;
    table[kCtrlZ] = true;
    table[0] = true;
  }
};
constexpr SpecialBytes kSpecial;

// The first special byte in start[from, to), or to. Eight bytes at a time:
// a word with none of them is skipped whole.
std::size_t FindSpecial(const unsigned char* start, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // Flags the bytes of v equal to b; the lowest flag is always exact.
  auto equalBytes = [](std::uint64_t v, unsigned char b) {
    const std::uint64_t x = v ^ (kOnes * b);
    return (x - kOnes) & ~x & kHighs;
  };
  for (; i + 8 <= to; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, start + i, sizeof v);
    const std::uint64_t found = equalBytes(v, '\n') | equalBytes(v, '\r') | equalBytes(v, kCtrlZ) | equalBytes(v, 0);
    if (found) return i + static_cast<std::size_t>(__builtin_ctzll(found) >> 3);
  }
#endif
  while (i < to && !kSpecial.table[start[i]]) ++i;
  return i;
}

// Moves the unread bytes to the front and reads until a whole piece and the
// byte after it are in the buffer, or no more bytes come.
void EnsureLookahead(LineSource& s) {
  if (s.drained || s.end - s.pos > kLongestPiece) return;
  const std::size_t kept = s.end - s.pos;
  if (kept != 0 && s.pos != 0) std::memmove(s.buffer, s.buffer + s.pos, kept);
  s.pos = 0;
  s.end = kept;
  while (s.end <= kLongestPiece) {
    const std::size_t got = s.read(s.context, s.buffer + s.end, kReadBufferSize - s.end);
    if (got == 0) {
      s.drained = true;
      return;
    }
    s.end += got;
  }
}

// True when no content follows the bytes in the buffer; a Ctrl-Z ahead ends
// it here. Reads nothing, so the piece just handed out stays where it is.
bool ContentEndsHere(LineSource& s) {
  if (s.pos < s.end && s.buffer[s.pos] == kCtrlZ) {
    s.end = s.pos;
    s.drained = true;
  }
  return s.pos == s.end && s.drained;
}

bool AtContentEnd(LineSource& s) {
  EnsureLookahead(s);
  return ContentEndsHere(s);
}

// Where a piece ends in the bytes at start, and how.
struct PieceScan {
  std::size_t length;    // bytes in the piece
  std::size_t consumed;  // bytes it takes from the buffer: a CR LF pair is two
  std::size_t firstNul;  // where string handling stops, or kLineBufferSize
  bool newline;          // ends with its line feed
  bool endMark;          // a Ctrl-Z ends the content right after it
};

bool IsCrLf(const unsigned char* start, std::size_t at, std::size_t available) {
  return at + 1 < available && start[at + 1] == '\n';
}

// Scans at most one longest piece of the available bytes. The line feed of
// a CR LF pair is moved onto the CR in place, so the piece reads as its LF.
PieceScan ScanPiece(unsigned char* start, std::size_t available) {
  const std::size_t limit = available < kLongestPiece ? available : kLongestPiece;
  PieceScan scan{limit, limit, kLineBufferSize, false, false};
  for (std::size_t i = FindSpecial(start, 0, limit); i < limit; i = FindSpecial(start, i + 1, limit)) {
    const unsigned char c = start[i];
    if (c == '\0') {
      if (scan.firstNul == kLineBufferSize) scan.firstNul = i;
    } else if (c == kCtrlZ) {
      scan.length = scan.consumed = i;
      scan.endMark = true;
      return scan;
    } else if (c == '\n') {
      scan.length = scan.consumed = i + 1;
      scan.newline = true;
      return scan;
    } else if (IsCrLf(start, i, available)) {
      start[i] = '\n';
      scan.length = i + 1;
      scan.consumed = i + 2;
      scan.newline = true;
      return scan;
    }
    // A lone CR stays in the line.
  }
  return scan;
}

bool NextPiece(LineSource& s, Piece& piece) {
  if (AtContentEnd(s)) return false;
  unsigned char* const start = s.buffer + s.pos;
  const PieceScan scan = ScanPiece(start, s.end - s.pos);
  if (scan.endMark) {
    s.end = s.pos + scan.length;
    s.drained = true;
  }
  if (scan.length == 0) return false;  // a Ctrl-Z at once
  s.pos += scan.consumed;
  piece.text = reinterpret_cast<const char*>(start);
  piece.length = scan.length;
  piece.textLength = scan.firstNul < scan.length ? scan.firstNul : scan.length;
  piece.newline = scan.newline;
  // Without a line feed, the piece ended at the longest length, which left
  // the byte after it in the buffer, or at the end of the content.
  piece.cutOff = !scan.newline && ContentEndsHere(s);
  if (s.atLineStart) ++s.line;
  piece.line = s.line;
  s.atLineStart = scan.newline;
  return true;
}

// ---- Line handling.

std::string_view TextOf(const Piece& piece) { return std::string_view(piece.text, piece.textLength); }

bool IsEmptyLine(const Piece& piece) { return piece.text[0] == '\n'; }

// The first position at or after from that holds one of the stop bytes, or
// npos. A plain scan: the library's find_first_of calls memchr per byte.
template <std::size_t N>
std::size_t FindFirstOf(std::string_view text, std::size_t from, const char (&stops)[N]) {
  for (std::size_t i = from; i < text.size(); ++i) {
    for (std::size_t k = 0; k + 1 < N; ++k) {
      if (text[i] == stops[k]) return i;
    }
  }
  return std::string_view::npos;
}

// text[from, to), with npos as the end; from never lies past the end here.
// (substr would do, but its range check brings exception support along.)
std::string_view Slice(std::string_view text, std::size_t from, std::size_t to) {
  if (to == std::string_view::npos) to = text.size();
  return std::string_view(text.data() + from, to - from);
}

// The value of a header, name or mode line; false when the line has none.
bool FindValue(std::string_view text, std::string_view* value) {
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

bool ReadMonitorSection(LineSource& s, Piece& piece) {
  const std::uint32_t headerLine = piece.line;
  if (!NextPiece(s, piece)) {
    return FailLoad(load_reason::kNoNameLine, headerLine);
  }
  std::string_view name;
  if (!FindValue(TextOf(piece), &name)) {
    return FailLoad(load_reason::kNameWithoutValue, piece.line);
  }
  MonitorEntry* monitor = AddMonitor(name, piece.line);
  if (!monitor) return false;
  while (NextPiece(s, piece) && !IsEmptyLine(piece) && !piece.cutOff) {
    std::string_view text;
    if (!FindValue(TextOf(piece), &text)) continue;
    if (!AddModeRefTo(monitor, text, piece.line)) return false;
  }
  return true;
}

bool ReadTimingSection(LineSource& s, Piece& piece, char* scratch) {
  const std::uint32_t headerLine = piece.line;
  const std::string_view header = TextOf(piece);
  const std::size_t nameEnd = FindFirstOf(header, 1, "] \t\n");
  const std::string_view fullName = Slice(header, 1, nameEnd);
  char name[kLineBufferSize];
  std::memcpy(name, fullName.data(), fullName.size());

  std::size_t used = 0;
  while (NextPiece(s, piece) && !IsEmptyLine(piece) && !piece.cutOff) {
    if (used + piece.textLength + 1 > kScratchSize) {
      return FailLoad(load_reason::kBodyTooLong, piece.line);
    }
    std::memcpy(scratch + used, piece.text, piece.textLength);
    used += piece.textLength;
  }
  scratch[used] = '\0';
  return AddTiming(std::string_view(name, fullName.size()), std::string_view(scratch, used), headerLine) != nullptr;
}

bool ReadHeaderLine(const Piece& piece) {
  const std::string_view text = TextOf(piece);
  for (const HeaderKeyRow& row : kHeaderKeyTable) {
    if (!StartsWithIgnoreCase(text, NameOf(row))) continue;
    std::string_view value;
    return !FindValue(text, &value) || SetHeaderValue(row.key, value, piece.line);
  }
  return true;
}

bool ReadLines(LineSource& s, char* scratch) {
  Piece piece;
  while (NextPiece(s, piece)) {
    const std::string_view text = TextOf(piece);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      const char kind = text.size() > 1 ? text[1] : '\0';
      if (kind == 'M') {
        if (!ReadMonitorSection(s, piece)) return false;
      } else if (kind == 'T') {
        if (!ReadTimingSection(s, piece, scratch)) return false;
      } else {
        return FailLoad(load_reason::kUnknownSection, piece.line);
      }
      continue;
    }
    if (!ReadHeaderLine(piece)) return false;
  }
  return true;
}

bool FinishCatalogue() {
  for (const HeaderKeyRow& row : kHeaderKeyTable) {
    if (row.missing && !GetHeaderValue(row.key)) return FailLoad(*row.missing, 0);
  }
  if (!LinkModeRefs()) return false;
  if (!RenameTimings()) return FailLoad(load_reason::kOutOfMemory, 0);
  return true;
}

using OpenFunction = bool (*)(void* context);
using CloseFunction = void (*)(void* context);

bool ReadFrom(ReadFunction read, OpenFunction open, CloseFunction close, void* context) {
  auto* scratch = static_cast<char*>(HeapTake(kScratchSize));
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (!scratch || !buffer) {
    HeapRelease(scratch);
    HeapRelease(buffer);
    return FailLoad(load_reason::kOutOfMemory, 0);
  }
  bool ok = false;
  if (!open(context)) {
    FailLoad(load_reason::kCannotOpen, 0);
  } else {
    LineSource source{read, context, buffer, 0, 0, false, true, 0};
    ok = ReadLines(source, scratch);
    close(context);
    ok = ok && FinishCatalogue();
  }
  HeapRelease(buffer);
  HeapRelease(scratch);
  return ok;
}

struct FileContext {
  const char* path;
  std::FILE* file;
};

bool OpenFile(void* context) {
  auto* f = static_cast<FileContext*>(context);
  f->file = std::fopen(f->path, "rb");
  if (!f->file) return false;
  // A directory opens on some systems; it is no data file anywhere.
  struct stat info;
  if (fstat(fileno(f->file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(f->file);
    f->file = nullptr;
    return false;
  }
  return true;
}

void CloseFile(void* context) { std::fclose(static_cast<FileContext*>(context)->file); }

// A read error ends the content like the end of the file does.
std::size_t ReadFile(void* context, unsigned char* into, std::size_t capacity) {
  return std::fread(into, 1, capacity, static_cast<FileContext*>(context)->file);
}

struct BytesContext {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
  std::size_t chunkLimit;
};

bool OpenBytes(void*) { return true; }
void CloseBytes(void*) {}

std::size_t ReadBytes(void* context, unsigned char* into, std::size_t capacity) {
  auto* b = static_cast<BytesContext*>(context);
  std::size_t n = b->size - b->pos;
  if (n > capacity) n = capacity;
  if (b->chunkLimit != 0 && n > b->chunkLimit) n = b->chunkLimit;
  std::memcpy(into, b->data + b->pos, n);
  b->pos += n;
  return n;
}

}  // namespace

bool ReadResolutionData(const char* path) {
  FileContext context{path, nullptr};
  return ReadFrom(ReadFile, OpenFile, CloseFile, &context);
}

bool ReadResolutionDataFromBytes(const void* data, std::size_t size, std::size_t chunkLimit) {
  BytesContext context{static_cast<const unsigned char*>(data), size, 0, chunkLimit};
  return ReadFrom(ReadBytes, OpenBytes, CloseBytes, &context);
}
