// tq571res check: loads each file as the utility does, reports its first
// error as the reader meets it, and what the lint pass finds besides.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "resdata/reader.h"
#include "tool/commands.h"
#include "tool/lint.h"

namespace {

constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "<stdin>";

struct CheckOptions {
  std::vector<std::string> files;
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

bool ReadWhole(std::FILE* file, std::string* bytes) {
  char chunk[64 * 1024];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
  return !std::ferror(file);
}

struct FileCheck {
  std::string name;  // as shown
  bool loaded;
  LoadFailure failure;
  std::size_t monitors;
  std::size_t timings;
  std::vector<const Diagnostic*> diagnostics;  // those reported
  std::size_t warnings;
  bool lintComplete;
};

bool Quieted(const CheckOptions& o, const Diagnostic& d) {
  if (d.severity != Severity::kWarning) return false;
  for (const std::string& code : o.quiet) {
    if (code == d.code) return true;
  }
  return false;
}

// Loads and lints one file; the report stays valid until released.
FileCheck CheckOne(const std::string& file, const CheckOptions& o, LintReport* report) {
  FileCheck check{file == kStandardInput ? kStandardInputName : file, false, {}, 0, 0, {}, 0, true};
  ResetCatalogue();
  *report = LintReport{};
  bool linted = false;
  if (file == kStandardInput) {
    // Standard input cannot be read twice: it is held whole.
    std::string bytes;
    const bool haveBytes = ReadWhole(stdin, &bytes);
    check.loaded = ReadResolutionDataFromBytes(bytes.data(), bytes.size());
    if (haveBytes) LintDataFile(bytes.data(), bytes.size(), check.loaded, report);
    linted = haveBytes;
  } else {
    check.loaded = ReadResolutionData(file.c_str());
    const bool opened = check.loaded || GetLoadStatus() != LoadStatus::kCannotOpen;
    if (std::FILE* f = opened ? std::fopen(file.c_str(), "rb") : nullptr) {
      LintDataFile(f, check.loaded, report);
      std::fclose(f);
      linted = true;
    }
  }
  check.failure = GetLoadFailure();
  check.monitors = CountMonitors();
  check.timings = CountTimings();
  // The report holds all that is shown: the Catalogue's memory is free for it.
  ResetCatalogue();
  check.lintComplete = !linted || report->complete;
  for (const Diagnostic* d = report->first; d; d = d->next) {
    if (Quieted(o, *d)) continue;
    check.diagnostics.push_back(d);
    if (d->severity == Severity::kWarning) ++check.warnings;
  }
  return check;
}

// "FILE:LINE", or "FILE" for no line, appended in place: a large file can
// have a hundred thousand diagnostics.
void AppendLocation(const std::string& name, std::uint32_t line, std::string* text) {
  *text += name;
  if (line == 0) return;
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, ":%u", static_cast<unsigned>(line));
  text->append(digits, static_cast<std::size_t>(n));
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

void AppendCheckText(const FileCheck& c, std::string* text) {
  bool errorShown = false;
  for (const Diagnostic* d : c.diagnostics) {
    errorShown = errorShown || d->severity == Severity::kError;
    AppendDiagnostic(c.name, *d, text);
  }
  if (!c.loaded && !errorShown) {
    AppendLocation(c.name, c.failure.line, text);
    *text += std::string(": error: ") + c.failure.reason->text + "\n";
  }
  if (!c.lintComplete) *text += c.name + ": note: out of memory: the warnings above are those found before\n";
  if (c.loaded) {
    *text += Printf("%s: ok: %lu monitors, %lu timings, %lu warnings\n", c.name.c_str(),
                    static_cast<unsigned long>(c.monitors), static_cast<unsigned long>(c.timings),
                    static_cast<unsigned long>(c.warnings));
  } else {
    *text += c.name + ": failed\n";
  }
}

Json CheckJson(const FileCheck& c) {
  Json diagnostics = Json::array();
  bool errorShown = false;
  for (const Diagnostic* d : c.diagnostics) {
    errorShown = errorShown || d->severity == Severity::kError;
    diagnostics.push_back({{"line", d->line ? Json(d->line) : Json()},
                           {"severity", SeverityName(d->severity)},
                           {"code", d->code ? Json(d->code) : Json()},
                           {"message", d->message}});
  }
  if (!c.loaded && !errorShown) {
    diagnostics.insert(diagnostics.begin(), Json{{"line", c.failure.line ? Json(c.failure.line) : Json()},
                                                 {"severity", "error"},
                                                 {"code", c.failure.reason->code},
                                                 {"message", c.failure.reason->text}});
  }
  Json file = Json::object();
  file["file"] = c.name;
  file["loaded"] = c.loaded;
  file["status"] = static_cast<int>(c.failure.status);
  file["line"] = !c.loaded && c.failure.line ? Json(c.failure.line) : Json();
  file["reason"] = c.loaded ? Json() : Json(c.failure.reason->text);
  file["diagnostics"] = diagnostics;
  return file;
}

int Check(const CheckOptions& o, const ToolStreams& streams) {
  for (const std::string& code : o.quiet) {
    bool known = false;
    for (std::size_t i = 0; i < kWarningCodeCount; ++i) known = known || code == kWarningCodes[i];
    if (!known) {
      *streams.err += "tq571res: --no-warn: no warning has the code " + code + " (see 'tq571res check --help')\n";
      return kExitUsage;
    }
  }
  int exit = kExitOk;
  Json all = Json::array();
  for (const std::string& file : o.files) {
    LintReport report;
    const FileCheck c = CheckOne(file, o, &report);
    if (!c.loaded || (o.strict && c.warnings != 0)) exit = kExitFailed;
    if (o.json) {
      all.push_back(CheckJson(c));
    } else {
      AppendCheckText(c, streams.out);
    }
    ReleaseLintReport(&report);
  }
  if (o.json) *streams.out += all.dump(2) + "\n";
  return exit;
}

std::string WarningCodeList() {
  std::string list;
  for (std::size_t i = 0; i < kWarningCodeCount; ++i) list += std::string(i ? ", " : "") + kWarningCodes[i];
  return list;
}

}  // namespace

Command AddCheckCommand(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand(
      "check", "Load each file as the utility does; report its first error and what will not work besides");
  check->add_flag("--json", o->json, "Print JSON: one object per file");
  check->add_flag("--strict", o->strict, "Exit 1 on any warning too");
  check->add_option("--no-warn", o->quiet, "Leave out warnings with this code: " + WarningCodeList())
      ->type_name("CODE");
  check->add_option("FILE", o->files, "Data files; - reads standard input")->required();
  return Command{check, [o](const ToolStreams& streams) { return Check(*o, streams); }};
}
