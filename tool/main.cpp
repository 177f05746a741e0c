#include <cstdio>
#include <cstring>
#include <new>

#include "tool/io/console.h"
#include "tool/text/text_form.h"
#include "tool/tq571res.h"

namespace {

int Main(const std::vector<std::string>& args) {
  UseBinaryStandardStreams();
  std::string out;
  std::string err;
  OutputStream stream{&out, stdout, 0};
  int code;
  try {
    code = RunTq571res(args, stdin, &out, &err, ColourTerminal(stdout), &stream);
  } catch (const std::bad_alloc&) {
    // The only exception the tool's code leaves possible: a text too large for memory.
    err += "tq571res: out of memory\n";
    code = 1;
  }
  PassOn(&stream, 0);
  // A full disk or a closed pipe must not pass for a complete report.
  if (stream.error != 0) {
    err += std::string("tq571res: cannot write standard output: ") + std::strerror(stream.error) + "\n";
    if (code == 0) code = 1;
  }
  WriteText(stderr, err);
  return code;
}

}  // namespace

#ifdef _WIN32
// The arguments as the system holds them, in UTF-16: the ANSI ones lose
// every character of a file name that the code page lacks.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(argv[i]))));
  }
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
