// gen_datafile BYTES [--crlf] [--seed N] [--clean] > FILE: a valid data file of about BYTES.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/datafile_generator.h"

namespace {

// A whole number, or nothing: "1e6" or "50M" is no size.
template <class Number>
bool ReadWhole(const char* text, Number* value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, *value);
  return error == std::errc() && stop == end && stop != text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_datafile BYTES [--crlf] [--seed N] [--clean] > FILE\n");
    return 2;
  }
  GeneratorOptions options{0, false, 1, 5};
  bool understood = ReadWhole(argv[1], &options.targetBytes);
  for (int i = 2; i < argc && understood; ++i) {
    if (std::strcmp(argv[i], "--crlf") == 0) {
      options.crlf = true;
    } else if (std::strcmp(argv[i], "--clean") == 0) {
      options.clean = true;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      understood = ReadWhole(argv[++i], &options.seed);
    } else {
      understood = false;
    }
  }
  if (!understood) {
    std::fprintf(stderr, "usage: gen_datafile BYTES [--crlf] [--seed N] [--clean] > FILE\n");
    return 2;
  }
  const std::string file = GenerateDataFile(options);
  std::fwrite(file.data(), 1, file.size(), stdout);
  return 0;
}
