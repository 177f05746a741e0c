/*
 * Gives tests a comparable text form of a catalogue and the input to fill one: loads from memory,
 * scratch files, whole-file reads and a built EDID block. The overloads without a Catalogue work
 * on the one shared by the process, so their results depend on what was loaded into it before.
 * Scratch paths gather in one list, which an exit handler walks to delete the files.
 */
#include "tests/catalogue_dump.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
// The catalogue names an operation as the printer API does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/text/text_form.h"

std::string DumpCatalogue() { return DumpCatalogue(UtilityCatalogue()); }

std::string DumpCatalogue(const Catalogue& catalogue) {
  std::string out;
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    const char* value = GetHeaderValue(catalogue, static_cast<HeaderKey>(i));
    // A null value prints " absent" and an empty one "=[]", so the two stay distinct in a
    // comparison.
    out += std::string(kHeaderKeyNames[i]) + (value ? "=[" + Escaped(value) + "]" : " absent") + "\n";
  }
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) {
    out += "monitor [" + Escaped(m->name) + "]\n";
    for (const ModeRef& rLine : m->modes) {
      const ModeRef* r = &rLine;
      // The name comes from the linked timing, not from the mode's own text, so a dump changes
      // once the modes are linked and again when the timings are renamed.
      out += "  mode [" + Escaped(r->Text()) + "] -> " +
             (r->Timing() ? "[" + Escaped(r->Timing()->name) + "]" : "unlinked") + "\n";
    }
  }
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) {
    out += "timing [" + Escaped(t->name) + "] {" + Escaped(t->block) + "}\n";
  }
  return out;
}

bool LoadText(Catalogue& catalogue, std::string_view text, std::size_t chunkLimit) {
  return ReadResolutionDataFromBytes(catalogue, text.data(), text.size(), chunkLimit);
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
  // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; both
  // cases fall back to the current folder.
  const std::string temp = (length > 0 && length < sizeof folder) ? std::string(folder, length) : std::string(".\\");
  const std::string path = temp + "tq571_test_" + std::to_string(GetCurrentProcessId()) + "_" + name;
#else
  const std::string path = "/tmp/tq571_test_" + std::to_string(getpid()) + "_" + name;
#endif
  // Calling ScratchPaths here constructs the list before the handler is registered. Exit work runs
  // in reverse order, so the handler still finds the list alive. The empty test registers it once
  // only.
  if (ScratchPaths().empty()) std::atexit(RemoveScratchFiles);
  // Recorded before the file is opened, so that a partly written file is removed too. The same
  // name used twice gives the same path, and the second file replaces the first.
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

// A small EDID of our own: one detailed timing (640x480 at 60 Hz), a name,
// range limits and a standard timing, with its checksum.
std::string SyntheticEdid(unsigned extensions) {
  std::string b(128, '\0');
  const unsigned char head[] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x04, 0x43, 0x01, 0x00};
  for (std::size_t i = 0; i < sizeof head; ++i) b[i] = static_cast<char>(head[i]);
  b[18] = 1;
  b[19] = 3;
  b[35] = 0x21;  // 640x480 at 60 Hz (DMT 0x04) and 800x600 at 60 Hz (DMT 0x09)
  const unsigned char detailed[] = {0xD6, 0x09, 0x80, 0xA0, 0x20, 0xE0, 0x2D, 0x10, 0x10,
                                    0x60, 0xA2, 0x00, 0,    0,    0,    0,    0,    0x18};
  for (std::size_t i = 0; i < sizeof detailed; ++i) b[54 + i] = static_cast<char>(detailed[i]);
  // The length is given because the text begins with zero bytes; without it the string would end
  // at the first and be empty. The 18 bytes are 5 of prefix, 9 of name, a line feed and 3 blanks.
  const std::string name = std::string("\0\0\0\xFC\0Synthetic\n   ", 18);
  b.replace(72, 18, name);
  const unsigned char ranges[] = {0, 0, 0, 0xFD, 0, 50, 75, 30, 60, 4, 0, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
  for (std::size_t i = 0; i < sizeof ranges; ++i) b[90 + i] = static_cast<char>(ranges[i]);
  b[108 + 3] = 0x10;
  // Only the low eight bits are kept. This must be set before the sum below, which covers it.
  b[126] = static_cast<char>(extensions);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(b[i]);
  // Makes all 128 bytes add up to a multiple of 256: a remainder of 0x30 gives 0xD0. The outer
  // remainder turns 256 into 0 when the sum already fits.
  b[127] = static_cast<char>((256 - sum % 256) % 256);
  return b;
}
