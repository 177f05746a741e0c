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

// The font named by its button's text, in any case.
bool FontOf(const std::string& text, std::uint32_t* fontSize, std::string* why) {
  std::string fonts;
  for (std::size_t i = 0; i < kFontSizeChoices.count; ++i) {
    const ChoiceValue& choice = kFontSizeChoices.values[i];
    if (EqualsIgnoreCase(text, choice.text)) {
      *fontSize = choice.value;
      return true;
    }
    fonts += i == 0 ? "neither " : " nor ";
    for (const char* c = choice.text; *c; ++c) fonts += static_cast<char>(AsciiToLower(static_cast<unsigned char>(*c)));
  }
  *why = "--font " + text + " is " + fonts;
  return false;
}

}  // namespace

ChoiceOptions ChoicesOf(const ParsedArguments& arguments) {
  return ChoiceOptions{arguments.Value("--monitor"), arguments.Value("--memsize"), arguments.Value("--membase"),
                       arguments.Value("--font")};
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

  std::string why;
  if (!FontOf(o.font.empty() ? std::string("small") : o.font, &selections->fontSize, &why)) refuse(why);

  if (missing.empty()) return true;
  *refusal = missing;
  return false;
}

bool PresetSelections(const Catalogue& catalogue, const ChoiceOptions& o, const Selections& stored,
                      Selections* selections, std::string* refusal) {
  *selections = stored;
  std::string refused;
  auto refuse = [&refused](const std::string& what) { refused += (refused.empty() ? "" : "; ") + what; };
  if (!o.monitor.empty()) {
    if (const MonitorEntry* monitor = FindMonitorArgument(catalogue, o.monitor)) {
      std::memset(selections->monitorType, 0, sizeof selections->monitorType);
      std::strncpy(selections->monitorType, monitor->name, kLongestMonitorType);
    } else {
      refuse(NoMonitorNamed(catalogue, o.monitor));
    }
  }
  std::uint32_t value = 0;
  if (!o.memsize.empty()) {
    if (ReadWholeNumber(o.memsize, kDecimal, &value) && FindChoice(kMemorySizeChoices, value)) {
      selections->memorySizeCode = value;
    } else {
      refuse("--memsize " + o.memsize + " is none of " + OneOf(kMemorySizeChoices, kDecimal));
    }
  }
  if (!o.membase.empty()) {
    if (ReadWholeNumber(o.membase, kHex, &value) && FindChoice(kMemoryBaseChoices, value)) {
      selections->memoryBase = value;
    } else {
      refuse("--membase " + o.membase + " is none of " + OneOf(kMemoryBaseChoices, kHex));
    }
  }
  std::string why;
  if (!o.font.empty() && !FontOf(o.font, &selections->fontSize, &why)) refuse(why);
  if (!refused.empty()) {
    *refusal = refused;
    return false;
  }
  // OK's own test, over what the dialog would show.
  std::string unset;
  if (selections->monitorType[0] == '\0') unset += " a monitor (--monitor NAME)";
  if (selections->memorySizeCode == 0) {
    unset += (unset.empty() ? " " : ", ") + std::string("a memory size (--memsize ") +
             OneOf(kMemorySizeChoices, kDecimal) + ")";
  }
  if (selections->memoryBase == 0) {
    unset +=
        (unset.empty() ? " " : ", ") + std::string("a memory base (--membase ") + OneOf(kMemoryBaseChoices, kHex) + ")";
  }
  if (unset.empty()) return true;
  *refusal =
      std::string("OK would say \"") + kIncompleteMessage + "\": the key stores, and the options give, no" + unset;
  return false;
}
