// tq571res check: loads each file as the utility does and reports the first error.
#include <memory>
#include <string>
#include <vector>

#include "tool/commands.h"

namespace {

// Errors go where a compiler's go, in the form editors jump to.
int Check(const std::vector<std::string>& files, const ToolStreams& streams) {
  int code = kExitOk;
  for (const std::string& file : files) {
    if (LoadDataFile(file)) {
      *streams.out += Printf("%s: ok: %lu monitors, %lu timings\n", file.c_str(),
                             static_cast<unsigned long>(CountMonitors()), static_cast<unsigned long>(CountTimings()));
    } else {
      *streams.err += FailureLocation(file) + ": error: " + GetLoadFailure().reason->text + "\n";
      code = kExitFailed;
    }
  }
  return code;
}

}  // namespace

Command AddCheckCommand(CLI::App& app) {
  auto files = std::make_shared<std::vector<std::string>>();
  CLI::App* check = app.add_subcommand("check", "Load each file as the utility does and report the first error");
  check->add_option("FILE", *files, "Data files")->required();
  return Command{check, [files](const ToolStreams& streams) { return Check(*files, streams); }};
}
