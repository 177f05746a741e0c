// Rules over the header keys.
#include <cstring>

#include "settings/settings_store.h"
#include "tool/lint/rules.h"
#include "tool/timings/mode_text.h"

namespace {

std::uint32_t ValueColumn(const HeaderFacts& header) {
  return header.column + static_cast<std::uint32_t>(header.value.data() - header.text.data());
}

}  // namespace

void CheckHeaderWithoutValue(const HeaderFacts& header, const FileFacts&, Reporter& report) {
  if (header.hasValue) return;
  const bool noEquals = header.text.find('=') == std::string_view::npos;
  Message m;
  m.Quote(WithoutLineEnd(header.text)).Add(" sets no "_static).Add(kHeaderKeyNames[static_cast<int>(header.key)]);
  m.Add(noEquals ? ": it has no \"=\"" : ": nothing follows its \"=\"");
  report.Report(RuleId::kNoValue, Span(header.line, header.column, WithoutLineEnd(header.text).size()), m);
}

void CheckUnclosedQuote(const HeaderFacts& header, const FileFacts&, Reporter& report) {
  if (!header.hasValue || header.value.empty() || header.value.back() != '\n') return;
  Message m;
  m.Add(kHeaderKeyNames[static_cast<int>(header.key)]).Add(" value "_static).Quote(header.value);
  m.Add(" has no closing quote: it keeps the line end"_static);
  // From the opening quote to the line's end.
  const std::uint32_t quote = ValueColumn(header) - 1;
  report.Report(RuleId::kUnclosedQuote, Span(header.line, quote, WithoutLineEnd(header.value).size() + 1), m);
}

void CheckHeaderTrailingBlank(const HeaderFacts& header, const FileFacts&, Reporter& report) {
  if (!header.hasValue || !EndsInBlank(header.value)) return;
  Message m;
  m.Add(kHeaderKeyNames[static_cast<int>(header.key)]).Add(" "_static).Quote(header.value);
  AddEndsInBlanks(m, header.value);
  report.Fix(report.Report(RuleId::kTrailingBlank, TrailingBlanks(header.line, ValueColumn(header), header.value), m),
             "", false);
}

void CheckRepeatedKey(const HeaderFacts& header, const FileFacts&, Reporter& report) {
  if (header.earlierLine == 0) return;
  const char* key = kHeaderKeyNames[static_cast<int>(header.key)];
  Message m;
  m.Add(key).Add(" is given again: this value, "_static).Quote(header.value);
  m.Add(", replaces the one on line "_static)
      .Number(header.earlierLine)
      .Add(", which the reader no longer sees"_static);
  const Diagnostic* d = report.Report(RuleId::kRepeatedKey, Span(header.line, header.column, std::strlen(key)), m);
  report.Note(d, Location(header.earlierLine, header.earlierColumn), NoteId::kFirstDefinition);
}

void CheckBadDefMode(const FileFacts&, const FileFacts& file, Reporter& report) {
  const auto& defMode = file.header[static_cast<int>(HeaderKey::kDefMode)];
  ModeText mode;
  if (!defMode.value || ParseModeText(defMode.value, &mode)) return;
  Message m;
  m.Add("DefMode "_static).Quote(defMode.value).Add(" is not WxH or WxHxR (such as 640x480x60)"_static);
  m.Add(": the utility only needs it present, but check cannot tell which monitors lack a timing for it"_static);
  report.Report(RuleId::kBadDefMode, Span(defMode.line, defMode.column, std::strlen(defMode.value)), m);
}

void CheckUnknownBusType(const FileFacts&, const FileFacts& file, Reporter& report) {
  const auto& bus = file.header[static_cast<int>(HeaderKey::kBusType)];
  if (!bus.value || BusTypeCode(bus.value) != 0) return;
  Message m;
  m.Add("BusType "_static).Quote(bus.value).Add(" is none of "_static);
  for (std::size_t i = 0; i < kBusTypeCount; ++i) m.Add(i ? ", " : "").Add(kBusTypes[i].word);
  m.Add(": Bustype is never written"_static);
  report.Report(RuleId::kUnknownBusType, Span(bus.line, bus.column, std::strlen(bus.value)), m);
}
