// The language server on arbitrary message streams: every frame, header and
// body is read within its bounds, and it ends without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tool/lsp/language_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!in) return 0;
  std::string out;
  RunLanguageServer(in, &out, nullptr);
  std::fclose(in);
  return 0;
}
