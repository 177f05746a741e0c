// Runs a fuzz target over files and folders of inputs, so that its corpus
// is an ordinary test under any compiler.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool ReplayFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  // An empty file still runs the target, with size 0 and a data pointer that may be null.
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

// Counts the files replayed, depth first: two files and a subfolder of three give 5. The first
// failure makes the whole result -1.
int Replay(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return -1;
  }
  if (!S_ISDIR(info.st_mode)) return ReplayFile(path) ? 1 : -1;
  int count = 0;
  DIR* dir = opendir(path.c_str());
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Following these would walk the same folder again or climb out of it.
    if (name == "." || name == "..") continue;
    const int replayed = Replay(path + "/" + name);
    if (replayed < 0) {
      // Leaves the loop rather than the function, so that closedir still runs.
      count = -1;
      break;
    }
    count += replayed;
  }
  closedir(dir);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int total = 0;
  for (int i = 1; i < argc; ++i) {
    const int replayed = Replay(argv[i]);
    if (replayed < 0) return 1;
    total += replayed;
  }
  std::printf("replayed %d inputs\n", total);
  // No inputs is a failure, so an empty corpus cannot pass.
  return total > 0 ? 0 : 1;
}
