// tq571res apply: the commit of OK, without the dialog, against the real
// device key; what the dialog would show in a message box goes to stderr.
#include <memory>
#include <string>

#include "tool/choices.h"
#include "tool/commands.h"
#include "tool/text_form.h"

#ifdef _WIN32
#include "app/data_file_path.h"
#endif

namespace {

// The parser writes into these fields while it reads the command line, so they hold their final
// values only once parsing is done.
struct ApplyOptions {
  std::string data;
  ChoiceOptions choices;
};

#ifdef _WIN32

std::string StepName(int step) { return CommitStepValueName(static_cast<CommitStep>(step)); }

// The order matters: the data file is loaded first, because the monitor name is looked up in what
// it left and the commit takes its timing from there. Nothing is written to the key until all
// choices have been accepted.
int Apply(const ApplyOptions& o, const ToolStreams& streams) {
  std::string path = o.data;
  if (path.empty()) {
    static char found[kPathBufferSize];
    if (BuildDataFilePath(found)) path = found;
  }
  const bool loaded = !path.empty() && LoadDataFile(path);
  // A failed load does not end the command. What was read before the error can still hold the
  // monitor, so only a note is printed and the choices decide whether to go on.
  if (!loaded) {
    *streams.err += "tq571res: note: " + (path.empty() ? std::string("the data file") : path) +
                    (path.empty() ? std::string(" cannot be found") : std::string(" does not load: ") +
                                                                           GetLoadFailure().reason->text) +
                    "; the dialog would list what it holds\n";
  }
  Selections selections;
  std::string refusal;
  // The refusal names everything wrong with the choices at once, and the key has not been touched
  // yet.
  if (!MakeSelections(o.choices, &selections, &refusal)) {
    *streams.err += "tq571res: " + refusal + "\n";
    return kExitFailed;
  }

  const CommitOutcome outcome = CommitSelections(selections, GetBusType());
  // Without an open key no step was tried, so there are no results to go through.
  if (outcome.openResult != ERROR_SUCCESS) {
    char message[kOpenFailureMessageSize];
    FormatOpenFailure(outcome.openResult, message);
    *streams.err += std::string("tq571res: ") + message + "\n";
    return kExitFailed;
  }

  bool failed = false;
  std::string set;
  // A failing step does not stop the loop: each step taken is looked at, each failure gets its own
  // line, and the steps that worked are still listed in the output.
  for (int step = 0; step < kCommitStepCount; ++step) {
    if (!outcome.taken[step]) continue;
    const LONG result = outcome.results[step];
    const bool deleting = step == static_cast<int>(CommitStep::kDeleteCrttiming);
    // A Crttiming that was not there needs no deleting.
    if (result == ERROR_SUCCESS || (deleting && result == ERROR_FILE_NOT_FOUND)) {
      // The delete step is left out of the list, which names only values that were set.
      if (!deleting) set += (set.empty() ? "" : ", ") + StepName(step);
      continue;
    }
    *streams.err += "tq571res: " + std::string(deleting ? "deleting " : "setting ") + StepName(step) +
                    Printf(" failed with error %ld\n", static_cast<long>(result));
    failed = true;
  }
  std::string& out = *streams.out;
  out += "set " + set + " in HKEY_LOCAL_MACHINE\\" + kDeviceKeyPath + "\n";
  if (outcome.chosen) {
    out += "Crttiming from mode line " + Quoted(outcome.chosen->text) + " (timing " +
           Quoted(outcome.chosen->timing->name) + ")\n";
  } else if (!outcome.haveDefaultResolution) {
    out += "no timing chosen: the key holds no default resolution; Crttiming is deleted\n";
  } else {
    out += Printf("no timing chosen for the default mode %ux%u", static_cast<unsigned>(outcome.width),
                  static_cast<unsigned>(outcome.height)) +
           (outcome.refresh ? Printf(" at %u Hz", static_cast<unsigned>(outcome.refresh)) : std::string()) +
           "; Crttiming is deleted\n";
  }
  // Having chosen no timing is not a failure here: only a step that returned an error gives the
  // failing exit code.
  return failed ? kExitFailed : kExitOk;
}

#else

int Apply(const ApplyOptions&, const ToolStreams& streams) {
  *streams.err += "tq571res: apply needs Windows: it commits to the device key in the registry\n";
  return kExitUsage;
}

#endif

}  // namespace

Command AddApplyCommand(CLI::App& app) {
  // The parser keeps references to the fields of this object, and the returned function reads them
  // later. The function holds its own share of the pointer, so the options live as long as the
  // returned Command or a copy of its function does.
  auto o = std::make_shared<ApplyOptions>();
  CLI::App* command = app.add_subcommand(
      "apply", "Commit the choices to the device key as OK in the dialog would (Windows)");
  command->add_option("--data", o->data, "Data file; by default TQ571RES.DAT in the system directory")
      ->type_name("FILE");
  AddChoiceOptions(command, o->choices);
  return Command{command, [o](const ToolStreams& streams) { return Apply(*o, streams); }};
}
