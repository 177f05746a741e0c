#include "tool/tq571res.h"

#include "tool/commands.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "tq571res " TQ_VERSION;

}  // namespace

int RunTq571res(const std::vector<std::string>& args, std::string* out, std::string* err) {
  CLI::App app{
      "Checks and explains tq571 resolution data files (TQ571RES.DAT) with the utility's own reader, and sets the "
      "device key as the dialog would.",
      "tq571res"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  const Command commands[] = {AddCheckCommand(app),  AddDumpCommand(app),  AddRecordCommand(app),
                              AddExportCommand(app), AddApplyCommand(app), AddShowCommand(app)};

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    *out += app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    *out += app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    *out += std::string(kVersion) + "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    *err += std::string("tq571res: ") + e.what() + " (see 'tq571res --help')\n";
    return kExitUsage;
  }

  const ToolStreams streams{out, err};
  for (const Command& command : commands) {
    if (command.parser->parsed()) return command.run(streams);
  }
  return kExitUsage;
}
