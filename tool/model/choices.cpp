#include "tool/model/choices.h"

#include <cstring>

#include "common/text_number.h"
#include "settings/stored_choices.h"
#include "tool/model/catalogue_view.h"
#include "tool/text/text_form.h"

namespace {

// "1, 2, 3 or 4": the values as the options take them.
std::string OneOf(const ChoiceList& list, int base) {
  std::string text;
  for (std::size_t i = 0; i < list.count; ++i) {
    if (i != 0) text += i + 1 == list.count ? " or " : ", ";
    text += base == kHex ? Printf("%08lX", static_cast<unsigned long>(list.values[i].value))
                         : Printf("%lu", static_cast<unsigned long>(list.values[i].value));
  }
  return text;
}

}  // namespace

ChoiceOptions ChoicesOf(const ParsedArguments& arguments) {
  return ChoiceOptions{arguments.Value("--monitor"), arguments.Value("--memsize"), arguments.Value("--membase"),
                       arguments.Value("--font", "small")};
}

bool CheckChoiceSyntax(const ChoiceOptions& o, std::string* why) {
  std::uint32_t value;
  if (!o.memsize.empty() && !ReadWholeNumber(o.memsize, kDecimal, &value)) {
    *why = "--memsize: " + Quoted(o.memsize) + " is not a decimal number; give " + OneOf(kMemorySizeChoices, kDecimal);
    return false;
  }
  if (!o.membase.empty() && !ReadWholeNumber(o.membase, kHex, &value)) {
    *why = "--membase: " + Quoted(o.membase) + " is not a hexadecimal number; give " + OneOf(kMemoryBaseChoices, kHex);
    return false;
  }
  return true;
}

bool MakeSelections(const Catalogue& catalogue, const ChoiceOptions& o, Selections* selections, std::string* refusal) {
  *selections = Selections{0, 0, 0, {}};
  std::string missing;
  auto refuse = [&missing](const std::string& what) { missing += (missing.empty() ? "" : "; ") + what; };

  const MonitorEntry* monitor = o.monitor.empty() ? nullptr : FindMonitorArgument(catalogue, o.monitor);
  if (o.monitor.empty()) {
    refuse("no monitor (--monitor NAME)");
  } else if (!monitor) {
    refuse(NoMonitorNamed(catalogue, o.monitor));
  } else {
    std::strncpy(selections->monitorType, monitor->name, kLongestMonitorType);
  }

  std::uint32_t value = 0;
  if (o.memsize.empty()) {
    refuse("no memory size (--memsize " + OneOf(kMemorySizeChoices, kDecimal) + ")");
  } else if (ReadWholeNumber(o.memsize, kDecimal, &value) && FindChoice(kMemorySizeChoices, value)) {
    selections->memorySizeCode = value;
  } else {
    refuse("--memsize " + o.memsize + " is none of " + OneOf(kMemorySizeChoices, kDecimal));
  }

  if (o.membase.empty()) {
    refuse("no memory base (--membase " + OneOf(kMemoryBaseChoices, kHex) + ")");
  } else if (ReadWholeNumber(o.membase, kHex, &value) && FindChoice(kMemoryBaseChoices, value)) {
    selections->memoryBase = value;
  } else {
    refuse("--membase " + o.membase + " is none of " + OneOf(kMemoryBaseChoices, kHex));
  }

  // The font is named by its button's text, in any case.
  const ChoiceValue* font = nullptr;
  std::string fonts;
  for (std::size_t i = 0; i < kFontSizeChoices.count; ++i) {
    const ChoiceValue& choice = kFontSizeChoices.values[i];
    if (EqualsIgnoreCase(o.font, choice.text)) font = &choice;
    fonts += i == 0 ? "neither " : " nor ";
    for (const char* c = choice.text; *c; ++c) fonts += static_cast<char>(AsciiToLower(static_cast<unsigned char>(*c)));
  }
  if (font) {
    selections->fontSize = font->value;
  } else {
    refuse("--font " + o.font + " is " + fonts);
  }

  if (missing.empty()) return true;
  *refusal = missing;
  return false;
}
