// tq571res show: what the device key holds, Crttiming word by word, the
// driver's default mode, and what the dialog makes of the stored choices;
// from the live key, or from an export of it or a SYSTEM hive, so that a
// key can be read on any machine. With --data, where it differs from what
// OK would leave in it.
#include <algorithm>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "common/text_number.h"
#include "settings/stored_choices.h"
#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/key_drift.h"
#include "tool/model/key_source.h"
#include "tool/model/key_values.h"
#include "tool/model/value_json.h"
#include "tool/model/registry_file.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

const unsigned char* Bytes(const RegistryValue& v) { return reinterpret_cast<const unsigned char*>(v.data.data()); }

// A text as the dialog reads it: up to its first NUL.
std::string Text(const RegistryValue& v) {
  const std::string text = Utf16LeToAnsi(v.data);
  return text.substr(0, text.find('\0'));
}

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

std::string ButtonText(const ValueSource& source, const ButtonReading& reading, Json* json) {
  std::uint32_t value = 0;
  if (!QueryDword(source, reading.value, &value)) {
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

const OptionSpec kOptions[] = {
    TQ_KEY_SOURCE_OPTION_SPECS(
        "Read an export of the device key (reg export or regedit /e, REGEDIT4 or Version 5.00); - for standard input",
        "Read the device key from a SYSTEM hive, through its current control set (native build)",
        "With --hive: ControlSet00N instead of the current one"),
    {"--data", nullptr, OptionKind::kValue, "FILE",
     "Compare the key with what OK would leave in it for its default mode, its stored choices and this data file"},
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{"show",
                        "Show the device key's values, Crttiming word by word, and what the dialog makes of them: "
                        "the live key (Windows), or an export or a hive of it (anywhere)",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

int Show(const ParsedArguments& arguments, const ToolStreams& streams) {
  const bool asJson = arguments.Has("--json");
  KeyValues key;
  std::string why;
  KeySourceFailure failure;
  if (!ReadKeySource(arguments, streams.in, &key, &failure)) {
    if (failure.usage) return UsageError(kSpec, failure.why, streams);
    if (asJson) *streams.out += JsonDocument(Json{{"key", nullptr}, {"error", AnsiToUtf8(failure.why)}});
    return Failure(failure.why, streams);
  }
  const ValueSource source = RegistryValueSource(key);
  const DefaultMode defaultMode = ReadDefaultMode(source);

  Json jsonValues = Json::array();
  std::string text = key.where + "\n";
  std::size_t widest = 0;
  for (const RegistryValue& v : key.values) widest = std::max(widest, v.name.size());
  for (const RegistryValue& v : key.values) {
    Json item = RegistryValueJson(v);
    std::string line = Printf("  %s%*s%-13s", Escaped(v.name).c_str(), static_cast<int>(widest - v.name.size() + 2), "",
                              RegistryTypeName(v.type).c_str());
    if (v.type == kRegDword && v.data.size() == 4) {
      const std::uint32_t n = GetLittleEndian32(Bytes(v));
      line += Printf("0x%08lX (%lu)", static_cast<unsigned long>(n), static_cast<unsigned long>(n));
    } else if (v.type == kRegSz || v.type == kRegExpandSz) {
      line += Quoted(Text(v));
    } else {
      line += Printf("%lu bytes: ", static_cast<unsigned long>(v.data.size())) + HexBytes(Bytes(v), v.data.size());
    }
    text += line + "\n";
    if (EqualsIgnoreCase(v.name, kCrttimingValue) && v.data.size() == kCrtTimingRecordSize) {
      CrtTimingRecord record{};
      for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) record.words[i] = GetLittleEndian32(Bytes(v) + i * 4);
      Json words = Json::array();
      for (std::uint32_t w : record.words) words.push_back(w);
      item["words"] = words;
      text += RecordWordLines(record, "      ");
    }
    jsonValues.push_back(item);
  }
  if (key.values.empty()) text += "  (no values)\n";

  text += "\ndriver default mode: ";
  if (defaultMode.haveResolution) {
    text += Printf("%lux%lu, ", static_cast<unsigned long>(defaultMode.width),
                   static_cast<unsigned long>(defaultMode.height)) +
            (defaultMode.refresh ? Printf("%lu Hz", static_cast<unsigned long>(defaultMode.refresh))
                                 : std::string("any rate"));
  } else {
    text += "none: the commit chooses no timing";
  }
  text += "\nstored choices, as the dialog presets them:\n";
  Json buttons = Json::object();
  for (const ButtonReading& reading : kReadings) {
    Json button;
    text += "  " + ButtonText(source, reading, &button) + "\n";
    buttons[reading.value] = button;
  }
  Selections stored{};
  StoredChoices read{};
  ReadStoredChoicesFrom(source, &stored, &read);
  text += std::string("  ") + kMonitortypeValue + " " +
          (read.monitorType ? Quoted(stored.monitorType) + ": the dialog shows it"
                            : std::string("cannot be read: the monitor display is empty")) +
          "\n";

  // What the driver and the dialog cannot take as it stands.
  std::vector<std::string> findings = KeyFindings(key);
  if (!defaultMode.haveResolution && FindRegistryValue(key, kCrttimingValue)) {
    findings.push_back("Crttiming is stored, but the key holds no default mode: OK would delete it");
  }
  Json drift = nullptr;
  int code = kExitOk;
  if (arguments.Has("--data")) {
    DataInput input;
    if (!ReadDataInput(arguments.Value("--data"), streams.in, &input, &why))
      return Failure(input.name + ": " + why, streams);
    OwnedCatalogue catalogue;
    const bool loaded = LoadDataInput(input, catalogue);
    if (!loaded) findings.push_back(input.name + " does not load: OK would commit over what was read before its error");
    if (read.monitorType && !FindMonitor(catalogue, stored.monitorType)) {
      findings.push_back("monitor " + Quoted(stored.monitorType) + " is not in " + input.name +
                         ": OK would write no Crttiming for it");
    }
    const DefaultModeChoice mode{defaultMode.haveResolution, defaultMode.width, defaultMode.height,
                                 defaultMode.refresh};
    const std::vector<ValueDifference> differences = DriftFromCommit(key, ExpectCommit(catalogue, stored, mode));
    drift = Json::array();
    text += "\ncompared with what OK would leave in it, with " + input.name + ":\n";
    if (differences.empty()) text += "  the key is as OK would leave it\n";
    for (const ValueDifference& d : differences) {
      text += "  " + d.name + ": OK would leave " + d.expected + "; the key holds " + d.held + "\n";
      drift.push_back(DifferenceJson(d));
    }
  }
  if (!findings.empty()) {
    text += "\nfindings:\n";
    for (const std::string& f : findings) text += "  " + f + "\n";
  }
  if (!key.notes.empty()) {
    text += "\nnotes:\n";
    for (const std::string& n : key.notes) text += "  " + n + "\n";
  }

  if (asJson) {
    Json all = Json::object();
    all["key"] = AnsiToUtf8(key.where);
    all["values"] = jsonValues;
    all["defaultMode"] =
        defaultMode.haveResolution
            ? Json{{"width", defaultMode.width}, {"height", defaultMode.height}, {"refresh", defaultMode.refresh}}
            : Json();
    all["buttons"] = buttons;
    all["monitorType"] = read.monitorType ? Json(AnsiToUtf8(stored.monitorType)) : Json();
    Json findingList = Json::array();
    for (const std::string& f : findings) findingList.push_back(AnsiToUtf8(f));
    all["findings"] = findingList;
    Json noteList = Json::array();
    for (const std::string& n : key.notes) noteList.push_back(n);
    all["notes"] = noteList;
    if (!drift.is_null()) all["drift"] = drift;
    *streams.out += JsonDocument(all);
  } else {
    *streams.out += text;
  }
  return code;
}

}  // namespace

const Command kShowCommand{&kSpec, Show};
