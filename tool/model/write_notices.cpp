#include "tool/model/write_notices.h"

#include <vector>

#include "settings/settings_store.h"
#include "tool/output/check_report.h"
#include "tool/text/text_form.h"

std::string NotLoadedRefusal(const Catalogue& catalogue, const DataInput& input) {
  return LoadFailureText(catalogue, input) + "tq571res: " + input.name +
         " does not load, so nothing was written; --force writes what OK in the dialog would commit over what it "
         "loaded\n";
}

std::string NoTimingWarning(const char* monitor, const ModeText* mode, const TimingChoice& choice,
                            const char* consequence) {
  std::string text = "tq571res: warning: monitor " + Quoted(monitor) + " gets no timing";
  text += mode ? " for the default mode " + ModeName(*mode) + ": " + choice.why.message
               : std::string(": the device key holds no default mode");
  return text + "; " + consequence + "\n";
}

std::string ResolutionOnlyNote(const MonitorEntry* monitor, const ModeText& mode, const TimingChoice& choice,
                               const char* option) {
  if (mode.refresh != 0 || !choice.chosen || !monitor) return "";
  const std::string size = Printf("%ux%u", static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height));
  const auto chosenRate = static_cast<std::int32_t>(choice.record.words[kRefreshWord]);
  // The other rates the monitor offers at this size, to show that the choice matters.
  std::vector<long> rates;
  for (const ModeRef& line : monitor->modes) {
    const ModeRef* m = &line;
    if (!m->Timing() || m == choice.chosen) continue;
    const TimingResolution r = ReadTimingResolution(m->Timing()->name);
    CrtTimingRecord record{};
    if (r.width != mode.width || r.height != mode.height ||
        DecodeCrtTiming(m->Timing()->block, 0, &record) != TimingDecode::kAccepted) {
      continue;
    }
    rates.push_back(static_cast<std::int32_t>(record.words[kRefreshWord]));
  }
  std::string others;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    others += (i == 0 ? "" : i + 1 == rates.size() ? " and " : ", ") + std::to_string(rates[i]);
  }
  return "tq571res: note: " + std::string(option) + " " + size +
         " gives no rate, so the first timing of that size was "
         "chosen: mode line " +
         Quoted(choice.chosen->Text()) + Printf(" at %ld Hz", static_cast<long>(chosenRate)) +
         (others.empty() ? std::string() : " (the monitor also lists " + others + " Hz)") +
         "; to require a rate, give " + option + " " + size + Printf("x%ld", static_cast<long>(chosenRate)) +
         " or another\n";
}
