// check's warnings and explained errors, and record's explanations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/heap.h"
#include "resdata/catalogue.h"
#include "resdata/line_source.h"
#include "resdata/reader.h"
#include "tests/catalogue_dump.h"
#include "tests/lint_texts.h"
#include "tests/tool_run.h"
#include "tool/lint/lint.h"
#include "tool/lint/message.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/lint/rule_table.h"
#include "tool/lint/timing_values.h"

namespace {

// Counts overlapping matches too, since each search resumes one character after the last hit: "aa"
// is found twice in "aaa". An empty part would match at every position and once more at the end,
// so "ab" would give 3.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each code once, each row where its id says, so that RuleOf is the row.
TEST(RuleTable, OneRowPerCodeInIdOrderAndEveryLoadFailureHasOne) {
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    // The id doubles as the index into the table, so a row put in out of order fails here at its
    // own position.
    EXPECT_EQ(static_cast<std::size_t>(kRules[i].id), i) << kRules[i].code;
    // Compares addresses, not text: one code can lead to only one row, so a second row with the
    // same code would fail even if its text were identical.
    EXPECT_EQ(FindRule(kRules[i].code), &kRules[i]) << kRules[i].code;
    // A note is not a rule of its own. It hangs under another diagnostic and carries that one's
    // code, as the "first defined here" note does in the JSON test below.
    EXPECT_NE(kRules[i].severity, Severity::kNote) << kRules[i].code;
    const std::string explanation = kRules[i].explanation;
    EXPECT_EQ(explanation.back(), '\n') << kRules[i].code;
  }
  // Every reason the reader fails with, but one no data file can cause.
  for (const LoadReason* reason : load_reason::kAll) {
    // A load failure finds its rule through the reason object. The checks below then tie that row
    // to the reason's short name, so the two ways to a rule cannot drift apart.
    const Rule* rule = RuleOfLoadFailure(*reason);
    if (reason == &load_reason::kNoFailure || reason == &load_reason::kUnknownMonitor) {
      EXPECT_EQ(rule, nullptr) << reason->code;
      continue;
    }
    // An assertion, not an expectation, because the severity is read through this pointer two
    // steps on.
    ASSERT_NE(rule, nullptr) << reason->code;
    EXPECT_EQ(rule, FindRule(reason->code)) << "the row of the reason is the row of its short name";
    EXPECT_EQ(rule->severity, Severity::kError) << reason->code;
  }
}

// A warning's old name answers in --no-warn, --warn and explain, and names the new one.
// A message kept as parts reads as the text written out at once would.
std::string TextOf(const Message& m) {
  // Takes a message through its stored form: KeptSize gives the bytes needed, Keep fills them, and
  // MessageTextOf rebuilds the text from them alone. The length it returns is used for the string,
  // and both arguments are evaluated before the string is built, so the buffer is already filled
  // when it is copied.
  std::vector<unsigned char> kept(m.KeptSize());
  m.Keep(kept.data());
  char text[kMessageSize];
  return std::string(text, MessageTextOf(kept.data(), text));
}

// Mixes every kind of part in one message: literals kept by reference, quoted text, numbers, a
// mutable array, a string view and another message. The expected text shows the order of the calls
// kept, with the appended message's parts at the end.
TEST(Message, ItsPartsReadAsTheTextWrittenAtOnce) {
  // Overwritten after it has been added, to show that the message holds the letters it had at the
  // time of the call.
  char changing[8] = "abc";
  Message inner;
  inner.Add("inner "_static).Number(7);
  {
    // A constant array of its own is copied too: only a literal is kept by reference.
    const char local[] = "local";
    // The array's life ends with this block, before the message is appended or turned into text,
    // so a mere pointer to it would dangle by then.
    inner.Add(local);
  }
  Message m;
  // Quote takes 8-bit text and the result is UTF-8: the single byte E9 comes out as the two bytes
  // C3 A9. The plain parts around it are ASCII and come out as they went in.
  m.Add("mode "_static)
      .Quote("caf\xE9")
      .Add(" x"_static)
      .Number(-12)
      .Add(changing)
      .Add(std::string_view("+v"))
      .Append(inner);
  std::strcpy(changing, "xyz");  // an array is copied, not referred to
  EXPECT_EQ(TextOf(m), "mode \"caf\xC3\xA9\" x-12abc+vinner 7local");
  Message extremes;
  // The two ends of the range need care: the magnitude of LLONG_MIN is one more than LLONG_MAX, so
  // it cannot simply be negated as a long long. Zero must still give one digit.
  extremes.Number(LLONG_MIN).Add(" "_static).Number(LLONG_MAX).Add(" "_static).Number(0);
  EXPECT_EQ(TextOf(extremes), "-9223372036854775808 9223372036854775807 0");

  // More parts than the room holds: put together so far, and going on.
  Message many;
  // The 900 single blanks are many parts but little text: with the three characters of the quoted
  // q the result is 903 characters, and none may be lost or put out of order when the room for
  // parts runs out.
  for (int i = 0; i < 900; ++i) many.Add(" "_static);
  many.Quote("q");
  EXPECT_EQ(TextOf(many), std::string(900, ' ') + "\"q\"");
  // Past the message's length: cut as the text is, a quote still closed.
  Message cut;
  // Each number is 6 characters, so 600 of them make 3600. The text stops at kMessageSize - 1
  // characters, one short of the buffer, even if that falls in the middle of a number.
  for (int i = 0; i < 600; ++i) cut.Number(-12345);
  std::string expected;
  for (int i = 0; i < 600; ++i) expected += "-12345";
  EXPECT_EQ(TextOf(cut), expected.substr(0, kMessageSize - 1));
  Message longQuote;
  longQuote.Add("x"_static).Quote(std::string(3000, 'a'));
  char atOnce[kMessageSize] = "x";
  // Writes the same quotation straight into a buffer, starting at offset 1 behind the "x". The
  // returned length counts from the start of the buffer, so it covers the "x" as well. Kept parts
  // and direct writing must cut the long text at the same place.
  const std::size_t atOnceLength = AppendQuoted(atOnce, 1, kMessageSize, std::string(3000, 'a'));
  EXPECT_EQ(TextOf(longQuote), std::string(atOnce, atOnceLength));
  EXPECT_EQ(TextOf(longQuote).back(), '"');
}

TEST(Explain, AWarningsOldNameStillAnswers) {
  // The second monitor repeats the name A, so the file fails to load whatever is quieted. The mode
  // line of the first names a timing that does not exist, which gives the warning whose old name
  // is tried here.
  const std::string file = WriteScratchFile(
      "old_warning_name.dat", "DefMode=640x480x60\nMemSize=2\n[M]\nName=A\nMode=T:1x1x1\n\n[M]\nName=A\n");
  ASSERT_NE(Tool({"check", file}).out.find("[no-such-timing]"), std::string::npos);
  // unlinked-mode is also the code of an error today, and an error's code after --no-warn is
  // normally refused with exit code 2. Here the old warning name wins: the option is accepted, the
  // warning goes, and the exit code is 1 for the failed load.
  const ToolRun quiet = Tool({"check", "--no-warn", "unlinked-mode", file});
  EXPECT_EQ(quiet.code, 1);  // the file still does not load
  EXPECT_EQ(quiet.out.find("[no-such-timing]"), std::string::npos) << quiet.out;
  // The whole of the error output is compared, so the note about the new name must appear once and
  // with nothing beside it.
  EXPECT_EQ(quiet.err, "tq571res: note: --no-warn unlinked-mode: the warning is now named no-such-timing\n");
  const ToolRun explained = Tool({"explain", "unlinked-mode"});
  // Position 0 means that the output begins with this heading. The same word has two meanings, and
  // the current one must come before the remark on the old one.
  EXPECT_EQ(explained.out.find("unlinked-mode (error): "), 0u) << "the code of today comes first";
  EXPECT_NE(explained.out.find("\nThe warning once named unlinked-mode is now no-such-timing"), std::string::npos)
      << explained.out;
  for (std::size_t i = 0; i < kRuleAliasCount; ++i) {
    const Rule& rule = RuleOf(kRuleAliases[i].rule);
    EXPECT_EQ(rule.severity, Severity::kWarning) << kRuleAliases[i].code << ": only a warning can be quieted";
  }
}

// Every code, errors too, says what it checks and why, with a wrong and a
// right example and its fix; a header that reads as a monitor's is never the wrong one.
TEST(Explain, EveryCodeHasItsExamplesAndItsFix) {
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const std::string code = kRules[i].code;
    SCOPED_TRACE(code);
    const std::string out = Tool({"explain", code}).out;
    // The first empty line divides the heading from the body, and the length of the explanation is
    // measured from there.
    const std::size_t body = out.find("\n\n");
    ASSERT_NE(body, std::string::npos) << out;
    // Requires more than 60 characters between the empty line and the wrong example, so that a
    // rule cannot go straight to its examples without an explanation.
    EXPECT_GT(out.find("\nWrong: ") - body, 60u) << "what it checks and why, before the examples: " << out;
    EXPECT_NE(out.find("\nRight: "), std::string::npos) << out;
    EXPECT_NE(out.find("\nFix: "), std::string::npos) << out;
  }
  const std::string section = Tool({"explain", "unknown-section"}).out;
  // Cuts out just the wrong example, from its label up to the label of the right one. "[Monitor]"
  // may well stand elsewhere in the explanation, since a header beginning with "[M" is read as a
  // monitor's.
  const std::string wrong =
      section.substr(section.find("\nWrong: "), section.find("\nRight: ") - section.find("\nWrong: "));
  EXPECT_EQ(wrong.find("[Monitor]"), std::string::npos) << wrong;
}

// The limits that explain states in words are the reader's and the checks' own.
TEST(Explain, StatesTheLimitsTheCodeHolds) {
  // The expected wording is built from the reader's constant, so changing the limit without the
  // explanation, or the reverse, fails here. The same is done below with the two refresh limits.
  const std::string piece = std::to_string(kLongestPiece);
  const std::string longLine = RuleExplanation(RuleOf(RuleId::kLongLine));
  EXPECT_NE(longLine.find("a line of " + piece + " characters or more"), std::string::npos) << longLine;
  EXPECT_NE(longLine.find("in pieces of " + piece + " characters"), std::string::npos) << longLine;
  const std::string range = RuleExplanation(RuleOf(RuleId::kRefreshOutOfRange));
  EXPECT_NE(range.find("outside " + std::to_string(kLowestRefresh) + " to " + std::to_string(kHighestRefresh) + " Hz"),
            std::string::npos)
      << range;
  EXPECT_NE(range.find("above " + std::to_string(kHighestRefresh) + " Hz"), std::string::npos) << range;
}

TEST(Explain, ListsEveryCodeAndExplainsOne) {
  ToolRun run = Tool({"explain"});
  EXPECT_EQ(run.code, 0);
  // One line for each rule and nothing else: a heading, a footer or an explanation that wrapped
  // would change the count of line ends.
  EXPECT_EQ(Count(run.out, "\n"), kRuleCount);
  // The severity starts 24 characters in: "long-line" has 9 and is followed by 15 blanks, while
  // "clock-refresh-mismatch" has 22 and is followed by 2. A longer code would shift the column for
  // all rows.
  EXPECT_NE(run.out.find("long-line               warning  a line of 255 characters or more, read in pieces\n"),
            std::string::npos)
      << run.out;
  // One column for the severities, beside the longest code.
  EXPECT_NE(run.out.find("\nclock-refresh-mismatch  warning  "), std::string::npos) << run.out;
  run = Tool({"explain", "byte-order-mark"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.find("byte-order-mark (warning): the file starts with a UTF-8 byte-order mark\n\n"), 0u);
  EXPECT_NE(run.out.find("\nFix: drop the byte-order mark (safe: the commit writes the same); check --fix makes it.\n"),
            std::string::npos)
      << run.out;
  // One letter short of a real code, so a suggestion is offered. A code that does not exist is a
  // usage mistake and gives exit code 2, apart from the 1 that a file with findings gives.
  run = Tool({"explain", "long-lin"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "tq571res explain: no code 'long-lin'; did you mean 'long-line'? (see 'tq571res explain "
            "--help')\n");
  // This code exists, but belongs to an error. It must be refused with its own message and not be
  // silently accepted, or a user would believe that the error was switched off.
  run = CheckLines({"check", "--no-warn", "missing-memsize", FixturePath("sample.dat")});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("'missing-memsize' is an error's code: errors are always reported"), std::string::npos)
      << run.err;
}

TEST(Check, CleanFilesHaveNoWarning) {
  const std::string clean = WriteScratchFile("clean.dat", kClean);
  // With --strict a single warning would make the exit code 1, so the 0 here and the full summary
  // line together show that nothing at all was reported.
  ToolRun run = CheckLines({"check", "--strict", clean});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, clean + ": ok: 1 monitor, 1 timing, 0 warnings\n");

  // The sample's one warning is deliberate, and says so in the file.
  const std::string sample = FixturePath("sample.dat");
  // Ties the fixture to this test: whoever removes the explaining remark from the sample, or mends
  // the sample, is brought here.
  EXPECT_NE(ReadFixture("sample.dat").find("check warns so on purpose"), std::string::npos);
  run = CheckLines({"check", "--strict", sample});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(Count(run.out, "warning:"), 1u) << run.out;
  EXPECT_EQ(Count(run.out, "[no-default-mode]"), 1u) << run.out;
  // Quieting takes the warning out of the count as well as out of the output: the summary says 0
  // warnings, and --strict has nothing left to fail on.
  run = CheckLines({"check", "--strict", "--no-warn", "no-default-mode", sample});
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.out, sample + ": ok: 5 monitors, 12 timings, 0 warnings\n");

  run = CheckLines({"check", "--no-warn", "no-such-code", sample});
  EXPECT_EQ(run.code, 2);
  // The options are checked before any file is reported on, so nothing reaches the normal output,
  // not even the summary of the sample.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no-such-code"), std::string::npos);
}

// One faulty file and the warning it must bring. The rows are mostly made by one replacement in
// the clean text, which keeps each fault apart from the others and the line numbers easy to
// follow.
struct WarningCase {
  // Also names the scratch file, so it must be unique among the rows and fit for a file name.
  const char* name;
  std::string text;
  const char* code;
  // Counted from 1 in the changed text, not in the clean one: a row that inserts a line above the
  // fault moves it down by one.
  unsigned line;
  const char* says;  // a part of the message
};

class Warnings : public ::testing::TestWithParam<WarningCase> {};

// Looks for one warning with the right line and code among all that the file brings, since a fault
// may cause others too. Neither the exit code nor the further output is checked, so a row may also
// hold a file that does not load.
TEST_P(Warnings, NameTheirLineAndQuoteTheText) {
  const WarningCase& c = GetParam();
  const std::string file = WriteScratchFile(std::string(c.name) + ".dat", c.text);
  const ToolRun run = CheckLines({"check", file});
  const std::string prefix = file + ":" + std::to_string(c.line) + ": warning: ";
  const std::string tag = std::string(" [") + c.code + "]";
  std::string line;
  // Several warnings can stand on the same line of the file, so every one with this prefix is
  // tried, not just the first.
  for (std::size_t at = run.out.find(prefix); at != std::string::npos; at = run.out.find(prefix, at + 1)) {
    std::string candidate = run.out.substr(at, run.out.find('\n', at) - at);
    const std::string fixable = " [*]";  // check --fix mends it
    // The mark for a mendable finding comes after the code. It is taken off first, so that the
    // code is the end of the line in either case.
    if (candidate.size() > fixable.size() &&
        candidate.compare(candidate.size() - fixable.size(), fixable.size(), fixable) == 0) {
      candidate.resize(candidate.size() - fixable.size());
    }
    // Compares the end of the line with the code in its brackets, so a code quoted inside the
    // message or forming part of a longer code does not count.
    if (candidate.size() >= tag.size() && candidate.compare(candidate.size() - tag.size(), tag.size(), tag) == 0) {
      line = candidate;
    }
  }
  ASSERT_NE(line, "") << "no " << c.code << " on line " << c.line << " in\n" << run.out;
  EXPECT_NE(line.find(c.says), std::string::npos) << line;
}

// Renames both the section and the mode line that refers to it, so the link still holds. The
// values stay as they were, with a refresh of 60, and the name's 72 is what no longer fits.
const std::string kSeventyTwo =
    Replace(Replace(kClean, "[T:640x480x60]", "[T:640x480x72]"), "Mode=T:640x480x60", "Mode=T:640x480x72");

INSTANTIATE_TEST_SUITE_P(
    Cases, Warnings,
    ::testing::Values(
        WarningCase{"too_few_values", Replace(kClean, "=525\n", ""), "too-few-values", 8, "has 13 values of the 14"},
        WarningCase{"no_colon", Replace(Replace(kClean, "[T:", "[T"), "Mode=T:", "Mode=T"), "unrenamed-timing", 8,
                    "\"T640x480x60\" has no colon"},
        WarningCase{"no_refresh_in_name",
                    Replace(Replace(kClean, "[T:640x480x60]", "[T:640x480]"), "Mode=T:640x480x60", "Mode=T:640x480"),
                    "unrenamed-timing", 8, "becomes \"640\""},
        WarningCase{"refresh_mismatch", kSeventyTwo, "refresh-mismatch", 8, "named for 72 Hz, but its refresh value"},
        WarningCase{"unused_timing", kClean + "[T:800x600x60]\n" + kBody + "\n", "unused-timing", 24,
                    "no mode line names timing \"T:800x600x60\""},
        WarningCase{"blank_after_name", Replace(kClean, "Name=Vga\n", "Name=Vga\n\n"), "empty-monitor", 4,
                    "the empty line after its name line ends the section"},
        WarningCase{"equals_in_comment", Replace(kClean, "=96\n", "; sync=96\n=96\n"), "equals-in-comment", 12,
                    "\"; sync=96\" holds \"=\""},
        WarningCase{"bus_type_with_comment", Replace(kClean, "BusType=PCI", "BusType=PCI ;note"), "unknown-bus-type", 3,
                    "BusType \"PCI \" is none of OPTI, VESA, PCI"},
        WarningCase{"trailing_blank_name", Replace(kClean, "Name=Vga", "Name=Vga "), "trailing-blank", 5,
                    "monitor name \"Vga \" ends in blanks"},
        WarningCase{"stray_cr", Replace(kClean, "Name=Vga", "Name=V\rga"), "line-ends", 5,
                    "a CR that ends no line (a stray CR)"},
        WarningCase{"no_break_space_name", Replace(kClean, "Name=Vga", "Name=Vga\xA0"), "trailing-blank", 5,
                    "ends in a no-break space (0xA0): it looks like a space"},
        WarningCase{"key_typo", Replace(kClean, "MemSize=2\n", "MemSize=2\nMemSze=4\n"), "ignored-line", 3,
                    "\"MemSze=4\" is ignored: outside the sections the reader takes only comments (\";\"), section "
                    "headers and the "
                    "keys BusType, MemAddr, DefMode and MemSize (did you mean MemSize?)"},
        WarningCase{"indented_section", Replace(kClean, "[M]", " [M]"), "ignored-line", 4,
                    "\" [M]\" is never read as a section header"},
        WarningCase{"byte_order_mark", "\xEF\xBB\xBF" + kClean, "byte-order-mark", 1, "byte-order mark"},
        WarningCase{"long_line", kClean + "; " + std::string(300, '-') + "\n", "long-line", 24,
                    "line of 302 characters"},
        WarningCase{"after_end_mark",
                    kClean + "\x1A"
                             "[M]\nName=Late\n",
                    "after-end-mark", 24, "never read"},
        WarningCase{"clock_with_comma", Replace(kClean, "c=25.175", "c=25,175"), "bad-number", 9,
                    "PixelClock (value 1) \"25,175\" is not a number such as 25.175, and the commit writes 25.00 MHz"},
        WarningCase{"integer_with_letters", Replace(kClean, "=800\n", "=8O0\n"), "bad-number", 14,
                    "HTotal (value 6) \"8O0\" is not a whole number, and the commit writes 8"},
        WarningCase{"clock_with_two_points", Replace(kClean, "c=25.175", "c=25.1.75"), "bad-number", 9,
                    "\"25.1.75\" is not a number such as 25.175, and the commit writes 25.10 MHz"},
        WarningCase{"integer_with_a_blank", Replace(kClean, "=800\n", "=8 00\n"), "bad-number", 14,
                    "HTotal (value 6) \"8 00\" is not a whole number"},
        WarningCase{"empty_value", Replace(kClean, "=16\n", "=\n16\n"), "bad-number", 11,
                    "HFrontPorch (value 3) has no number on its line"},
        WarningCase{"polarity_with_blank", Replace(kClean, "=negative\n=60", "= positive\n=60"), "bad-polarity", 15,
                    "polarity \" positiv\" (value 7)"},
        WarningCase{"no_default_mode", Replace(kClean, "DefMode=640x480x60", "DefMode=800x600"), "no-default-mode", 4,
                    "monitor \"Vga\" lists no timing that the commit accepts for DefMode \"800x600\""},
        WarningCase{"utf8_name", Replace(kClean, "Name=Vga", "Name=Caf\xC3\xA9"), "utf8-text", 5,
                    "monitor name \"Caf\xC3\x83\xC2\xA9\" is UTF-8"},
        WarningCase{"key_without_equals", Replace(kClean, "BusType=PCI", "BusType=PCI\nMemAddr D0000000"), "no-value",
                    4, "\"MemAddr D0000000\" sets no MemAddr: it has no \"=\""},
        WarningCase{"last_mode_line_cut_off", kClean + "[M]\nName=Late\nMode=T:640x480x60", "cut-off-line", 26,
                    "\"Mode=T:640x480x60\" is not taken"},
        WarningCase{"unlinked_before_failure",
                    Replace(kClean, "MemSize=2", "MemSize") + "[M]\nName=B\nMode=T:9x9x9\n\n", "no-such-timing", 26,
                    "mode text \"T:9x9x9\" names no timing"},
        WarningCase{"unclosed_quote", Replace(kClean, "BusType=PCI", "BusType=PCI\nMemAddr=\"D000"), "unclosed-quote",
                    4, "MemAddr value \"D000\\n\" has no closing quote"}),
    CaseName());

// One file that fails to load, with the first lines of output it must give. Both texts begin right
// after the file name, so a row does not depend on where the scratch files are.
struct ErrorCase {
  const char* name;
  std::string text;
  std::string error;  // ":LINE: error: MESSAGE", or ": error: MESSAGE" without a line
  std::string note;   // ":LINE: note: MESSAGE", or empty
};

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// The error, and the note if there is one, must be the very first output. Exactly one error is
// allowed, so the fault may not be reported again as a consequence of itself, and the summary must
// say that the file failed.
TEST_P(Errors, QuoteTheTextAndPointAtTheCause) {
  const ErrorCase& c = GetParam();
  const std::string file = WriteScratchFile(std::string(c.name) + ".dat", c.text);
  ToolRun run = CheckLines({"check", file});
  EXPECT_EQ(run.code, 1);
  // The error line ends in its code, which the rows leave out.
  const std::size_t tag = run.out.find(" [");
  ASSERT_NE(tag, std::string::npos) << run.out;
  EXPECT_LT(tag, run.out.find('\n')) << run.out;
  // Removes everything from that blank to the last bracket before the line end, but leaves the
  // line end itself. A mark for a mendable finding behind the code would go with it.
  run.out.erase(tag, run.out.find("]\n", tag) + 1 - tag);
  std::string expected = file + c.error + "\n";
  if (!c.note.empty()) expected += file + c.note + "\n";
  EXPECT_EQ(run.out.substr(0, expected.size()), expected) << run.out;
  EXPECT_EQ(Count(run.out, ": error: "), 1u) << run.out;
  EXPECT_NE(run.out.find(file + ": failed\n"), std::string::npos) << run.out;
}

// The duplicates differ in the case of a letter only, "640X480" against "640x480", as names are
// compared without regard to case. For a missing key the error has no line, since nothing in the
// file is at fault by itself, and the note points to the line that nearly set it. A ";" starts a
// comment, but the blank before it stays in the value, which is how the first row gets its
// trailing blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, Errors,
    ::testing::Values(
        ErrorCase{"mode_with_trailing_blank", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60 ;\n"),
                  ":6: error: mode text \"T:640x480x60 \" ends in blanks, which the value keeps",
                  ":6: note: so the file does not load: mode line names no timing \"T:640x480x60 \" (it ends in a "
                  "blank: the timing is \"T:640x480x60\")"},
        ErrorCase{"mode_with_no_break_space", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\xA0\n"),
                  ":6: error: mode text \"T:640x480x60\xC2\xA0\" ends in a no-break space (0xA0): it looks like a "
                  "space, and the value keeps it",
                  ":6: note: so the file does not load: mode line names no timing \"T:640x480x60\xC2\xA0\" (it ends "
                  "in a no-break space (0xA0), which looks like a space: the timing is \"T:640x480x60\")"},
        ErrorCase{"duplicate_timing", kClean + "[T:640X480x60]\n" + kBody + "\n",
                  ":24: error: duplicate timing name \"T:640X480x60\"", ":8: note: first defined here"},
        ErrorCase{"duplicate_mode", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nM=t:640x480x60\n"),
                  ":7: error: duplicate mode line \"t:640x480x60\" in monitor \"Vga\"", ":6: note: first defined here"},
        ErrorCase{"lower_case_section", Replace(kClean, "[M]", "[monitor]"),
                  ":4: error: unknown section \"[monitor]\": sections begin \"[M\" (monitor) or \"[T\" (timing), in "
                  "upper case",
                  ""},
        ErrorCase{"indented_def_mode", Replace(kClean, "DefMode", "  DefMode"), ": error: missing DefMode",
                  ":1: note: this line would set DefMode but for its leading blanks"},
        ErrorCase{"byte_order_mark_hides_def_mode", "\xEF\xBB\xBF" + kClean, ": error: missing DefMode",
                  ":1: note: this line would set DefMode but for the byte-order mark before it"},
        ErrorCase{"mem_size_misspelt", Replace(kClean, "MemSize=2", "MemSise=2"), ": error: missing MemSize",
                  ":2: note: this line would set MemSize but for its misspelt key"},
        ErrorCase{"mem_size_without_equals", Replace(kClean, "MemSize=2", "MemSize 2"), ": error: missing MemSize",
                  ":2: note: this line would set MemSize but for its missing \"=\""}),
    CaseName());

TEST(Check, MissingKeyWithoutLineShowsNoLineNumber) {
  // No line here comes near to setting DefMode, so there is no note either. The whole output is
  // compared: the file name is followed directly by the error, with no line number of 0 in
  // between.
  const std::string file = WriteScratchFile("no_line.dat", "MemSize=1\n");
  const ToolRun run = CheckLines({"check", file});
  EXPECT_EQ(run.out, file + ": error: missing DefMode [missing-defmode]\n" + file + ": failed\n");
}

TEST(Check, ReadsStandardInput) {
  const ToolRun run = ToolWithInput({"check", "--strict", "-"}, Replace(kClean, "Name=Vga", "Name=Vga "));
  EXPECT_EQ(run.code, 1);
  // Column 9 is the trailing blank itself: "Name=" takes columns 1 to 5 and "Vga" 6 to 8. The file
  // still counts as ok in the summary, and it is --strict that turns the one warning into exit
  // code 1.
  EXPECT_NE(run.out.find("<stdin>:5:9: warning: monitor name \"Vga \""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("<stdin>: ok: 1 monitor, 1 timing, 1 warning\n"), std::string::npos) << run.out;
}

TEST(Check, JsonHasOneObjectPerFile) {
  const std::string good = WriteScratchFile("json_good.dat", Replace(kClean, "c=25.175", "c=25,175"));
  const std::string bad = WriteScratchFile("json_bad.dat", kClean + "[M]\nName=VGA\n\n");
  // Three outcomes in one run: a file that loads with a warning, one that fails to load and one
  // that cannot be opened. The last must not cost the others their objects, and the array keeps
  // the order of the arguments.
  const ToolRun run = Tool({"check", "--json", good, bad, FixturePath("none.dat")});
  EXPECT_EQ(run.code, 1);
  const nlohmann::json all = nlohmann::json::parse(run.out);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["file"], good);
  EXPECT_EQ(all[0]["loaded"], true);
  EXPECT_EQ(all[0]["status"], 0);
  EXPECT_TRUE(all[0]["line"].is_null());
  EXPECT_TRUE(all[0]["reason"].is_null());
  ASSERT_EQ(all[0]["diagnostics"].size(), 1u);
  // Columns count from 1 and the end is one past the last character. In "c=25,175" the value fills
  // columns 3 to 8, so it ends at 9, while the fix covers the comma alone, from 5 to 6.
  EXPECT_EQ(
      all[0]["diagnostics"][0],
      nlohmann::json({{"line", 9},
                      {"column", 3},
                      {"end_column", 9},
                      {"severity", "warning"},
                      {"code", "bad-number"},
                      {"message",
                       "PixelClock (value 1) \"25,175\" is not a number such as 25.175, and "
                       "the commit writes 25.00 MHz"},
                      {"fix",
                       {{"safe", false},
                        {"description", "a decimal comma in the pixel clock to a point (unsafe: the record changes)"},
                        {"line", 9},
                        {"column", 5},
                        {"end_column", 6},
                        {"replaces", ","},
                        {"replacement", "."}}}}));
  EXPECT_EQ(all[1]["loaded"], false);
  EXPECT_EQ(all[1]["status"], 2);
  EXPECT_EQ(all[1]["line"], 25);
  EXPECT_EQ(all[1]["reason"], "duplicate monitor name");
  EXPECT_EQ(all[1]["diagnostics"][0]["severity"], "error");
  EXPECT_EQ(all[1]["diagnostics"][0]["code"], "duplicate-monitor");
  EXPECT_EQ(all[1]["diagnostics"][1], nlohmann::json({{"line", 5},
                                                      {"column", 6},
                                                      {"end_column", 9},
                                                      {"severity", "note"},
                                                      {"code", "duplicate-monitor"},
                                                      {"message", "first defined here"},
                                                      {"of", 0}}));
  // The status tells the kinds of failure apart: 0 for loaded, 2 for text that does not load, 3
  // for a file that could not be opened. The exit code of the whole run is 1 all the same.
  EXPECT_EQ(all[2]["status"], 3);
  EXPECT_EQ(all[2]["diagnostics"][0]["code"], "cannot-open");
  EXPECT_TRUE(all[2]["diagnostics"][0]["line"].is_null());
}

// Every allocation of the lint may fail: it then stops with what it found,
// and never crashes. Once nothing fails, the report is whole.
TEST(Lint, OutOfMemoryAtEveryAllocation) {
  // Adds several faults to the sample, among them a timing with one value and an unknown section,
  // so that the lint has enough to allocate for. The check for more than 3 messages below makes
  // sure of it.
  const std::string text = ReadFixture("sample.dat") + "[T:1x1]\n=1\n\n[M]\nN=Vga \n\n[X]\n";
  OwnedCatalogue catalogue;
  // Loaded once, before any failure is armed, so the failures in the loop strike the lint alone
  // and each run starts from the same catalogue.
  LoadText(catalogue, text);
  const LoadFailure failure = GetLoadFailure(catalogue);
  LintReport whole;
  LintDataFile(catalogue, text.data(), text.size(), &failure, &whole);
  ASSERT_TRUE(whole.complete);
  std::vector<std::string> expected;
  // The messages are copied out as strings because the list of diagnostics is released before the
  // loop begins.
  for (const Diagnostic* d = whole.first; d; d = d->next) expected.push_back(DiagnosticMessage(*d));
  ReleaseLintReport(&whole);
  ASSERT_GT(expected.size(), 3u);

  // Lets the first allocation fail, then the second and so on. The loop ends with the first run
  // that is complete, as nth is then past the last allocation the lint makes, and that run must
  // give the whole report.
  for (std::size_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    LintReport report;
    ArmHeapFailure(nth);
    LintDataFile(catalogue, text.data(), text.size(), &failure, &report);
    const bool failed = !report.complete;
    // In the last run the armed failure has not struck yet. It is cleared here so that it cannot
    // hit the reading of the report or a later test.
    ArmHeapFailure(0);
    std::vector<std::string> seen;
    for (const Diagnostic* d = report.first; d; d = d->next) seen.push_back(DiagnosticMessage(*d));
    ReleaseLintReport(&report);
    if (!failed) {
      EXPECT_EQ(seen, expected);
      break;
    }
    // Only the number is compared for a report cut short. It may lack messages but never have more
    // than the whole one.
    EXPECT_LE(seen.size(), expected.size());
    // Ends the test if the lint never completes, which would otherwise keep the loop going for
    // ever.
    ASSERT_LT(nth, 10000u);
  }
}

// A report and the load it followed, as text, to compare two runs whole.
std::string Outcome(const Catalogue& catalogue, bool loaded, const LintReport& report) {
  const LoadFailure failure = GetLoadFailure(catalogue);
  // An incomplete report is marked in the text, so it can never pass for a whole one even if all
  // its messages are there. The dump of the catalogue is part of the text too, so a lint that
  // disturbs the load it accompanies shows up as a difference.
  std::string text = (loaded ? "loaded" : "failed") + std::string(" ") + failure.reason->code + ":" +
                     std::to_string(failure.line) + (report.complete ? "" : " incomplete") + "\n" +
                     DumpCatalogue(catalogue);
  for (const Diagnostic* d = report.first; d; d = d->next) {
    // Position, code, message, whether it is a note and the text of its fix all count, and the
    // order of the list does as well.
    text += std::to_string(d->line) + ":" + std::to_string(d->column) + "-" + std::to_string(d->endColumn) + " " +
            CodeOf(*d) + std::string(" ") + DiagnosticMessage(*d) + (d->parent ? " (note)" : "") +
            (d->fix ? " fix " + std::string(d->fix->text) : "") + "\n";
  }
  return text;
}

// Linting in the reader's own walk gives what a load and then the lint give:
// for a file that loads, one that fails in the walk and one that fails after
// it, and at every allocation that fails.
TEST(Lint, InTheReadersWalkTheReportIsTheOneAfterTheLoad) {
  // The fourth text names a timing that does not exist and the fifth has no DefMode. Both are
  // known to be wrong only once the whole text has been read, since a timing may follow the
  // monitor that uses it.
  const std::string cases[] = {
      ReadFixture("sample.dat"),
      kClean + "[T:800x600x60]\n=40\n\n; after\nMemSize = 4 \n",
      Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x480x60\n[Monitor]\nName=Vga"),
      Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x480x61"),
      Replace(kClean, "DefMode=640x480x60\n", ""),
      Replace(kClean, "c=25.175", "c=25,175\n; comment = 1"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    LintReport apart;
    OwnedCatalogue first;
    const bool loadedApart = LoadText(first, text);
    const LoadFailure failure = GetLoadFailure(first);
    // The failure is passed only if the load did fail; null tells the lint that the catalogue is
    // whole.
    LintDataFile(first, text.data(), text.size(), loadedApart ? nullptr : &failure, &apart);
    // Built before the report is released, because it reads the diagnostics. This two-step result
    // is what every run below is measured against.
    const std::string expected = Outcome(first, loadedApart, apart);
    ReleaseLintReport(&apart);

    LintReport together;
    OwnedCatalogue second;
    const bool loaded = LoadAndLintDataFile(second, text.data(), text.size(), &together);
    EXPECT_EQ(Outcome(second, loaded, together), expected);
    ReleaseLintReport(&together);

    // Each failure is reported as one, or leaves no trace at all.
    constexpr std::size_t kMoreThanEveryAllocation = 400;
    // Goes on to a fixed number and does not stop at the first run without a failure: an
    // allocation that fails may be made good without a trace, and later ones must still be tried.
    // Runs past the last allocation simply have to match.
    for (std::size_t nth = 1; nth <= kMoreThanEveryAllocation; ++nth) {
      SCOPED_TRACE(nth);
      LintReport report;
      ArmHeapFailure(nth);
      // Created after the failure is armed, so any allocation made in setting up the catalogue is
      // counted as well.
      OwnedCatalogue each;
      const bool loadedNow = LoadAndLintDataFile(each, text.data(), text.size(), &report);
      ArmHeapFailure(0);
      // The shortage can show in two places: the lint marks its report as incomplete, or the load
      // itself fails with the reason for it. If neither is the case, the result must be the full
      // one.
      const bool outOfMemory = !report.complete || GetLoadFailure(each).reason == &load_reason::kOutOfMemory;
      if (!outOfMemory) {
        EXPECT_EQ(Outcome(each, loadedNow, report), expected);
      }
      ReleaseLintReport(&report);
    }
  }
}

const std::string kTwoRates = Replace(kClean, "Mode=T:640x480x60\n",
                                      "Mode=T:800x600x60\nMode=T:640x480x60\nMode=T:640x480x72\nMode=T:640x480x75\n") +
                              Replace(kTiming, "[T:640x480x60]", "[T:640x480x72]") +
                              Replace(Replace(kTiming, "[T:640x480x60]", "[T:640x480x75]"), "=60\n", "=75\n") +
                              "[T:800x600x60]\n=40\n\n";

TEST(Record, ExplainsEachModeLine) {
  const std::string file = WriteScratchFile("rates.dat", kTwoRates);
  ToolRun run = Tool({"record", file, "--monitor", "vga", "--mode", "640x480x75"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("monitor \"Vga\", default mode 640x480, refresh 75 Hz\n"
                         "  mode line 0 \"T:800x600x60\" (line 6) -> timing \"800x600\": other resolution (800x600)\n"
                         "  mode line 1 \"T:640x480x60\" (line 7) -> timing \"640x480\": refresh value 60, not the "
                         "default 75 Hz\n"
                         "  mode line 2 \"T:640x480x72\" (line 8) -> timing \"640x480\": refresh value 60, not the "
                         "default 75 Hz\n"
                         "  mode line 3 \"T:640x480x75\" (line 9) -> timing \"640x480\": chosen\n"
                         "chosen: mode line 3 \"T:640x480x75\", timing \"640x480\"\n"),
            std::string::npos)
      << run.out;

  // Without a refresh any rate would do, but the only timing of 800x600 is too short. The exit
  // code is 1 as nothing is chosen, and the output is still complete JSON with the reason in it.
  run = Tool({"record", "--json", file, "--monitor", "Vga", "--mode", "800x600"});
  EXPECT_EQ(run.code, 1);
  const nlohmann::json tooFew = nlohmann::json::parse(run.out);
  EXPECT_TRUE(tooFew["chosen"].is_null());
  EXPECT_EQ(tooFew["candidates"][0]["outcome"], "too-few-values");
  EXPECT_EQ(tooFew["candidates"][1]["outcome"], "other-resolution");
  EXPECT_EQ(tooFew["reason"]["code"], "none-accepted");

  // With no refresh asked for, the first usable line of the resolution wins, index 1. The search
  // ends there, so the next line is reported as not reached and not as refused.
  run = Tool({"record", "--json", file, "--monitor", "Vga", "--mode", "640x480"});
  const nlohmann::json first = nlohmann::json::parse(run.out);
  EXPECT_EQ(first["chosen"]["index"], 1);
  EXPECT_EQ(first["candidates"][1]["outcome"], "chosen");
  EXPECT_EQ(first["candidates"][2]["outcome"], "not-reached");
  EXPECT_TRUE(first["reason"].is_null());
}

TEST(Record, SaysWhyNothingIsChosen) {
  const std::string rates = WriteScratchFile("why_rates.dat", kTwoRates);
  const std::string broken = WriteScratchFile("why_broken.dat", kClean + "[X]\n");
  // Each row is run twice: "says" must appear in the plain output, and "code" must be the reason
  // in the JSON output.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* code;
    const char* says;
  } rows[] = {
      {"not_loaded",
       {"record", broken, "--monitor", "Vga", "--mode", "640x480"},
       "not-loaded",
       "the file does not load (unknown section at line 24)"},
      {"no_monitor",
       {"record", rates, "--monitor", "VGA 640", "--mode", "640x480"},
       "no-monitor",
       "no monitor is named \"VGA 640\"; the nearest: \"Vga\""},
      {"no_resolution",
       {"record", rates, "--monitor", "Vga", "--mode", "1024x768"},
       "no-resolution",
       "the monitor lists no timing of 1024x768"},
      {"refresh_listed_nowhere",
       {"record", rates, "--monitor", "Vga", "--width", "640", "--height", "480", "--refresh", "85"},
       "none-accepted",
       "none of its timings of 640x480 is accepted"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ToolRun run = Tool(row.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(std::string("no timing chosen: ") + row.says), std::string::npos) << run.out;
    std::vector<std::string> json = row.args;
    // The option goes in right behind the subcommand, at index 1, so the rest of the row's
    // arguments keep their order and their values.
    json.insert(json.begin() + 1, "--json");
    run = Tool(json);
    EXPECT_EQ(nlohmann::json::parse(run.out)["reason"]["code"], row.code);
  }
}

TEST(Record, AllMonitorsAsATable) {
  const ToolRun run = Tool({"record", FixturePath("sample.dat"), "--all", "--mode", "800x600x72"});
  // The exit code is 0 although some monitors get no timing: the table is the answer here, unlike
  // with a single monitor. Its two kinds of "none" are kept apart: a resolution that is not
  // listed, and one that is listed but not accepted.
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("\"Standard VGA 640x480\"     none: the monitor lists no timing of 800x600\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"Super VGA 800x600\"        mode line 5 \"T:800x600x72\" (timing \"800x600\")\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"Fixed Frequency 800x600\"  none: none of its timings of 800x600 is accepted\n"),
            std::string::npos)
      << run.out;
}

TEST(Record, Utf8ArgumentFindsALatin1Name) {
  const std::string file = WriteScratchFile("latin1_name.dat", Replace(kClean, "Name=Vga", "Name=Caf\xE9"));
  // The file holds the single byte E9, while the argument brings the same letter as C3 A9. The
  // argument must be converted before the names are compared, and the output shows the name as
  // UTF-8 again.
  ToolRun run = Tool({"record", file, "--monitor", "caf\xC3\xA9", "--mode", "640x480"});
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("monitor \"Caf\xC3\xA9\", default mode"), std::string::npos) << run.out;
  run = Tool({"record", file, "--monitor", "caf\xE9", "--mode", "640x480"});
  EXPECT_EQ(run.code, 0) << "the 8-bit name itself still matches";
  // C4 9B encodes a character above FF. It must not be cut down to a byte, which might then match
  // some other name.
  run = Tool({"record", file, "--monitor", "caf\xC4\x9B", "--mode", "640x480"});
  EXPECT_EQ(run.code, 1) << "U+011B has no 8-bit form";
}

TEST(Record, ModeOptionsAreChecked) {
  const std::string sample = FixturePath("sample.dat");
  // In order: a mode with one number, a mode with four, a mode given in both ways at once, no
  // choice of monitor, and both ways of choosing monitors together.
  const std::vector<std::vector<std::string>> usage = {
      {"record", sample, "--monitor", "A", "--mode", "640"},
      {"record", sample, "--monitor", "A", "--mode", "640x480x60x1"},
      {"record", sample, "--monitor", "A", "--mode", "640x480", "--width", "640"},
      {"record", sample, "--mode", "640x480"},
      {"record", sample, "--all", "--monitor", "A", "--mode", "640x480"},
  };
  for (const auto& args : usage) {
    const ToolRun run = Tool(args);
    // A usage mistake gives 2, not the 1 of a monitor or timing that is not found, so the options
    // are judged before the file is searched.
    EXPECT_EQ(run.code, 2) << args[3] << " " << args[4];
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

// "T:640x480@60" names no rate the rename reads: it is never "named for 480 Hz".
TEST(WarningWords, ARateAfterAnAtSignIsNoRateOfTheName) {
  // The section and the mode line get the same new name, so the link between them stays intact and
  // the form of the name is what is left to complain about.
  const std::string text =
      Replace(Replace(kClean, "[T:640x480x60]", "[T:640x480@60]"), "Mode=T:640x480x60", "Mode=T:640x480@60");
  const std::string file = WriteScratchFile("rate_after_at.dat", text);
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_NE(out.find("[unrenamed-timing]"), std::string::npos) << out;
  // If the "@" were passed over, the number after the last "x" would be taken for the rate, and
  // the 480 lines would be reported as 480 Hz.
  EXPECT_EQ(out.find("named for 480 Hz"), std::string::npos) << out;
}
