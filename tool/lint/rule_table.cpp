#include "tool/lint/rule_table.h"

#include "resdata/catalogue.h"

namespace {

constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

}  // namespace

const Rule kRules[] = {
    {RuleId::kOutOfMemory, "out-of-memory", E, "the machine ran out of memory while reading the file",
     "The reader could not get memory for the file's texts. The dialog then lists the monitors read before that "
     "point.\nRight: close other programs, or check a smaller file.\n",
     nullptr},
    {RuleId::kCannotOpen, "cannot-open", E, "the file is missing, is a folder, or may not be read",
     "The system's reason follows the message. The dialog shows an empty monitor list for such a file, and OK "
     "writes no Crttiming.\nWrong: TQ571RES.DAT in system32 on 64-bit Windows.\nRight: the system directory the "
     "utility is shown: SysWOW64 there.\n",
     nullptr},
    {RuleId::kReadError, "read-error", E, "reading stopped part way",
     "A failing disk, network share or pipe ended the read early; the message says after how many bytes. The "
     "dialog would see a file cut short.\nRight: read the file from a sound copy.\n",
     nullptr},
    {RuleId::kDuplicateMonitor, "duplicate-monitor", E, "a second monitor of the same name, in any case",
     "Monitor names compare with A-Z folded. The reader stops at the second, so the dialog lists only the "
     "monitors before it.\nWrong: [M] Name=VGA ... [M] Name=vga\nRight: give each monitor a name of its own.\n",
     nullptr},
    {RuleId::kDuplicateTiming, "duplicate-timing", E, "a second timing section of the same full name, in any case",
     "Timing names compare whole, with A-Z folded. The reader stops at the second.\nWrong: [T:640x480x60] twice\n"
     "Right: [T:640x480x60] and [T:640x480x72]\n",
     nullptr},
    {RuleId::kDuplicateMode, "duplicate-mode", E, "the same mode text twice in one monitor",
     "A monitor lists each mode text once. The reader stops at the second.\nWrong: Mode=T:640x480x60 twice in one "
     "monitor\nRight: one line per timing\n",
     nullptr},
    {RuleId::kUnknownMonitor, "unknown-monitor", E, "a mode line for a monitor that is not in the catalogue",
     "Only a program that fills the catalogue itself can meet this; a data file cannot.\n", nullptr},
    {RuleId::kUnlinkedMode, "unlinked-mode", E, "a mode text that is no timing's full name",
     "After reading, every mode text must name a timing section by its full name, A-Z folded. The first that does "
     "not stops the load: the dialog lists the monitors, but OK writes no Crttiming.\nWrong: Mode=T:800x60x60\n"
     "Right: Mode=T:800x600x60, with a [T:800x600x60] section\n",
     "the mode text to the timing name suggested (unsafe: the monitor's timings change)"},
    {RuleId::kUnknownSection, "unknown-section", E, "a section header that is neither [M nor [T",
     "Sections begin \"[M\" (a monitor) or \"[T\" (a timing), in upper case. The reader stops at any other.\n"
     "Wrong: [Monitor] or [t:640x480x60]\nRight: [M] or [T:640x480x60]\n",
     nullptr},
    {RuleId::kNoNameLine, "no-name-line", E, "the file ends right after a monitor section's header",
     "A monitor section's first line after [M] is its name line.\nWrong: a file that ends with [M]\n"
     "Right: [M], then Name=Super VGA, then its mode lines\n",
     nullptr},
    {RuleId::kNameWithoutValue, "name-without-value", E, "a monitor's name line has no \"=\" value",
     "The line after [M] gives the monitor's name after its \"=\".\nWrong: Super VGA\nRight: Name=Super VGA\n",
     nullptr},
    {RuleId::kBodyTooLong, "body-too-long", E, "a timing body of 5,120 bytes or more",
     "A timing body, with its line ends, holds at most 5,119 bytes. The reader stops at a longer one.\nRight: "
     "fourteen values and a few comments.\n",
     nullptr},
    {RuleId::kMissingDefMode, "missing-defmode", E, "the required DefMode key is nowhere in the file",
     "DefMode must stand outside the sections, at the start of its line. Without it the file does not load: the "
     "dialog lists its monitors, but OK writes no Crttiming.\nWrong:  DefMode=640x480x60 (leading blank)\n"
     "Right: DefMode=640x480x60\n",
     nullptr},
    {RuleId::kMissingMemSize, "missing-memsize", E, "the required MemSize key is nowhere in the file",
     "MemSize must stand outside the sections, at the start of its line. Without it the file does not load.\n"
     "Wrong: MemSze=2\nRight: MemSize=2\n",
     nullptr},
    {RuleId::kTooFewValues, "too-few-values", W, "a timing body with fewer than fourteen values",
     "A record needs fourteen values; the commit never takes a timing with fewer, and the driver gets no "
     "Crttiming for it.\nWrong: a body that stops after the vertical total\nRight: all fourteen, the last the "
     "vertical polarity\n",
     nullptr},
    {RuleId::kUnrenamedTiming, "unrenamed-timing", W, "a timing name not of the form T:WxHxR",
     "After reading, a timing is known by what lies between its first colon and its last lower-case x. A name "
     "without that shape keeps its full name and never matches a resolution.\nWrong: [T:640X480X60]\n"
     "Right: [T:640x480x60]\n",
     nullptr},
    {RuleId::kRefreshMismatch, "refresh-mismatch", W, "the refresh rate in a timing's name is not its value 8",
     "The commit tests value 8 against the driver's default rate, not the name: the timing is taken, or not, for "
     "the rate its body gives.\nWrong: [T:640x480x72] with =60 as value 8\nRight: the name and value 8 agree\n",
     nullptr},
    {RuleId::kUnusedTiming, "unused-timing", W, "no mode line names the timing",
     "A timing that no monitor lists is never written.\nRight: list it in a monitor with Mode=T:..., or remove "
     "it.\n",
     nullptr},
    {RuleId::kEmptyMonitor, "empty-monitor", W, "a monitor section without mode lines",
     "The dialog lists the monitor, but OK finds no timing for it: the driver gets no Crttiming.\nWrong: an empty "
     "line right after Name=...\nRight: the mode lines straight after the name line\n",
     nullptr},
    {RuleId::kCommentAsMode, "comment-as-mode", W, "a \";\" line inside a monitor section",
     "Inside a monitor section every line with a value is a mode line, comments too; such a mode then names no "
     "timing.\nWrong: ;Mode=T:800x600x60\nRight: move the comment before [M]\n",
     nullptr},
    {RuleId::kEqualsInComment, "equals-in-comment", W, "a comment line in a timing body that holds \"=\"",
     "In a body every line with \"=\" is a value, comments too: every value after it shifts by one.\nWrong: "
     "; HBackPorch=48\nRight: ; HBackPorch 48\n",
     "the comment's \"=\" to \":\" (unsafe: the values after it move back)"},
    {RuleId::kUnknownBusType, "unknown-bus-type", W, "a BusType that is none of OPTI, VESA, PCI",
     "The commit writes Bustype only for a known bus; for any other text it leaves the value as it was.\n"
     "Wrong: BusType=ISA\nRight: BusType=PCI\n",
     nullptr},
    {RuleId::kTrailingBlank, "trailing-blank", W, "a value that ends in blanks, which the value keeps",
     "Values keep their trailing blanks: a name \"Vga \" is another name than \"Vga\", and a mode text with a "
     "blank names no timing.\nRight: end the line after the value.\n",
     "drop the blanks (unsafe: the value changes)"},
    {RuleId::kIgnoredLine, "ignored-line", W, "a line outside the sections that the reader skips",
     "Outside the sections only comments (\";\"), section headers and the four keys count; the reader skips "
     "anything else, and a key or header indented by blanks too.\nWrong:  MemSize=2\nRight: MemSize=2\n",
     "drop the leading blanks before a header key or a section header; a misspelt key to the key suggested (unsafe: "
     "the key then counts)"},
    {RuleId::kByteOrderMark, "byte-order-mark", W, "the file starts with a UTF-8 byte-order mark",
     "The reader sees the mark as the first characters of line 1, which then is no key or header.\nRight: save "
     "the file without a byte-order mark.\n",
     "drop the byte-order mark"},
    {RuleId::kLongLine, "long-line", W, "a line of 255 characters or more, read in pieces",
     "The reader takes a line in pieces of 255 characters, each read as a line of its own.\nRight: keep lines "
     "shorter than 255 characters.\n",
     nullptr},
    {RuleId::kAfterEndMark, "after-end-mark", W, "text after a Ctrl-Z",
     "A Ctrl-Z ends the file for the reader: "
     "nothing after it is read.\nRight: remove the Ctrl-Z, or what follows it.\n",
     nullptr},
    {RuleId::kBadNumber, "bad-number", W, "a timing value that does not read whole as its number",
     "A value reads as far as it is a number; the record gets what was read.\nWrong: =25,175\nRight: =25.175\n",
     "a decimal comma in the pixel clock to a point (unsafe: the record changes)"},
    {RuleId::kBadPolarity, "bad-polarity", W, "a polarity that is neither positive nor negative",
     "Values 7 and 14 are 1 when their first eight characters read \"positive\", in any case, and 0 otherwise.\n"
     "Wrong: =negativ\nRight: =negative\n",
     nullptr},
    {RuleId::kNoDefaultMode, "no-default-mode", W, "a monitor with no timing the commit accepts for the file's DefMode",
     "On a driver whose default mode is the file's DefMode, OK writes no Crttiming for this monitor.\nRight: give "
     "the monitor a timing of that resolution and rate.\n",
     nullptr},
    {RuleId::kUtf8Text, "utf8-text", W, "a monitor name written in UTF-8, which the dialog shows garbled",
     "The dialog shows 8-bit text in the system's code page, where UTF-8 appears as two characters for one.\n"
     "Right: save the file in the system's code page (Windows-1252 on a Western system).\n",
     nullptr},
    {RuleId::kNoValue, "no-value", W, "a header or mode line without a value",
     "A key or mode line needs \"=\" and a value; without one it sets nothing.\nWrong: MemSize\nRight: MemSize=2\n",
     nullptr},
    {RuleId::kCutOffLine, "cut-off-line", W, "a last mode or body line without its line end, not taken",
     "The reader drops the file's last line when it is a mode or body line without a line end.\nRight: end the "
     "file with a line end.\n",
     "end the last line in the file's own line-end style"},
    {RuleId::kUnclosedQuote, "unclosed-quote", W, "a quoted header value without its closing quote",
     "A value that opens a quote keeps everything to its closing quote; without one it keeps the line end.\n"
     "Wrong: BusType=\"PCI\nRight: BusType=\"PCI\"\n",
     nullptr},
    {RuleId::kNoSuchTiming, "no-such-timing", W,
     "a mode text that names no timing, in a file that fails before the link",
     "The file stops loading before its mode lines are linked; once that is mended, this mode line would stop "
     "it.\nWrong: Mode=T:800x60x60\nRight: Mode=T:800x600x60, with a [T:800x600x60] section\n",
     "the mode text to the timing name suggested (unsafe: the monitor's timings change)"},
    {RuleId::kLineEnds, "line-ends", W, "line ends of CR CR LF, or of CR alone",
     "The reader ends a line at LF and reads CR LF as LF. A CR before CR LF stays at the end of the line, in "
     "names and mode texts; a file of CR alone is one long line to it. The message says what the reader sees.\n"
     "Right: save the file with CR LF (or LF) line ends.\n",
     "make CR CR LF line ends CR LF"},
    {RuleId::kUnendedSection, "unended-section", W, "a section header on the line after a section's last line",
     "Only an empty line ends a section: a header on the next line is read as one of the section's lines, and "
     "every line of its own section with it.\nWrong: Mode=T:640x480x60 then [T:640x480x60] on the next line\n"
     "Right: an empty line between them\n",
     nullptr},
    {RuleId::kNameSizeMismatch, "name-size-mismatch", W, "a timing named for another size than its body's",
     "The commit chooses a timing by the size in its name, and the driver gets the body's values: the two must "
     "agree.\nWrong: [T:800x600x60] with =768 as value 9 (the vertical active lines)\nRight: =600\n",
     nullptr},
    {RuleId::kTotalMismatch, "total-mismatch", W, "a total that is not the sum of active, porches and sync",
     "Values 6 and 13 are the horizontal and vertical totals: active + front porch + sync + back porch.\n"
     "Wrong: =640 =16 =96 =48 then =880\nRight: =800\n",
     nullptr},
    {RuleId::kClockRefreshMismatch, "clock-refresh-mismatch", W,
     "a pixel clock and totals that give another refresh rate than value 8",
     "The rate the monitor sees is the clock over both totals. More than 1 Hz from value 8 is warned of: the "
     "standard 640x480 body, 25.175 MHz over 800 x 525, gives 59.94 Hz and passes for 60.\nWrong: =31.5 with "
     "800 x 525 and =60\nRight: =25.175\n",
     nullptr},
    {RuleId::kTooManyValues, "too-many-values", W, "a timing body with more than fourteen values",
     "A record takes fourteen values; every \"=\" after the fourteenth is never read.\nRight: fourteen values, "
     "comments without \"=\".\n",
     nullptr},
    {RuleId::kNoMonitor, "no-monitor", W, "a file that loads with no monitor",
     "The dialog's list is empty, and OK can never be chosen with a monitor.\nRight: at least one [M] section.\n",
     nullptr},
    {RuleId::kEmptyName, "empty-name", W, "a monitor whose name is empty",
     "The dialog lists an empty line for it, and OK refuses an empty monitor.\nWrong: Name=\nRight: Name=Super "
     "VGA\n",
     nullptr},
    {RuleId::kNulInLine, "nul-in-line", W, "a NUL byte in a line, which ends the line's text",
     "Everything after a NUL on its line is not seen by the reader.\nRight: remove the NUL; save the file as "
     "text.\n",
     nullptr},
    {RuleId::kBadDefMode, "bad-defmode", W, "a DefMode that is not WxH or WxHxR",
     "The utility only needs DefMode to be present, but check cannot tell which timings the default mode takes.\n"
     "Wrong: DefMode=640*480\nRight: DefMode=640x480x60\n",
     nullptr},
    {RuleId::kNegativeCount, "negative-count", W, "a negative number where the record needs a width or a count",
     "Values 2 to 6 and 9 to 13 are pixels and lines; a negative one becomes a huge unsigned word.\nWrong: "
     "=-128\nRight: =128\n",
     nullptr},
    {RuleId::kForeignComment, "foreign-comment", W, "a mode line that is a comment in another style (# or //)",
     "Only \";\" begins a comment, and not even that inside a monitor section: a \"#\" or \"//\" line with \"=\" "
     "there adds a mode.\nWrong: # Mode=T:640x480x60\nRight: move the comment before [M], as ; Mode ...\n",
     nullptr},
    {RuleId::kNonstandardTiming, "nonstandard-timing", W,
     "a timing of a standard mode whose body is not the standard's",
     "Off unless asked for (check --warn nonstandard-timing). A timing whose size and rate are in the VESA DMT "
     "list, or whose header comment names a standard (as tq571res timing writes it: \"; CVT, 59.86 Hz\"), is "
     "held against that standard, value by value.\nRight: tq571res timing 800x600x60 writes the standard's "
     "section.\n",
     nullptr, true},
};

const std::size_t kRuleCount = sizeof kRules / sizeof kRules[0];
static_assert(sizeof kRules / sizeof kRules[0] == kRuleSlots, "one row per rule");

const Rule& RuleOf(RuleId id) { return kRules[static_cast<std::size_t>(id)]; }

const Rule* FindRule(std::string_view code) {
  for (const Rule& rule : kRules) {
    if (code == rule.code) return &rule;
  }
  return nullptr;
}

namespace {

struct LoadFailureRow {
  const LoadReason* reason;
  RuleId rule;
};

constexpr LoadFailureRow kLoadFailureRules[] = {
    {&load_reason::kOutOfMemory, RuleId::kOutOfMemory},
    {&load_reason::kCannotOpen, RuleId::kCannotOpen},
    {&load_reason::kDuplicateMonitor, RuleId::kDuplicateMonitor},
    {&load_reason::kDuplicateTiming, RuleId::kDuplicateTiming},
    {&load_reason::kDuplicateMode, RuleId::kDuplicateMode},
    {&load_reason::kUnknownMonitor, RuleId::kUnknownMonitor},
    {&load_reason::kUnlinkedMode, RuleId::kUnlinkedMode},
    {&load_reason::kUnknownSection, RuleId::kUnknownSection},
    {&load_reason::kNoNameLine, RuleId::kNoNameLine},
    {&load_reason::kNameWithoutValue, RuleId::kNameWithoutValue},
    {&load_reason::kBodyTooLong, RuleId::kBodyTooLong},
    {&load_reason::kMissingDefMode, RuleId::kMissingDefMode},
    {&load_reason::kMissingMemSize, RuleId::kMissingMemSize},
};

}  // namespace

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      break;
  }
  return "note";
}

const Rule* RuleOfLoadFailure(const LoadReason& reason) {
  for (const LoadFailureRow& row : kLoadFailureRules) {
    if (row.reason == &reason) return &RuleOf(row.rule);
  }
  return nullptr;
}
