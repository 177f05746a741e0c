#include "bench/peers.h"

#include <ini.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kFloorBlock = 1 << 20;

struct IniCopy {
  std::vector<std::string> sections;
  std::vector<std::pair<std::string, std::string>> values;
};

int CopyEverything(void* user, const char* section, const char* name, const char* value) {
  auto* copy = static_cast<IniCopy*>(user);
  if (copy->sections.empty() || copy->sections.back() != section) copy->sections.emplace_back(section);
  copy->values.emplace_back(name, value);
  return 1;
}

}  // namespace

std::size_t FloorCountLines(const char* path) {
  std::vector<char> block(kFloorBlock);
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::size_t lines = 0;
  std::size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
    for (const char* p = block.data(); (p = static_cast<const char*>(std::memchr(p, '\n', block.data() + n - p)));
         ++p) {
      ++lines;
    }
  }
  std::fclose(f);
  return lines;
}

std::size_t InihCopyEverything(const char* path) {
  IniCopy copy;
  if (ini_parse(path, CopyEverything, &copy) < 0) return 0;
  return copy.values.size();
}
