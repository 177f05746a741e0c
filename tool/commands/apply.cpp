// tq571res apply: the commit of OK, without the dialog, against the real
// device key; what the dialog would show in a message box goes to stderr.
#include <string>

#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/model/choices.h"
#include "tool/model/write_notices.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

#ifdef _WIN32
#include "platform/data_file_path.h"
#include "settings/settings_store.h"
#endif

namespace {

const OptionSpec kOptions[] = {
    {"--data", nullptr, OptionKind::kValue, "FILE",
     "Data file, - for standard input; by default TQ571RES.DAT in the system directory"},
    TQ_CHOICE_OPTION_SPECS,
    {"--force", nullptr, OptionKind::kFlag, nullptr,
     "Commit even when the data file does not load, as the dialog would"},
    {"--strict", nullptr, OptionKind::kFlag, nullptr, "Commit nothing and exit 1 when the monitor would get no timing"},
};

const CommandSpec kSpec{"apply",  "Commit the choices to the device key as OK in the dialog would (Windows)",
                        kOptions, sizeof kOptions / sizeof *kOptions,
                        nullptr,  0,
                        0,        nullptr};

#ifdef _WIN32

std::string StepName(int step) { return CommitStepValueName(static_cast<CommitStep>(step)); }

// The default mode the commit will read, as it reads it; false when the
// key holds no default resolution or cannot be read.
bool ReadKeyDefaultMode(ModeText* mode) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  const DefaultMode read = ReadDefaultMode(key);
  RegCloseKey(key);
  *mode = ModeText{read.width, read.height, read.refresh};
  return read.haveResolution;
}

int Apply(const ParsedArguments& arguments, const ToolStreams& streams) {
  std::string why;
  const ChoiceOptions choices = ChoicesOf(arguments);
  if (!CheckChoiceSyntax(choices, &why)) return UsageError(kSpec, why, streams);
  std::string path = arguments.Value("--data");
  if (path.empty()) {
    static char found[kPathBufferSize];
    if (!BuildDataFilePath(found))
      return Failure("the system directory, and so the data file, cannot be found", streams);
    path = found;
  }
  DataInput input;
  if (!ReadDataInput(path, streams.in, &input, &why)) return Failure(input.name + ": " + why, streams);
  const bool loaded = LoadDataInput(input);
  if (!loaded && !arguments.Has("--force")) {
    *streams.err += NotLoadedRefusal(input);
    return kExitFailed;
  }
  Selections selections;
  if (!MakeSelections(choices, &selections, &why))
    return Failure("apply refused, nothing was written: " + why, streams);

  ModeText mode{0, 0, 0};
  const bool haveMode = ReadKeyDefaultMode(&mode);
  const MonitorEntry* monitor = FindMonitor(selections.monitorType);
  const TimingChoice choice = ChooseFor(selections.monitorType, monitor, mode, loaded);
  if (!choice.chosen && arguments.Has("--strict")) {
    *streams.err += NoTimingWarning(selections.monitorType, haveMode ? &mode : nullptr, choice,
                                    "the commit would delete Crttiming");
    return Failure("--strict: nothing was written", streams);
  }

  const CommitOutcome outcome = CommitSelections(selections, GetBusType());
  if (outcome.openResult != ERROR_SUCCESS) {
    char message[kOpenFailureMessageSize];
    FormatOpenFailure(outcome.openResult, message);
    return Failure(message, streams);
  }

  bool failed = false;
  std::string set;
  for (int step = 0; step < kCommitStepCount; ++step) {
    if (!outcome.taken[step]) continue;
    const LONG result = outcome.results[step];
    const bool deleting = step == static_cast<int>(CommitStep::kDeleteCrttiming);
    // A Crttiming that was not there needs no deleting.
    if (result == ERROR_SUCCESS || (deleting && result == ERROR_FILE_NOT_FOUND)) {
      if (!deleting) set += (set.empty() ? "" : ", ") + StepName(step);
      continue;
    }
    *streams.err += "tq571res: " + std::string(deleting ? "deleting " : "setting ") + StepName(step) +
                    Printf(" failed with error %ld\n", static_cast<long>(result));
    failed = true;
  }
  std::string& out = *streams.out;
  out += "set " + set + " in HKEY_LOCAL_MACHINE\\" + kDeviceKeyPath + "\n";
  const ModeText used{outcome.width, outcome.height, outcome.refresh};
  if (outcome.chosen) {
    out += "Crttiming from mode line " + Quoted(outcome.chosen->text) + " (timing " +
           Quoted(outcome.chosen->timing->name) + ")\n";
  } else {
    // Told from what the commit itself read, in case the key changed in between.
    const TimingChoice actual = ChooseFor(selections.monitorType, monitor, used, loaded);
    *streams.err += NoTimingWarning(selections.monitorType, outcome.haveDefaultResolution ? &used : nullptr, actual,
                                    "Crttiming is deleted from the key");
    out += "no timing chosen; Crttiming is deleted\n";
  }
  return failed ? kExitFailed : kExitOk;
}

#else

int Apply(const ParsedArguments&, const ToolStreams& streams) {
  *streams.err += "tq571res: apply needs Windows: it commits to the device key in the registry\n";
  return kExitUsage;
}

#endif

}  // namespace

const Command kApplyCommand{&kSpec, Apply};
