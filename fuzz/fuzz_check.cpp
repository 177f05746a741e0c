// check as a user runs it, on arbitrary file bytes under an arbitrary file
// name, in every format, plain, with --fix, with --diff and with --fix on
// standard input: it never aborts, exits with a documented code, and its
// JSON and SARIF are UTF-8 JSON. The first input byte picks the format and
// the mode, the second is the name's length, the name's bytes follow, then
// the file's.
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool/output/emitters.h"
#include "tool/tq571res.h"

namespace {

constexpr std::size_t kLongestName = 32;
const std::vector<std::string> kModes[] = {
    {}, {"--fix"}, {"--fix", "--unsafe-fixes"}, {"--diff"}, {"--diff", "--unsafe-fixes", "--strict"}, {"--fix", "-"}};
constexpr std::size_t kModeCount = sizeof kModes / sizeof *kModes;
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Once per process; in memory where the system has a folder for it, so that
// the writer's syncs cost nothing.
const std::string& ScratchFolder() {
  static const std::string folder = [] {
    struct stat info;
    std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    pattern += "/tq571_fuzz_check_XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    return pattern;
  }();
  static const bool removedAtExit = std::atexit([] { rmdir(ScratchFolder().c_str()); }) == 0;
  static_cast<void>(removedAtExit);
  return folder;
}

// The name's bytes as one entry of the folder: no slash, no NUL, never "." or "..".
std::string EntryName(const std::uint8_t* bytes, std::size_t size) {
  std::string name;
  for (std::size_t i = 0; i < size; ++i) name += bytes[i] == '/' || bytes[i] == 0 ? '_' : static_cast<char>(bytes[i]);
  if (name.empty() || name == "." || name == "..") name += "f";
  return name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

int Run(const std::vector<std::string>& args, const std::string& input, std::string* out, std::string* err) {
  std::FILE* in = std::tmpfile();
  if (!in) std::abort();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  const int code = RunTq571res(args, in, out, err);
  std::fclose(in);
  return code;
}

void Expect(bool holds) {
  if (!holds) __builtin_trap();
}

// An XML report as the tool writes it: its markup balanced, and no control
// character or bare "&" or "<" in its texts.
bool WellFormedEnough(const std::string& xml) {
  int depth = 0;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    const auto c = static_cast<unsigned char>(xml[i]);
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return false;
    if (xml[i] == '&' && xml.compare(i, 5, "&amp;") != 0 && xml.compare(i, 4, "&lt;") != 0 &&
        xml.compare(i, 4, "&gt;") != 0 && xml.compare(i, 6, "&quot;") != 0 && xml.compare(i, 6, "&apos;") != 0) {
      return false;
    }
    if (xml[i] != '<') continue;
    const std::size_t close = xml.find('>', i);
    if (close == std::string::npos) return false;
    const std::string_view tag(xml.data() + i, close - i + 1);
    if (tag[1] == '/') {
      --depth;
    } else if (tag[1] != '?' && tag[1] != '!' && tag[tag.size() - 2] != '/') {
      ++depth;
    }
    if (depth < 0) return false;
    i = close;
  }
  return depth == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Emitter& emitter = kEmitters[data[0] % kEmitterCount];
  const char* format = emitter.name;
  const std::vector<std::string>& mode = kModes[data[0] / kEmitterCount % kModeCount];
  const std::size_t nameSize = std::min<std::size_t>(data[1] % (kLongestName + 1), size - 2);
  const std::string path = ScratchFolder() + "/" + EntryName(data + 2, nameSize);
  const std::string bytes(reinterpret_cast<const char*>(data) + 2 + nameSize, size - 2 - nameSize);
  const bool document = emitter.document;
  const bool diff = !mode.empty() && mode[0] == "--diff";
  const bool fromStandardInput = !mode.empty() && mode.back() == "-";
  WriteFile(path, bytes);
  std::vector<std::string> args = {"check", "--format", format};
  args.insert(args.end(), mode.begin(), mode.end());
  if (!fromStandardInput) args.push_back(path);
  std::string out;
  std::string err;
  const int code = Run(args, fromStandardInput ? bytes : "", &out, &err);
  if (diff && document) {
    Expect(code == kExitUsage);  // a diff is no report
  } else {
    Expect(code == kExitOk || code == kExitFailed);
    // Mended standard input has standard output to itself, the report standard error.
    // A document is one JSON text, or one XML or HTML document whose every text is escaped.
    const std::string report = fromStandardInput ? err.substr(err.find("\n") + 1) : out;
    const bool markup = report.rfind("<?xml", 0) == 0 || report.rfind("<!DOCTYPE html>", 0) == 0;
    if (document) Expect(markup ? WellFormedEnough(report) : nlohmann::json::accept(report));
  }
  unlink(path.c_str());
  return 0;
}
