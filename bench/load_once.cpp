// One load in a fresh process, for the one-shot measure:
//   load_once reader|floor|inih|none FILE
// "reader" is ReadResolutionData, what the dialog pays at start; "none"
// loads nothing and gives the cost of starting a process.
#include <cstdio>
#include <cstring>

#include "bench/peers.h"
#include "resdata/reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: load_once reader|floor|inih|none FILE\n");
    return 2;
  }
  const char* what = argv[1];
  const char* path = argv[2];
  if (std::strcmp(what, "reader") == 0) return ReadResolutionData(path) ? 0 : 1;
  if (std::strcmp(what, "floor") == 0) return FloorCountLines(path) ? 0 : 1;
  if (std::strcmp(what, "inih") == 0) return InihCopyEverything(path) ? 0 : 1;
  if (std::strcmp(what, "none") == 0) return 0;
  return 2;
}
