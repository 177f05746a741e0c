#include "tests/catalogue_dump.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/text/text_form.h"

std::string DumpCatalogue() {
  std::string out;
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    const char* value = GetHeaderValue(static_cast<HeaderKey>(i));
    out += std::string(kHeaderKeyNames[i]) + (value ? "=[" + Escaped(value) + "]" : " absent") + "\n";
  }
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) {
    out += "monitor [" + Escaped(m->name) + "]\n";
    for (const ModeRef* r = m->modes.first; r; r = r->next) {
      out += "  mode [" + Escaped(r->text) + "] -> " + (r->timing ? "[" + Escaped(r->timing->name) + "]" : "unlinked") +
             "\n";
    }
  }
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) {
    out += "timing [" + Escaped(t->name) + "] {" + Escaped(t->block) + "}\n";
  }
  return out;
}

bool LoadText(std::string_view text, std::size_t chunkLimit) {
  ResetCatalogue();
  return ReadResolutionDataFromBytes(text.data(), text.size(), chunkLimit);
}

namespace {

std::vector<std::string>& ScratchPaths() {
  static std::vector<std::string> paths;
  return paths;
}

void RemoveScratchFiles() {
  for (const std::string& path : ScratchPaths()) std::remove(path.c_str());
}

}  // namespace

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  // In the temp folder, one name per process, so that runs side by side keep apart
  // and nothing lands in whatever folder the test was started from.
#ifdef _WIN32
  char folder[MAX_PATH + 1] = "";
  const DWORD length = GetTempPathA(sizeof folder, folder);
  const std::string temp = (length > 0 && length < sizeof folder) ? std::string(folder, length) : std::string(".\\");
  const std::string path = temp + "tq571_test_" + std::to_string(GetCurrentProcessId()) + "_" + name;
#else
  const std::string path = "/tmp/tq571_test_" + std::to_string(getpid()) + "_" + name;
#endif
  if (ScratchPaths().empty()) std::atexit(RemoveScratchFiles);
  ScratchPaths().push_back(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

std::string FixturePath(const std::string& name) { return std::string(TQ_FIXTURES_DIR) + "/" + name; }

std::string ReadFixture(const std::string& name) { return ReadWholeFile(FixturePath(name)); }

std::string SharedTestDataPath(const std::string& name) { return std::string(TQ_SHARED_TEST_DATA_DIR) + "/" + name; }

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}
