#include "tool/lint/message.h"

#include <cstdint>

namespace {

// What each kept part is; a part is its kind's byte, then its own bytes.
enum PartKind : unsigned char {
  kEndPart = 0,
  kStaticPart,  // a two-byte number in the table of static texts
  kTextPart,    // a length, then the bytes as they are shown
  kQuotedPart,  // a length, then the file's bytes, shown quoted
  kNumberPart,  // the number, zigzagged
};

constexpr std::size_t kLengthBytes = 2;  // a part's text is shorter than a message
constexpr std::size_t kLongestNumber = 10;
constexpr std::size_t kStaticIdBytes = 2;

// The static texts seen, each once, by address. Every message of the
// process names them by number, so the table lives as long as the
// process; the lint runs on one thread.
constexpr std::size_t kStaticSlots = 4096;  // a power of two, well above the rules' fixed texts
constexpr std::size_t kMostStatics = kStaticSlots / 4 * 3;
struct StaticEntry {
  const char* text;
  std::uint32_t length;
};
StaticEntry statics[kStaticSlots];
std::size_t staticCount = 0;

// The static text's number; false when the table is full.
bool StaticIdOf(const char* text, std::uint16_t* id) {
  std::uintptr_t hash = reinterpret_cast<std::uintptr_t>(text);
  hash ^= hash >> 17;
  hash *= 0x9E3779B1u;
  std::size_t slot = (hash ^ (hash >> 15)) & (kStaticSlots - 1);
  for (;; slot = (slot + 1) & (kStaticSlots - 1)) {
    if (statics[slot].text == text) break;
    if (statics[slot].text) continue;
    if (staticCount == kMostStatics) return false;
    statics[slot] = StaticEntry{text, static_cast<std::uint32_t>(std::strlen(text))};
    ++staticCount;
    break;
  }
  *id = static_cast<std::uint16_t>(slot);
  return true;
}

unsigned char* PutLength(unsigned char* to, std::size_t n) {
  to[0] = static_cast<unsigned char>(n & 0xFF);
  to[1] = static_cast<unsigned char>(n >> 8);
  return to + kLengthBytes;
}

std::size_t LengthAt(const unsigned char* from) { return from[0] | (std::size_t{from[1]} << 8); }

std::size_t PartSize(const unsigned char* part) {
  switch (part[0]) {
    case kStaticPart:
      return 1 + kStaticIdBytes;
    case kTextPart:
    case kQuotedPart:
      return 1 + kLengthBytes + LengthAt(part + 1);
    case kNumberPart: {
      std::size_t n = 1;
      while (part[n] & 0x80) ++n;
      return n + 1;
    }
    default:
      return 1;
  }
}

// Adds bytes to text as far as the message's room goes.
void AddText(char (&text)[kMessageSize], std::size_t* length, std::string_view part) {
  const std::size_t room = kMessageSize - 1 - *length;
  const std::size_t n = part.size() < room ? part.size() : room;
  if (n) std::memcpy(text + *length, part.data(), n);
  *length += n;
  text[*length] = '\0';
}

void AddNumber(char (&text)[kMessageSize], std::size_t* length, long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  const bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  AddText(text, length, std::string_view(p, static_cast<std::size_t>(end - p)));
}

// A text of the message's own: nothing past its room can show.
std::string_view Shown(std::string_view part) {
  return part.size() < kMessageSize ? part : part.substr(0, kMessageSize - 1);
}

std::size_t TextPartSize(std::string_view part) { return 1 + kLengthBytes + part.size(); }

// A text or quoted part at `at`, TextPartSize bytes.
void PutTextPart(unsigned char* at, PartKind kind, std::string_view part) {
  *at = kind;
  unsigned char* bytes = PutLength(at + 1, part.size());
  if (!part.empty()) std::memcpy(bytes, part.data(), part.size());
}

}  // namespace

std::size_t MessageTextOf(const unsigned char* parts, char (&text)[kMessageSize]) {
  std::size_t length = 0;
  text[0] = '\0';
  for (const unsigned char* part = parts; *part != kEndPart; part += PartSize(part)) {
    const auto* bytes = reinterpret_cast<const char*>(part + 1 + kLengthBytes);
    switch (*part) {
      case kStaticPart: {
        const StaticEntry& s = statics[part[1] | (part[2] << 8)];
        AddText(text, &length, std::string_view(s.text, s.length));
        break;
      }
      case kTextPart:
        AddText(text, &length, std::string_view(bytes, LengthAt(part + 1)));
        break;
      case kQuotedPart:
        length = AppendQuoted(text, length, kMessageSize, std::string_view(bytes, LengthAt(part + 1)));
        break;
      case kNumberPart: {
        unsigned long long zigzag = 0;
        for (std::size_t i = 1, shift = 0;; ++i, shift += 7) {
          zigzag |= static_cast<unsigned long long>(part[i] & 0x7F) << shift;
          if (!(part[i] & 0x80)) break;
        }
        AddNumber(text, &length, static_cast<long long>((zigzag >> 1) ^ (0ull - (zigzag & 1))));
        break;
      }
    }
  }
  return length;
}

// Room for n more bytes of parts. A message with more parts than the room
// holds (none of the rules' comes near it) is put together so far, and
// goes on from its text.
unsigned char* Message::Room(std::size_t n) {
  if (length + n + 1 > kMessagePartsSize) {
    parts[length] = kEndPart;
    char text[kMessageSize];
    const std::string_view shown(text, MessageTextOf(parts, text));
    PutTextPart(parts, kTextPart, shown);
    length = TextPartSize(shown);
  }
  unsigned char* at = parts + length;
  length += n;
  return at;
}

Message& Message::Add(std::string_view part) {
  part = Shown(part);
  PutTextPart(Room(TextPartSize(part)), kTextPart, part);
  return *this;
}

Message& Message::Add(StaticText literal) {
  const char* text = literal.text();
  std::uint16_t id;
  if (!StaticIdOf(text, &id)) return Add(std::string_view(text));
  unsigned char* at = Room(1 + kStaticIdBytes);
  at[0] = kStaticPart;
  at[1] = static_cast<unsigned char>(id & 0xFF);
  at[2] = static_cast<unsigned char>(id >> 8);
  return *this;
}

Message& Message::Quote(std::string_view part) {
  part = Shown(part);
  PutTextPart(Room(TextPartSize(part)), kQuotedPart, part);
  return *this;
}

Message& Message::Number(long long value) {
  const auto bits = static_cast<unsigned long long>(value);
  unsigned long long zigzag = (bits << 1) ^ (0ull - (bits >> 63));
  unsigned char encoded[1 + kLongestNumber];
  std::size_t n = 0;
  encoded[n++] = kNumberPart;
  do {
    encoded[n] = static_cast<unsigned char>(zigzag & 0x7F);
    zigzag >>= 7;
    if (zigzag) encoded[n] |= 0x80;
    ++n;
  } while (zigzag);
  std::memcpy(Room(n), encoded, n);
  return *this;
}

Message& Message::Append(const Message& other) {
  for (std::size_t at = 0; at < other.length;) {
    const std::size_t size = PartSize(other.parts + at);
    std::memcpy(Room(size), other.parts + at, size);
    at += size;
  }
  return *this;
}

void Message::Keep(unsigned char* to) const {
  std::memcpy(to, parts, length);
  to[length] = kEndPart;
}

std::string DiagnosticMessage(const Diagnostic& d) {
  char text[kMessageSize];
  return std::string(text, MessageTextOf(d.messageParts, text));
}

void AppendDiagnosticMessage(const Diagnostic& d, std::string* text) {
  char shown[kMessageSize];
  text->append(shown, MessageTextOf(d.messageParts, shown));
}
