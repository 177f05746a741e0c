#include <cstdio>

#include "tool/console.h"
#include "tool/tq571res.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  int code = RunTq571res(args, stdin, &out, &err);
  if (!WriteText(stdout, out) && code == 0) code = 1;
  WriteText(stderr, err);
  return code;
}
