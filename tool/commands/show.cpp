// tq571res show: what the device key holds, Crttiming word by word, the
// driver's default mode, and what the dialog makes of the stored choices.
#include <algorithm>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/stored_choices.h"
#include "tool/cli/commands.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

#ifdef _WIN32

constexpr std::size_t kLongestValueName = 16384;

struct StoredValue {
  std::string name;
  DWORD type;
  std::vector<unsigned char> data;
};

const char* TypeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    default:
      return "other";
  }
}

std::vector<StoredValue> ReadValues(HKEY key) {
  std::vector<StoredValue> values;
  DWORD longestData = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestData, nullptr,
                   nullptr);
  std::vector<char> name(kLongestValueName);
  std::vector<unsigned char> data(longestData + 1);
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG result = RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    if (result == ERROR_MORE_DATA) {
      data.resize(size + 1);
      --i;
      continue;
    }
    if (result != ERROR_SUCCESS) break;
    values.push_back(StoredValue{std::string(name.data(), nameLength), type,
                                 std::vector<unsigned char>(data.begin(), data.begin() + size)});
  }
  return values;
}

std::string Text(const std::vector<unsigned char>& data) {
  std::size_t length = 0;
  while (length < data.size() && data[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(data.data()), length);
}

CrtTimingRecord Words(const std::vector<unsigned char>& data) {
  CrtTimingRecord record{};
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) record.words[i] = GetLittleEndian32(&data[i * 4]);
  return record;
}

bool IsCrttiming(const StoredValue& v) { return EqualsIgnoreCase(v.name, kCrttimingValue); }

// What the dialog makes of a stored choice at start.
struct ButtonReading {
  const char* value;
  const ChoiceList* choices;
  const char* ifMissing;
};
constexpr ButtonReading kReadings[] = {
    {kMemsizeValue, &kMemorySizeChoices, "no memory size button is checked, and OK asks for one"},
    {kMembaseValue, &kMemoryBaseChoices, "no memory base button is checked, and OK asks for one"},
    {kFontsizeValue, &kFontSizeChoices, "no font button is checked; OK commits 0 (Small) unless one is chosen"},
};

std::string ButtonText(HKEY key, const ButtonReading& reading, Json* json) {
  std::uint32_t value = 0;
  if (!QueryDword(key, reading.value, &value)) {
    *json = nullptr;
    return std::string(reading.value) + " cannot be read: " + reading.ifMissing;
  }
  const ChoiceValue* button = FindChoice(*reading.choices, value);
  *json = button ? Json(button->text) : Json();
  const std::string shown = value > 9 ? Printf("0x%08lX", static_cast<unsigned long>(value))
                                      : Printf("%lu", static_cast<unsigned long>(value));
  if (button) return std::string(reading.value) + " " + shown + ": the dialog checks \"" + button->text + "\"";
  return std::string(reading.value) + " " + shown + ": no button stands for it, and OK writes it back as read";
}

int Show(const ParsedArguments& arguments, const ToolStreams& streams) {
  const bool asJson = arguments.Has("--json");
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE, &key);
  const std::string path = std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath;
  if (opened != ERROR_SUCCESS) {
    *streams.err +=
        "tq571res: " + path +
        (opened == ERROR_FILE_NOT_FOUND  ? std::string(" is missing: it comes with the driver")
         : opened == ERROR_ACCESS_DENIED ? std::string(" may not be read: access denied")
                                         : Printf(" cannot be opened: error %ld", static_cast<long>(opened))) +
        "\n";
    return kExitFailed;
  }
  const std::vector<StoredValue> values = ReadValues(key);
  const DefaultMode defaultMode = ReadDefaultMode(key);
  const bool haveMode = defaultMode.haveResolution;
  const std::uint32_t width = defaultMode.width;
  const std::uint32_t height = defaultMode.height;
  const std::uint32_t refresh = defaultMode.refresh;

  Json jsonValues = Json::array();
  std::string text = path + "\n";
  std::size_t width0 = 0;
  for (const StoredValue& v : values) width0 = std::max(width0, v.name.size());
  for (const StoredValue& v : values) {
    Json item = {{"name", Windows1252ToUtf8(v.name)},
                 {"type", TypeName(v.type)},
                 {"size", v.data.size()},
                 {"hex", HexBytes(v.data.data(), v.data.size())}};
    std::string line = Printf("  %s%*s%-13s", Escaped(v.name).c_str(), static_cast<int>(width0 - v.name.size() + 2), "",
                              TypeName(v.type));
    if (v.type == REG_DWORD && v.data.size() == 4) {
      const std::uint32_t n = GetLittleEndian32(v.data.data());
      item["dword"] = n;
      line += Printf("0x%08lX (%lu)", static_cast<unsigned long>(n), static_cast<unsigned long>(n));
    } else if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
      item["text"] = Windows1252ToUtf8(Text(v.data));
      line += Quoted(Text(v.data));
    } else {
      line += Printf("%lu bytes: ", static_cast<unsigned long>(v.data.size())) + HexBytes(v.data.data(), v.data.size());
    }
    text += line + "\n";
    if (IsCrttiming(v) && v.data.size() == kCrtTimingRecordSize) {
      const CrtTimingRecord record = Words(v.data);
      Json words = Json::array();
      for (std::uint32_t w : record.words) words.push_back(w);
      item["words"] = words;
      text += RecordWordLines(record, "      ");
    }
    jsonValues.push_back(item);
  }
  if (values.empty()) text += "  (no values)\n";

  text += "\ndriver default mode: ";
  if (haveMode) {
    text += Printf("%lux%lu, ", static_cast<unsigned long>(width), static_cast<unsigned long>(height)) +
            (refresh ? Printf("%lu Hz", static_cast<unsigned long>(refresh)) : std::string("any rate"));
  } else {
    text += "none: the commit chooses no timing";
  }
  text += "\nstored choices, as the dialog presets them:\n";
  Json buttons = Json::object();
  for (const ButtonReading& reading : kReadings) {
    Json button;
    text += "  " + ButtonText(key, reading, &button) + "\n";
    buttons[reading.value] = button;
  }
  RegCloseKey(key);

  if (asJson) {
    Json all = Json::object();
    all["key"] = path;
    all["values"] = jsonValues;
    all["defaultMode"] = haveMode ? Json{{"width", width}, {"height", height}, {"refresh", refresh}} : Json();
    all["buttons"] = buttons;
    *streams.out += JsonDocument(all);
  } else {
    *streams.out += text;
  }
  return kExitOk;
}

#else

int Show(const ParsedArguments&, const ToolStreams& streams) {
  *streams.err += "tq571res: show needs Windows: it reads the device key in the registry\n";
  return kExitUsage;
}

#endif

const OptionSpec kOptions[] = {{"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"}};

const CommandSpec kSpec{"show",
                        "Show the device key's values, Crttiming word by word, and what the dialog makes of them "
                        "(Windows)",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

}  // namespace

const Command kShowCommand{&kSpec, Show};
