#include "tool/model/timing_choice.h"

#include "settings/settings_store.h"
#include "tool/model/catalogue_view.h"
#include "tool/text/text_form.h"

namespace {

// The blocks the commit's walk offered, in order, with their decoding.
struct Offer {
  const char* block;
  TimingDecode decode;
  std::uint32_t refresh;
};

struct Walk {
  std::uint32_t refresh;
  CrtTimingRecord record;
  std::vector<Offer> offers;
};

bool DecodeOffered(void* context, const char* block) {
  auto* walk = static_cast<Walk*>(context);
  CrtTimingRecord record{};
  const TimingDecode decode = DecodeCrtTiming(block, walk->refresh, &record);
  walk->offers.push_back(Offer{block, decode, record.words[kRefreshWord]});
  if (decode != TimingDecode::kAccepted) return false;
  walk->record = record;
  return true;
}

Outcome OfferOutcome(TimingDecode decode) {
  switch (decode) {
    case TimingDecode::kAccepted:
      return Outcome::kChosen;
    case TimingDecode::kRefreshMismatch:
      return Outcome::kRefreshMismatch;
    default:
      return Outcome::kTooFewValues;
  }
}

}  // namespace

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

std::string ModeName(const ModeText& mode) {
  return Printf("%ux%u", static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height)) +
         (mode.refresh ? Printf(" at %u Hz", static_cast<unsigned>(mode.refresh)) : std::string());
}

TimingChoice ChooseFor(Catalogue& catalogue, const std::string& name, const MonitorEntry* monitor, const ModeText& mode,
                       bool loaded) {
  TimingChoice r{nullptr, 0, {}, {}, {nullptr, ""}};
  Walk walk{mode.refresh, {}, {}};
  r.chosen = ChooseTiming(catalogue, name.c_str(), mode.width, mode.height, DecodeOffered, &walk);
  if (r.chosen) r.record = walk.record;
  if (monitor) {
    long index = 0;
    std::size_t offered = 0;
    bool past = false;
    for (const ModeRef& line : monitor->modes) {
      const ModeRef* m = &line;
      Candidate c{m, index++, Outcome::kNotReached, 0, 0, 0};  // lines after the chosen one stay so
      if (past) {
        // not reached
      } else if (!m->Timing()) {
        c.outcome = Outcome::kNotLinked;
      } else if (offered < walk.offers.size() && walk.offers[offered].block == m->Timing()->block) {
        const Offer& offer = walk.offers[offered++];
        c.outcome = OfferOutcome(offer.decode);
        c.refresh = offer.refresh;
        past = c.outcome == Outcome::kChosen;
        if (past) r.chosenIndex = c.index;
      } else {
        c.outcome = Outcome::kOtherResolution;
        const TimingResolution resolution = ReadTimingResolution(m->Timing()->name);
        c.width = resolution.width;
        c.height = resolution.height;
      }
      r.candidates.push_back(c);
    }
  }
  if (r.chosen) return r;
  const ModeText resolution{mode.width, mode.height, 0};
  if (!loaded) {
    const LoadFailure failure = GetLoadFailure(catalogue);
    r.why = {"not-loaded", "the file does not load (" + std::string(failure.reason->text) +
                               (failure.line ? Printf(" at line %u", static_cast<unsigned>(failure.line)) : "") +
                               "), and the utility chooses nothing from what it holds"};
  } else if (!monitor) {
    r.why = {"no-monitor",
             "no monitor is named " + Quoted(name) + "; the nearest: " + NearestMonitorNames(catalogue, name)};
  } else if (walk.offers.empty()) {
    r.why = {"no-resolution", "the monitor lists no timing of " + ModeName(resolution)};
  } else {
    r.why = {"none-accepted", "none of its timings of " + ModeName(resolution) + " is accepted"};
  }
  return r;
}
