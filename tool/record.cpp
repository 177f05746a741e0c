// tq571res record: the Crttiming record the commit would write for a
// monitor and a default mode, and why each of the monitor's timings was or
// was not taken.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "tool/commands.h"
#include "tool/text_form.h"

namespace {

// What became of one mode line in the commit's walk.
enum class Outcome { kChosen, kOtherResolution, kRefreshMismatch, kTooFewValues, kNotLinked, kNotReached };

// These codes are the outcome values in the JSON output, so renaming one changes what its readers
// see. The return after the switch serves only a value outside the enum.
const char* OutcomeCode(Outcome outcome) {
  switch (outcome) {
    case Outcome::kChosen:
      return "chosen";
    case Outcome::kOtherResolution:
      return "other-resolution";
    case Outcome::kRefreshMismatch:
      return "refresh-mismatch";
    case Outcome::kTooFewValues:
      return "too-few-values";
    case Outcome::kNotLinked:
      return "not-linked";
    case Outcome::kNotReached:
      return "not-reached";
  }
  return "not-reached";
}

// One mode line with its verdict. The resolution is filled only for kOtherResolution and otherwise
// stays 0x0, while the refresh is copied from the offer for any line whose block was offered.
struct Candidate {
  const ModeRef* mode;
  long index;  // in the monitor's mode lines, from 0
  Outcome outcome;
  TimingResolution resolution;
  std::uint32_t refresh;  // value 8, for a refresh mismatch
};

// The blocks the commit's walk offered, in order, with their decoding.
struct Offer {
  // Compared by address, not by content, to find the mode line the offer came from.
  const char* block;
  TimingDecode decode;
  std::uint32_t refresh;
};

// The context handed through ChooseTiming to DecodeOffered: refresh goes in, and the accepted
// record and the list of offers come out.
struct Walk {
  std::uint32_t refresh;
  CrtTimingRecord record;
  std::vector<Offer> offers;
};

// The callback ChooseTiming calls with a block. It notes each offer, accepted or not, so that
// Choose can later explain the lines, and its result tells the walk whether the block is taken.
bool DecodeOffered(void* context, const char* block) {
  auto* walk = static_cast<Walk*>(context);
  // Zeroed for each offer, so a decode that stops early leaves zeros and not values of the block
  // before.
  CrtTimingRecord record{};
  const TimingDecode decode = DecodeCrtTiming(block, walk->refresh, &record);
  walk->offers.push_back(Offer{block, decode, record.words[7]});
  if (decode != TimingDecode::kAccepted) return false;
  // Stored only on acceptance, so a rejected block never leaves its values in the result.
  walk->record = record;
  return true;
}

// Why no timing is chosen, when none is.
struct NoChoice {
  const char* code;
  std::string message;
};

// Either chosen is set and record holds its words, or chosen is null and why holds the reason. The
// pointers refer to the loaded data, so a result must not outlive it.
struct Result {
  const MonitorEntry* monitor;
  const ModeRef* chosen;
  CrtTimingRecord record;
  std::vector<Candidate> candidates;
  NoChoice why;
};

std::string ModeName(const ModeOption& mode) {
  return Printf("%ux%u", static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height));
}

// The commit's own choice for one monitor, explained line by line.
Result Choose(const std::string& name, const MonitorEntry* monitor, const ModeOption& mode, bool loaded) {
  Result r{monitor, nullptr, {}, {}, {nullptr, ""}};
  Walk walk{mode.refresh, {}, {}};
  // The real choice is made first, by the commit's own function, and the loop below only matches
  // its recorded offers to the mode lines. The explanation therefore cannot pick a different
  // timing from the commit.
  r.chosen = ChooseTiming(name.c_str(), mode.width, mode.height, DecodeOffered, &walk);
  if (r.chosen) r.record = walk.record;
  if (monitor) {
    long index = 0;
    std::size_t offered = 0;
    // Take lines A to D, where the walk offered B and then C, and C was accepted. A does not match
    // the first offer and is another resolution, B takes that offer with its rejection, C takes
    // the second and sets past, and D stays not reached.
    bool past = false;
    for (const ModeRef* m = monitor->modes.first; m; m = m->next, ++index) {
      Candidate c{m, index, Outcome::kNotReached, {0, 0}, 0};  // lines after the chosen one stay so
      if (past) {
        // not reached
      } else if (!m->timing) {
        // Tested before the block comparison, which reads through the timing pointer.
        c.outcome = Outcome::kNotLinked;
      } else if (offered < walk.offers.size() && walk.offers[offered].block == m->timing->block) {
        // The cursor moves only on a match, so an offer waits for its line while lines of other
        // resolutions go by. This relies on offers and mode lines being in the same order.
        const Offer& offer = walk.offers[offered++];
        c.outcome = offer.decode == TimingDecode::kAccepted        ? Outcome::kChosen
                    : offer.decode == TimingDecode::kRefreshMismatch ? Outcome::kRefreshMismatch
                                                                     : Outcome::kTooFewValues;
        c.refresh = offer.refresh;
        past = c.outcome == Outcome::kChosen;
      } else {
        c.outcome = Outcome::kOtherResolution;
        c.resolution = ReadTimingResolution(m->timing->name);
      }
      r.candidates.push_back(c);
    }
  }
  if (r.chosen) return r;
  // The order of these tests matters. After a failed load, a missing monitor or an empty offer
  // list may be only a consequence, so the load failure is named first.
  if (!loaded) {
    const LoadFailure failure = GetLoadFailure();
    r.why = {"not-loaded", "the file does not load (" + std::string(failure.reason->text) +
                               (failure.line ? Printf(" at line %u", static_cast<unsigned>(failure.line)) : "") +
                               "), and the utility chooses nothing from what it holds"};
  } else if (!monitor) {
    r.why = {"no-monitor", "no monitor is named " + Quoted(name) + "; the nearest: " + NearestMonitorNames(name)};
  } else if (walk.offers.empty()) {
    // No offer at all means that no line had the resolution, while offers without a choice mean
    // that each one was rejected.
    r.why = {"no-resolution", "the monitor lists no timing of " + ModeName(mode)};
  } else {
    r.why = {"none-accepted", "none of its timings of " + ModeName(mode) + " is accepted"};
  }
  return r;
}

std::string CandidateLine(const Candidate& c, const ModeOption& mode) {
  std::string line = Printf("  mode line %ld ", c.index) + Quoted(c.mode->text) +
                     Printf(" (line %u)", static_cast<unsigned>(c.mode->line));
  if (c.mode->timing) line += " -> timing " + Quoted(c.mode->timing->name);
  line += ": ";
  switch (c.outcome) {
    case Outcome::kChosen:
      return line + "chosen\n";
    case Outcome::kOtherResolution:
      return line + Printf("other resolution (%ux%u)\n", static_cast<unsigned>(c.resolution.width),
                           static_cast<unsigned>(c.resolution.height));
    case Outcome::kRefreshMismatch:
      // The stored word is unsigned but is shown as signed, so 0xFFFFFFFF reads as -1.
      // CandidatesJson does the same, which keeps both forms in agreement.
      return line + Printf("refresh value %ld, not the default %u Hz\n",
                           static_cast<long>(static_cast<std::int32_t>(c.refresh)),
                           static_cast<unsigned>(mode.refresh));
    case Outcome::kTooFewValues:
      return line + "fewer than fourteen values, never accepted\n";
    case Outcome::kNotLinked:
      return line + "not linked, since the file did not load\n";
    case Outcome::kNotReached:
      return line + "not reached\n";
  }
  return line + "\n";
}

// Null when nothing was chosen, so a caller must check r.chosen before reading a key from it. The
// index is found by matching the mode line's address among the candidates.
Json ChosenJson(const Result& r) {
  if (!r.chosen) return Json();
  Json words = Json::array();
  for (std::uint32_t w : r.record.words) words.push_back(w);
  long index = 0;
  for (const Candidate& c : r.candidates) {
    if (c.mode == r.chosen) index = c.index;
  }
  return Json{
      {"index", index}, {"name", JsonText(r.chosen->timing->name)}, {"words", words}, {"hex", RecordHex(r.record)}};
}

Json CandidatesJson(const Result& r) {
  Json list = Json::array();
  for (const Candidate& c : r.candidates) {
    Json candidate = {{"index", c.index},
                      {"text", JsonText(c.mode->text)},
                      {"line", c.mode->line},
                      {"timing", c.mode->timing ? JsonText(c.mode->timing->name) : Json()},
                      {"outcome", OutcomeCode(c.outcome)}};
    // Only this outcome carries the key, since for the others the value explains nothing.
    if (c.outcome == Outcome::kRefreshMismatch) candidate["refresh"] = static_cast<std::int32_t>(c.refresh);
    list.push_back(candidate);
  }
  return list;
}

// The counterpart of ChosenJson: for any one result, exactly one of the two is null. Returning
// early also keeps the null code of a successful result from being read.
Json ReasonJson(const Result& r) {
  if (r.chosen) return Json();
  return Json{{"code", r.why.code}, {"message", r.why.message}};
}

// The mode starts as zeros, so a refresh that is not given stays 0, which ModeHeading shows as
// any.
struct RecordOptions {
  std::string file;
  std::string monitor;
  std::string modeText;
  ModeOption mode{0, 0, 0};
  bool json = false;
  bool all = false;
};

std::string ModeHeading(const ModeOption& mode) {
  return Printf("default mode %ux%u, refresh ", static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height)) +
         (mode.refresh ? Printf("%u Hz", static_cast<unsigned>(mode.refresh)) : std::string("any"));
}

// Explains one monitor line by line and returns kExitOk only when a timing was chosen, in text and
// JSON alike. A failed load does not stop it: Choose gives that as the reason.
int RecordOne(const RecordOptions& o, bool loaded, const ToolStreams& streams) {
  const MonitorEntry* monitor = FindMonitorArgument(o.monitor);
  // A found monitor's stored name replaces the argument, so the choice is made under the name the
  // data holds. An unknown name is kept as typed for the message.
  const std::string name = monitor ? monitor->name : o.monitor;
  const Result r = Choose(name, monitor, o.mode, loaded);
  std::string& out = *streams.out;
  if (o.json) {
    Json result = Json::object();
    result["chosen"] = ChosenJson(r);
    result["candidates"] = CandidatesJson(r);
    result["reason"] = ReasonJson(r);
    out += result.dump(2) + "\n";
    return r.chosen ? kExitOk : kExitFailed;
  }
  out += "monitor " + Quoted(name) + ", " + ModeHeading(o.mode) + "\n";
  for (const Candidate& c : r.candidates) out += CandidateLine(c, o.mode);
  if (!r.chosen) {
    out += "no timing chosen: " + r.why.message + "; Crttiming would stay deleted\n";
    return kExitFailed;
  }
  long index = 0;
  for (const Candidate& c : r.candidates) {
    if (c.mode == r.chosen) index = c.index;
  }
  out += Printf("chosen: mode line %ld ", index) + Quoted(r.chosen->text) + ", timing " +
         Quoted(r.chosen->timing->name) + "\n";
  // The record is fourteen 32-bit words, 14 x 4 = 56 bytes.
  out += "record (56 bytes): " + RecordHex(r.record) + "\n";
  out += RecordWordLines(r.record);
  return kExitOk;
}

// Every monitor's outcome for one default mode.
int RecordAll(const RecordOptions& o, bool loaded, const ToolStreams& streams) {
  std::string& out = *streams.out;
  Json list = Json::array();
  // The heading's length is the smallest column width, and the loop below widens it to the longest
  // quoted name. Quoted names are measured because they are what the rows print.
  std::size_t width = 7;  // "monitor"
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) width = std::max(width, Quoted(m->name).size());
  if (!o.json) {
    out += ModeHeading(o.mode) + "\n" + Printf("%-*s  %s\n", static_cast<int>(width), "monitor", kCrttimingValue);
  }
  bool anyChosen = false;
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) {
    const Result r = Choose(m->name, m, o.mode, loaded);
    // One monitor with a timing is enough for kExitOk; the command fails only when none gets one.
    anyChosen = anyChosen || r.chosen;
    if (o.json) {
      list.push_back({{"monitor", JsonText(m->name)}, {"chosen", ChosenJson(r)}, {"reason", ReasonJson(r)}});
      continue;
    }
    std::string outcome;
    if (r.chosen) {
      // Reading the index back from ChosenJson is possible only inside this branch, because
      // without a choice it is null and has no keys.
      outcome = Printf("mode line %ld ", ChosenJson(r)["index"].get<long>()) + Quoted(r.chosen->text) + " (timing " +
                Quoted(r.chosen->timing->name) + ")";
    } else {
      outcome = "none: " + r.why.message;
    }
    const std::string shown = Quoted(m->name);
    // Pads to the column and adds two spaces: with width 7, a quoted name of 5 characters gets 7 -
    // 5 + 2 = 4. The subtraction cannot wrap, since the first loop measured the same names.
    out += shown + std::string(width - shown.size() + 2, ' ') + outcome + "\n";
  }
  if (o.json) out += list.dump(2) + "\n";
  // Printed for the table only, because extra text after the list would make the output invalid
  // JSON.
  if (!loaded && !o.json) {
    out += "the file does not load (" + std::string(GetLoadFailure().reason->text) + "): no monitor gets a timing\n";
  }
  return anyChosen ? kExitOk : kExitFailed;
}

}  // namespace

// Declares the options and returns the action to run after parsing. CLI11 writes into the options
// through references, so both lambdas hold the shared pointer to keep them alive after this
// function returns.
Command AddRecordCommand(CLI::App& app) {
  auto o = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record", "Show the Crttiming record the commit would write for a monitor and default mode, and why");
  record->add_flag("--json", o->json, "Print JSON");
  record->add_option("FILE", o->file, "Data file")->required();
  CLI::Option* monitor = record->add_option("--monitor", o->monitor, "Monitor name, as the dialog would commit it");
  CLI::Option* all = record->add_flag("--all", o->all, "Every monitor's outcome for the default mode, as a table");
  monitor->excludes(all);
  CLI::Option* width = record->add_option("--width", o->mode.width, "DefaultSettings.XResolution");
  CLI::Option* height = record->add_option("--height", o->mode.height, "DefaultSettings.YResolution");
  CLI::Option* refresh =
      record->add_option("--refresh", o->mode.refresh, "DefaultSettings.VRefresh; 0 or absent: any rate");
  CLI::Option* mode = record->add_option("--mode", o->modeText, "The default mode as WxH or WxHxR, for the three above")
                          ->type_name("WxH[xR]")
                          ->check([](const std::string& text) {
                            // The check parses into a scratch value and only reports whether the
                            // text is valid. The callback stores the result, so a rejected text
                            // never reaches the options.
                            ModeOption parsed;
                            return ParseModeOption(text, &parsed) ? std::string() : "not WxH or WxHxR: " + text;
                          });
  // With --mode given, none of the three may appear, so the callback cannot overwrite a value the
  // user typed.
  mode->excludes(width)->excludes(height)->excludes(refresh);
  record->callback([o, width, height, mode, monitor, all] {
    // These rules span several options, so they are tested once parsing is done. The test counts
    // options given, not their values, and --refresh may be left out.
    if (mode->count() == 0 && (width->count() == 0 || height->count() == 0)) {
      throw CLI::RequiredError("--mode or both --width and --height");
    }
    if (monitor->count() == 0 && all->count() == 0) throw CLI::RequiredError("--monitor or --all");
    if (mode->count() != 0) ParseModeOption(o->modeText, &o->mode);
  });
  return Command{record, [o](const ToolStreams& streams) {
                   // Loading comes first because both commands look up monitors in the data it
                   // leaves behind. Its result is passed on rather than ending the command, so a
                   // file that does not load still gets a report.
                   const bool loaded = LoadDataFile(o->file);
                   return o->all ? RecordAll(*o, loaded, streams) : RecordOne(*o, loaded, streams);
                 }};
}
