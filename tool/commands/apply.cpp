// tq571res apply: the commit of OK, without the dialog, against the real
// device key; what the dialog would show in a message box goes to stderr.
#include <string>

#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/choices.h"
#include "tool/model/write_notices.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

#ifdef _WIN32
#include "platform/data_file_path.h"
#include "settings/settings_store.h"
#include "settings/stored_choices.h"
#include "tool/model/catalogue_view.h"
#include "tool/model/key_drift.h"
#include "tool/model/key_values.h"
#include "tool/model/registry_file.h"
#include "tool/model/timing_choice.h"
#endif

namespace {

const OptionSpec kOptions[] = {
    {"--data", nullptr, OptionKind::kValue, "FILE",
     "Data file, - for standard input; by default TQ571RES.DAT in the system directory"},
    TQ_CHOICE_OPTION_SPECS,
    {"--force", nullptr, OptionKind::kFlag, nullptr,
     "Commit even when the data file does not load, as the dialog would"},
    {"--strict", nullptr, OptionKind::kFlag, nullptr, "Commit nothing and exit 3 when the monitor would get no timing"},
    {"--check", nullptr, OptionKind::kFlag, nullptr,
     "Write nothing: compare the key with what OK would leave in it (the stored choices, as the dialog presets them, "
     "each given one replacing its own), or with --wanted; exit 0 when it is so, 1 when it differs, 3 when OK would "
     "refuse"},
    {"--wanted", nullptr, OptionKind::kValue, "FILE",
     "With --check: the wanted state, the export that was deployed (either encoding); the key is held against it "
     "value by value, types included, instead of against what OK would leave"},
    {"--json", nullptr, OptionKind::kFlag, nullptr, "With --check: print JSON"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{"apply",
                        "Commit the choices to the device key as OK in the dialog would, or with --check tell "
                        "whether the key is so (Windows). Exit 0 done or in sync, 1 differs, 2 usage, 3 refused "
                        "(data file, choices, --strict), 4 no device key, 5 access denied, 6 a write failed or did "
                        "not take",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

#ifdef _WIN32

// The exit codes, apart from usage (2): what a script needs to tell apart.
constexpr int kExitDiffers = 1;       // --check: the key is not as OK would leave it
constexpr int kExitRefused = 3;       // the data file or the choices refused, --strict: nothing was written
constexpr int kExitNoKey = 4;         // the device key is missing
constexpr int kExitAccessDenied = 5;  // it may not be read or written
constexpr int kExitWriteFailed = 6;   // a write failed, or did not take

std::string KeyPath() { return std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath; }

int KeyFailure(LONG result, const ToolStreams& streams) {
  Failure(KeyPath() + ": " + RegistryResultText(result), streams);
  return result == ERROR_FILE_NOT_FOUND  ? kExitNoKey
         : result == ERROR_ACCESS_DENIED ? kExitAccessDenied
                                         : kExitWriteFailed;
}

// Each difference a line: what the wanted state (`wants`: "OK would leave") holds, and the key.
std::string DifferenceLines(const std::vector<ValueDifference>& differences, const char* wants) {
  std::string text;
  for (const ValueDifference& d : differences) {
    text += "  " + d.name + ": " + wants + " " + d.expected + "; the key holds " + d.held + "\n";
  }
  return text;
}

// The differences as --check prints them, text or JSON; its exit code.
int ReportDrift(const std::vector<ValueDifference>& differences, const std::string& inSync, const std::string& leading,
                const char* wants, const ParsedArguments& arguments, const ToolStreams& streams) {
  if (arguments.Has("--json")) {
    Json list = Json::array();
    for (const ValueDifference& d : differences) {
      list.push_back({{"name", d.name}, {"expected", AnsiToUtf8(d.expected)}, {"held", AnsiToUtf8(d.held)}});
    }
    *streams.out += JsonDocument({{"key", KeyPath()}, {"inSync", differences.empty()}, {"differences", list}});
  } else if (differences.empty()) {
    *streams.out += inSync;
  } else {
    *streams.out += leading + DifferenceLines(differences, wants);
  }
  return differences.empty() ? kExitOk : kExitDiffers;
}

// apply --check --wanted FILE: the key against the export that was deployed.
int CheckWanted(const std::string& path, const ToolStreams& streams, const ParsedArguments& arguments) {
  std::string why;
  DataInput input;
  KeyValues wanted;
  if (!ReadDataInput(path, streams.in, &input, &why) || !ReadRegistryExport(input.bytes, &wanted, &why)) {
    Failure("apply --check cannot tell: " + input.name + ": " + why, streams);
    return kExitRefused;
  }
  KeyValues key;
  LONG opened = ERROR_SUCCESS;
  if (!ReadLiveKey(&key, &opened)) return KeyFailure(opened, streams);
  const std::vector<ValueDifference> differences = DriftFromWanted(key, wanted);
  return ReportDrift(differences, KeyPath() + " holds every value of " + input.name + "\n",
                     KeyPath() + " differs from " + input.name + "; the export would set:\n", "the export sets",
                     arguments, streams);
}

int Apply(const ParsedArguments& arguments, const ToolStreams& streams) {
  std::string why;
  const bool checking = arguments.Has("--check");
  const ChoiceOptions choices = ChoicesOf(arguments);
  if (!CheckChoiceSyntax(choices, &why)) return UsageError(kSpec, why, streams);
  const bool given =
      !choices.monitor.empty() || !choices.memsize.empty() || !choices.membase.empty() || !choices.font.empty();
  if (arguments.Has("--wanted")) {
    if (!checking) return UsageError(kSpec, "--wanted goes with --check", streams);
    if (given) return UsageError(kSpec, "--wanted is the wanted state: give it or the choices, not both", streams);
    return CheckWanted(arguments.Value("--wanted"), streams, arguments);
  }
  std::string path = arguments.Value("--data");
  if (path.empty()) {
    static char found[kPathBufferSize];
    if (!BuildDataFilePath(found)) {
      Failure("the system directory, and so the data file, cannot be found", streams);
      return kExitRefused;
    }
    path = found;
  }
  DataInput input;
  if (!ReadDataInput(path, streams.in, &input, &why)) {
    Failure(input.name + ": " + why, streams);
    return kExitRefused;
  }
  OwnedCatalogue catalogue;
  const bool loaded = LoadDataInput(input, catalogue);
  if (!loaded && !arguments.Has("--force")) {
    *streams.err += NotLoadedRefusal(catalogue, input);
    return kExitRefused;
  }

  KeyValues key;
  LONG opened = ERROR_SUCCESS;
  if (!ReadLiveKey(&key, &opened)) return KeyFailure(opened, streams);
  const ValueSource source = RegistryValueSource(key);
  // The key's stored choices as the dialog presets them, each given one replacing its own.
  Selections stored{0, 0, 0, {}};
  StoredChoices read{};
  ReadStoredChoicesFrom(source, &stored, &read);
  Selections selections{};
  if (!PresetSelections(catalogue, choices, stored, &selections, &why)) {
    Failure(std::string(checking ? "apply --check cannot tell: " : "apply refused, nothing was written: ") + why,
            streams);
    return kExitRefused;
  }

  const DefaultMode defaultMode = ReadDefaultMode(source);
  const DefaultModeChoice mode{defaultMode.haveResolution, defaultMode.width, defaultMode.height, defaultMode.refresh};
  const CommitExpectation expected = ExpectCommit(catalogue, selections, mode);
  const std::vector<ValueDifference> differences = DriftFromCommit(key, expected);

  if (checking) {
    // Without a wanted state the stored choices are held against themselves: say what that checked.
    const std::string inSync =
        given ? KeyPath() + " is as OK would leave it\n"
              : KeyPath() +
                    " is as OK would leave it for the choices it stores: only Bustype and Crttiming were held "
                    "against the data file; give the choices, or --wanted FILE, to hold the key to a wanted state\n";
    return ReportDrift(differences, inSync, KeyPath() + " differs from what OK would leave in it; apply would set:\n",
                       "OK would leave", arguments, streams);
  }

  const ModeText asked{mode.width, mode.height, mode.refresh};
  const MonitorEntry* monitor = FindMonitor(catalogue, selections.monitorType);
  const TimingChoice choice = ChooseFor(catalogue, selections.monitorType, monitor, asked, loaded);
  if (!choice.chosen && arguments.Has("--strict")) {
    *streams.err += NoTimingWarning(selections.monitorType, mode.present ? &asked : nullptr, choice,
                                    "the commit would delete Crttiming");
    Failure("--strict: nothing was written", streams);
    return kExitRefused;
  }
  if (differences.empty()) {
    *streams.out += "unchanged: " + KeyPath() + " is as OK would leave it\n";
    return kExitOk;
  }

  const CommitOutcome outcome = CommitSelections(catalogue, selections, GetBusType(catalogue));
  if (outcome.openResult != ERROR_SUCCESS) return KeyFailure(outcome.openResult, streams);
  bool failed = false;
  for (int step = 0; step < kCommitStepCount; ++step) {
    if (!outcome.taken[step]) continue;
    const LONG result = outcome.results[step];
    const bool deleting = step == static_cast<int>(CommitStep::kDeleteCrttiming);
    // A Crttiming that was not there needs no deleting.
    if (result == ERROR_SUCCESS || (deleting && result == ERROR_FILE_NOT_FOUND)) continue;
    *streams.err += std::string("tq571res: ") + (deleting ? "deleting " : "setting ") +
                    CommitStepValueName(static_cast<CommitStep>(step)) + " failed: " + RegistryResultText(result) +
                    "\n";
    failed = true;
  }
  // Each write read back: what the key holds now is what OK leaves.
  KeyValues after;
  if (!ReadLiveKey(&after, &opened)) return KeyFailure(opened, streams);
  const DefaultMode nowMode = ReadDefaultMode(RegistryValueSource(after));
  const std::vector<ValueDifference> left = DriftFromCommit(
      after, ExpectCommit(catalogue, selections,
                          DefaultModeChoice{nowMode.haveResolution, nowMode.width, nowMode.height, nowMode.refresh}));
  for (const ValueDifference& d : left) {
    *streams.err += "tq571res: " + d.name + " did not take: the key holds " + d.held + ", not " + d.expected + "\n";
    failed = true;
  }
  std::string set;
  for (const ValueDifference& d : differences) set += (set.empty() ? "" : ", ") + d.name;
  std::string& out = *streams.out;
  out += "set " + set + " in " + KeyPath() + "\n";
  const ModeText used{outcome.width, outcome.height, outcome.refresh};
  if (outcome.chosen) {
    out += "Crttiming from mode line " + Quoted(outcome.chosen->Text()) + " (timing " +
           Quoted(outcome.chosen->Timing()->name) + ")\n";
  } else {
    // Told from what the commit itself read, in case the key changed in between.
    const TimingChoice actual = ChooseFor(catalogue, selections.monitorType, monitor, used, loaded);
    *streams.err += NoTimingWarning(selections.monitorType, outcome.haveDefaultResolution ? &used : nullptr, actual,
                                    "Crttiming is deleted from the key");
    out += "no timing chosen; Crttiming is deleted\n";
  }
  return failed ? kExitWriteFailed : kExitOk;
}

#else

int Apply(const ParsedArguments&, const ToolStreams& streams) {
  *streams.err += "tq571res: apply needs Windows: it commits to the device key in the registry\n";
  return kExitUsage;
}

#endif

}  // namespace

const Command kApplyCommand{&kSpec, Apply};
