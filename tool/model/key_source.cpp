#include "tool/model/key_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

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

// A hive on standard input: the hive library reads only a named file, so
// the bytes go to a temporary one that is gone once read.
bool ReadHiveFromStream(std::FILE* in, unsigned controlSet, KeyValues* key, std::string* why) {
#ifdef _WIN32
  static_cast<void>(in);  // this build reads no hive, and says so
  return ReadHiveKey(kStandardStream, controlSet, key, why);
#else
  DataInput input;
  if (!ReadDataInput(kStandardStream, in, &input, why)) return false;
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/tq571res-hive-XXXXXX";
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) {
    *why = "no temporary file for the hive: " + std::string(std::strerror(errno));
    return false;
  }
  std::size_t written = 0;
  while (written < input.bytes.size()) {
    const ssize_t n = write(descriptor, input.bytes.data() + written, input.bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(descriptor);
  const bool read = written == input.bytes.size() && ReadHiveKey(name, controlSet, key, why);
  if (written != input.bytes.size()) *why = "the hive could not be kept in a temporary file";
  unlink(name.c_str());
  return read;
#endif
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
    const bool read = path == kStandardStream ? ReadHiveFromStream(in, controlSet, key, &why)
                                              : ReadHiveKey(path, controlSet, key, &why);
    if (!read) return Refuse(failure, ShownName(path) + ": " + why, false);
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
