#include "tool/model/registry_file.h"

#include "tool/text/text_form.h"

#include <cstdio>
#include <cstring>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/timing_record.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kRegedit4Head[] = "REGEDIT4";
constexpr char kVersion5Head[] = "Windows Registry Editor Version 5.00";
constexpr char kUtf16ByteOrderMark[] = "\xFF\xFE";
// The first line and the empty line after it; comments go after them.
const std::string kRegistryFileHead = std::string(kRegedit4Head) + kLineEnd + kLineEnd;
// The registry editor wraps hex data once a line reaches this column, and
// indents what follows by two.
constexpr std::size_t kHexWrapColumn = 76;
constexpr char kHexContinuation[] = "\\\r\n  ";

// What ChooseTiming's callback needs and yields: refresh goes in, and record receives the block
// decoded last.
struct Decoder {
  std::uint32_t refresh;
  CrtTimingRecord record;
};

bool Decodes(void* context, const char* block) {
  auto* decoder = static_cast<Decoder*>(context);
  return DecodeCrtTiming(block, decoder->refresh, &decoder->record) == TimingDecode::kAccepted;
}

// Eight digits and the terminator fill the buffer: 2 gives "00000002".
std::string Hex8(std::uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  return digits;
}

// head names the value and the form ("hex:" or "hex(1):").
std::string HexData(const std::string& head, const unsigned char* bytes, std::size_t size) {
  std::string text = head;
  // The head counts towards the column, so the first line holds fewer bytes. Each byte with its
  // comma takes 3 columns: after a head of 16 the break comes at 16 + 20 * 3 = 76, after 20 bytes;
  // later lines start at 2 and break at 77, after 25.
  std::size_t column = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    text += kLowerHexDigits[bytes[i] >> 4];
    text += kLowerHexDigits[bytes[i] & 15];
    column += 2;
    // The last byte takes neither comma nor break, so the data never ends in a continuation with
    // nothing after it.
    if (i + 1 == size) break;
    text += ',';
    ++column;
    if (column >= kHexWrapColumn) {
      text += kHexContinuation;
      column = 2;
    }
  }
  return text;
}

std::string ValueLine(const PlannedValue& v, bool utf16) {
  const std::string head = std::string("\"") + CommitStepValueName(v.step) + "\"=";
  if (v.type == REG_DWORD) return head + "dword:" + Hex8(GetLittleEndian32(v.data));
  const char* text = reinterpret_cast<const char*>(v.data);
  // A line break cannot stand between quotes; such a text goes as its bytes,
  // in the file's own encoding of texts.
  if (std::strpbrk(text, "\r\n")) {
    if (!utf16) return HexData(head + "hex(1):", v.data, v.size);
    const std::string wide = AnsiToUtf16Le(std::string_view(text, v.size));
    return HexData(head + "hex(1):", reinterpret_cast<const unsigned char*>(wide.data()), wide.size());
  }
  return head + "\"" + RegistryFileString(text) + "\"";
}

}  // namespace

// The counterpart of the unescaping in key_values.cpp: C:\a is written C:\\a. Line breaks are not
// handled here, so ValueLine sorts such texts out first.
std::string RegistryFileString(const char* text) {
  std::string escaped;
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') escaped += '\\';
    escaped += *p;
  }
  return escaped;
}

std::string_view DriverKeyPart() {
  const std::string_view path = kDeviceKeyPath;
  return path.substr(path.find("\\Services\\"));
}

std::string DeviceKeyPathIn(const RegistryFileForm& form) {
  const std::string controlSet =
      form.controlSet ? Printf("ControlSet%03u", form.controlSet) : std::string("CurrentControlSet");
  return form.keyRoot + "\\" + controlSet + std::string(DriverKeyPart());
}

bool ReadControlSetOption(const ParsedArguments& arguments, unsigned* controlSet, std::string* why) {
  if (!arguments.Has("--control-set")) return true;
  const std::string text = arguments.Value("--control-set");
  std::uint32_t n = 0;
  if (!ReadWholeNumber(text, kDecimal, &n) || n < 1 || n > kMostControlSet) {
    *why = "--control-set: " + Quoted(text) + Printf(" is not a number from 1 to %u", kMostControlSet);
    return false;
  }
  *controlSet = n;
  return true;
}

CommitExpectation ExpectCommit(Catalogue& catalogue, const Selections& selections, const DefaultModeChoice& mode) {
  CommitExpectation expected{PlanCommitValues(selections, GetBusType(catalogue)), nullptr, {}};
  if (mode.present) {
    const char* monitorType = reinterpret_cast<const char*>(expected.plan.values[expected.plan.count - 1].data);
    Decoder decoder{mode.refresh, {}};
    expected.chosen = ChooseTiming(catalogue, monitorType, mode.width, mode.height, Decodes, &decoder);
    if (expected.chosen) expected.record = decoder.record;
  }
  return expected;
}

RegistryFile MakeRegistryFile(Catalogue& catalogue, const Selections& selections, const DefaultModeChoice& mode,
                              const std::string& comments, const RegistryFileForm& form) {
  RegistryFile file{kRegistryFileHead + "[" + DeviceKeyPathIn(form) + "]" + kLineEnd, nullptr};
  const CommitExpectation expected = ExpectCommit(catalogue, selections, mode);
  for (int i = 0; i < expected.plan.count; ++i) file.text += ValueLine(expected.plan.values[i], form.utf16) + kLineEnd;
  file.text += std::string("\"") + kCrttimingValue + "\"=-" + kLineEnd;
  file.chosen = expected.chosen;
  if (file.chosen) {
    unsigned char bytes[kCrtTimingRecordSize];
    EncodeCrtTiming(expected.record, bytes);
    file.text += HexData(std::string("\"") + kCrttimingValue + "\"=hex:", bytes, sizeof bytes) + kLineEnd;
  }
  file.text += kLineEnd;
  AddRegistryComments(&file, comments);
  return file;
}

bool EncodeRegistryFile(const RegistryFile& file, const RegistryFileForm& form, std::string* bytes) {
  if (!form.utf16) {
    *bytes = file.text;
    return true;
  }
  // The same lines under the other header, every character in UTF-16.
  std::string text = std::string(kVersion5Head) + file.text.substr(std::strlen(kRegedit4Head));
  *bytes = kUtf16ByteOrderMark + AnsiToUtf16Le(text);
  return true;
}

void AddRegistryComments(RegistryFile* file, const std::string& comments) {
  if (comments.empty()) return;
  std::string lines;
  std::size_t start = 0;
  // A final line break adds no empty comment: "a\nb\n" gives "; a" and "; b", while a blank line
  // in between is kept as "; ".
  while (start < comments.size()) {
    const std::size_t end = comments.find('\n', start);
    lines += "; " + comments.substr(start, end == std::string::npos ? std::string::npos : end - start) + kLineEnd;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The place is fixed just below the header, so comments added later stand above those already
  // there.
  file->text.insert(kRegistryFileHead.size(), lines + kLineEnd);
}
