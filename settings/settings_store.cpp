#include "settings/settings_store.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "common/little_endian.h"
#include "common/text_number.h"

namespace {

constexpr char kAccessDeniedMessage[] = "Error: Unable to open key. Access Denied.";
// "Error: Unable to open key\nRegOpenKey = %d\nLine = %d", put together here
// rather than by a formatting library that would triple the program's size.
constexpr std::string_view kOpenFailureHead = "Error: Unable to open key\nRegOpenKey = ";
constexpr std::string_view kOpenFailureLineLabel = "\nLine = ";
constexpr int kOpenFailureLine = 371;
constexpr std::size_t kLongestDecimal = 11;  // "-2147483648"
static_assert(kOpenFailureMessageSize >=
                  kOpenFailureHead.size() + kLongestDecimal + kOpenFailureLineLabel.size() + kLongestDecimal + 1,
              "the message buffer holds the longest message");
static_assert(sizeof kAccessDeniedMessage <= kOpenFailureMessageSize, "the message buffer holds the longest message");

constexpr REGSAM kCommitAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

constexpr const char* kStepValueNames[kCommitStepCount] = {
    kBustypeValue, kMembaseValue, kMemsizeValue, kFontsizeValue, kMonitortypeValue, kCrttimingValue, kCrttimingValue};

Selections selections = {0, 0, 0, {}};

char* Append(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* AppendDecimal(char* to, char* end, int value) { return std::to_chars(to, end, value).ptr; }

void PlanDword(CommitPlan& plan, CommitStep step, std::uint32_t value) {
  PlannedValue& v = plan.values[plan.count++];
  v.step = step;
  v.type = REG_DWORD;
  v.size = 4;
  PutLittleEndian32(v.data, value);
}

struct StoreContext {
  HKEY key;
  std::uint32_t defaultRefresh;
  CrtTimingRecord record;
  LONG result;
};

bool StoreIntoKey(void* context, const char* block) {
  auto* store = static_cast<StoreContext*>(context);
  return StoreCrtTiming(store->key, block, store->defaultRefresh, &store->record, &store->result);
}

}  // namespace

Selections& DialogSelections() { return selections; }

const char* CommitStepValueName(CommitStep step) { return kStepValueNames[static_cast<int>(step)]; }

const BusTypeRow kBusTypes[kBusTypeCount] = {{"OPTI", 1}, {"VESA", 2}, {"PCI", 3}};

std::uint32_t BusTypeCode(const char* busType) {
  if (!busType) return 0;
  for (const BusTypeRow& row : kBusTypes) {
    if (EqualsIgnoreCase(busType, row.word)) return row.code;
  }
  return 0;
}

TimingResolution ReadTimingResolution(const char* name) {
  const char* end = name + std::strlen(name);
  const char* stop = name;
  const std::uint32_t width = ReadUnsignedDecimal(name, end, &stop);
  // One character after the width, whatever it is (normally the 'x').
  const char* heightText = stop < end ? stop + 1 : end;
  return TimingResolution{width, ReadUnsignedDecimal(heightText, end)};
}

ValueSource KeyValueSource(HKEY key) {
  const auto query = [](const void* context, const char* name, DWORD* type, BYTE* data, DWORD* size) {
    return RegQueryValueExA(static_cast<HKEY>(const_cast<void*>(context)), name, nullptr, type, data, size);
  };
  return ValueSource{query, key};
}

bool QueryDword(const ValueSource& values, const char* name, std::uint32_t* value) {
  BYTE bytes[4];
  PutLittleEndian32(bytes, *value);
  DWORD size = sizeof bytes;
  if (values.query(values.context, name, nullptr, bytes, &size) != ERROR_SUCCESS) return false;
  *value = GetLittleEndian32(bytes);
  return true;
}

bool QueryDword(HKEY key, const char* name, std::uint32_t* value) {
  return QueryDword(KeyValueSource(key), name, value);
}

DefaultMode ReadDefaultMode(const ValueSource& values) {
  DefaultMode mode{false, 0, 0, 0};
  const bool haveWidth = QueryDword(values, kDefaultXValue, &mode.width);
  const bool haveHeight = QueryDword(values, kDefaultYValue, &mode.height);
  QueryDword(values, kDefaultRefreshValue, &mode.refresh);  // stays 0, any rate, when it cannot be read
  mode.haveResolution = haveWidth && haveHeight;
  return mode;
}

DefaultMode ReadDefaultMode(HKEY key) { return ReadDefaultMode(KeyValueSource(key)); }

bool TimingSuitsChoice(const TimingEntry& timing, std::uint32_t width, std::uint32_t height, TimingAcceptor accept,
                       void* context) {
  const TimingResolution resolution = ReadTimingResolution(timing.name);
  return resolution.width == width && resolution.height == height && accept(context, timing.block);
}

const ModeRef* ChooseTiming(Catalogue& catalogue, const char* monitorType, std::uint32_t width, std::uint32_t height,
                            TimingAcceptor accept, void* context) {
  for (const ModeRef* ref = NextMonitorMode(catalogue, monitorType); ref; ref = NextMonitorMode(catalogue, nullptr)) {
    if (TimingSuitsChoice(*ref->Timing(), width, height, accept, context)) return ref;
  }
  return nullptr;
}

void FormatOpenFailure(LONG error, char (&message)[kOpenFailureMessageSize]) {
  char* const end = message + sizeof message - 1;
  char* p = message;
  if (error == ERROR_ACCESS_DENIED) {
    p = Append(p, kAccessDeniedMessage);
  } else {
    p = Append(p, kOpenFailureHead);
    p = AppendDecimal(p, end, static_cast<int>(error));
    p = Append(p, kOpenFailureLineLabel);
    p = AppendDecimal(p, end, kOpenFailureLine);
  }
  *p = '\0';
}

CommitPlan PlanCommitValues(const Selections& chosen, const char* busType) {
  CommitPlan plan{};
  const std::uint32_t busTypeCode = BusTypeCode(busType);
  if (busTypeCode != 0) PlanDword(plan, CommitStep::kBustype, busTypeCode);
  PlanDword(plan, CommitStep::kMembase, chosen.memoryBase);
  PlanDword(plan, CommitStep::kMemsize, chosen.memorySizeCode);
  PlanDword(plan, CommitStep::kFontsize, chosen.fontSize);
  // The buffer's last byte is kept for the terminator; the data size counts it.
  PlannedValue& text = plan.values[plan.count++];
  text.step = CommitStep::kMonitortype;
  text.type = REG_SZ;
  std::memcpy(text.data, chosen.monitorType, kMonitorTypeSize);
  text.data[kLongestMonitorType] = '\0';
  text.size = static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(text.data)) + 1);
  return plan;
}

CommitOutcome CommitSelections(Catalogue& catalogue, const Selections& chosen, const char* busType) {
  CommitOutcome outcome{};
  HKEY key = nullptr;
  outcome.openResult = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, kCommitAccess, &key);
  if (outcome.openResult != ERROR_SUCCESS) return outcome;

  const CommitPlan plan = PlanCommitValues(chosen, busType);
  const char* monitorType = reinterpret_cast<const char*>(plan.values[plan.count - 1].data);
  for (int i = 0; i < plan.count; ++i) {
    const PlannedValue& v = plan.values[i];
    const int step = static_cast<int>(v.step);
    outcome.taken[step] = true;
    outcome.results[step] = RegSetValueExA(key, CommitStepValueName(v.step), 0, v.type, v.data, v.size);
  }
  const int deleteStep = static_cast<int>(CommitStep::kDeleteCrttiming);
  outcome.taken[deleteStep] = true;
  outcome.results[deleteStep] = RegDeleteValueA(key, kCrttimingValue);

  const DefaultMode mode = ReadDefaultMode(key);
  outcome.width = mode.width;
  outcome.height = mode.height;
  outcome.refresh = mode.refresh;
  outcome.haveDefaultResolution = mode.haveResolution;

  // Without the default resolution no timing can be the right one.
  if (outcome.haveDefaultResolution) {
    StoreContext store{key, outcome.refresh, {}, ERROR_SUCCESS};
    outcome.chosen = ChooseTiming(catalogue, monitorType, outcome.width, outcome.height, StoreIntoKey, &store);
    if (outcome.chosen) {
      const int step = static_cast<int>(CommitStep::kCrttiming);
      outcome.taken[step] = true;
      outcome.results[step] = store.result;
      outcome.record = store.record;
    }
  }
  RegCloseKey(key);
  return outcome;
}

CommitOutcome CommitSelections(const Selections& chosen, const char* busType) {
  const CommitOutcome outcome = CommitSelections(UtilityCatalogue(), chosen, busType);
  if (outcome.openResult == ERROR_SUCCESS) SetDefaultRefresh(outcome.refresh);
  return outcome;
}
