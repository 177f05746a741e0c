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

// check's report one line per diagnostic, without the columns: for tests
// that look at which diagnostics a file gets, not where on the line.
inline ToolRun CheckLines(std::vector<std::string> args) {
  bool formatted = false;
  for (const std::string& arg : args) formatted = formatted || arg == "--json" || arg.rfind("--format", 0) == 0;
  if (!formatted && !args.empty() && args[0] == "check") args.insert(args.begin() + 1, {"--format", "concise"});
  ToolRun run = Tool(args);
  std::string lines;
  for (std::size_t at = 0; at < run.out.size();) {
    const std::size_t end = run.out.find('\n', at);
    std::string line = run.out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? run.out.size() : end + 1;
    for (const char* severity : {": error: ", ": warning: ", ": note: "}) {
      const std::size_t mark = line.find(severity);
      if (mark == std::string::npos) continue;
      // FILE:LINE:COL before it loses its :COL.
      std::size_t colon = line.rfind(':', mark - 1);
      const std::size_t previous =
          colon == std::string::npos || colon == 0 ? std::string::npos : line.rfind(':', colon - 1);
      auto digits = [&line](std::size_t from, std::size_t to) {
        if (from >= to) return false;
        for (std::size_t i = from; i < to; ++i) {
          if (line[i] < '0' || line[i] > '9') return false;
        }
        return true;
      };
      if (previous != std::string::npos && digits(colon + 1, mark) && digits(previous + 1, colon)) {
        line.erase(colon, mark - colon);
      }
      break;
    }
    lines += line;
  }
  run.out = lines;
  return run;
}
