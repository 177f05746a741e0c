#include "tool/model/key_source.h"

#include "tool/io/data_input.h"
#include "tool/model/key_drift.h"
#include "tool/model/registry_file.h"
#include "tool/text/text_form.h"

namespace {

bool Refuse(KeySourceFailure* failure, const std::string& why, bool usage) {
  failure->usage = usage;
  failure->why = why;
  return false;
}

}  // namespace

bool NamesOfflineKey(const ParsedArguments& arguments) {
  return arguments.Has("--reg") || arguments.Has("--hive");
}

bool ReadKeySource(const ParsedArguments& arguments, std::FILE* in, KeyValues* key, KeySourceFailure* failure) {
  *failure = KeySourceFailure{};
  const bool fromReg = arguments.Has("--reg");
  const bool fromHive = arguments.Has("--hive");
  std::string why;
  if (fromReg && fromHive) return Refuse(failure, "--reg and --hive exclude each other", true);
  if (arguments.Has("--control-set") && !fromHive) return Refuse(failure, "--control-set goes with --hive", true);
  if (fromReg) {
    DataInput input;
    if (!ReadDataInput(arguments.Value("--reg"), in, &input, &why) || !ReadRegistryExport(input.bytes, key, &why)) {
      return Refuse(failure, input.name + ": " + why, false);
    }
    return true;
  }
  if (fromHive) {
    unsigned controlSet = 0;
    if (!ReadControlSetOption(arguments, &controlSet, &why)) return Refuse(failure, why, true);
    const std::string path = arguments.Value("--hive");
    if (!ReadHiveKey(path, controlSet, key, &why)) return Refuse(failure, ShownName(path) + ": " + why, false);
    return true;
  }
#ifdef _WIN32
  LONG result = ERROR_SUCCESS;
  if (!ReadLiveKey(key, &result)) {
    failure->liveResult = result;
    return Refuse(failure, std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath + ": " + RegistryResultText(result),
                  false);
  }
  return true;
#else
  return Refuse(failure,
                "the live key needs Windows; here give --reg FILE (an export of the key) or --hive FILE (a SYSTEM "
                "hive)",
                true);
#endif
}
