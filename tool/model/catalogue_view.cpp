#include "tool/model/catalogue_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tool/text/code_page.h"
#include "tool/text/text_form.h"

std::size_t CountMonitors(const Catalogue& catalogue) {
  std::size_t n = 0;
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next) ++n;
  return n;
}

std::size_t CountTimings(const Catalogue& catalogue) {
  std::size_t n = 0;
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) ++n;
  return n;
}

TimingPositions TimingIndexes(const Catalogue& catalogue) {
  TimingPositions positions;
  long i = 0;
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) positions.emplace(t, i++);
  return positions;
}

const MonitorEntry* FindMonitorArgument(const Catalogue& catalogue, const std::string& name) {
  if (const MonitorEntry* monitor = FindMonitor(catalogue, name)) return monitor;
  std::string bytes;
  if (Utf8ToAnsi(name, &bytes) && bytes != name) return FindMonitor(catalogue, bytes);
  return nullptr;
}

std::string NoMonitorNamed(const Catalogue& catalogue, const std::string& name) {
  // A name typed in UTF-8 is shown as it was typed.
  std::string text =
      "no monitor of the data file is named " + (LooksLikeUtf8(name) ? "\"" + ShownName(name) + "\"" : Quoted(name));
  std::string bytes;
  std::string_view lacking;
  if (!Utf8ToAnsi(name, &bytes, &lacking) && !lacking.empty()) {
    text +=
        " (\"" + std::string(lacking) + "\" is no character of " + TextCodePageName() + ", the data file's code page)";
  }
  return text +
         (FirstMonitor(catalogue) ? "; the nearest: " + NearestMonitorNames(catalogue, name) : "; it lists none");
}

std::string NearestMonitorNames(const Catalogue& catalogue, const std::string& name, std::size_t most) {
  std::vector<std::pair<std::size_t, const char*>> ranked;
  for (const MonitorEntry* m = FirstMonitor(catalogue); m; m = m->next)
    ranked.emplace_back(FoldedEditDistance(name, m->name), m->name);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string list;
  for (std::size_t i = 0; i < ranked.size() && i < most; ++i) {
    if (i != 0) list += i + 1 == most || i + 1 == ranked.size() ? " or " : ", ";
    list += Quoted(ranked[i].second);
  }
  return list;
}
