#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool/tq571res.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int code = RunTq571res(args, &out, &err);
#ifdef _WIN32
  // A registry file carries its own CR LF line ends; text mode would double the CRs.
  if (out.find("\r\n") != std::string::npos) _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
