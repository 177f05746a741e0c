#include "tool/model/key_values.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/device_key.h"
#include "tool/text/text_form.h"

#if defined(TQ_HAVE_HIVEX)
#include <hivex.h>
#endif

namespace {

constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
constexpr std::size_t kDwordSize = 4;
constexpr int kHexBase = 16;

// The part of the device key's path below the control set: "\Services\...".
std::string_view DriverPart() {
  // The device key's path must contain "\Services\": substr throws when given the npos of a failed
  // find.
  const std::string_view path = kDeviceKeyPath;
  return path.substr(path.find("\\Services\\"));
}

constexpr std::size_t kLongestExcerpt = 80;  // of a line quoted in a message

// The start of a line for a message: a whole file on one line says no more in full.
std::string Excerpt(std::string_view line) {
  if (line.size() <= kLongestExcerpt) return std::string(line);
  std::size_t end = kLongestExcerpt;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;  // not inside a character
  return std::string(line.substr(0, end)) + "...";
}

// A value's name as the registry compares it here: A-Z folded.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool EndsWithFolded(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// A line of the export, continuation lines joined, with the number of the
// file's line it starts on.
struct ExportLine {
  std::string text;
  std::size_t number;
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The export's lines as UTF-8, as the importer reads them: any line end
// (CR LF, LF or CR alone), blanks before a line dropped, continuation lines
// joined. An export that ends inside a value that goes on is cut; one whose
// last line has no line end may be, which *notes says. Version 5.00 is
// UTF-16, or UTF-8 as an editor saves it.
bool ExportLines(const std::string& bytes, bool* wide, std::vector<ExportLine>* lines, std::vector<std::string>* notes,
                 std::string* why) {
  std::string text;
  *wide = bytes.compare(0, kUtf16ByteOrderMark.size(), kUtf16ByteOrderMark) == 0;
  bool utf8 = false;
  if (*wide) {
    text = Utf16LeToUtf8(std::string_view(bytes).substr(kUtf16ByteOrderMark.size()));
  } else if (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')) {
    *why = "UTF-16 without a byte-order mark: the registry editor writes FF FE first";
    return false;
  } else {
    const std::string_view body =
        bytes.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0
            ? std::string_view(bytes).substr(kUtf8ByteOrderMark.size())
            : std::string_view(bytes);
    utf8 = body.compare(0, kVersion5Header.size(), kVersion5Header) == 0;
    text = utf8 ? Utf8FromUtf16(Utf16FromUtf8(body)) : AnsiToUtf8(bytes);
  }
  std::string joined;
  std::size_t joinedFrom = 0;
  std::size_t number = 0;
  bool ended = true;  // the last line had its line end
  for (std::size_t at = 0; at < text.size() || (at == text.size() && ended && joined.empty() && at == 0);) {
    std::size_t end = text.find_first_of("\r\n", at);
    ended = end != std::string::npos;
    if (!ended) end = text.size();
    ++number;
    std::string_view line(text.data() + at, end - at);
    at = end + (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    // Blanks before a line are no part of it, for the importer.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (joined.empty()) joinedFrom = number;
    // A line that ends in "\" goes on in the next one.
    const bool goesOn = !line.empty() && line.back() == '\\';
    joined += std::string(goesOn ? line.substr(0, line.size() - 1) : line);
    if (!goesOn) {
      lines->push_back(ExportLine{joined, joinedFrom});
      joined.clear();
    }
    if (!ended) break;
  }
  if (!joined.empty()) {
    *why = "the export is cut: it ends inside a value that goes on (\"" + Excerpt(joined) + "\")";
    return false;
  }
  const std::size_t lastEnd = text.find_last_not_of(std::string_view("\0", 1));
  if (lastEnd != std::string::npos && text[lastEnd] != '\n' && text[lastEnd] != '\r' && !lines->empty() &&
      !lines->back().text.empty()) {
    notes->push_back("the export's last line, \"" + Excerpt(lines->back().text) +
                     "\", has no line end: if the file was cut there, its value may be short");
  }
  const std::string& first = lines->empty() ? std::string() : (*lines)[0].text;
  if (first != kRegedit4Header && first != kVersion5Header) {
    *why = "not a registry export: its first line is neither REGEDIT4 nor \"Windows Registry Editor Version 5.00\"";
    return false;
  }
  if (first == kVersion5Header && !*wide && !utf8) {
    *why = "an 8-bit file that says Version 5.00, which is UTF-16 or UTF-8";
    return false;
  }
  if (first == kRegedit4Header && *wide) {
    *why = "a UTF-16 file that says REGEDIT4";
    return false;
  }
  // A UTF-8 export's texts are Unicode, as a UTF-16 one's are.
  *wide = *wide || utf8;
  return true;
}

// A quoted string at text[*at]: its text, unescaped; *at past its close.
bool ReadQuoted(std::string_view text, std::size_t* at, std::string* out) {
  if (*at >= text.size() || text[*at] != '"') return false;
  // A backslash makes the next character literal, whatever it is, so an escaped quote does not end
  // the string. From "a\"b", six characters with its quotes, out gets a"b and *at moves on by 6.
  // On failure *at is unchanged, but out may hold the part read so far.
  for (std::size_t i = *at + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out->push_back(text[++i]);
    } else if (text[i] == '"') {
      *at = i + 1;
      return true;
    } else {
      out->push_back(text[i]);
    }
  }
  return false;
}

// Bytes as "01,a0,ff": each one or two hex digits between commas, blanks
// around them, a comma at the end, and a ";" comment after them taken;
// an empty one between two commas refused, as the importer refuses it.
bool ReadHexBytes(std::string_view text, std::string* out) {
  text = text.substr(0, text.find(';'));
  const auto trimmed = [](std::string_view item) {
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    return item;
  };
  if (trimmed(text).empty()) return true;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    const std::string_view item = trimmed(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (item.empty()) return comma == std::string_view::npos && at != 0;  // only after a last comma
    if (item.size() > 2) return false;
    std::uint32_t byte = 0;
    for (char c : item) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return false;
      byte = byte * kHexBase + static_cast<std::uint32_t>(digit);
    }
    out->push_back(static_cast<char>(byte));
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

constexpr std::size_t kLongestTypeDigits = 8;  // hex(N): N is 32 bits

// Nothing but blanks and a ";" comment: what may follow a value.
bool OnlyCommentAfter(std::string_view rest) {
  const std::size_t first = rest.find_first_not_of(" \t");
  return first == std::string_view::npos || rest[first] == ';';
}

// One "name"=data line; false when it is none. *deleted for "name"=-.
bool ReadValueLine(const std::string& line, bool wide, RegistryValue* value, bool* deleted, std::string* why) {
  std::size_t at = 0;
  std::string name;
  if (line.compare(0, 2, "@=") == 0) {
    at = 1;
  } else if (!ReadQuoted(line, &at, &name)) {
    *why = "a line that is no value: " + Excerpt(line);
    return false;
  }
  if (at >= line.size() || line[at] != '=') {
    *why = "a value without \"=\": " + Excerpt(line);
    return false;
  }
  ++at;
  std::string utf16Name;
  Utf8ToUtf16Le(name, &utf16Name);
  value->name = Utf16LeToAnsi(utf16Name);
  const std::string_view data = std::string_view(line).substr(at);
  *deleted = data == "-";
  if (*deleted) return true;
  if (!data.empty() && data[0] == '"') {
    std::string text;
    std::size_t quoted = at;
    if (!ReadQuoted(line, &quoted, &text)) {
      *why = "a text without its closing quote: " + Excerpt(line);
      return false;
    }
    if (!OnlyCommentAfter(std::string_view(line).substr(quoted))) {
      *why = "text after a value's closing quote: " + Excerpt(line);
      return false;
    }
    value->type = kRegSz;
    Utf8ToUtf16Le(text, &value->data);
    value->data.append(2, '\0');
    return true;
  }
  if (data.compare(0, 6, "dword:") == 0) {
    std::uint32_t n = 0;
    std::string_view digits = data.substr(6);
    // The importer takes a comment after the number: "dword:00000002 ; two megs".
    const std::size_t after = digits.find_first_of(" \t;");
    if (after != std::string_view::npos && OnlyCommentAfter(digits.substr(after))) digits = digits.substr(0, after);
    if (digits.empty() || digits.size() > 8) {
      *why = "a dword that is not 8 hex digits: " + Excerpt(line);
      return false;
    }
    for (char c : digits) {
      const int digit = HexDigitValue(c);
      if (digit < 0) {
        *why = "a dword that is not 8 hex digits: " + Excerpt(line);
        return false;
      }
      n = n * kHexBase + static_cast<std::uint32_t>(digit);
    }
    value->type = kRegDword;
    value->data.assign(kDwordSize, '\0');
    PutLittleEndian32(reinterpret_cast<unsigned char*>(value->data.data()), n);
    return true;
  }
  std::size_t colon = data.find(':');
  if (data.compare(0, 3, "hex") != 0 || colon == std::string_view::npos) {
    *why = "a value of no form the registry editor writes: " + Excerpt(line);
    return false;
  }
  value->type = kRegBinary;
  if (data.size() > 4 && data[3] == '(') {
    const std::size_t close = data.find(')');
    if (close == std::string_view::npos || close - 4 > kLongestTypeDigits) {
      *why = "a value type that is no 32-bit hex number: " + Excerpt(line);
      return false;
    }
    std::uint32_t type = 0;
    for (std::size_t i = 4; i < close; ++i) {
      const char c = data[i];
      const int digit = HexDigitValue(c);
      if (digit < 0) {
        *why = "a value type that is no hex number: " + Excerpt(line);
        return false;
      }
      type = type * kHexBase + static_cast<std::uint32_t>(digit);
    }
    value->type = type;
  }
  std::string bytes;
  if (!ReadHexBytes(data.substr(colon + 1), &bytes)) {
    *why = "hex bytes that do not read: " + Excerpt(line);
    return false;
  }
  // An 8-bit export holds texts in the code page; the key keeps them in UTF-16.
  value->data = !wide && IsTextType(value->type) ? AnsiToUtf16Le(bytes) : bytes;
  return true;
}

}  // namespace

std::string RegistryTypeName(std::uint32_t type) {
  switch (type) {
    case kRegNone:
      return "REG_NONE";
    case kRegSz:
      return "REG_SZ";
    case kRegExpandSz:
      return "REG_EXPAND_SZ";
    case kRegBinary:
      return "REG_BINARY";
    case kRegDword:
      return "REG_DWORD";
    case kRegDwordBigEndian:
      return "REG_DWORD_BIG_ENDIAN";
    case kRegLink:
      return "REG_LINK";
    case kRegMultiSz:
      return "REG_MULTI_SZ";
    case kRegResourceList:
      return "REG_RESOURCE_LIST";
    case kRegFullResourceDescriptor:
      return "REG_FULL_RESOURCE_DESCRIPTOR";
    case kRegResourceRequirementsList:
      return "REG_RESOURCE_REQUIREMENTS_LIST";
    case kRegQword:
      return "REG_QWORD";
    default:
      break;
  }
  return Printf("type %lu", static_cast<unsigned long>(type));
}

// The types that are converted between UTF-16 and Windows-1252; the bytes of any other type pass
// unchanged.
bool IsTextType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

// The pointer leads into key.values, so it holds only until that vector changes.
const RegistryValue* FindRegistryValue(const KeyValues& key, const char* name) {
  for (const RegistryValue& v : key.values) {
    if (EqualsIgnoreCase(v.name, name)) return &v;
  }
  return nullptr;
}

ValueSource RegistryValueSource(const KeyValues& key) {
  const auto query = [](const void* context, const char* name, DWORD* type, BYTE* data, DWORD* size) -> LONG {
    const RegistryValue* v = FindRegistryValue(*static_cast<const KeyValues*>(context), name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    const std::string bytes = IsTextType(v->type) ? Utf16LeToAnsi(v->data) : v->data;
    const DWORD room = size ? *size : 0;
    if (size) *size = static_cast<DWORD>(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (bytes.size() > room) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
  };
  return ValueSource{query, &key};
}

namespace {

// The device key as one path of the export gives it: every section of that
// path merged in order, the last value of a name holding, a [-path] deleting
// what came before, as the importer applies them.
struct ExportedKey {
  std::string path;  // UTF-8, as the export spells it
  std::vector<RegistryValue> values;
  std::vector<bool> kept;
  std::unordered_map<std::string, std::size_t> placeOf;
  bool present = false;  // a section made it, and no [-path] came after

  void Set(RegistryValue value, bool deleted) {
    const std::string folded = FoldedName(value.name);
    const auto earlier = placeOf.find(folded);
    if (earlier != placeOf.end()) {
      kept[earlier->second] = false;
      placeOf.erase(earlier);
    }
    if (deleted) return;
    placeOf.emplace(folded, values.size());
    values.push_back(std::move(value));
    kept.push_back(true);
  }
  void Delete() {
    values.clear();
    kept.clear();
    placeOf.clear();
    present = false;
  }
  std::vector<RegistryValue> Kept() {
    std::vector<RegistryValue> held;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (kept[i]) held.push_back(std::move(values[i]));
    }
    return held;
  }
};

// "ControlSet002" of a path, as 2; 0 for CurrentControlSet or another.
unsigned ControlSetOf(std::string_view path) {
  const std::string_view part = path.substr(0, path.size() - DriverPart().size());
  const std::size_t slash = part.rfind('\\');
  const std::string_view set = slash == std::string_view::npos ? part : part.substr(slash + 1);
  constexpr std::string_view kControlSet = "ControlSet";
  if (set.size() <= kControlSet.size() || !EqualsIgnoreCase(set.substr(0, kControlSet.size()), kControlSet)) return 0;
  unsigned number = 0;
  for (char c : set.substr(kControlSet.size())) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

bool EndsWithSelect(std::string_view path) { return EndsWithFolded(path, "\\SYSTEM\\Select") || EndsWithFolded(path, "\\Select"); }

}  // namespace

bool ReadRegistryExport(const std::string& bytes, KeyValues* key, std::string* why) {
  bool wide = false;
  std::vector<ExportLine> lines;
  if (!ExportLines(bytes, &wide, &lines, &key->notes, why)) return false;
  std::vector<ExportedKey> keys;  // each path of the device key, in the order they first come
  ExportedKey* into = nullptr;    // the section being read, when it is one of them
  bool inSelect = false;
  unsigned current = 0;  // Select\Current, where the export has it
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i].text;
    const std::string at = "line " + std::to_string(lines[i].number);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      into = nullptr;
      inSelect = false;
      const std::size_t close = line.rfind(']');
      if (close == std::string::npos) {
        key->notes.push_back(at + ", \"" + Excerpt(line) +
                             "\": a key without its \"]\", which the importer does not open: the values under it "
                             "are skipped");
        continue;
      }
      const bool deleting = close > 1 && line[1] == '-';
      std::string path = line.substr(deleting ? 2 : 1, close - (deleting ? 2 : 1));
      while (!path.empty() && path.back() == '\\') path.pop_back();  // "[...\Device0\]" is the key itself
      inSelect = !deleting && EndsWithSelect(path);
      if (!EndsWithFolded(path, DriverPart())) continue;
      ExportedKey* same = nullptr;
      for (ExportedKey& k : keys) {
        if (EqualsIgnoreCase(k.path, path)) same = &k;
      }
      if (!same) {
        keys.push_back(ExportedKey{});
        same = &keys.back();
        same->path = path;
      }
      if (deleting) {
        if (same->present || !same->values.empty()) {
          key->notes.push_back(at + ": [-" + Excerpt(path) + "] deletes the key, and the values before it with it");
        }
        same->Delete();
        continue;
      }
      same->present = true;
      into = same;
      continue;
    }
    RegistryValue value{};
    bool deleted = false;
    std::string lineWhy;
    if (inSelect) {
      if (ReadValueLine(line, wide, &value, &deleted, &lineWhy) && EqualsIgnoreCase(value.name, "Current") &&
          value.type == kRegDword && value.data.size() == kDwordSize) {
        current = GetLittleEndian32(reinterpret_cast<const unsigned char*>(value.data.data()));
      }
      continue;
    }
    if (!into) continue;
    if (!ReadValueLine(line, wide, &value, &deleted, &lineWhy)) {
      key->notes.push_back(at + ": " + lineWhy + ": the importer skips the line");
      continue;
    }
    into->Set(std::move(value), deleted);
  }
  // A full SYSTEM export holds the key once per control set: the one Select\Current names.
  ExportedKey* chosen = nullptr;
  for (ExportedKey& k : keys) {
    if (!k.present) continue;
    if (!chosen || (current != 0 && ControlSetOf(k.path) == current && ControlSetOf(chosen->path) != current)) {
      chosen = &k;
    }
  }
  if (!chosen) {
    *why = keys.empty() ? std::string("no section of the device key (...") + std::string(DriverPart()) + ")"
                        : std::string("the export deletes the device key and does not make it again");
    return false;
  }
  std::size_t others = 0;
  for (const ExportedKey& k : keys) others += k.present && &k != chosen;
  if (others != 0) {
    key->notes.push_back("the export holds the device key under " + std::to_string(others + 1) +
                         " paths; shown is " + Excerpt(chosen->path) +
                         (current != 0 ? ", of the control set Select\\Current names" : ", the first"));
  }
  Utf8ToAnsi(chosen->path, &key->where, nullptr);
  key->values = chosen->Kept();
  return true;
}

// A cheap test of the first bytes: any UTF-16LE text with a mark passes, and ExportLines still has
// to check its header. Input shorter than a prefix simply does not match.
bool LooksLikeRegistryExport(const std::string& bytes) {
  return bytes.compare(0, kUtf16ByteOrderMark.size(), kUtf16ByteOrderMark) == 0 ||
         bytes.compare(0, kRegedit4Header.size(), kRegedit4Header) == 0;
}

bool FindExportedValue(const std::string& bytes, const char* name, RegistryValue* value, std::string* why) {
  bool wide = false;
  std::vector<ExportLine> lines;
  std::vector<std::string> notes;
  if (!ExportLines(bytes, &wide, &lines, &notes, why)) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i].text;
    if (line.empty() || line[0] != '"') continue;
    RegistryValue read{};
    bool deleted = false;
    std::string lineWhy;
    if (ReadValueLine(line, wide, &read, &deleted, &lineWhy) && !deleted && EqualsIgnoreCase(read.name, name)) {
      *value = read;
      return true;
    }
  }
  *why = std::string("the export holds no value named ") + name;
  return false;
}

#if defined(TQ_HAVE_HIVEX)

namespace {

constexpr unsigned kMostControlSetNumber = 999;  // ControlSet001 to ControlSet999
constexpr std::size_t kHiveHeaderSize = 12;      // "regf", then its two sequence numbers
constexpr std::size_t kSecondSequenceAt = 8;
constexpr std::size_t kFirstSequenceAt = 4;

// A control set's number from Select's value of that name: a REG_DWORD of 1 to 999.
bool ReadSelectValue(hive_h* hive, hive_node_h select, const char* name, unsigned* number, std::string* why) {
  const hive_value_h value = hivex_node_get_value(hive, select, name);
  if (!value) {
    *why = std::string("the hive has no Select\\") + name;
    return false;
  }
  hive_type type;
  std::size_t length = 0;
  if (hivex_value_type(hive, value, &type, &length) != 0 || type != hive_t_REG_DWORD || length != kDwordSize) {
    *why = std::string("Select\\") + name + " is " + RegistryTypeName(static_cast<std::uint32_t>(type)) + " of " +
           std::to_string(length) + " bytes, not a control set's number";
    return false;
  }
  const auto read = static_cast<std::uint32_t>(hivex_value_dword(hive, value));
  if (read < 1 || read > kMostControlSetNumber) {
    *why = std::string("Select\\") + name + " is " + std::to_string(read) + ", not a control set's number (1 to " +
           std::to_string(kMostControlSetNumber) + ")";
    return false;
  }
  *number = read;
  return true;
}

// A hive whose header's two sequence numbers differ was not written to the
// end: its log may hold changes the file lacks.
void NoteUnfinishedHive(std::FILE* file, std::vector<std::string>* notes) {
  unsigned char header[kHiveHeaderSize];
  if (!file || std::fread(header, 1, sizeof header, file) != sizeof header || std::memcmp(header, "regf", 4) != 0) {
    return;
  }
  const std::uint32_t first = GetLittleEndian32(header + kFirstSequenceAt);
  const std::uint32_t second = GetLittleEndian32(header + kSecondSequenceAt);
  if (first != second) {
    notes->push_back("the hive was not written to the end (its header's sequence numbers " + std::to_string(first) +
                     " and " + std::to_string(second) +
                     " differ): changes in its .LOG files beside it are not in what is shown");
  }
}

// Every value of the key; false, naming each the library could not read
// and why, when one of them does not read.
bool ReadHiveValues(hive_h* hive, hive_node_h node, const std::string& where, KeyValues* key, std::string* why) {
  errno = 0;
  hive_value_h* values = hivex_node_values(hive, node);
  if (!values) {
    *why = "the values of " + where + " cannot be read: " + std::strerror(errno ? errno : EINVAL);
    return false;
  }
  std::string failures;
  for (std::size_t i = 0; values[i]; ++i) {
    errno = 0;
    char* name = hivex_value_key(hive, values[i]);
    hive_type type;
    std::size_t length = 0;
    char* data = name ? hivex_value_value(hive, values[i], &type, &length) : nullptr;
    if (name && data) {
      // The type as stored, which may be none of the library's enumerators.
      std::uint32_t rawType = 0;
      static_assert(sizeof type >= sizeof rawType, "hive_type holds 32 bits");
      std::memcpy(&rawType, &type, sizeof rawType);
      std::string utf16;
      Utf8ToUtf16Le(name, &utf16);
      key->values.push_back(RegistryValue{Utf16LeToAnsi(utf16), rawType, std::string(data, length)});
    } else {
      const std::string which = name ? Quoted(name) : "number " + std::to_string(i + 1);
      failures += (failures.empty() ? "" : "; ") + std::string("value ") + which + " cannot be read: " +
                  std::strerror(errno ? errno : EINVAL);
    }
    std::free(name);
    std::free(data);
  }
  std::free(values);
  if (failures.empty()) return true;
  *why = where + ": " + failures;
  return false;
}

}  // namespace

bool ReadHiveKey(const std::string& path, unsigned controlSet, KeyValues* key, std::string* why) {
  std::FILE* header = std::fopen(path.c_str(), "rb");
  NoteUnfinishedHive(header, &key->notes);
  if (header) std::fclose(header);
  hive_h* hive = hivex_open(path.c_str(), 0);
  if (!hive) {
    *why = std::string("not a hive that reads: ") + std::strerror(errno);
    return false;
  }
  bool ok = false;
  hive_node_h node = hivex_root(hive);
  if (controlSet == 0) {
    const hive_node_h select = node ? hivex_node_get_child(hive, node, "Select") : 0;
    if (!select) {
      *why = "the hive has no Select key: give --control-set N";
    } else if (!ReadSelectValue(hive, select, "Current", &controlSet, why)) {
      *why += ": give --control-set N";
    } else {
      unsigned standard = 0;
      std::string ignored;
      if (ReadSelectValue(hive, select, "Default", &standard, &ignored) && standard != controlSet) {
        key->notes.push_back(Printf("Select\\Current names ControlSet%03u, which was read; Select\\Default names "
                                    "ControlSet%03u, which the next start uses",
                                    controlSet, standard));
      }
    }
  }
  if (controlSet != 0) {
    const std::string setName = Printf("ControlSet%03u", controlSet);
    node = hivex_node_get_child(hive, node, setName.c_str());
    std::string where = setName;
    std::string_view rest = DriverPart().substr(1);
    bool unreadable = false;
    while (node && !rest.empty()) {
      const std::size_t slash = rest.find('\\');
      const std::string part(rest.substr(0, slash));
      errno = 0;
      node = hivex_node_get_child(hive, node, part.c_str());
      // The library tells a key that is not there from one it cannot read by errno.
      unreadable = !node && errno != 0;
      where += "\\" + part;
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (!node) {
      *why = unreadable ? "the hive's key " + where + " cannot be read: " + std::strerror(errno)
                        : "the hive has no " + where;
    } else {
      key->where = where;
      ok = ReadHiveValues(hive, node, where, key, why);
    }
  }
  hivex_close(hive);
  return ok;
}

#else

bool ReadHiveKey(const std::string&, unsigned, KeyValues*, std::string* why) {
  *why = "this build reads no hive: the native tool on Linux reads one, through libhivex";
  return false;
}

#endif

#ifdef _WIN32

bool ReadLiveKey(KeyValues* key, LONG* result) {
  HKEY opened = nullptr;
  *result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE, &opened);
  if (*result != ERROR_SUCCESS) return false;
  key->where = std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath;
  DWORD longestName = 0;
  DWORD longestData = 0;
  RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &longestData,
                   nullptr, nullptr);
  std::vector<wchar_t> name(longestName + 2);
  std::vector<BYTE> data(longestData + 2);
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG read = RegEnumValueW(opened, i, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    if (read == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      data.resize(size + 2);
      --i;
      continue;
    }
    if (read != ERROR_SUCCESS) break;
    const std::string utf16(reinterpret_cast<const char*>(name.data()), nameLength * sizeof(wchar_t));
    key->values.push_back(
        RegistryValue{Utf16LeToAnsi(utf16), type, std::string(reinterpret_cast<const char*>(data.data()), size)});
  }
  RegCloseKey(opened);
  return true;
}

#else

// With no registry to open, the key is reported as missing.
bool ReadLiveKey(KeyValues*, LONG* result) {
  *result = ERROR_FILE_NOT_FOUND;
  return false;
}

#endif
