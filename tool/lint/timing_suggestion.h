// What a mode text that names no timing was meant to name: the suggestion
// the checks of mode texts share, over the file's facts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/lint/facts.h"
#include "tool/lint/report.h"

// What a mode text that names no timing was meant to name, weighed by the
// file: a timing that no mode line names, whose body is the text's mode,
// is renamed for it; else the nearest name that the text's monitor does not
// list already, one that no mode line names first.
constexpr std::size_t kMostAlsoNamed = 3;
struct TimingSuggestion {
  std::string_view name;  // the timing meant; empty: none
  const Seen* rename;     // when its header is to take the mode text
  // Others as near, named beside it, when there are: then there is no fix.
  std::string_view also[kMostAlsoNamed];
  std::size_t alsoCount;
  bool moreAlso = false;  // and more than those
};
TimingSuggestion SuggestTiming(const FileFacts& file, std::string_view text, std::uint32_t monitor);
// " (did you mean ...?)", or how the timing is to be renamed.
void AddSuggestion(Message& m, const TimingSuggestion& suggestion, std::string_view text);
// Its fix on d: the mode text becomes the name, or the header the text.
void FixBySuggestion(Reporter& report, const Diagnostic* d, const TimingSuggestion& suggestion, std::string_view text);
// The monitor, counted from 1, whose mode line gives the text first.
std::uint32_t MonitorOfModeText(const FileFacts& file, std::uint32_t line);
