#include "tool/tq571res.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"

namespace {

constexpr char kVersion[] = "tq571res 1.0.0";
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kHeaderNames[kHeaderKeyCount] = {"BusType", "MemAddr", "DefMode", "MemSize"};

const char* const kWordMeanings[kCrtTimingWordCount] = {
    "pixel clock x 100", "first group 1", "first group 2",  "first group 3",  "first group 4",
    "first group 5",     "first polarity", "refresh rate", "second group 1", "second group 2",
    "second group 3",    "second group 4", "second group 5", "second polarity"};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The file's bytes as Latin-1 code points, in UTF-8 for the JSON library.
std::string Latin1ToUtf8(const char* text) {
  std::string utf8;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

nlohmann::ordered_json JsonText(const char* text) { return text ? nlohmann::ordered_json(Latin1ToUtf8(text)) : nlohmann::ordered_json(); }

// Human-readable quoting: printable ASCII as it is, the rest escaped.
std::string Quoted(const char* text) {
  std::string q = "\"";
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      q += "\\n";
    } else if (c == '\t') {
      q += "\\t";
    } else if (c == '"' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      q += Printf("\\x%02x", c);
    } else {
      q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

bool Load(const std::string& path) {
  ResetCatalogue();
  return ReadResolutionData(path.c_str());
}

std::string FailureLocation(const std::string& path) {
  const LoadFailure failure = GetLoadFailure();
  return failure.line ? Printf("%s:%u", path.c_str(), static_cast<unsigned>(failure.line)) : path;
}

std::size_t CountMonitors() {
  std::size_t n = 0;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) ++n;
  return n;
}

std::size_t CountTimings() {
  std::size_t n = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) ++n;
  return n;
}

long TimingIndex(const TimingEntry* timing) {
  long i = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next, ++i) {
    if (t == timing) return i;
  }
  return -1;
}

// Errors go where a compiler's go, in the form editors jump to.
int Check(const std::vector<std::string>& files, std::string* out, std::string* err) {
  int code = kExitOk;
  for (const std::string& file : files) {
    if (Load(file)) {
      *out += Printf("%s: ok: %lu monitors, %lu timings\n", file.c_str(), static_cast<unsigned long>(CountMonitors()), static_cast<unsigned long>(CountTimings()));
    } else {
      *err += FailureLocation(file) + ": error: " + GetLoadFailure().reason + "\n";
      code = kExitFailed;
    }
  }
  return code;
}

nlohmann::ordered_json DumpJson(bool loaded) {
  const LoadFailure failure = GetLoadFailure();
  nlohmann::ordered_json header = nlohmann::ordered_json::object();
  for (int i = 0; i < kHeaderKeyCount; ++i) header[kHeaderNames[i]] = JsonText(GetHeaderValue(static_cast<HeaderKey>(i)));
  nlohmann::ordered_json monitors = nlohmann::ordered_json::array();
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) {
    nlohmann::ordered_json modes = nlohmann::ordered_json::array();
    for (const ModeRef* r = m->modes.first; r; r = r->next) {
      modes.push_back({{"text", JsonText(r->text)},
                       {"timing", r->timing ? nlohmann::ordered_json(TimingIndex(r->timing)) : nlohmann::ordered_json()}});
    }
    monitors.push_back({{"name", JsonText(m->name)}, {"modes", modes}});
  }
  nlohmann::ordered_json timings = nlohmann::ordered_json::array();
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) {
    timings.push_back({{"name", JsonText(t->name)}, {"block", JsonText(t->block)}});
  }
  nlohmann::ordered_json dump = nlohmann::ordered_json::object();
  dump["loaded"] = loaded;
  dump["status"] = static_cast<int>(failure.status);
  dump["line"] = !loaded && failure.line ? nlohmann::ordered_json(failure.line) : nlohmann::ordered_json();
  dump["reason"] = loaded ? nlohmann::ordered_json() : nlohmann::ordered_json(failure.reason);
  dump["header"] = header;
  dump["monitors"] = monitors;
  dump["timings"] = timings;
  return dump;
}

std::string DumpText(const std::string& file, bool loaded) {
  std::string text;
  if (loaded) {
    text += file + ": loaded\n";
  } else {
    text += FailureLocation(file) + ": not loaded: " + GetLoadFailure().reason +
            Printf(" (status %d); what follows is what the utility would use\n",
                   static_cast<int>(GetLoadStatus()));
  }
  text += "\nheader\n";
  for (int i = 0; i < kHeaderKeyCount; ++i) {
    const char* value = GetHeaderValue(static_cast<HeaderKey>(i));
    text += Printf("  %-8s ", kHeaderNames[i]) + (value ? Quoted(value) : std::string("(absent)")) + "\n";
  }
  text += Printf("\nmonitors (%lu)\n", static_cast<unsigned long>(CountMonitors()));
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) {
    text += "  " + Quoted(m->name) + "\n";
    for (const ModeRef* r = m->modes.first; r; r = r->next) {
      text += "    mode " + Quoted(r->text) + " -> " +
              (r->timing ? Printf("timing %ld ", TimingIndex(r->timing)) + Quoted(r->timing->name)
                         : std::string("(not linked)")) +
              "\n";
    }
  }
  text += Printf("\ntimings (%lu)\n", static_cast<unsigned long>(CountTimings()));
  long index = 0;
  for (const TimingEntry* t = FirstTiming(); t; t = t->next, ++index) {
    text += Printf("  %ld ", index) + Quoted(t->name) + "\n";
    for (const char* line = t->block; *line;) {
      const char* end = std::strchr(line, '\n');
      const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
      text += "    | " + std::string(line, length) + "\n";
      line += length + (end ? 1 : 0);
    }
  }
  return text;
}

struct RecordChoice {
  std::uint32_t refresh;
  CrtTimingRecord record;
};

bool DecodeForChoice(void* context, const char* block) {
  auto* choice = static_cast<RecordChoice*>(context);
  return DecodeCrtTiming(block, choice->refresh, &choice->record) == TimingDecode::kAccepted;
}

struct RecordOptions {
  std::string file;
  std::string monitor;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refresh = 0;
  bool json = false;
};

int Record(const RecordOptions& o, std::string* out) {
  Load(o.file);
  RecordChoice choice{o.refresh, {}};
  const char* block = ChooseTiming(o.monitor.c_str(), o.width, o.height, DecodeForChoice, &choice);

  const ModeRef* chosen = nullptr;
  long index = 0;
  if (block) {
    for (const ModeRef* r = FindMonitor(o.monitor)->modes.first; r; r = r->next, ++index) {
      if (r->timing && r->timing->block == block) {
        chosen = r;
        break;
      }
    }
  }
  unsigned char bytes[kCrtTimingRecordSize];
  std::string hex;
  if (chosen) {
    EncodeCrtTiming(choice.record, bytes);
    for (unsigned char b : bytes) hex += Printf("%02x", b);
  }

  if (o.json) {
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    if (!chosen) {
      result["chosen"] = nullptr;
    } else {
      nlohmann::ordered_json words = nlohmann::ordered_json::array();
      for (std::uint32_t w : choice.record.words) words.push_back(w);
      result["chosen"] = {{"index", index}, {"name", JsonText(chosen->timing->name)}, {"words", words}, {"hex", hex}};
    }
    *out += result.dump(2) + "\n";
    return chosen ? kExitOk : kExitFailed;
  }

  *out += "monitor " + Quoted(o.monitor.c_str()) +
          Printf(", default mode %ux%u, refresh ", static_cast<unsigned>(o.width), static_cast<unsigned>(o.height)) +
          (o.refresh ? Printf("%u Hz", static_cast<unsigned>(o.refresh)) : std::string("any")) + "\n";
  if (!chosen) {
    *out += "no timing chosen: Crttiming would stay deleted\n";
    return kExitFailed;
  }
  *out += Printf("chosen: mode line %ld ", index) + Quoted(chosen->text) + ", timing " + Quoted(chosen->timing->name) +
          "\n";
  *out += "record (56 bytes): " + hex + "\n";
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const std::uint32_t w = choice.record.words[i];
    *out += Printf("  word %2lu  offset %2lu  %-17s %11ld  0x%08lx\n", static_cast<unsigned long>(i + 1), static_cast<unsigned long>(i * 4), kWordMeanings[i],
                   static_cast<long>(static_cast<std::int32_t>(w)), static_cast<unsigned long>(w));
  }
  return kExitOk;
}

}  // namespace

int RunTq571res(const std::vector<std::string>& args, std::string* out, std::string* err) {
  CLI::App app{"Checks and explains tq571 resolution data files (TQ571RES.DAT) with the utility's own reader.",
               "tq571res"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);

  std::vector<std::string> checkFiles;
  CLI::App* check = app.add_subcommand("check", "Load each file as the utility does and report the first error");
  check->add_option("FILE", checkFiles, "Data files")->required();

  std::string dumpFile;
  bool dumpJson = false;
  CLI::App* dump = app.add_subcommand("dump", "Show the catalogue after loading, also after a failed load");
  dump->add_flag("--json", dumpJson, "Print JSON");
  dump->add_option("FILE", dumpFile, "Data file")->required();

  RecordOptions record;
  CLI::App* recordCommand =
      app.add_subcommand("record", "Show the Crttiming record the commit would write for a monitor and default mode");
  recordCommand->add_flag("--json", record.json, "Print JSON");
  recordCommand->add_option("FILE", record.file, "Data file")->required();
  recordCommand->add_option("--monitor", record.monitor, "Monitor name, as the dialog would commit it")->required();
  recordCommand->add_option("--width", record.width, "DefaultSettings.XResolution")->required();
  recordCommand->add_option("--height", record.height, "DefaultSettings.YResolution")->required();
  recordCommand->add_option("--refresh", record.refresh, "DefaultSettings.VRefresh; 0 or absent: any rate");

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

  if (check->parsed()) return Check(checkFiles, out, err);
  if (dump->parsed()) {
    const bool loaded = Load(dumpFile);
    *out += dumpJson ? DumpJson(loaded).dump(2) + "\n" : DumpText(dumpFile, loaded);
    return loaded ? kExitOk : kExitFailed;
  }
  return Record(record, out);
}
