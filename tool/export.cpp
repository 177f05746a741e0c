// tq571res export: a registry file that sets the device key as OK in the
// dialog would, on a machine with a given default mode. Works anywhere: an
// image is often prepared on another machine.
#include <cstdio>
#include <memory>
#include <string>

#include "tool/choices.h"
#include "tool/commands.h"
#include "tool/registry_file.h"
#include "tool/text_form.h"
#include "version.h"

namespace {

constexpr char kNoDefaultMode[] = "none";

// The parser fills these fields by reference, so the object has to outlive AddExportCommand, which
// holds it in a shared_ptr.
struct ExportOptions {
  std::string file;
  std::string mode;
  std::string out;
  ChoiceOptions choices;
};

// A refresh of 0 stands for a mode given without a rate, hence "at any rate".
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
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // escaped as control characters. A line feed becomes \x0A.
    if (static_cast<unsigned char>(c) < 0x20) {
      shown += Printf("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Raw(const char* text) { return "\"" + CommentText(text) + "\""; }

int Export(const ExportOptions& o, const ToolStreams& streams) {
  // Only a file that cannot be opened stops the export. One that opens but does not load still
  // gives a registry file, with the reason for the failure written in its comments.
  const bool loaded = LoadDataFile(o.file);
  if (!loaded && GetLoadStatus() == LoadStatus::kCannotOpen) {
    *streams.err += "tq571res: " + o.file + ": cannot open file\n";
    return kExitFailed;
  }
  Selections selections;
  std::string refusal;
  if (!MakeSelections(o.choices, &selections, &refusal)) {
    *streams.err += "tq571res: " + refusal + "\n";
    return kExitFailed;
  }
  // Stays marked as absent for "none", so the registry file is made as for a key without a default
  // mode.
  DefaultModeChoice mode{false, 0, 0, 0};
  ModeOption parsed;
  if (o.mode != kNoDefaultMode && ParseModeOption(o.mode, &parsed)) {
    mode = DefaultModeChoice{true, parsed.width, parsed.height, parsed.refresh};
  }

  std::string comments = "Made by tq571res " TQ_VERSION " from " + CommentText(o.file);
  comments += Printf(" (%lu monitors, %lu timings", static_cast<unsigned long>(CountMonitors()),
                     static_cast<unsigned long>(CountTimings()));
  comments += loaded ? std::string(")") : std::string("; it does not load: ") + GetLoadFailure().reason->text + ")";
  comments += "\nfor " + ModeComment(mode) + ", as OK in the dialog would set it.";
  // Made twice: this first pass, with no comments, finds out which mode line is chosen, and the
  // second gets the comments that name it. Both calls must be given the same selections, bus type
  // and mode, or the comments could describe another choice.
  RegistryFile file = MakeRegistryFile(selections, GetBusType(), mode, "");
  comments += "\nMonitor " + Raw(selections.monitorType) + ": ";
  comments += file.chosen ? "Crttiming from mode line " + Raw(file.chosen->text) + " (timing " +
                                Raw(file.chosen->timing->name) + ")"
                          : std::string("no timing chosen, Crttiming is deleted");
  comments += "\nImporting creates the key where it is missing; the utility itself never does.";
  file = MakeRegistryFile(selections, GetBusType(), mode, comments);

  if (o.out.empty()) {
    *streams.out += file.text;
    return kExitOk;
  }
  // Binary mode keeps the line ends as MakeRegistryFile wrote them, on Windows too.
  std::FILE* f = std::fopen(o.out.c_str(), "wb");
  const bool written = f && std::fwrite(file.text.data(), 1, file.text.size(), f) == file.text.size();
  // Buffered data may fail to reach the disk only at closing, so a failed fclose counts as a
  // failed write; the null pointer then serves as the flag for it.
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!written || !f) {
    *streams.err += "tq571res: cannot write " + o.out + "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

Command AddExportCommand(CLI::App& app) {
  auto o = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export", "Write a registry file (REGEDIT4) that sets the device key as OK would, for a given default mode");
  command->add_option("FILE", o->file, "Data file")->required();
  command
      ->add_option("--mode", o->mode,
                   "The driver's default mode: WxH, or WxHxR for a refresh rate; none when the key holds none")
      ->type_name("WxH[xR]|none")
      ->required()
      ->check([](const std::string& text) {
        // A CLI11 check accepts a value by returning an empty string; other text is the error
        // message. Export can therefore rely on a mode that is either "none" or parses.
        ModeOption parsed;
        return text == kNoDefaultMode || ParseModeOption(text, &parsed) ? std::string()
                                                                        : "not WxH, WxHxR or none: " + text;
      });
  AddChoiceOptions(command, o->choices);
  command->add_option("-o,--output", o->out, "Write the file there instead of to standard output")->type_name("OUT");
  // The lambda's copy of the pointer keeps the options alive until the command runs, after parsing
  // has filled them.
  return Command{command, [o](const ToolStreams& streams) { return Export(*o, streams); }};
}
