#include "tool/model/edid_input.h"

#include "tool/model/key_values.h"
#include "tool/timings/edid.h"

#ifdef _WIN32
#include "platform/win32.h"
#endif

bool ReadMonitorEdid(const std::string& input, std::string* bytes, std::string* why) {
  if (LooksLikeRegistryExport(input)) {
    RegistryValue value{};
    if (!FindExportedValue(input, "EDID", &value, why)) return false;
    *bytes = value.data;
    return true;
  }
  return ReadEdidBytes(input, bytes, why);
}

#ifdef _WIN32

namespace {

constexpr char kDisplayEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY";
constexpr DWORD kLongestKeyName = 256;
constexpr DWORD kLongestEdid = 32768;

std::vector<std::string> SubKeys(HKEY key) {
  std::vector<std::string> names;
  char name[kLongestKeyName];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace

bool ListSystemEdids(std::vector<SystemEdid>* edids, std::string* why) {
  HKEY display = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDisplayEnum, 0, KEY_READ, &display) != ERROR_SUCCESS) {
    *why = std::string("the system keeps no monitors under HKEY_LOCAL_MACHINE\\") + kDisplayEnum;
    return false;
  }
  for (const std::string& model : SubKeys(display)) {
    HKEY modelKey = nullptr;
    if (RegOpenKeyExA(display, model.c_str(), 0, KEY_READ, &modelKey) != ERROR_SUCCESS) continue;
    for (const std::string& instance : SubKeys(modelKey)) {
      const std::string path = instance + "\\Device Parameters";
      HKEY parameters = nullptr;
      if (RegOpenKeyExA(modelKey, path.c_str(), 0, KEY_QUERY_VALUE, &parameters) != ERROR_SUCCESS) continue;
      std::string bytes(kLongestEdid, '\0');
      DWORD size = kLongestEdid;
      DWORD type = 0;
      if (RegQueryValueExA(parameters, "EDID", nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &size) ==
              ERROR_SUCCESS &&
          type == REG_BINARY) {
        bytes.resize(size);
        edids->push_back(SystemEdid{model + "\\" + instance, bytes});
      }
      RegCloseKey(parameters);
    }
    RegCloseKey(modelKey);
  }
  RegCloseKey(display);
  return true;
}

#else

bool ListSystemEdids(std::vector<SystemEdid>*, std::string* why) {
  *why =
      "--from-system reads the registry of Windows; on Linux the kernel gives each monitor's EDID as "
      "/sys/class/drm/*/edid, which --edid reads";
  return false;
}

#endif
