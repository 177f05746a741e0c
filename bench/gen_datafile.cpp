// gen_datafile BYTES [--crlf] [--seed N] [--clean] > FILE: a valid data file of about BYTES.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/datafile_generator.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_datafile BYTES [--crlf] [--seed N] [--clean] > FILE\n");
    return 2;
  }
  GeneratorOptions options{std::strtoul(argv[1], nullptr, 10), false, 1, 5};
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--crlf") == 0) options.crlf = true;
    if (std::strcmp(argv[i], "--clean") == 0) options.clean = true;
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) options.seed = std::strtoul(argv[++i], nullptr, 10);
  }
  const std::string file = GenerateDataFile(options);
  std::fwrite(file.data(), 1, file.size(), stdout);
  return 0;
}
