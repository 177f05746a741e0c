// Runs the companion tool in the test process, as its main would.
#pragma once

#include <string>
#include <vector>

#include "tool/tq571res.h"

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

inline ToolRun Tool(const std::vector<std::string>& args) {
  ToolRun run{0, "", ""};
  run.code = RunTq571res(args, &run.out, &run.err);
  return run;
}
