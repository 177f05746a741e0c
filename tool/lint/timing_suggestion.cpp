#include "tool/lint/timing_suggestion.h"

#include <cstring>

#include "tool/text/text_form.h"
#include "tool/timings/mode_text.h"

namespace {

// Past this many timings a suggestion would cost more than it helps.
constexpr std::size_t kMostSuggestionCandidates = 4096;

}  // namespace

TimingSuggestion SuggestTiming(const FileFacts& file, std::string_view text, std::uint32_t monitor) {
  const std::size_t colon = text.find(':');
  ModeText mode{};
  if (colon != std::string_view::npos && ParseModeText(text.substr(colon + 1), &mode) && mode.refresh != 0) {
    for (std::size_t i = 0; i < file.bodyModeCount; ++i) {
      const BodyMode& body = file.bodyModes[i];
      if (body.width == mode.width && body.height == mode.height && body.refresh == mode.refresh &&
          !file.hasModeText(file.context, body.timing->text)) {
        return TimingSuggestion{body.timing->text, body.timing, {}, 0};
      }
    }
  }
  std::size_t candidates = 0;
  for (const Seen* t = file.timings; t; t = t->next) {
    if (++candidates > kMostSuggestionCandidates) return TimingSuggestion{};
  }
  // The nearest, by how far, then whether some mode line names it already;
  // when several are as near, each of them.
  TimingSuggestion best{};
  std::size_t bestDistance = 0;
  bool bestUsed = false;
  const std::size_t most = MostSlipEdits(text.size());
  for (const Seen* t = file.timings; t; t = t->next) {
    const std::size_t distance = FoldedEditDistanceWithin(text, t->text, most);
    if (distance == 0 || distance > most) continue;
    if (monitor != 0 && file.monitorLists(file.context, t->text, monitor)) continue;
    const bool used = file.hasModeText(file.context, t->text);
    if (best.name.empty() || used < bestUsed || (used == bestUsed && distance < bestDistance)) {
      best = TimingSuggestion{t->text, nullptr, {}, 0};
      bestDistance = distance;
      bestUsed = used;
    } else if (used == bestUsed && distance == bestDistance && best.alsoCount < kMostAlsoNamed) {
      best.also[best.alsoCount++] = t->text;
    } else if (used == bestUsed && distance == bestDistance) {
      best.moreAlso = true;
    }
  }
  return best;
}

void AddSuggestion(Message& m, const TimingSuggestion& suggestion, std::string_view text) {
  if (suggestion.name.empty()) return;
  if (suggestion.rename) {
    m.Add(" (timing "_static)
        .Quote(suggestion.name)
        .Add(", which no mode line names, has that mode in its body: "_static);
    m.Add("rename it "_static).Quote(text).Add("?)"_static);
    return;
  }
  m.Add(" (did you mean "_static).Quote(suggestion.name);
  for (std::size_t i = 0; i < suggestion.alsoCount; ++i) {
    m.Add(i + 1 == suggestion.alsoCount && !suggestion.moreAlso ? " or "_static : ", "_static)
        .Quote(suggestion.also[i]);
  }
  if (suggestion.moreAlso) m.Add(" or another as near"_static);
  m.Add("?)"_static);
}

void FixBySuggestion(Reporter& report, const Diagnostic* d, const TimingSuggestion& suggestion, std::string_view text) {
  // Of several as near, none is the one meant more than another.
  if (suggestion.name.empty() || suggestion.alsoCount != 0) return;
  if (suggestion.rename) {
    const Seen& timing = *suggestion.rename;
    report.Fix(d, text, false, Span(timing.line, timing.column, std::strlen(timing.text)));
  } else {
    report.Fix(d, suggestion.name, false);
  }
}

std::uint32_t MonitorOfModeText(const FileFacts& file, std::uint32_t line) {
  for (const Seen* mode = file.modeTexts; mode; mode = mode->next) {
    if (mode->line == line) return mode->cause;
  }
  return 0;
}
