#include "tool/model/gpp_file.h"

#include <cstdint>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/device_key.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

// The collection's and the item's class IDs, as the preferences' format fixes them.
constexpr char kRegistrySettingsClsid[] = "{A3CCFC41-DFDB-43a5-8D26-0FE8B954DA51}";
constexpr char kRegistryClsid[] = "{9CD4B2F4-923D-47f5-A062-E897DD1DAD50}";
constexpr char kHive[] = "HKEY_LOCAL_MACHINE";
constexpr char kLineEnd[] = "\r\n";
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// An attribute's text: the markup characters as entities, and the blanks an
// XML reader would fold into spaces (tab, line feed, carriage return) as
// character references, so that the value arrives as it was.
std::string Attribute(std::string_view text) {
  std::string out;
  for (char c : XmlEscaped(text)) {
    if (c == '\t' || c == '\n' || c == '\r') {
      out += Printf("&#%d;", c);
    } else {
      out += c;
    }
  }
  return out;
}

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
  for (unsigned char c : text) hash = (hash ^ c) * kFnvPrime;
  return hash;
}

// An item's uid, the same in every file for the same value, so that a new
// file replaces its items in the console instead of adding beside them.
std::string ItemUid(const char* name) {
  const std::uint64_t high = Fnv1a(name, Fnv1a(kDeviceKeyPath, kFnvOffset));
  const std::uint64_t low = Fnv1a(name, high);
  // The form of a random (version 4) GUID.
  return Printf("{%08lX-%04X-4%03X-8%03X-%012llX}", static_cast<unsigned long>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFF),
                static_cast<unsigned>((low >> 48) & 0xFFF), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
}

struct Item {
  const char* name;
  bool deleting;  // action D, else U
  const char* type;
  std::string value;
  bool decimal;  // how the console shows a number
};

std::string ItemXml(const Item& item) {
  std::string text = std::string("  <Registry clsid=\"") + kRegistryClsid + "\" name=\"" + Attribute(item.name) +
                     "\" status=\"" + Attribute(item.name) + "\" uid=\"" + ItemUid(item.name) + "\">" + kLineEnd;
  text += std::string("    <Properties action=\"") + (item.deleting ? "D" : "U") + "\" displayDecimal=\"" + (item.decimal ? "1" : "0") +
          "\" default=\"0\" hive=\"" + kHive + "\" key=\"" + Attribute(kDeviceKeyPath) + "\" name=\"" +
          Attribute(item.name) + "\" type=\"" + item.type + "\"";
  if (!item.deleting) text += " value=\"" + Attribute(item.value) + "\"";
  return text + "/>" + kLineEnd + "  </Registry>" + kLineEnd;
}

Item PlannedItem(const PlannedValue& planned) {
  const char* name = CommitStepValueName(planned.step);
  if (planned.type == REG_SZ) {
    // The 8-bit text up to its terminator, in UTF-8 as the file is.
    const std::string text(reinterpret_cast<const char*>(planned.data));
    return {name, false, "REG_SZ", AnsiToUtf8(text), false};
  }
  const std::uint32_t number = GetLittleEndian32(planned.data);
  // A memory base is an address: the console shows it in hex.
  const bool decimal = planned.step != CommitStep::kMembase;
  return {name, false, "REG_DWORD", Printf("%08lX", static_cast<unsigned long>(number)), decimal};
}

// A comment's text: "--" cannot stand in an XML comment.
std::string CommentText(const std::string& text) {
  std::string out = Utf8FromUtf16(Utf16FromUtf8(text));
  for (std::size_t at = out.find("--"); at != std::string::npos; at = out.find("--", at)) out.replace(at, 2, "- -");
  return out;
}

}  // namespace

std::string MakeGppRegistryXml(const CommitExpectation& expected, const std::string& comments) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kLineEnd;
  if (!comments.empty()) text += "<!--" + std::string(kLineEnd) + CommentText(comments) + kLineEnd + "-->" + kLineEnd;
  text += std::string("<RegistrySettings clsid=\"") + kRegistrySettingsClsid + "\">" + kLineEnd;
  for (int i = 0; i < expected.plan.count; ++i) text += ItemXml(PlannedItem(expected.plan.values[i]));
  if (expected.chosen) {
    unsigned char bytes[kCrtTimingRecordSize];
    EncodeCrtTiming(expected.record, bytes);
    text += ItemXml({kCrttimingValue, false, "REG_BINARY", HexBytes(bytes, sizeof bytes), false});
  } else {
    text += ItemXml({kCrttimingValue, true, "REG_BINARY", std::string(), false});
  }
  return text + "</RegistrySettings>" + kLineEnd;
}
