// Runs the companion tool in the test process, as its main would.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tool/tq571res.h"

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// With `input` as its standard input.
inline ToolRun ToolWithInput(const std::vector<std::string>& args, const std::string& input) {
  ToolRun run{0, "", ""};
  std::FILE* in = std::tmpfile();
  if (!in) return ToolRun{-1, "", "no temporary file for standard input"};
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  run.code = RunTq571res(args, in, &run.out, &run.err);
  std::fclose(in);
  return run;
}

inline ToolRun Tool(const std::vector<std::string>& args) { return ToolWithInput(args, ""); }
