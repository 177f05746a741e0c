// tq571res check --edid as a user runs it: a data file and an EDID, both
// of any bytes, the second byte of the input saying where the EDID ends;
// it never aborts, exits 0 or 1, and what JSON it prints is UTF-8 JSON. The first
// byte picks the format and whether --monitor names the data file's first.
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool/tq571res.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr std::size_t kEdidUnit = 2;  // the second byte counts the EDID's length in these

void Expect(bool holds) {
  if (!holds) __builtin_trap();
}

std::string MadeScratchFile(const char* prefix) {
  std::string pattern = std::string("/tmp/tq571_fuzz_") + prefix + "_XXXXXX";
  const int fd = mkstemp(&pattern[0]);
  if (fd < 0) std::abort();
  close(fd);
  return pattern;
}

// Two scratch files for the process, removed when it ends.
const std::string& Scratch(const char* which) {
  static const std::string edid = MadeScratchFile("edid");
  static const std::string data = MadeScratchFile("data");
  static const bool removedAtExit = std::atexit([] {
    unlink(Scratch("edid").c_str());
    unlink(Scratch("data").c_str());
  }) == 0;
  static_cast<void>(removedAtExit);
  return which[0] == 'e' ? edid : data;
}

void WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool json = (data[0] & 1) != 0;
  const std::size_t edidSize = std::min<std::size_t>(data[1] * kEdidUnit, size - 2);
  WriteFile(Scratch("edid"), data + 2, edidSize);
  WriteFile(Scratch("data"), data + 2 + edidSize, size - 2 - edidSize);
  std::vector<std::string> args = {"check", "--edid", Scratch("edid"), "--warn", "nonstandard-timing"};
  if (json) args.insert(args.end(), {"--format", "json"});
  if (data[0] & 2) args.insert(args.end(), {"--monitor", "Vga"});
  args.push_back(Scratch("data"));
  std::string out;
  std::string err;
  const int code = RunTq571res(args, nullptr, &out, &err);
  Expect(code == kExitOk || code == kExitFailed);
  // An EDID that does not read fails the run before any file is checked, on standard error alone.
  if (json && !out.empty()) Expect(nlohmann::json::accept(out));
  return 0;
}
