// The registry file of export over arbitrary catalogues, choices and
// default modes: read back, it holds exactly what the commit writes on the
// registry stand-in, in the same order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/standin.h"
#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"
#include "tests/registry_file_reader.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/registry_file.h"

namespace {
constexpr std::size_t kHeadBytes = 12 + 12 + 2;  // mode, three choices, mode flags and monitor pick
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeadBytes) return 0;
  std::uint32_t mode[3];
  std::uint32_t choices[3];
  std::memcpy(mode, data, sizeof mode);
  std::memcpy(choices, data + sizeof mode, sizeof choices);
  const bool haveMode = data[24] & 1;
  const std::uint8_t monitorPick = data[25];
  data += kHeadBytes;
  size -= kHeadBytes;

  OwnedCatalogue catalogue;
  ReadResolutionDataFromBytes(catalogue, data, size);
  // Small widths and heights, so that names like 640x480 match often.
  const DefaultModeChoice defaultMode{haveMode, mode[0] % 2048, mode[1] % 2048, mode[2] % 128};
  Selections selections{choices[0], choices[1], choices[2], {}};
  const char* name = NextMonitorName(catalogue, true);
  for (int i = 0; name && i < monitorPick % 8; ++i) name = NextMonitorName(catalogue, false);
  if (name) std::strncpy(selections.monitorType, name, kMonitorTypeSize - 1);
  const RegistryFile file = MakeRegistryFile(catalogue, selections, defaultMode, "from fuzzed bytes\nsecond line");

  std::string key;
  std::vector<RegistryFileStep> steps;
  if (!ReadRegistryFile(file.text, &key, &steps)) __builtin_trap();

  standin::Reset();
  standin::CreateKey(kDeviceKeyPath);
  if (haveMode) {
    standin::PutDword(kDeviceKeyPath, kDefaultXValue, defaultMode.width);
    standin::PutDword(kDeviceKeyPath, kDefaultYValue, defaultMode.height);
    standin::PutDword(kDeviceKeyPath, kDefaultRefreshValue, defaultMode.refresh);
  }
  const CommitOutcome outcome = CommitSelections(catalogue, selections, GetBusType(catalogue));
  if ((outcome.chosen != nullptr) != (file.chosen != nullptr)) __builtin_trap();
  const std::vector<RegistryFileStep> expected = StandinCommitSteps();
  if (steps.size() != expected.size()) __builtin_trap();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!SameSteps(steps[i], expected[i])) __builtin_trap();
  }
  return 0;
}
