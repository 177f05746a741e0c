#include <cstdio>
#include <cstring>

#include "tool/console.h"
#include "tool/tq571res.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  OutputStream stream{&out, stdout, 0};
  int code = RunTq571res(args, stdin, &out, &err, ColourTerminal(stdout), &stream);
  PassOn(&stream, 0);
  // A full disk or a closed pipe must not pass for a complete report.
  if (stream.error != 0) {
    err += std::string("tq571res: cannot write standard output: ") + std::strerror(stream.error) + "\n";
    if (code == 0) code = 1;
  }
  WriteText(stderr, err);
  return code;
}
