// tq571res export: a registry file that sets the device key as OK in the
// dialog would, on a machine with a given default mode. Works anywhere: an
// image is often prepared on another machine.
#include <string>

#include "common/text_number.h"
#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/io/output_file.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/catalogue_view.h"
#include "tool/model/choices.h"
#include "tool/model/gpp_file.h"
#include "tool/model/registry_file.h"
#include "tool/model/write_notices.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"
#include "version.h"

namespace {

constexpr char kNoDefaultMode[] = "none";
constexpr char kModeOption[] = "--mode";

std::string ModeComment(const DefaultModeChoice& mode) {
  if (!mode.present) return "a device key that holds no default mode";
  return Printf("a driver default mode of %ux%u ", static_cast<unsigned>(mode.width),
                static_cast<unsigned>(mode.height)) +
         (mode.refresh ? Printf("at %u Hz", static_cast<unsigned>(mode.refresh)) : std::string("at any rate"));
}

// A text for a comment line: the 8-bit bytes as the file holds them, only
// control characters escaped, so that none can end the comment.
std::string CommentText(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) {
      shown += Printf("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Raw(const char* text) { return "\"" + CommentText(text) + "\""; }

// What the file was made from and for. The data file's 8-bit texts stand as
// they are in a registry file, in UTF-8 in an XML one.
std::string ExportComments(const DataInput& input, Catalogue& catalogue, bool loaded, const DefaultModeChoice& mode,
                           const char* monitorType, const ModeRef* chosen, bool utf8) {
  const auto text = [utf8](const char* raw) { return utf8 ? AnsiToUtf8(Raw(raw)) : Raw(raw); };
  std::string comments = "Made by tq571res " TQ_VERSION " from " + CommentText(input.name);
  comments += " (" + Counted(CountMonitors(catalogue), "monitor") + ", " + Counted(CountTimings(catalogue), "timing");
  comments +=
      loaded ? std::string(")") : std::string("; it does not load: ") + GetLoadFailure(catalogue).reason->text + ")";
  comments += "\nfor " + ModeComment(mode) + ", as OK in the dialog would set it.";
  comments += "\nMonitor " + text(monitorType) + ": ";
  comments += chosen ? "Crttiming from mode line " + text(chosen->Text()) + " (timing " + text(chosen->Timing()->name) +
                           ")"
                     : std::string("no timing chosen, Crttiming is deleted");
  comments += "\nImporting creates the key where it is missing; the utility itself never does.";
  return comments;
}

const std::string kOutputHelp = std::string("Write the file there, ") + kWrittenFileHelp + "; - is standard output";

const OptionSpec kOptions[] = {
    {kModeOption, nullptr, OptionKind::kValue, "WxH[xR]|none",
     "The driver's default mode: WxH, or WxHxR for a refresh rate; none when the key holds none"},
    TQ_CHOICE_OPTION_SPECS,
    {"--control-set", nullptr, OptionKind::kValue, "N",
     "Write the key under ControlSet00N (1 to 999), as an offline image's SYSTEM hive names it, not CurrentControlSet"},
    {"--key-root", nullptr, OptionKind::kValue, "PATH",
     "Put PATH in place of HKEY_LOCAL_MACHINE\\SYSTEM, for a hive loaded under another name (with --control-set)"},
    {"--format", nullptr, OptionKind::kValue, "reg|gpp",
     "reg (the default): a registry file; gpp: a Group Policy Preferences Registry.xml, an Update item a value "
     "(and a Delete of Crttiming where OK deletes it) of the device key under HKEY_LOCAL_MACHINE, to import into a "
     "GPO's Computer Configuration"},
    {"--encoding", nullptr, OptionKind::kValue, "regedit4|utf-16",
     "regedit4 (the default: 8-bit, Windows-1252) or utf-16 (\"Windows Registry Editor Version 5.00\", as reg "
     "export writes it, which every importer reads whole)"},
    {"--output", "-o", OptionKind::kValue, "OUT", kOutputHelp.c_str()},
    {"--force", nullptr, OptionKind::kFlag, nullptr,
     "Write even when the data file does not load, as the dialog would"},
    {"--strict", nullptr, OptionKind::kFlag, nullptr, "Write nothing and exit 1 when the monitor gets no timing"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{
    "export",
    "Write a registry file (REGEDIT4, or UTF-16 Version 5.00), or Group Policy Preferences' Registry.xml, that sets "
    "the device key as OK would, for a given default mode",
    kOptions,
    sizeof kOptions / sizeof *kOptions,
    "FILE",
    1,
    1,
    "Data file; - reads standard input"};

// Where the file puts the key and how it is encoded, from the options.
bool FormOf(const ParsedArguments& arguments, RegistryFileForm* form, std::string* why) {
  if (!ReadControlSetOption(arguments, &form->controlSet, why)) return false;
  if (arguments.Has("--key-root")) {
    std::string root = arguments.Value("--key-root");
    while (!root.empty() && root.back() == '\\') root.pop_back();
    if (root.empty() || root.find_first_of("[]\r\n\"") != std::string::npos || root.rfind("HKEY_", 0) != 0) {
      *why = "--key-root: " + Quoted(arguments.Value("--key-root")) +
             " is not a key path such as HKEY_LOCAL_MACHINE\\OFFLINE";
      return false;
    }
    form->keyRoot = root;
    // A hive loaded for editing has control sets, not the live system's CurrentControlSet link.
    if (!EqualsIgnoreCase(root, RegistryFileForm().keyRoot) && !arguments.Has("--control-set")) {
      *why = "--key-root " + root +
             ": a loaded hive has no CurrentControlSet, only its control sets: give --control-set N, the one its "
             "Select\\Current names";
      return false;
    }
  }
  const std::string encoding = arguments.Value("--encoding", "regedit4");
  if (encoding != "regedit4" && encoding != "utf-16") {
    *why = "--encoding: " + Quoted(encoding) + " is neither regedit4 nor utf-16";
    return false;
  }
  form->utf16 = encoding == "utf-16";
  return true;
}

int Export(const ParsedArguments& arguments, const ToolStreams& streams) {
  std::string why;
  if (!arguments.Has(kModeOption)) return UsageError(kSpec, "needs --mode WxH[xR] or --mode none", streams);
  const std::string modeText = arguments.Value(kModeOption);
  ModeText parsed{0, 0, 0};
  const bool haveMode = modeText != kNoDefaultMode;
  if (haveMode && !ParseModeText(modeText, &parsed)) {
    return UsageError(kSpec, "--mode: " + Quoted(modeText) + " is not WxH, WxHxR or none (such as 800x600x60)",
                      streams);
  }
  const ChoiceOptions choices = ChoicesOf(arguments);
  if (!CheckChoiceSyntax(choices, &why)) return UsageError(kSpec, why, streams);
  RegistryFileForm form;
  if (!FormOf(arguments, &form, &why)) return UsageError(kSpec, why, streams);
  const std::string format = arguments.Value("--format", "reg");
  if (format != "reg" && format != "gpp") {
    return UsageError(kSpec, "--format: " + Quoted(format) + " is neither reg nor gpp", streams);
  }
  const bool gpp = format == "gpp";
  if (gpp && (arguments.Has("--control-set") || arguments.Has("--key-root") || arguments.Has("--encoding"))) {
    return UsageError(kSpec,
                      "--format gpp sets each machine's live key: --control-set, --key-root and --encoding go with "
                      "the registry file",
                      streams);
  }

  DataInput input;
  if (!ReadDataInput(arguments.operands[0], streams.in, &input, &why)) return Failure(input.name + ": " + why, streams);
  OwnedCatalogue catalogue;
  const bool loaded = LoadDataInput(input, catalogue);
  if (!loaded && !arguments.Has("--force")) {
    *streams.err += NotLoadedRefusal(catalogue, input);
    return kExitFailed;
  }
  Selections selections;
  if (!MakeSelections(catalogue, choices, &selections, &why))
    return Failure("export refused, nothing was written: " + why, streams);

  const DefaultModeChoice mode{haveMode, parsed.width, parsed.height, parsed.refresh};
  RegistryFile file = MakeRegistryFile(catalogue, selections, mode, "", form);
  const std::string comments = ExportComments(input, catalogue, loaded, mode, selections.monitorType, file.chosen, gpp);
  AddRegistryComments(&file, comments);

  const MonitorEntry* monitor = FindMonitor(catalogue, selections.monitorType);
  const TimingChoice choice = ChooseFor(catalogue, selections.monitorType, monitor, parsed, loaded);
  if (!file.chosen) {
    *streams.err += NoTimingWarning(selections.monitorType, haveMode ? &parsed : nullptr, choice,
                                    "the file ends with no Crttiming, and importing it deletes Crttiming");
    if (arguments.Has("--strict")) return Failure("--strict: nothing was written", streams);
  } else if (haveMode) {
    *streams.err += ResolutionOnlyNote(monitor, parsed, choice, kModeOption);
  }

  std::string bytes;
  if (gpp) {
    bytes = MakeGppRegistryXml(ExpectCommit(catalogue, selections, mode), comments);
  } else if (!EncodeRegistryFile(file, form, &bytes)) {
    return Failure("a text of the file cannot be encoded", streams);
  }
  const std::string out = arguments.Value("--output", "-");
  if (out == "-") {
    *streams.out += bytes;
    return kExitOk;
  }
  // The data file is what the export is made from: it is never what it is written over.
  if (arguments.operands[0] != kStandardStream && IsSameFile(out, arguments.operands[0])) {
    return Failure(
        "cannot write " + ShownName(out) + ": it is the data file " + input.name + " itself; nothing was written",
        streams);
  }
  if (!WriteOutputFile(out, bytes, &why)) return Failure(why, streams);
  return kExitOk;
}

}  // namespace

const Command kExportCommand{&kSpec, Export};
