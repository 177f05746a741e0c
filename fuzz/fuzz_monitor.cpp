// tq571res monitor as a user runs it, on an EDID of any bytes (raw or a hex
// dump, read from standard input): it never aborts, exits 0 or 1, its JSON
// is UTF-8 JSON, and the sections it writes load with the utility's reader
// under a header. The first byte picks --force, --json and --name.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resdata/reader.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/tq571res.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr char kHeader[] = "DefMode=640x480x60\nMemSize=2\n";

void Expect(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  const bool json = (pick & 2) != 0;
  std::vector<std::string> args = {"monitor", "--edid", "-"};
  if (pick & 1) args.push_back("--force");
  if (json) args.push_back("--json");
  if (pick & 4) args.insert(args.end(), {"--name", "Fuzzed monitor"});
  std::FILE* in = std::tmpfile();
  if (!in) std::abort();
  std::fwrite(data + 1, 1, size - 1, in);
  std::rewind(in);
  std::string out;
  std::string err;
  const int code = RunTq571res(args, in, &out, &err);
  std::fclose(in);
  Expect(code == kExitOk || code == kExitFailed);
  if (code != kExitOk) return 0;
  if (json) {
    Expect(nlohmann::json::accept(out));
    return 0;
  }
  // What it writes is pasted into a data file: under a header it loads, every section of it.
  const std::string text = kHeader + out;
  OwnedCatalogue catalogue;
  Expect(ReadResolutionDataFromBytes(catalogue, text.data(), text.size()));
  return 0;
}
