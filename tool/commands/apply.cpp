// tq571res apply: the commit of OK, without the dialog, against the real
// device key; what the dialog would show in a message box goes to stderr.
// With --check it commits nothing and holds a key, the live one or an
// offline copy, to what OK would leave in it or to a deployed export.
#include <string>

#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/catalogue_view.h"
#include "tool/model/choices.h"
#include "tool/model/key_drift.h"
#include "tool/model/key_source.h"
#include "tool/model/key_values.h"
#include "tool/model/value_json.h"
#include "tool/model/registry_file.h"
#include "tool/model/timing_choice.h"
#include "tool/model/write_notices.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"
#include "settings/settings_store.h"
#include "settings/stored_choices.h"

#ifdef _WIN32
#include "platform/data_file_path.h"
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
    TQ_KEY_SOURCE_OPTION_SPECS(
        "With --check: hold an export of the key (reg export or regedit /e, either encoding) instead of the live "
        "key; - for standard input",
        "With --check: hold the key of a SYSTEM hive, through its current control set, instead of the live key "
        "(native build)",
        "With --hive: ControlSet00N instead of the current one"),
    {"--json", nullptr, OptionKind::kFlag, nullptr,
     "Print JSON, on every exit: the differences with --check; else whether the key changed and what was set"},
    {"--exit-changed", nullptr, OptionKind::kFlag, nullptr,
     "Exit 7 when the commit changed the key (0 stays unchanged), for configuration management"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{"apply",
                        "Commit the choices to the device key as OK in the dialog would (Windows), or with --check "
                        "tell whether the key is so: the live key, or an export or a hive of it (anywhere). Exit 0 "
                        "done or in sync, 1 differs, 2 usage, 3 refused or cannot tell (data file, choices, "
                        "--strict), 4 no device key, 5 access denied, 6 a write failed or did not take, 7 changed "
                        "(with --exit-changed)",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

// The exit codes, apart from usage (2): what a script needs to tell apart.
constexpr int kExitDiffers = 1;       // --check: the key is not as OK would leave it
constexpr int kExitRefused = 3;       // the data file or the choices refused, --strict: nothing was written
constexpr int kExitNoKey = 4;         // the device key is missing
constexpr int kExitAccessDenied = 5;  // it may not be read or written
constexpr int kExitWriteFailed = 6;   // a write failed, or did not take

constexpr char kCannotTell[] = "apply --check cannot tell: ";

int LiveKeyExitCode(LONG result) {
  return result == ERROR_FILE_NOT_FOUND  ? kExitNoKey
         : result == ERROR_ACCESS_DENIED ? kExitAccessDenied
                                         : kExitWriteFailed;
}

// A failure: its reason on standard error (unless told there already), and
// for --json the same on standard output, so that a script reads JSON on
// every exit.
int Refusal(int code, const std::string& what, const std::string& key, const ParsedArguments& arguments,
            const ToolStreams& streams, bool told = false) {
  if (arguments.Has("--json")) {
    const char* state = arguments.Has("--check") ? "inSync" : "changed";
    *streams.out += JsonDocument({{"key", key.empty() ? Json() : Json(AnsiToUtf8(key))},
                                  {state, nullptr},
                                  {"exitCode", code},
                                  {"error", AnsiToUtf8(what)}});
  }
  if (!told) Failure(what, streams);
  return code;
}

// The key from the source the options name; false with the exit code in *code.
bool ReadKey(const ParsedArguments& arguments, const ToolStreams& streams, KeyValues* key, int* code) {
  KeySourceFailure failure;
  if (ReadKeySource(arguments, streams.in, key, &failure)) {
    for (const std::string& note : key->notes) *streams.err += "tq571res: note: " + note + "\n";
    return true;
  }
  if (failure.usage) {
    *code = UsageError(kSpec, failure.why, streams);
  } else {
    const bool live = failure.liveResult != ERROR_SUCCESS;
    *code = Refusal(live ? LiveKeyExitCode(failure.liveResult) : kExitRefused,
                    live ? failure.why : kCannotTell + failure.why, std::string(), arguments, streams);
  }
  return false;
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
int ReportDrift(const KeyValues& key, const std::vector<ValueDifference>& differences, const std::string& inSync,
                const std::string& leading, const char* wants, const ParsedArguments& arguments,
                const ToolStreams& streams) {
  const int code = differences.empty() ? kExitOk : kExitDiffers;
  if (arguments.Has("--json")) {
    Json list = Json::array();
    for (const ValueDifference& d : differences) {
      list.push_back(DifferenceJson(d));
    }
    *streams.out += JsonDocument(
        {{"key", AnsiToUtf8(key.where)}, {"inSync", differences.empty()}, {"exitCode", code}, {"differences", list}});
  } else if (differences.empty()) {
    *streams.out += key.where + " " + inSync;
  } else {
    *streams.out += key.where + " " + leading + DifferenceLines(differences, wants);
  }
  return code;
}

// apply --check --wanted FILE: the key against the export that was deployed.
int CheckWanted(const std::string& path, const ToolStreams& streams, const ParsedArguments& arguments) {
  std::string why;
  DataInput input;
  KeyValues wanted;
  if (!ReadDataInput(path, streams.in, &input, &why) || !ReadRegistryExport(input.bytes, &wanted, &why)) {
    return Refusal(kExitRefused, kCannotTell + input.name + ": " + why, std::string(), arguments, streams);
  }
  KeyValues key;
  int code = kExitOk;
  if (!ReadKey(arguments, streams, &key, &code)) return code;
  const std::vector<ValueDifference> differences = DriftFromWanted(key, wanted);
  return ReportDrift(key, differences, "holds every value of " + input.name + "\n",
                     "differs from " + input.name + "; the export would set:\n", "the export sets", arguments,
                     streams);
}

// The data file --data names, else the one the dialog reads (Windows).
bool DataFilePath(const ParsedArguments& arguments, std::string* path, std::string* why) {
  *path = arguments.Value("--data");
  if (!path->empty()) return true;
#ifdef _WIN32
  static char found[kPathBufferSize];
  if (BuildDataFilePath(found)) {
    *path = found;
    return true;
  }
  *why = "the system directory, and so the data file, cannot be found";
#else
  *why = "--data FILE is needed here: only on Windows is there a system directory to find it in";
#endif
  return false;
}

#ifdef _WIN32

constexpr int kExitChanged = 7;  // --exit-changed: the key was changed

// What a commit did, for --json: the values it set and the mode line whose
// timing went to Crttiming (null where none did).
std::string CommitJson(const std::string& where, const Json& set, const ModeRef* chosen, int code) {
  const Json crttiming =
      chosen ? Json{{"modeLine", AnsiToUtf8(chosen->Text())}, {"timing", AnsiToUtf8(chosen->Timing()->name)}} : Json();
  return JsonDocument({{"key", AnsiToUtf8(where)},
                       {"changed", !set.empty()},
                       {"set", set},
                       {"crttiming", crttiming},
                       {"exitCode", code}});
}

// The commit itself, for selections the key's presets and the choices made;
// each write read back.
int Commit(Catalogue& catalogue, bool loaded, const Selections& selections, const DefaultModeChoice& mode,
           const std::vector<ValueDifference>& differences, const ParsedArguments& arguments,
           const ToolStreams& streams) {
  const std::string where = std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath;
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
    if (arguments.Has("--json")) {
      *streams.out += CommitJson(where, Json::array(), nullptr, kExitOk);
    } else {
      *streams.out += "unchanged: " + where + " is as OK would leave it\n";
    }
    return kExitOk;
  }

  const CommitOutcome outcome = CommitSelections(catalogue, selections, GetBusType(catalogue));
  if (outcome.openResult != ERROR_SUCCESS) {
    Failure(where + ": " + RegistryResultText(outcome.openResult), streams);
    return LiveKeyExitCode(outcome.openResult);
  }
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
  LONG opened = ERROR_SUCCESS;
  if (!ReadLiveKey(&after, &opened)) {
    Failure(where + ": " + RegistryResultText(opened), streams);
    return LiveKeyExitCode(opened);
  }
  const DefaultMode nowMode = ReadDefaultMode(RegistryValueSource(after));
  const std::vector<ValueDifference> left = DriftFromCommit(
      after, ExpectCommit(catalogue, selections,
                          DefaultModeChoice{nowMode.haveResolution, nowMode.width, nowMode.height, nowMode.refresh}));
  for (const ValueDifference& d : left) {
    *streams.err += "tq571res: " + d.name + " did not take: the key holds " + d.held + ", not " + d.expected + "\n";
    failed = true;
  }
  std::string set;
  Json setNames = Json::array();
  for (const ValueDifference& d : differences) {
    set += (set.empty() ? "" : ", ") + d.name;
    setNames.push_back(d.name);
  }
  const int code = failed ? kExitWriteFailed : arguments.Has("--exit-changed") ? kExitChanged : kExitOk;
  const ModeText used{outcome.width, outcome.height, outcome.refresh};
  if (!outcome.chosen) {
    // Told from what the commit itself read, in case the key changed in between.
    const TimingChoice actual = ChooseFor(catalogue, selections.monitorType, monitor, used, loaded);
    *streams.err += NoTimingWarning(selections.monitorType, outcome.haveDefaultResolution ? &used : nullptr, actual,
                                    "Crttiming is deleted from the key");
  }
  std::string& out = *streams.out;
  if (arguments.Has("--json")) {
    out += CommitJson(where, setNames, outcome.chosen, code);
    return code;
  }
  out += "set " + set + " in " + where + "\n";
  if (outcome.chosen) {
    out += "Crttiming from mode line " + Quoted(outcome.chosen->Text()) + " (timing " +
           Quoted(outcome.chosen->Timing()->name) + ")\n";
  } else {
    out += "no timing chosen; Crttiming is deleted\n";
  }
  return code;
}

#endif

int Apply(const ParsedArguments& arguments, const ToolStreams& streams) {
  std::string why;
  const bool checking = arguments.Has("--check");
  if (!checking) {
#ifndef _WIN32
    *streams.err += "tq571res: apply needs Windows to commit: it writes the device key in the registry; "
                    "--check holds an export or a hive of it anywhere\n";
    return kExitUsage;
#endif
    if (NamesOfflineKey(arguments)) return UsageError(kSpec, "--reg and --hive go with --check", streams);
  }
  if (checking && arguments.Has("--exit-changed")) {
    return UsageError(kSpec, "--exit-changed goes with a commit, not --check", streams);
  }
  const ChoiceOptions choices = ChoicesOf(arguments);
  if (!CheckChoiceSyntax(choices, &why)) return UsageError(kSpec, why, streams);
  const bool given =
      !choices.monitor.empty() || !choices.memsize.empty() || !choices.membase.empty() || !choices.font.empty();
  if (arguments.Has("--wanted")) {
    if (!checking) return UsageError(kSpec, "--wanted goes with --check", streams);
    if (given) return UsageError(kSpec, "--wanted is the wanted state: give it or the choices, not both", streams);
    return CheckWanted(arguments.Value("--wanted"), streams, arguments);
  }
  std::string path;
  if (!DataFilePath(arguments, &path, &why)) {
#ifdef _WIN32
    return Refusal(kExitRefused, why, std::string(), arguments, streams);
#else
    return UsageError(kSpec, why, streams);
#endif
  }
  DataInput input;
  if (!ReadDataInput(path, streams.in, &input, &why)) {
    return Refusal(kExitRefused, std::string(checking ? kCannotTell : "") + input.name + ": " + why, std::string(),
                   arguments, streams);
  }
  OwnedCatalogue catalogue;
  const bool loaded = LoadDataInput(input, catalogue);
  if (!loaded && !arguments.Has("--force")) {
    *streams.err += NotLoadedRefusal(catalogue, input);
    return Refusal(kExitRefused, kCannotTell + input.name + " does not load", std::string(), arguments, streams, true);
  }

  KeyValues key;
  int code = kExitOk;
  if (!ReadKey(arguments, streams, &key, &code)) return code;
  const ValueSource source = RegistryValueSource(key);
  // The key's stored choices as the dialog presets them, each given one replacing its own.
  Selections stored{0, 0, 0, {}};
  StoredChoices read{};
  ReadStoredChoicesFrom(source, &stored, &read);
  Selections selections{};
  if (!PresetSelections(catalogue, choices, stored, &selections, &why)) {
    return Refusal(kExitRefused, std::string(checking ? kCannotTell : "apply refused, nothing was written: ") + why,
                   key.where, arguments, streams);
  }

  const DefaultMode defaultMode = ReadDefaultMode(source);
  const DefaultModeChoice mode{defaultMode.haveResolution, defaultMode.width, defaultMode.height, defaultMode.refresh};
  const CommitExpectation expected = ExpectCommit(catalogue, selections, mode);
  const std::vector<ValueDifference> differences = DriftFromCommit(key, expected);

  if (checking) {
    if (arguments.Has("--strict") && !expected.chosen) {
      return Refusal(kExitRefused,
                     std::string(kCannotTell) + "--strict, and the monitor \"" + selections.monitorType +
                         "\" gets no timing for the key's default mode",
                     key.where, arguments, streams);
    }
    // Without a wanted state the stored choices are held against themselves: say what that checked.
    const std::string inSync =
        given ? "is as OK would leave it\n"
              : "is as OK would leave it for the choices it stores: only Bustype and Crttiming were held against "
                "the data file; give the choices, or --wanted FILE, to hold the key to a wanted state\n";
    return ReportDrift(key, differences, inSync, "differs from what OK would leave in it; apply would set:\n",
                       "OK would leave", arguments, streams);
  }
#ifdef _WIN32
  return Commit(catalogue, loaded, selections, mode, differences, arguments, streams);
#else
  return kExitUsage;
#endif
}

}  // namespace

// A namespace-scope const is local to its file by default; the extern declaration in commands.h is
// what lets other files link to this one.
const Command kApplyCommand{&kSpec, Apply};
