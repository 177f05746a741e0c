/*
 * Declares the options that stand for the dialog's choices and turns their texts into the
 * Selections that a commit takes. AddChoiceOptions lets the parser reject texts that are not
 * numbers at all, and MakeSelections later checks the values against the dialog's own radio groups
 * and the monitor against the loaded data file. The data file therefore has to be loaded between
 * the two calls.
 */
#include "tool/choices.h"

#include <charconv>
#include <cstring>

#include "app/presets.h"
#include "common/text_number.h"
#include "tool/commands.h"
#include "tool/output.h"
#include "tool/text_form.h"

namespace {

// What OK reads back from the monitor display: at most 254 characters.
constexpr std::size_t kDisplayReadBack = kMonitorTypeSize - 2;

std::string AllowedTexts(const RadioGroup& group) {
  std::string list;
  for (std::size_t i = 0; i < group.count; ++i) list += std::string(i ? ", " : "") + group.buttons[i].text;
  return list;
}

// Accepts the whole text or nothing: signs, spaces, trailing characters and values above 32 bits
// all fail. In base 16 a leading 0x is skipped if digits can follow, so "0xC0000000" and
// "C0000000" are equal, while "0x" alone fails at the x. After a failure *value may still have
// changed, as "12ab" stores 12.
bool ParseNumber(const std::string& text, int base, std::uint32_t* value) {
  const char* first = text.c_str();
  const char* last = first + text.size();
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) first += 2;
  const auto [stop, error] = std::from_chars(first, last, *value, base);
  return error == std::errc() && stop == last && first != last;
}

// An empty string tells the parser that the text is valid; otherwise the string is the error
// message. The pointer what is kept for later calls, so it must point to text that stays alive,
// such as a literal.
CLI::Validator NumberValidator(int base, const char* what) {
  return CLI::Validator(
      [base, what](std::string& text) {
        std::uint32_t value;
        return ParseNumber(text, base, &value) ? std::string() : std::string("not ") + what + ": " + text;
      },
      "", what);
}

}  // namespace

void AddChoiceOptions(CLI::App* command, ChoiceOptions& o) {
  command->add_option("--monitor", o.monitor, "The monitor, one of the data file's, as the dialog would commit it");
  command->add_option("--memsize", o.memsize, "Memory size in megabytes: 1, 2, 3 or 4")
      ->type_name("1|2|3|4")
      ->check(NumberValidator(10, "a decimal number"));
  command->add_option("--membase", o.membase, "Memory base: C0000000, D0000000 or E0000000")
      ->type_name("C0000000|D0000000|E0000000")
      ->check(NumberValidator(16, "a hexadecimal number"));
  command->add_option("--font", o.font, "Font size: small (the default, as OK commits it) or big")
      ->type_name("small|big");
}

bool MakeSelections(const ChoiceOptions& o, Selections* selections, std::string* refusal) {
  *selections = Selections{0, 0, 0, {}};
  // Problems are collected instead of returned at the first one, so the user sees all of them in
  // one message, separated by semicolons. On failure *selections may be partly filled and must not
  // be committed.
  std::string missing;
  auto refuse = [&missing](const std::string& what) { missing += (missing.empty() ? "" : "; ") + what; };

  const MonitorEntry* monitor = o.monitor.empty() ? nullptr : FindMonitorArgument(o.monitor);
  if (o.monitor.empty()) {
    refuse("no monitor (--monitor NAME)");
  } else if (!monitor) {
    refuse("no monitor of the data file is named " + Quoted(o.monitor) +
           (FirstMonitor() ? "; the nearest: " + NearestMonitorNames(o.monitor) : "; it lists none"));
  } else {
    // The name is copied as the data file spells it, not as it was typed. A longer name is cut at
    // 254 characters, and the zeros set above supply the end of the string.
    std::strncpy(selections->monitorType, monitor->name, kDisplayReadBack);
  }

  std::uint32_t value = 0;
  if (o.memsize.empty()) {
    // The lookup runs only if the number was parsed, so it never sees the value left from another
    // option. A number such as 5 passes the parser's check and is refused here, because no button
    // has it.
    refuse("no memory size (--memsize " + AllowedTexts(kMemorySizeGroup) + ")");
  } else if (ParseNumber(o.memsize, 10, &value) && FindButton(kMemorySizeGroup, value)) {
    selections->memorySizeCode = value;
  } else {
    refuse("--memsize " + o.memsize + " is none of 1, 2, 3, 4");
  }

  if (o.membase.empty()) {
    refuse("no memory base (--membase " + AllowedTexts(kMemoryBaseGroup) + ")");
  } else if (ParseNumber(o.membase, 16, &value) && FindButton(kMemoryBaseGroup, value)) {
    selections->memoryBase = value;
  } else {
    refuse("--membase " + o.membase + " is none of " + AllowedTexts(kMemoryBaseGroup));
  }

  // The texts are compared without regard to case, and an empty font is refused like any other
  // unknown word.
  if (EqualsIgnoreCase(o.font, "small")) {
    selections->fontSize = 0;
  } else if (EqualsIgnoreCase(o.font, "big")) {
    selections->fontSize = 1;
  } else {
    refuse("--font " + o.font + " is neither small nor big");
  }

  if (missing.empty()) return true;
  *refusal = std::string(kIncompleteMessage) + ": " + missing;
  return false;
}
