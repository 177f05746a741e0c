// tq571res check: loads each file as the utility does, reports its first
// error as the reader meets it, and what the lint pass finds besides.
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "tool/catalogue_view.h"
#include "tool/check_report.h"
#include "tool/commands.h"
#include "tool/format.h"
#include "tool/lint/lint.h"

namespace {

// The option table and the lookup of the given values share this spelling, so the two cannot drift
// apart.
constexpr char kNoWarnOption[] = "--no-warn";

struct CheckOptions {
  std::vector<std::string> quiet;  // warning codes not to report
  bool json = false;
  bool strict = false;
};

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  return "note";
}

// What is known of one file once it has been loaded and linted, ready to be shown as text or JSON.
// When read is false, failure stays empty and its reason must not be followed. The diagnostics
// belong to a LintReport, which has to outlive this object's use.
struct FileCheck {
  std::string name;  // as shown
  bool read;         // false: the file could not be read, for readError
  std::string readError;
  bool loaded;
  LoadFailure failure;
  std::size_t monitors;
  std::size_t timings;
  std::vector<const Diagnostic*> diagnostics;  // those reported
  std::size_t warnings;
  bool lintComplete;
};

// Loads and lints the bytes; the report stays valid until released.
FileCheck CheckInput(const DataInput& input, const CheckOptions& o, LintReport* report) {
  FileCheck check{input.name, true, "", false, {}, 0, 0, {}, 0, true};
  *report = LintReport{};
  // The load comes first because the lint is told whether it succeeded. The failure and the counts
  // are then taken from the loader's shared state, and must be taken before ResetCatalogue clears
  // it.
  check.loaded = LoadDataInput(input);
  LintOptions options{};
  // FindRule gives null for an unknown code, so this relies on Check having refused such codes
  // before any file is read.
  for (const std::string& code : o.quiet) options.off[static_cast<std::size_t>(FindRule(code)->id)] = true;
  LintDataFile(input.bytes.data(), input.bytes.size(), check.loaded, report, &options);
  check.failure = GetLoadFailure();
  check.monitors = CountMonitors();
  check.timings = CountTimings();
  // The report holds all that is shown: the Catalogue's memory is free for it.
  ResetCatalogue();
  check.lintComplete = report->complete;
  // Only pointers are collected; the diagnostics themselves stay in the report's linked list.
  for (const Diagnostic* d = report->first; d; d = d->next) check.diagnostics.push_back(d);
  check.warnings = report->warnings;
  return check;
}

// "FILE:LINE", or "FILE" for no line, appended in place: a large file can
// have a hundred thousand diagnostics.
void AppendLocation(const std::string& name, std::uint32_t line, std::string* text) {
  *text += name;
  if (line == 0) return;
  *text += ':';
  *text += std::to_string(line);
}

void AppendDiagnostic(const std::string& name, const Diagnostic& d, std::string* text) {
  AppendLocation(name, d.line, text);
  *text += ": ";
  *text += SeverityName(d.severity);
  *text += ": ";
  *text += d.message;
  if (d.severity == Severity::kWarning) {
    *text += " [";
    *text += d.code;
    *text += "]";
  }
  *text += '\n';
}

// The error and its notes, or the load failure's own reason when the lint has none.
void AppendErrors(const FileCheck& c, bool errorsOnly, std::string* text) {
  // A note belongs to the diagnostic before it, so inError keeps its value across notes. With
  // errorsOnly set, the sequence error, note, warning, note prints the first two and drops the
  // last two.
  bool errorShown = false;
  bool inError = false;
  for (const Diagnostic* d : c.diagnostics) {
    if (d->severity != Severity::kNote) inError = d->severity == Severity::kError;
    errorShown = errorShown || d->severity == Severity::kError;
    if (!errorsOnly || inError) AppendDiagnostic(c.name, *d, text);
  }
  // A failed load must never end without an error line, so the loader's own reason steps in if the
  // lint reported none.
  if (!c.loaded && !errorShown) {
    AppendLocation(c.name, c.failure.line, text);
    *text += std::string(": error: ") + c.failure.reason->text + "\n";
  }
}

void AppendCheckText(const FileCheck& c, std::string* text) {
  // Nothing else in the object is filled for a file that could not be read, so its two lines are
  // written here and the rest is skipped.
  if (!c.read) {
    *text += c.name + ": error: " + c.readError + "\n" + c.name + ": failed\n";
    return;
  }
  AppendErrors(c, false, text);
  if (!c.lintComplete) *text += c.name + ": note: out of memory: the warnings above are those found before\n";
  if (c.loaded) {
    *text += c.name + ": ok: " + Counted(c.monitors, "monitor") + ", " + Counted(c.timings, "timing") + ", " +
             Counted(c.warnings, "warning") + "\n";
  } else {
    *text += c.name + ": failed\n";
  }
}

// Builds the object for one file. Keys without a value are written as null, so a reader finds the
// same keys for each file. Like the text form, it adds an error of its own if the file failed and
// the lint named none.
Json CheckJson(const FileCheck& c) {
  const bool failed = !c.read || !c.loaded;
  bool errorShown = false;
  for (const Diagnostic* d : c.diagnostics) errorShown = errorShown || d->severity == Severity::kError;
  // A note's "of" is its diagnostic's index in this list.
  const std::size_t shift = failed && !errorShown ? 1 : 0;
  Json diagnostics = Json::array();
  std::size_t parentIndex = 0;
  for (std::size_t i = 0; i < c.diagnostics.size(); ++i) {
    const Diagnostic* d = c.diagnostics[i];
    // Notes follow their diagnostic directly in the list, so the last entry without a parent is
    // the one a note refers to.
    if (!d->parent) parentIndex = i + shift;
    Json item = {{"line", d->line ? Json(d->line) : Json()},
                 {"severity", SeverityName(d->severity)},
                 {"code", d->code},
                 {"message", d->message}};
    if (d->parent) item["of"] = parentIndex;
    diagnostics.push_back(item);
  }
  // For an unread file the code is told from the start of the error text, so changing the wording
  // "cannot open" where it is made would change the code reported here.
  const char* code = !c.read ? (c.readError.rfind("cannot open", 0) == 0 ? "cannot-open" : "read-error")
                             : c.failure.reason->code;
  const std::string reason = !c.read ? c.readError : std::string(c.failure.reason->text);
  if (failed && !errorShown) {
    diagnostics.insert(diagnostics.begin(), Json{{"line", c.read && c.failure.line ? Json(c.failure.line) : Json()},
                                                 {"severity", "error"},
                                                 {"code", code},
                                                 {"message", reason}});
  }
  Json file = Json::object();
  file["file"] = c.name;
  file["loaded"] = !failed;
  // The failure's reason is followed for loaded files too, so it has to be set after a successful
  // load as well.
  file["status"] = static_cast<int>(c.read ? c.failure.reason->status : LoadStatus::kCannotOpen);
  file["line"] = failed && c.read && c.failure.line ? Json(c.failure.line) : Json();
  file["reason"] = failed ? Json(reason) : Json();
  file["diagnostics"] = diagnostics;
  return file;
}

// Serves both the help text and the suggestions for a mistyped code, so codes of errors, which
// cannot be left out, appear in neither.
std::vector<const char*> WarningCodes() {
  std::vector<const char*> codes;
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    if (kRules[i].severity == Severity::kWarning) codes.push_back(kRules[i].code);
  }
  return codes;
}

std::string WarningCodeList() {
  std::string list;
  for (const char* code : WarningCodes()) list += std::string(list.empty() ? "" : ", ") + code;
  return list + " ('tq571res explain CODE' tells what each means)";
}

int Check(const ParsedArguments& arguments, const ToolStreams& streams);

// Must stay above kOptions: the table keeps a pointer to this string's characters, and objects in
// one source file are initialised from top to bottom.
const std::string kNoWarnHelp = "Leave out warnings with this code; repeat it or give a comma list: " + WarningCodeList();

const OptionSpec kOptions[] = {
    {"--json", nullptr, OptionKind::kFlag, nullptr, "Print JSON: one object per file"},
    {"--strict", nullptr, OptionKind::kFlag, nullptr, "Exit 1 on any warning too"},
    {kNoWarnOption, nullptr, OptionKind::kList, "CODE[,CODE...]", kNoWarnHelp.c_str()},
};

const CommandSpec kSpec{"check",
                        "Load each file as the utility does; report its first error and what will not work besides",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        "FILE",
                        1,
                        static_cast<std::size_t>(-1),
                        "Data files; - reads standard input"};

int Check(const ParsedArguments& arguments, const ToolStreams& streams) {
  CheckOptions o;
  o.quiet = arguments.Values(kNoWarnOption);
  o.json = arguments.Has("--json");
  o.strict = arguments.Has("--strict");
  // All codes are checked before the first file is opened, so a mistyped code gives a usage error
  // and no partial report. A code that exists but belongs to an error is refused with a message of
  // its own.
  for (const std::string& code : o.quiet) {
    const Rule* rule = FindRule(code);
    if (rule && rule->severity == Severity::kWarning) continue;
    return UsageError(kSpec,
                      "--no-warn: " + (rule ? "'" + code + "' is an error's code: an error cannot be left out"
                                            : "no warning has the code '" + code + "'" + DidYouMean(code, WarningCodes())),
                      streams);
  }
  int exit = kExitOk;
  // JSON is gathered and printed once after the last file, as one array even for a single file,
  // while text is appended file by file.
  Json all = Json::array();
  for (const std::string& file : arguments.operands) {
    DataInput input;
    std::string readError;
    LintReport report{};
    FileCheck c;
    if (ReadDataInput(file, streams.in, &input, &readError)) {
      c = CheckInput(input, o, &report);
    } else {
      c = FileCheck{input.name, false, readError, false, {}, 0, 0, {}, 0, true};
    }
    // The code is only ever raised, so a later good file does not hide an earlier failure.
    // Warnings count only with --strict.
    if (!c.read || !c.loaded || (o.strict && c.warnings != 0)) exit = kExitFailed;
    if (o.json) {
      all.push_back(CheckJson(c));
    } else {
      AppendCheckText(c, streams.out);
    }
    // Comes after the output has been built, because c still points into the report. A file that
    // could not be read passes an empty report here.
    ReleaseLintReport(&report);
  }
  if (o.json) *streams.out += all.dump(2) + "\n";
  return exit;
}

}  // namespace

const Command kCheckCommand{&kSpec, Check};

// Call this right after the load of input has failed: the line and reason come from the loader's
// last failure, and the lint is told that the load did not succeed. Warnings and their notes are
// left out. The text is complete before the report it was built from is released.
std::string LoadFailureText(const DataInput& input) {
  LintReport report{};
  LintDataFile(input.bytes.data(), input.bytes.size(), false, &report);
  FileCheck c{input.name, true, "", false, GetLoadFailure(), 0, 0, {}, 0, true};
  for (const Diagnostic* d = report.first; d; d = d->next) c.diagnostics.push_back(d);
  std::string text;
  AppendErrors(c, true, &text);
  ReleaseLintReport(&report);
  return text;
}
