#include "tool/model/key_drift.h"

#include <cstring>

#include "common/little_endian.h"
#include "settings/settings_store.h"
#include "tool/text/text_form.h"

namespace {

std::string Words(const RegistryValue* v) {
  if (!v) return "absent";
  if (v->type == kRegDword && v->data.size() == sizeof(std::uint32_t)) {
    const std::uint32_t n = GetLittleEndian32(reinterpret_cast<const unsigned char*>(v->data.data()));
    return Printf("0x%08lX (%lu)", static_cast<unsigned long>(n), static_cast<unsigned long>(n));
  }
  if (IsTextType(v->type)) {
    const std::string text = Utf16LeToAnsi(v->data);
    return Quoted(text.substr(0, text.find('\0')));
  }
  return Printf("%lu bytes: ", static_cast<unsigned long>(v->data.size())) +
         HexBytes(reinterpret_cast<const unsigned char*>(v->data.data()), v->data.size());
}

std::string Words(const PlannedValue& v) {
  if (v.type == REG_DWORD) {
    const std::uint32_t n = GetLittleEndian32(v.data);
    return Printf("0x%08lX (%lu)", static_cast<unsigned long>(n), static_cast<unsigned long>(n));
  }
  return Quoted(reinterpret_cast<const char*>(v.data));
}

// Whether the stored value is what the commit writes: its type, and its
// bytes as the key keeps them.
bool Holds(const RegistryValue* stored, const PlannedValue& planned) {
  if (!stored || stored->type != planned.type) return false;
  if (planned.type == REG_DWORD) return stored->data == std::string(reinterpret_cast<const char*>(planned.data), 4);
  return stored->data == AnsiToUtf16Le(std::string_view(reinterpret_cast<const char*>(planned.data), planned.size));
}

// A planned write as the key would store it: a text in UTF-16 with its terminator.
RegistryValue Stored(const PlannedValue& v) {
  RegistryValue value{CommitStepValueName(v.step), v.type, std::string()};
  if (v.type == REG_DWORD) {
    value.data.assign(reinterpret_cast<const char*>(v.data), sizeof(std::uint32_t));
  } else {
    value.data = AnsiToUtf16Le(std::string_view(reinterpret_cast<const char*>(v.data), v.size));
  }
  return value;
}

ValueDifference Difference(const std::string& name, std::string expected, std::string held, const RegistryValue* wanted,
                           const RegistryValue* stored) {
  ValueDifference d{name, std::move(expected), std::move(held)};
  d.wanted = wanted != nullptr;
  if (wanted) d.wantedValue = *wanted;
  d.holds = stored != nullptr;
  if (stored) d.heldValue = *stored;
  return d;
}

}  // namespace

std::vector<ValueDifference> DriftFromCommit(const KeyValues& key, const CommitExpectation& expected) {
  std::vector<ValueDifference> differences;
  for (int i = 0; i < expected.plan.count; ++i) {
    const PlannedValue& planned = expected.plan.values[i];
    const char* name = CommitStepValueName(planned.step);
    const RegistryValue* stored = FindRegistryValue(key, name);
    if (Holds(stored, planned)) continue;
    const RegistryValue wanted = Stored(planned);
    differences.push_back(Difference(name, Words(planned), Words(stored), &wanted, stored));
  }
  const RegistryValue* timing = FindRegistryValue(key, kCrttimingValue);
  if (expected.chosen) {
    unsigned char bytes[kCrtTimingRecordSize];
    EncodeCrtTiming(expected.record, bytes);
    const std::string record(reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (!timing || timing->type != REG_BINARY || timing->data != record) {
      const RegistryValue wanted{kCrttimingValue, REG_BINARY, record};
      differences.push_back(Difference(kCrttimingValue,
                                       "the record of mode line " + Quoted(expected.chosen->Text()) + " (timing " +
                                           Quoted(expected.chosen->Timing()->name) + ")",
                                       timing ? Words(timing) : "absent", &wanted, timing));
    }
  } else if (timing) {
    differences.push_back(Difference(kCrttimingValue, "absent (OK deletes it)", Words(timing), nullptr, timing));
  }
  return differences;
}

std::vector<ValueDifference> DriftFromWanted(const KeyValues& key, const KeyValues& wanted) {
  std::vector<ValueDifference> differences;
  const auto typed = [](const RegistryValue* v) { return v ? RegistryTypeName(v->type) + " " + Words(v) : Words(v); };
  for (const RegistryValue& w : wanted.values) {
    const RegistryValue* held = FindRegistryValue(key, w.name.c_str());
    if (held && held->type == w.type && held->data == w.data) continue;
    ValueDifference d = Difference(w.name, typed(&w), typed(held), &w, held);
    // Bytes the words leave out (text after a NUL, a DWORD of another size) still differ: show them.
    if (held && d.expected == d.held) {
      const auto bytes = [](const RegistryValue& v) {
        return Printf(", stored as %lu bytes: ", static_cast<unsigned long>(v.data.size())) +
               HexBytes(reinterpret_cast<const unsigned char*>(v.data.data()), v.data.size());
      };
      d.expected += bytes(w);
      d.held += bytes(*held);
    }
    differences.push_back(d);
  }
  return differences;
}

std::vector<std::string> KeyFindings(const KeyValues& key) {
  std::vector<std::string> findings;
  const RegistryValue* timing = FindRegistryValue(key, kCrttimingValue);
  if (timing && timing->data.size() != kCrtTimingRecordSize) {
    findings.push_back(Printf("Crttiming is %lu bytes: the driver reads a record of %lu",
                              static_cast<unsigned long>(timing->data.size()),
                              static_cast<unsigned long>(kCrtTimingRecordSize)));
  }
  const RegistryValue* monitorType = FindRegistryValue(key, kMonitortypeValue);
  if (monitorType) {
    const std::string text = IsTextType(monitorType->type) ? Utf16LeToAnsi(monitorType->data) : monitorType->data;
    if (text.size() > kMonitorTypeSize) {
      findings.push_back(
          Printf("Monitortype is %lu bytes as the dialog reads it, more than its %lu-byte buffer: "
                 "the dialog shows the monitor display empty",
                 static_cast<unsigned long>(text.size()), static_cast<unsigned long>(kMonitorTypeSize)));
    }
  }
  return findings;
}

std::string RegistryResultText(LONG result) {
  if (result == ERROR_FILE_NOT_FOUND) return "the key is missing: it comes with the driver";
  if (result == ERROR_ACCESS_DENIED) return "access denied";
#ifdef _WIN32
  char text[256] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(result), 0,
                     text, sizeof text, nullptr) != 0) {
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
      reason.pop_back();
    }
    return Printf("error %ld: ", static_cast<long>(result)) + reason;
  }
#endif
  return Printf("error %ld", static_cast<long>(result));
}
