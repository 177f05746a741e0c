#include "resdata/line_source.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

// The first special byte in start[from, to), or to. Eight bytes at a time
// (sixteen with SSE2): a word with none of them is skipped whole.
std::size_t FindSpecial(const unsigned char* start, std::size_t from, std::size_t to) {
  std::size_t i = from;
#ifdef __SSE2__
  // Sixteen bytes at a time where the processor has the instructions.
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i endMark = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= to; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, endMark), _mm_cmpeq_epi8(v, zero)));
    const int mask = _mm_movemask_epi8(found);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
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
    s.endMark = true;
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

}  // namespace

bool NextPiece(LineSource& s, Piece& piece) {
  if (AtContentEnd(s)) return false;
  unsigned char* const start = s.buffer + s.pos;
  const PieceScan scan = ScanPiece(start, s.end - s.pos);
  if (scan.endMark) {
    s.end = s.pos + scan.length;
    s.drained = true;
    s.endMark = true;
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

LineSource StartLineSource(ReadFunction read, void* context, unsigned char* buffer) {
  return LineSource{read, context, buffer, 0, 0, false, true, 0, false};
}

std::size_t ReadBytes(void* context, unsigned char* into, std::size_t capacity) {
  auto* b = static_cast<BytesContext*>(context);
  std::size_t n = b->size - b->pos;
  if (n > capacity) n = capacity;
  if (b->chunkLimit != 0 && n > b->chunkLimit) n = b->chunkLimit;
  std::memcpy(into, b->data + b->pos, n);
  b->pos += n;
  return n;
}
