// tq571res check: loads each file as the utility does, reports its first
// error as the reader meets it, and what the lint pass finds besides.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "settings/timing_record.h"
#include "tool/cli/commands.h"
#include "tool/io/data_input.h"
#include "tool/io/output_file.h"
#include "tool/lint/fix/fixer.h"
#include "tool/lint/lint.h"
#include "tool/lint/message.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/catalogue_view.h"
#include "tool/model/edid_input.h"
#include "tool/model/settings_file.h"
#include "tool/output/baseline.h"
#include "tool/output/diagnostic_output.h"
#include "tool/output/emitters.h"
#include "tool/output/format.h"
#include "tool/output/shown.h"
#include "tool/output/timing_picture.h"
#include "tool/text/code_page.h"
#include "tool/timings/edid.h"
#include "tool/timings/standard_timing.h"

namespace {

constexpr char kNoWarnOption[] = "--no-warn";
constexpr char kWarnOption[] = "--warn";

constexpr char kFormatOption[] = "--format";
constexpr char kColorOption[] = "--color";

struct CheckOptions {
  bool fix = false;
  bool unsafeFixes = false;
  bool diff = false;
  std::vector<std::string> quiet;  // warning codes not to report
  std::vector<std::string> asked;  // warning codes off by default to report
  // The settings file's lists for the file, which the command line's come after.
  std::vector<std::string> fileQuiet;
  std::vector<std::string> fileAsked;
  const Emitter* emitter = &DefaultEmitter();
  bool colour = false;
  bool strict = false;
  const MonitorLimits* limits = nullptr;  // --edid's
};

std::vector<const char*> FormatNameList() {
  std::vector<const char*> names;
  for (std::size_t i = 0; i < kEmitterCount; ++i) names.push_back(kEmitters[i].name);
  return names;
}

std::string FormatNames() {
  std::string names;
  for (const char* name : FormatNameList()) names += std::string(names.empty() ? "" : ", ") + name;
  return names;
}

LintOptions LintOptionsOf(const CheckOptions& o) {
  LintOptions options{};
  SetDefaultRules(&options);
  for (const std::string& code : o.fileAsked) options.off[static_cast<std::size_t>(FindRule(code)->id)] = false;
  for (const std::string& code : o.fileQuiet) options.off[static_cast<std::size_t>(FindRule(code)->id)] = true;
  for (const std::string& code : o.asked) options.off[static_cast<std::size_t>(FindRule(code)->id)] = false;
  for (const std::string& code : o.quiet) options.off[static_cast<std::size_t>(FindRule(code)->id)] = true;
  options.limits = o.limits;
  return options;
}

// Loads and lints the bytes; the report stays valid until released.
FileCheck CheckInput(const DataInput& input, const CheckOptions& o, LintReport* report) {
  FileCheck check{input.name, input.path, &input.bytes, true, "", false, {}, 0, 0, {}, 0, true, {}, o.limits};
  *report = LintReport{};
  const LintOptions options = LintOptionsOf(o);
  {
    // The report holds all that is shown: the Catalogue's memory is free for it.
    OwnedCatalogue catalogue;
    check.loaded = LoadAndLintDataFile(catalogue, input.bytes.data(), input.bytes.size(), report, &options);
    check.failure = GetLoadFailure(catalogue);
    check.monitors = CountMonitors(catalogue);
    check.timings = CountTimings(catalogue);
  }
  KeepFixesThatMend(input.bytes, report, &options);
  check.lintComplete = report->complete;
  for (const Diagnostic* d = report->first; d; d = d->next) check.diagnostics.push_back(d);
  check.warnings = report->warnings;
  return check;
}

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

// Where each thing check makes goes, decided once for every format and
// mode: a document (JSON, SARIF), a diff or a mended standard input is alone
// on standard output, and all else then goes to standard error.
struct CheckSinks {
  std::string* report;   // the diagnostics in the chosen format
  OutputStream* passOn;  // report's, when it may be written as it is made
  std::string* notices;  // "FILE: fixed: ..."
  std::string* mended;   // the mended text of --fix -
  std::string* diff;
};

CheckSinks PlanSinks(const CheckOptions& o, const std::vector<std::string>& files, const ToolStreams& streams) {
  bool fixesStandardInput = false;
  for (const std::string& file : files) fixesStandardInput = fixesStandardInput || (o.fix && file == kStandardStream);
  CheckSinks sinks{streams.out, streams.outStream, streams.out, streams.out, streams.out};
  if (fixesStandardInput) sinks.report = streams.err, sinks.passOn = nullptr;
  if (fixesStandardInput || o.emitter->document) sinks.notices = streams.err;
  return sinks;
}

// The fixes of one file, in turns until none is left: written back (or,
// for standard input, printed), or shown as a diff. The input then holds
// the mended bytes, for the report of what remains. *changes is whether
// there was anything to change.
int Fix(const std::string& path, DataInput* input, const CheckOptions& o, const CheckSinks& sinks,
        const ToolStreams& streams, bool* changes) {
  const std::string original = input->bytes;
  std::size_t applied = 0;
  std::size_t unsafeLeft = 0;
  std::size_t left = 0;
  const LintOptions options = LintOptionsOf(o);
  input->bytes = MendInTurns(input->bytes, &options, o.unsafeFixes, &applied, &unsafeLeft, &left);
  *changes = input->bytes != original;

  if (o.diff) {
    *sinks.diff += UnifiedDiff(input->name, original, input->bytes);
    return kExitOk;
  }
  if (path == kStandardStream) {
    *sinks.mended += input->bytes;
  } else if (*changes) {
    std::string why;
    if (!WriteOutputFile(path, input->bytes, &why)) {
      // What remains is reported of the file as it is.
      input->bytes = original;
      return Failure(why + "; " + input->name + " is as it was", streams);
    }
  }
  std::string& said = *sinks.notices;
  said += input->name + ": fixed: " + std::to_string(applied) + (applied == 1 ? " fix" : " fixes") + " applied";
  if (left != 0) said += ", " + std::to_string(left) + (left == 1 ? " fix is" : " fixes are") + " left: run it again";
  if (unsafeLeft != 0) said += ", " + std::to_string(unsafeLeft) + " more with --unsafe-fixes";
  said += "\n";
  return kExitOk;
}

const std::string kNoWarnHelp =
    "Leave out warnings with this code; repeat it or give a comma list: " + WarningCodeList();

// The codes off unless asked for, from the rule table.
std::string OffByDefaultCodes() {
  std::string codes;
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    if (kRules[i].offByDefault) codes += std::string(codes.empty() ? "" : ", ") + kRules[i].code;
  }
  return codes;
}

const std::string kWarnHelp =
    "Report warnings that are off unless asked for (" + OffByDefaultCodes() + "); repeat it or give a comma list";

const std::string kFixHelp = std::string("Apply the safe fixes to each file, written ") + kWrittenFileHelp +
                             "; for -, write the mended text to standard output";

const std::string kFormatValues = EmitterNames('|');
const std::string kFormatHelp = EmitterHelp();

// The settings files read so far, by path, and the one for each data file.
class SettingsFiles {
 public:
  SettingsFiles(const ParsedArguments& arguments)
      : given_(arguments.Value("--config")), isolated_(arguments.Has("--isolated")) {}
  // The settings for the data file (none: an empty path); false, with the
  // file's mistakes, when it does not read.
  bool For(const std::string& dataPath, const FileSettings** settings, std::string* errors) {
    static const FileSettings kNone{};
    std::string path = given_;
    if (isolated_ || (path.empty() && (dataPath == "-" || !FindSettingsFile(dataPath, &path)))) {
      *settings = &kNone;
      return true;
    }
    for (const auto& [read, kept] : read_) {
      if (read == path) {
        *settings = &kept;
        return true;
      }
    }
    FileSettings kept;
    if (!ReadSettingsFile(path, &kept, errors)) return false;
    read_.emplace_back(path, kept);
    *settings = &read_.back().second;
    return true;
  }

 private:
  std::string given_;
  bool isolated_;
  std::deque<std::pair<std::string, FileSettings>> read_;
};

// The settings file's lists for one data file: its own, then its globs' that match it.
void TakeFileSettings(const FileSettings& settings, const std::string& dataPath, CheckOptions* o) {
  o->fileAsked.clear();
  o->fileQuiet.clear();
  for (const SettingLine& c : settings.warn) o->fileAsked.push_back(c.value);
  for (const SettingLine& c : settings.noWarn) o->fileQuiet.push_back(c.value);
  const std::string relative = PathForGlobs(settings, dataPath);
  for (const PerFileSettings& p : settings.perFile) {
    if (!GlobMatches(p.glob, relative)) continue;
    for (const SettingLine& c : p.warn) o->fileAsked.push_back(c.value);
    for (const SettingLine& c : p.noWarn) o->fileQuiet.push_back(c.value);
  }
}

// check --show-settings: what holds for the file, and from where.
std::string SettingsShown(const FileSettings& settings, const std::string& dataPath, const ParsedArguments& arguments) {
  const std::string from = settings.path.empty() ? std::string() : settings.path;
  const auto at = [&](std::uint32_t line) { return " (" + from + ":" + std::to_string(line) + ")"; };
  std::string text = dataPath + ": settings from " + (from.empty() ? std::string("no file") : from) + "\n";
  const auto lists = [&](const char* name, const std::vector<SettingLine>& own, bool warn, const char* option) {
    std::string line;
    for (const SettingLine& c : own) line += "  " + std::string(name) + " " + c.value + at(c.line) + "\n";
    const std::string relative = PathForGlobs(settings, dataPath);
    for (const PerFileSettings& p : settings.perFile) {
      if (!GlobMatches(p.glob, relative)) continue;
      for (const SettingLine& c : warn ? p.warn : p.noWarn) {
        line += "  " + std::string(name) + " " + c.value + " (" + from + ":" + std::to_string(c.line) +
                ", per-file \"" + p.glob + "\")\n";
      }
    }
    for (const std::string& c : arguments.Values(option))
      line += "  " + std::string(name) + " " + c + " (command line)\n";
    return line;
  };
  text += lists("warn", settings.warn, true, kWarnOption);
  text += lists("no-warn", settings.noWarn, false, kNoWarnOption);
  text += std::string("  strict ") +
          (arguments.Has("--strict") ? "true (command line)"
           : settings.haveStrict     ? std::string(settings.strict ? "true" : "false") + at(settings.strictLine)
                                     : "false (the default)") +
          "\n";
  text += "  format " +
          (arguments.Has(kFormatOption) || arguments.Has("--json")
               ? arguments.Value(kFormatOption, "json") + " (command line)"
           : !settings.format.value.empty() ? settings.format.value + at(settings.format.line)
                                            : std::string(DefaultEmitter().name) + " (the default)") +
          "\n";
  text += "  codepage " +
          (arguments.Has("--codepage") ? arguments.Value("--codepage") + " (command line)"
           : settings.codepage         ? std::to_string(settings.codepage) + at(settings.codepageLine)
                                       : std::to_string(TextCodePage()) + " (the default)") +
          "\n";
  return text;
}

// A name for a picture's file: the data file's and the timing's, letters, digits and "._-" kept.
std::string PictureFileName(const std::string& dataName, const std::string& timing) {
  std::string base =
      dataName.substr(dataName.find_last_of("/\\") == std::string::npos ? 0 : dataName.find_last_of("/\\") + 1);
  std::string name = base + "-" + timing;
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '.' || c == '-')) c = '_';
  }
  return name + ".svg";
}

// check --svg-dir: each timing of the file with a diagnostic, drawn into folder.
bool DrawTimings(const FileCheck& c, const std::string& folder, std::string* why) {
  for (const DrawnTiming& drawn : PicturesOfCheck(c)) {
    if (!WriteOutputFile(folder + "/" + PictureFileName(c.name, drawn.name), drawn.svg, why)) return false;
  }
  return true;
}

// How many diagnostics of each code and severity the files have.
struct StatisticsRow {
  std::string code;
  Severity severity;
  std::size_t count;
};
using Statistics = std::vector<StatisticsRow>;

void Count(const FileCheck& c, Statistics* counted) {
  for (const Shown& d : ShownDiagnostics(c)) {
    if (d.note) continue;
    const std::string code = d.code ? d.code : "error";
    auto row = std::find_if(counted->begin(), counted->end(),
                            [&](const StatisticsRow& r) { return r.code == code && r.severity == d.severity; });
    if (row == counted->end()) {
      counted->push_back(StatisticsRow{code, d.severity, 1});
    } else {
      ++row->count;
    }
  }
}

// Most first; of as many, errors first, then by code.
std::string StatisticsText(Statistics counted, bool json) {
  std::sort(counted.begin(), counted.end(), [](const StatisticsRow& a, const StatisticsRow& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.severity != b.severity) return a.severity == Severity::kError;
    return a.code < b.code;
  });
  if (json) {
    Json rows = Json::array();
    for (const StatisticsRow& r : counted) {
      rows.push_back({{"code", r.code}, {"severity", SeverityName(r.severity)}, {"count", r.count}});
    }
    return JsonDocument(rows);
  }
  std::size_t widest = 1;
  std::size_t longestCode = 0;
  for (const StatisticsRow& r : counted) {
    widest = std::max(widest, std::to_string(r.count).size());
    longestCode = std::max(longestCode, r.code.size());
  }
  std::string text;
  for (const StatisticsRow& r : counted) {
    const Rule* rule = FindRule(r.code);
    text += Printf("%*lu  %-7s  %-*s", static_cast<int>(widest), static_cast<unsigned long>(r.count),
                   SeverityName(r.severity), static_cast<int>(longestCode), r.code.c_str());
    text += rule ? std::string("  ") + rule->summary : std::string();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += "\n";
  }
  return text;
}

const OptionSpec kOptions[] = {
    {kFormatOption, nullptr, OptionKind::kValue, kFormatValues.c_str(), kFormatHelp.c_str()},
    {"--json", nullptr, OptionKind::kFlag, nullptr, "The same as --format json"},
    {kColorOption, nullptr, OptionKind::kValue, "auto|always|never",
     "Colour the text: auto (the default) only on a terminal, and never when NO_COLOR is set"},
    {"--strict", nullptr, OptionKind::kFlag, nullptr, "Exit 1 on any warning too"},
    {"--config", nullptr, OptionKind::kValue, "FILE",
     "The settings file for every data file, instead of the tq571res.toml nearest above each"},
    {"--isolated", nullptr, OptionKind::kFlag, nullptr, "Read no settings file: the command line alone holds"},
    {"--show-settings", nullptr, OptionKind::kFlag, nullptr,
     "Print the settings that hold for each FILE, and where each comes from, instead of checking it"},
    {"--svg-dir", nullptr, OptionKind::kValue, "DIR",
     "Also draw each timing that has a diagnostic to scale, as SVG, into DIR (FILE-T_800x600x60.svg), the values "
     "the diagnostics name marked with their codes"},
    {"--write-baseline", nullptr, OptionKind::kValue, "FILE",
     "Write the files' findings to FILE, a baseline for --baseline, instead of reporting them"},
    {"--baseline", nullptr, OptionKind::kValue, "FILE",
     "Report only the findings that the baseline FILE does not hold, and say how many it left out and how many of "
     "its entries no longer occur"},
    {"--exit-zero", nullptr, OptionKind::kFlag, nullptr,
     "Exit 0 whatever the files hold, the findings reported as ever (usage errors still exit 2)"},
    {"--statistics", nullptr, OptionKind::kFlag, nullptr,
     "Print how many diagnostics of each code and severity the files have, most first, instead of them; as "
     "JSON with --format json"},
    {"--fix", nullptr, OptionKind::kFlag, nullptr, kFixHelp.c_str()},
    {"--unsafe-fixes", nullptr, OptionKind::kFlag, nullptr,
     "With --fix or --diff, also the fixes that change what the commit writes"},
    {"--diff", nullptr, OptionKind::kFlag, nullptr,
     "Print the fixes as a unified diff (for patch -p0); change nothing"},
    {"--edid", nullptr, OptionKind::kValue, "FILE",
     "Hold each timing of the monitor against the range limits of its EDID (out-of-range)"},
    {"--monitor", nullptr, OptionKind::kValue, "NAME",
     "With --edid: the data file's monitor that EDID is of; by default the one of the EDID's name, else every one"},
    {kNoWarnOption, nullptr, OptionKind::kList, "CODE[,CODE...]", kNoWarnHelp.c_str()},
    {kWarnOption, nullptr, OptionKind::kList, "CODE[,CODE...]", kWarnHelp.c_str()},
    TQ_CODEPAGE_OPTION_SPEC,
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
  o.asked = arguments.Values(kWarnOption);
  o.strict = arguments.Has("--strict");
  if (arguments.Has("--isolated") && arguments.Has("--config")) {
    return UsageError(kSpec, "--isolated reads no settings file: leave out --config", streams);
  }
  SettingsFiles settingsFiles(arguments);
  std::string settingsErrors;
  const FileSettings* firstSettings = nullptr;
  if (!settingsFiles.For(arguments.operands[0], &firstSettings, &settingsErrors)) {
    *streams.err += settingsErrors;
    return kExitUsage;
  }
  if (arguments.Has("--show-settings")) {
    for (const std::string& file : arguments.operands) {
      const FileSettings* settings = nullptr;
      if (!settingsFiles.For(file, &settings, &settingsErrors)) {
        *streams.err += settingsErrors;
        return kExitUsage;
      }
      *streams.out += SettingsShown(*settings, file, arguments);
    }
    return kExitOk;
  }
  // The run's format and code page: the command line's, else the first file's settings.
  const std::string configured =
      firstSettings->format.value.empty() ? DefaultEmitter().name : firstSettings->format.value;
  if (!arguments.Has("--codepage") && firstSettings->codepage) {
    std::string why;
    SetTextCodePage(firstSettings->codepage, &why);
  }
  const std::string format = arguments.Value(kFormatOption, arguments.Has("--json") ? "json" : configured);
  const Emitter* emitter = FindEmitter(format);
  const bool knownFormat = emitter != nullptr;
  if (knownFormat) o.emitter = emitter;
  if (!knownFormat || (arguments.Has("--json") && format != "json")) {
    return UsageError(
        kSpec,
        knownFormat ? "--json and --format " + format + " say different things"
                    : "--format: '" + format + "' is none of " + FormatNames() + DidYouMean(format, FormatNameList()),
        streams);
  }
  const std::string colour = arguments.Value(kColorOption, "auto");
  if (colour != "auto" && colour != "always" && colour != "never") {
    return UsageError(
        kSpec,
        "--color: '" + colour + "' is none of auto, always, never" + DidYouMean(colour, {"auto", "always", "never"}),
        streams);
  }
  o.colour = colour == "always" || (colour == "auto" && streams.colourTerminal);
  // The monitor's limits, for the whole run.
  Edid edid;
  std::vector<StandardTiming> own;
  std::string monitor;
  std::string edidName;  // as monitor --edid names the section
  MonitorLimits limits{};
  if (arguments.Has("--monitor") && !arguments.Has("--edid"))
    return UsageError(kSpec, "--monitor goes with --edid", streams);
  if (arguments.Has("--edid")) {
    std::string why;
    DataInput input;
    std::string bytes;
    if (!ReadDataInput(arguments.Value("--edid"), nullptr, &input, &why) ||
        !ReadMonitorEdid(input.bytes, &bytes, &why) || !DecodeEdid(bytes, false, &edid, &why)) {
      return Failure("--edid: " + input.name + ": " + why, streams);
    }
    if (!edid.ranges.present) {
      return Failure("--edid: " + input.name + ": the EDID gives no range limits to hold the timings against", streams);
    }
    // Every mode the EDID lists is its own: the range limits hold for the others.
    for (const EdidMode& mode : edid.modes) {
      if (!mode.interlaced) own.push_back(mode.timing);
    }
    monitor = arguments.Value("--monitor");
    std::string nameWhy;
    edidName = EdidMonitorName(edid, &nameWhy);
    limits = MonitorLimits{edid.ranges.minVerticalHz,
                           edid.ranges.maxVerticalHz,
                           edid.ranges.minHorizontalKhz,
                           edid.ranges.maxHorizontalKhz,
                           edid.ranges.maxClockMhz,
                           edidName.c_str(),
                           monitor.empty() ? nullptr : monitor.c_str(),
                           own.data(),
                           own.size()};
    o.limits = &limits;
  }
  o.fix = arguments.Has("--fix");
  o.diff = arguments.Has("--diff");
  o.unsafeFixes = arguments.Has("--unsafe-fixes");
  if (o.fix && o.diff) return UsageError(kSpec, "--fix changes the files and --diff only shows how: give one", streams);
  if (o.unsafeFixes && !o.fix && !o.diff) return UsageError(kSpec, "--unsafe-fixes goes with --fix or --diff", streams);
  if (o.diff && o.emitter->document) {
    return UsageError(kSpec, "--diff prints a diff, not a report: leave out --format " + format, streams);
  }
  for (std::vector<std::string>* codes : {&o.quiet, &o.asked}) {
    const char* option = codes == &o.quiet ? kNoWarnOption : kWarnOption;
    for (std::string& code : *codes) {
      bool renamed = false;
      if (const Rule* warning = FindWarning(code, &renamed)) {
        // A warning's old name still answers, and says the new one.
        if (renamed) {
          *streams.err += std::string("tq571res: note: ") + option + " " + code + ": the warning is now named " +
                          warning->code + "\n";
          code = warning->code;
        }
        continue;
      }
      return UsageError(
          kSpec,
          std::string(option) + ": " +
              (FindRule(code) ? "'" + code + "' is an error's code: errors are always reported"
                              : "no warning has the code '" + code + "'" + DidYouMean(code, WarningCodes())),
          streams);
    }
  }
  const bool statistics = arguments.Has("--statistics");
  if (statistics && (o.fix || o.diff)) return UsageError(kSpec, "--statistics counts, it mends nothing", streams);
  if (statistics && o.emitter != FindEmitter("full") && o.emitter != FindEmitter("json")) {
    return UsageError(kSpec, "--statistics prints a table or, with --format json, JSON", streams);
  }
  const std::string writeBaseline = arguments.Value("--write-baseline");
  const std::string baselinePath = arguments.Value("--baseline");
  if (!writeBaseline.empty() && (o.fix || o.diff || statistics || !baselinePath.empty())) {
    return UsageError(kSpec, "--write-baseline records the findings: give it alone", streams);
  }
  Baseline baseline;
  if (!baselinePath.empty()) {
    DataInput given;
    std::string why;
    if (!ReadDataInput(baselinePath, streams.in, &given, &why) || !ReadBaseline(given.bytes, &baseline, &why)) {
      return Failure("--baseline: " + given.name + ": " + why, streams);
    }
  }
  std::vector<std::string> recorded;
  std::size_t leftOut = 0;
  const CheckSinks sinks = PlanSinks(o, arguments.operands, streams);
  int exit = kExitOk;
  Statistics counted;
  const EmitTarget target{sinks.report, sinks.passOn, o.colour};
  Json run;
  if (o.emitter->begin) o.emitter->begin(&run);
  const bool strictGiven = o.strict;
  for (const std::string& file : arguments.operands) {
    const FileSettings* settings = nullptr;
    if (!settingsFiles.For(file, &settings, &settingsErrors)) {
      *streams.err += settingsErrors;
      return kExitUsage;
    }
    TakeFileSettings(*settings, file, &o);
    o.strict = strictGiven || (settings->haveStrict && settings->strict);
    DataInput input;
    std::string readError;
    LintReport report{};
    FileCheck c;
    bool changes = false;
    if (ReadDataInput(file, streams.in, &input, &readError)) {
      if (o.fix || o.diff) {
        const int fixed = Fix(file, &input, o, sinks, streams, &changes);
        if (fixed != kExitOk) exit = fixed;
      }
      c = CheckInput(input, o, &report);
    } else {
      c = FileCheck{input.name, input.path, nullptr, false, readError, false, {}, 0, 0, {}, 0, true, {}, nullptr};
    }
    if (!writeBaseline.empty()) {
      for (const std::string& name : FindingNames(c)) recorded.push_back(c.path + "\n" + name);
      ReleaseLintReport(&report);
      continue;
    }
    if (!baselinePath.empty()) leftOut += LeaveOutBaselined(&c, &baseline);
    if (arguments.Has("--svg-dir") && c.read) {
      std::string why;
      if (!DrawTimings(c, arguments.Value("--svg-dir"), &why)) {
        ReleaseLintReport(&report);
        return Failure("--svg-dir: " + why, streams);
      }
    }
    // Like diff, --diff fails when it shows a change.
    if (!c.read || !c.loaded || (o.strict && c.warnings != 0) || (o.diff && changes)) exit = kExitFailed;
    if (o.diff) {
      // The diff is the output; a file it cannot read is still named.
      if (!c.read) *streams.err += "tq571res: " + c.name + ": " + c.readError + "\n";
    } else if (statistics) {
      Count(c, &counted);
    } else {
      o.emitter->file(c, target, &run);
    }
    ReleaseLintReport(&report);
  }
  if (!writeBaseline.empty()) {
    std::string why;
    std::sort(recorded.begin(), recorded.end());
    if (!WriteOutputFile(writeBaseline, BaselineText(recorded), &why)) return Failure(why, streams);
    *streams.err += "tq571res: " + writeBaseline + ": a baseline of " + std::to_string(recorded.size()) +
                    (recorded.size() == 1 ? " finding\n" : " findings\n");
    return kExitOk;
  }
  if (statistics) {
    *sinks.report += StatisticsText(counted, o.emitter == FindEmitter("json"));
  } else if (o.emitter->end) {
    o.emitter->end(target, &run);
  }
  if (!baselinePath.empty()) {
    const auto gone = static_cast<std::size_t>(std::count(baseline.used.begin(), baseline.used.end(), false));
    *streams.err += "tq571res: baseline: " + std::to_string(leftOut) +
                    (leftOut == 1 ? " finding left out" : " findings left out") + "; " + std::to_string(gone) +
                    " of its " + std::to_string(baseline.entries.size()) + " entries no longer occur" +
                    (gone ? " (--write-baseline makes it anew, smaller)" : "") + "\n";
  }
  return arguments.Has("--exit-zero") ? kExitOk : exit;
}

}  // namespace

const Command kCheckCommand{&kSpec, Check};
