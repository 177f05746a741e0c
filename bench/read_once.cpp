// The utility's reader alone, for the one-shot measure on i686, the
// product's platform: scripts/bench builds it with g++ -m32 from the
// product's own sources, beside the native build.
//   read_once FILE
#include "resdata/reader.h"

int main(int argc, char** argv) { return argc == 2 && ReadResolutionData(argv[1]) ? 0 : 1; }
