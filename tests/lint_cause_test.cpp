// check names the cause of a mistake once, with what follows from it as
// notes under it, and finds the mistakes that a reader lets pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/lint_texts.h"
#include "tests/tool_run.h"

namespace {

// Feeds small faulty data files to check and tests that a mistake gives one diagnostic, with what
// follows from it as notes. Two tables of CauseCase rows go through one parameterised test, which
// writes a row's text to a scratch file, reads the JSON report and compares code, severity, line,
// count and wording. A note is known by its "of" field, the index of the diagnostic it belongs to.
// The tests after the tables cover the text output, causes turned off, overlong bodies and files
// with several errors that stop the load. EachLineEnd makes the rows with other line ends by
// replacing each LF.
std::string EachLineEnd(const std::string& text, const std::string& end) {
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

// One faulty text and the report expected for it. Most texts are built by replacing a piece of
// kClean, so line is the place after the replacement, with any inserted line counted in.
struct CauseCase {
  const char* name;
  std::string text;
  const char* code;      // a diagnostic of this code
  const char* severity;  // and severity
  unsigned line;         // at this line (0: none)
  std::size_t count;     // errors and warnings in all, notes not counted
  const char* says;      // a part of its text or of one of its notes; empty: none asked
};

class Causes : public ::testing::TestWithParam<CauseCase> {};

// Gives gtest the row's name as the test's suffix, so a name must be unique within its table and
// made of letters, digits and underscores. It names the scratch file too.
struct CaseName {
  std::string operator()(const ::testing::TestParamInfo<CauseCase>& row) const { return row.param.name; }
};

TEST_P(Causes, AreNamedOnceWithTheirConsequencesAsNotes) {
  const CauseCase& c = GetParam();
  const std::string file = WriteScratchFile(std::string(c.name) + ".dat", c.text);
  const ToolRun run = Tool({"check", "--json", file});
  // One file is checked, so its report is the first element of the array.
  const nlohmann::json diagnostics = nlohmann::json::parse(run.out)[0]["diagnostics"];
  std::size_t count = 0;
  bool found = false;
  std::string said;
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const nlohmann::json& d = diagnostics[i];
    // Entries without "of" are the errors and warnings; the notes that hang on them do not count.
    if (!d.contains("of")) ++count;
    EXPECT_FALSE(d["code"].is_null()) << run.out;
    // A diagnostic that belongs to no line has null there, so the row's 0 is turned into null
    // before the comparison.
    const nlohmann::json line = c.line ? nlohmann::json(c.line) : nlohmann::json();
    if (!d.contains("of") && d["code"] == c.code && d["severity"] == c.severity && d["line"] == line) {
      found = true;
      said += d["message"].get<std::string>() + "\n";
      // Notes stand right after their diagnostic, so the run ends at the first entry without "of".
      // Each must point back to index i. Their texts are collected with the diagnostic's own, and
      // says may be found in either.
      for (std::size_t k = i + 1; k < diagnostics.size() && diagnostics[k].contains("of"); ++k) {
        EXPECT_EQ(diagnostics[k]["of"], i);
        said += diagnostics[k]["message"].get<std::string>() + "\n";
      }
    }
  }
  EXPECT_TRUE(found) << c.severity << " " << c.code << " at line " << c.line << " in\n" << run.out;
  EXPECT_EQ(count, c.count) << run.out;
  // A lone mistake is the first thing said: nothing that follows from it comes before it.
  if (c.count == 1 && !diagnostics.empty()) {
    // A row that expects one diagnostic also pins its place at the head of the report; rows with
    // more leave the order open.
    EXPECT_EQ(diagnostics[0]["code"], c.code) << run.out;
  }
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
}

const std::string kUnended =
    kHeader + "[M]\nName=Super VGA\nMode=T:640x480x60\nMode=T:800x600x60\n" + kTiming +
    "[T:800x600x60]\nc=40\n=800\n=40\n=128\n=88\n=1056\n=positive\n=60\n=600\n=1\n=4\n=23\n=628\n=positive\n\n";
// "; " and 253 dashes make 255 characters, the length at which the reader cuts a line. The rest,
// "=x", is then read as a line of its own: placed after the clock, it becomes value 2. With
// nothing after the 255 characters the rest is an empty line, which ends the timing, as
// comment_of_255_in_a_body shows.
const std::string kLongComment = "; " + std::string(253, '-') + "=x\n";

INSTANTIATE_TEST_SUITE_P(
    RootCauses, Causes,
    ::testing::Values(
        CauseCase{"section_after_last_mode_line", kUnended, "unended-section", "error", 8, 1,
                  "so the file does not load: duplicate mode line \"negative\" in monitor \"Super VGA\""},
        CauseCase{"equals_in_body_comment", Replace(kClean, "=16\n", "; front=16\n=16\n"), "equals-in-comment",
                  "warning", 11, 1, "is named for 60 Hz, but its refresh value (value 8) is 0"},
        CauseCase{"long_line_in_body", Replace(kClean, "=640\n", kLongComment + "=640\n"), "long-line", "warning", 10,
                  1, "HActive (value 2) \"x\" is not a whole number"},
        CauseCase{"empty_line_after_monitor_name", Replace(kClean, "Name=Vga\n", "Name=Vga\n\n"), "empty-monitor",
                  "warning", 4, 1, "so timing \"T:640x480x60\" is named by no mode line"},
        CauseCase{"cr_cr_lf", EachLineEnd(kClean, "\r\r\n"), "line-ends", "error", 1, 1,
                  "so the file does not load: duplicate mode line"},
        CauseCase{"cr_alone", EachLineEnd(kClean, "\r"), "line-ends", "error", 1, 1,
                  "so the file does not load: missing MemSize"},
        CauseCase{"header_key_as_body_value",
                  Replace(kHeader, "MemSize=2\n", "") + kMonitor + "[T:640x480x60]\n" + kBody + "MemSize=2\n",
                  "missing-memsize", "error", 0, 2,
                  "would set MemSize, but it is read as value 15 of timing \"T:640x480x60\""},
        CauseCase{"comment_mode_breaks_the_load",
                  Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\n;Mode=T:1x1x1\n"), "comment-as-mode",
                  "error", 7, 1, "so the file does not load: mode line names no timing \"T:1x1x1\""}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    MistakesThatPassed, Causes,
    ::testing::Values(
        CauseCase{
            "name_size_mismatch",
            Replace(Replace(kClean, "[T:640x480x60]", "[T:800x600x60]"), "Mode=T:640x480x60", "Mode=T:800x600x60"),
            "name-size-mismatch", "warning", 8, 2, "named for 800x600, but its body is 640x480"},
        CauseCase{"total_mismatch", Replace(kClean, "=800\n", "=880\n"), "total-mismatch", "warning", 14, 1,
                  "the horizontal total (value 6) is 880, but active, front porch, sync and back porch"},
        CauseCase{"clock_gives_another_rate", Replace(kClean, "c=25.175", "c=31.5"), "clock-refresh-mismatch",
                  "warning", 8, 1, "gives 75.00 Hz, but value 8 says 60"},
        CauseCase{"fifteenth_value", Replace(kClean, "=negative\n\n", "=negative\n=1\n\n"), "too-many-values",
                  "warning", 8, 1, "has 15 values"},
        CauseCase{"no_monitor", kHeader + kTiming, "no-monitor", "warning", 0, 2, "the dialog's list is empty"},
        CauseCase{"empty_name", Replace(kClean, "Name=Vga", "Name="), "empty-name", "warning", 5, 1, "OK refuses it"},
        CauseCase{"nul_in_line", Replace(kClean, "BusType=PCI", std::string("BusType=P\0CI", 12)), "nul-in-line",
                  "warning", 3, 2, "only up to the NUL"},
        CauseCase{"defmode_not_a_mode", Replace(kClean, "DefMode=640x480x60", "DefMode=640*480"), "bad-defmode",
                  "warning", 1, 1, "check cannot tell which monitors lack a timing"},
        CauseCase{"negative_sync", Replace(kClean, "=96\n", "=-96\n"), "negative-count", "warning", 12, 1,
                  "HSync (value 4) is -96"},
        // Values the commit would write wrong, each one diagnostic, with what follows as notes.
        CauseCase{"zero_clock", Replace(kClean, "c=25.175", "c=0"), "bad-clock", "warning", 9, 1,
                  "PixelClock (value 1) is \"0\": the driver gets no pixel clock"},
        CauseCase{"clock_in_hz", Replace(kClean, "c=25.175", "c=25175000"), "bad-clock", "warning", 9, 1,
                  "a clock in Hz, where the data file takes MHz (25.175), and the commit writes 25175000.00 MHz"},
        CauseCase{"clock_in_khz", Replace(kClean, "c=25.175", "c=25175"), "bad-clock", "warning", 9, 1,
                  "a clock in kHz, where the data file takes MHz (25.175)"},
        CauseCase{"clock_with_khz_unit", Replace(kClean, "c=25.175", "c=25175 kHz"), "bad-number", "warning", 9, 1,
                  "gives 59940.48 Hz, but value 8 says 60"},
        CauseCase{"clock_past_the_word", Replace(kClean, "c=25.175", "c=1e10"), "bad-clock", "warning", 9, 1,
                  "more than the record's word holds, and the commit writes 35675873.28 MHz"},
        CauseCase{"negative_clock", Replace(kClean, "c=25.175", "c=-25.175"), "bad-clock", "warning", 9, 1,
                  "a clock cannot be below 0, and the commit writes 42949647.79 MHz"},
        CauseCase{"zero_sync", Replace(kClean, "=96\n", "=0\n"), "zero-size", "warning", 12, 1,
                  "the horizontal total (value 6) is 800, but active"},
        CauseCase{"zero_height", Replace(kClean, "=480\n", "=0\n"), "zero-size", "warning", 17, 1, "its body is 640x0"},
        CauseCase{"zero_refresh", Replace(kClean, "=60\n", "=0\n"), "refresh-out-of-range", "warning", 16, 1,
                  "lists no timing that the commit accepts for DefMode"},
        CauseCase{"refresh_past_any_monitor", Replace(kClean, "=60\n", "=1000\n"), "refresh-out-of-range", "warning",
                  16, 1, "gives 59.93 Hz, but value 8 says 1000"},
        CauseCase{"refresh_of_another_rate", Replace(kClean, "=60\n", "=72\n"), "refresh-mismatch", "warning", 8, 1,
                  "lists no timing that the commit accepts for DefMode"},
        // What cannot be seen, named at the line that holds it.
        CauseCase{
            "blanks_between_monitors",
            Replace(kClean, "Mode=T:640x480x60\n\n", "Mode=T:640x480x60\n   \n[M]\nName=B\nMode=T:640x480x60\n\n"),
            "unended-section", "error", 7, 1, "a line of only blanks ends no section"},
        CauseCase{"blanks_after_a_body",
                  kClean.substr(0, kClean.size() - 1) + " \t\n[M]\nName=B\nMode=T:640x480x60\n\n", "unended-section",
                  "warning", 23, 1, "a line of only blanks ends no section"},
        CauseCase{"end_mark_hides_a_timing",
                  Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nMode=T:800x600x60\n") +
                      "\x1A\n[T:800x600x60]\n=40\n\n",
                  "after-end-mark", "error", 25, 1, "its timing stands after the end-of-file mark"},
        CauseCase{"unclosed_quote_in_a_name", Replace(kClean, "Name=Vga", "Name=\"Vga"), "unclosed-quote", "warning", 5,
                  1, "monitor name \"Vga\\n\" has no closing quote"},
        CauseCase{"unclosed_quote_in_a_mode", Replace(kClean, "Mode=T:640x480x60", "Mode=\"T:640x480x60"),
                  "unclosed-quote", "error", 6, 1, "an unclosed quote keeps the line end"},
        CauseCase{"last_body_line_without_its_end", kClean.substr(0, kClean.size() - 2), "cut-off-line", "warning", 22,
                  1, "has 13 values of the 14 a record needs"},
        CauseCase{"empty_line_in_a_body", Replace(kClean, "=60\n", "\n=60\n"), "too-few-values", "warning", 16, 1,
                  "an empty line ends timing \"T:640x480x60\" after 7 of its 14 values: the 7 lines of values"},
        CauseCase{"comment_of_255_in_a_body", Replace(kClean, "=96\n", "; " + std::string(253, '-') + "\n=96\n"),
                  "long-line", "warning", 12, 1, "its last piece is read as an empty line, which ends timing"},
        CauseCase{"hash_comment_as_mode",
                  Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\n# Mode=T:640x480x60\n"), "foreign-comment",
                  "error", 7, 1, "duplicate mode line"},
        CauseCase{"hash_comment_outside_sections", "# made by hand\n" + kClean, "ignored-line", "warning", 1, 1,
                  "comments begin with \";\""},
        CauseCase{"mode_text_one_off", Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60"), "unlinked-mode",
                  "error", 6, 1, "(did you mean \"T:640x480x60\"?)"},
        CauseCase{"mode_text_one_off_before_another_failure",
                  Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60") + "[X]\n", "no-such-timing", "warning", 6, 3,
                  "(did you mean \"T:640x480x60\"?)"},
        CauseCase{"utf8_name_shows_both", Replace(kClean, "Name=Vga", "Name=Caf\xC3\xA9"), "utf8-text", "warning", 5, 1,
                  "monitor name \"Caf\xC3\x83\xC2\xA9\" is UTF-8 for \"Caf\xC3\xA9\""},
        CauseCase{"windows_1252_text", Replace(kClean, "Name=Vga", "Name=Euro\x80 "), "trailing-blank", "warning", 5, 1,
                  "monitor name \"Euro\xE2\x82\xAC \" ends in blanks"}),
    CaseName());

// A cause that is turned off leaves its consequences standing as warnings.
TEST(Causes, OffLeaveTheirConsequencesAsWarnings) {
  // The comment with an equals sign counts as value 3 and shifts the rest, so the wrong refresh
  // rate and the lack of a timing for the default mode both follow from it.
  const std::string file = WriteScratchFile("cause_off.dat", Replace(kClean, "=16\n", "; front=16\n=16\n"));
  ToolRun run = CheckLines({"check", file});
  EXPECT_NE(run.out.find(file + ": ok: 1 monitor, 1 timing, 1 warning\n"), std::string::npos) << run.out;
  // With the cause turned off there is nothing for the notes to stand under, so the two
  // consequences must appear under their own codes, and no note may remain.
  run = CheckLines({"check", "--no-warn", "equals-in-comment", file});
  EXPECT_EQ(run.out.find("equals-in-comment"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[refresh-mismatch]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[no-default-mode]"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(": note: "), std::string::npos) << run.out;
}

// Notes stand under their diagnostic in the text too, and are not counted.
TEST(Causes, TextShowsNotesUnderTheirCause) {
  const std::string file = WriteScratchFile("cause_text.dat", Replace(kClean, "Name=Vga\n", "Name=Vga\n\n"));
  const ToolRun run = CheckLines({"check", file});
  EXPECT_EQ(run.out, file +
                         ":4: warning: monitor \"Vga\" has no mode lines: the empty line after its name line ends "
                         "the section [empty-monitor]\n" +
                         file +
                         ":7: note: \"Mode=T:640x480x60\" would be a mode line of the monitor, but the reader "
                         "skips it\n" +
                         file + ":9: note: so timing \"T:640x480x60\" is named by no mode line\n" + file +
                         ": ok: 1 monitor, 1 timing, 1 warning\n");
}

// A header swallowed past the end of a body too long to keep is still shown
// where it stands, not at a column worked out from a line that was dropped.
TEST(Causes, AHeaderPastATooLongBodyIsShownWhereItStands) {
  std::string body;
  for (int i = 0; i < 30; ++i) body += ";" + std::string(200, 'c') + "\n";
  const std::string header = "[T:800x600x60] ; " + std::string(200, 'x');
  const std::string path = WriteScratchFile("swallowed_past_long_body.dat",
                                            "DefMode=640x480x60\nMemSize=2\n[Monitor]\nName=M\nMode=T:640x480x60\n\n"
                                            "[T:640x480x60]\nPixelClock=25.175\n" +
                                                body + header + "\nPixelClock=40\n\n");
  const ToolRun run = Tool({"check", "--format", "concise", path});
  EXPECT_NE(run.out.find(path + ":39:1: warning: \"" + header + "\" is read as a line of timing"), std::string::npos)
      << run.out;
}

// The timing whose body is too long is the one named, not the file's last.
TEST(Causes, ATooLongBodyIsNamedByItsOwnTiming) {
  // The same long body, but an empty line now ends it, so the second timing is a section of its
  // own and the last one read when the error is reported.
  std::string body;
  for (int i = 0; i < 30; ++i) body += ";" + std::string(200, 'c') + "\n";
  const std::string path = WriteScratchFile("long_body_then_another.dat",
                                            "DefMode=640x480x60\nMemSize=2\n[Monitor]\nName=M\nMode=T:640x480x60\n\n"
                                            "[T:640x480x60]\nPixelClock=25.175\n" +
                                                body + "\n[T:800x600x60]\nPixelClock=40\n\n");
  const ToolRun run = Tool({"check", "--format", "concise", path});
  EXPECT_NE(run.out.find(": error: timing body too long: the body of \"T:640x480x60\" "), std::string::npos) << run.out;
}

// Each line that would stop the load is an error in the same run; the
// load's first failure stays the file's status, line and reason.
TEST(Causes, EveryStopOfTheLoadIsNamedInOneRun) {
  const struct {
    const char* name;
    std::string text;
    const char* code;
    unsigned firstLine;  // the load's failure
    unsigned laterLine;  // a stop after it
    int firstDefinedAt;  // of the later one's note; 0: it has none
  } cases[] = {
      {"unlinked", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nMode=T:800x60x60\nMode=T:1024x76x60\n"),
       "unlinked-mode", 7, 8, 0},
      {"duplicate_timing", kClean + kTiming + kTiming, "duplicate-timing", 24, 40, 8},
      {"duplicate_monitor", kHeader + kMonitor + Replace(kMonitor, "Vga", "VGA") + Replace(kMonitor, "Vga", "vga"),
       "duplicate-monitor", 9, 13, 5},
      {"duplicate_mode",
       Replace(kClean, "Mode=T:640x480x60\n",
               "Mode=T:640x480x60\nMode=T:800x600x60\nMode=T:640x480x60\nMode=T:800x600x60\n"),
       "duplicate-mode", 8, 9, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteScratchFile(std::string("stops_") + c.name + ".dat", c.text);
    const nlohmann::json all = nlohmann::json::parse(Tool({"check", "--json", file}).out)[0];
    EXPECT_EQ(all["loaded"], false);
    // The file's own line is that of the first failure, although later ones are listed too.
    EXPECT_EQ(all["line"], c.firstLine) << all.dump(1);
    std::vector<unsigned> errors;
    for (std::size_t i = 0; i < all["diagnostics"].size(); ++i) {
      const nlohmann::json& d = all["diagnostics"][i];
      // Passes over warnings and notes. Each error left must have the case's code, so an error of
      // another kind fails here.
      if (d["severity"] != "error") continue;
      EXPECT_EQ(d["code"], c.code) << d.dump();
      errors.push_back(d["line"].get<unsigned>());
      // Only errors after the first may say that they too stop the load; the first one must not.
      const bool later = d["line"] != c.firstLine;
      EXPECT_EQ(d["message"].get<std::string>().find("this too stops the load") != std::string::npos, later)
          << d.dump();
      if (later && c.firstDefinedAt) {
        // Stops the test before the next entry is read if the error is the last one and so has no
        // note.
        ASSERT_LT(i + 1, all["diagnostics"].size());
        EXPECT_EQ(all["diagnostics"][i + 1]["message"], "first defined here");
        EXPECT_EQ(all["diagnostics"][i + 1]["line"], c.firstDefinedAt);
        EXPECT_FALSE(all["diagnostics"][i + 1]["column"].is_null());
      }
    }
    // Comparing the whole list pins the order as well, and fails on a third error.
    EXPECT_EQ(errors, (std::vector<unsigned>{c.firstLine, c.laterLine})) << all.dump(1);
  }
}

// What a cause leaves out is counted in words that agree with the count.
TEST(Causes, OneWarningLeftOutIsSaidInTheSingular) {
  const std::string one = WriteScratchFile("left_out_one.dat", "DefMode=640x480x60\rMemSize=2 \r[M]\rName=M\r");
  EXPECT_NE(Tool({"check", "--format", "concise", one})
                .out.find(":1:19: note: 1 warning on these lines follows from this "
                          "and is left out\n"),
            std::string::npos);
}

}  // namespace

// A file saved as UTF-16 is named once, as the file's encoding; all that
// follows from it is a note or left out.
TEST(Causes, AFileInUtf16IsOneDiagnostic) {
  const std::string text = ReadFixture("sample.dat");
  std::string little = "\xFF\xFE";
  std::string big;  // without a mark
  for (const char c : text) {
    little += std::string(1, c) + '\0';
    big += std::string(1, '\0') + c;
  }
  for (const std::string& bytes : {little, big}) {
    const std::string file = WriteScratchFile("utf16.dat", bytes);
    const std::string out = Tool({"check", "--format", "concise", file}).out;
    std::size_t shown = 0;
    for (std::size_t at = out.find(": error: "); at != std::string::npos; at = out.find(": error: ", at + 1)) ++shown;
    for (std::size_t at = out.find(": warning: "); at != std::string::npos; at = out.find(": warning: ", at + 1)) {
      ++shown;
    }
    EXPECT_EQ(shown, 1u) << out;
    EXPECT_NE(out.find(":1:1: error: the file is UTF-16"), std::string::npos) << out;
  }
}

// A monitor "removed" between /* and */ is still read: one warning at the
// /*, and the */ that closes nothing as its note.
TEST(Causes, ABlockCommentIsOneWarningWithItsEndAsANote) {
  const std::string text = Replace(kClean, "[M]\n", "[M]\nName=Kept\nMode=T:640x480x60\n\n/*\n[M]\n") + "*/\n";
  const std::string file = WriteScratchFile("block_comment.dat", Replace(text, "Name=Vga\n", "Name=Old\n"));
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_NE(out.find(":8:1: warning: \"/*\" opens no comment"), std::string::npos) << out;
  EXPECT_NE(out.find("note: \"*/\" is skipped"), std::string::npos) << out;
  EXPECT_EQ(out.find("[ignored-line]"), std::string::npos) << out;
  EXPECT_NE(out.find("ok: 2 monitors"), std::string::npos) << "the monitor is loaded: " << out;
}

// A section commented out by its header alone: one warning at the header,
// its skipped lines one note, where each was an ignored-line of its own;
// a section commented out line by line is no finding.
TEST(Causes, ACommentedOutHeaderIsOneWarningForItsLines) {
  for (const char* header : {"[T:640x480x60]", "[M]"}) {
    SCOPED_TRACE(header);
    const std::string file = WriteScratchFile("commented_header.dat", Replace(kClean, header, std::string(";") + header));
    const std::string out = Tool({"check", "--format", "concise", file}).out;
    EXPECT_NE(out.find(std::string("warning: \";") + header + "\" is a comment, but the lines under it are not"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[ignored-line]"), std::string::npos) << out;
    const std::string note = "is skipped, and so is each line under it up to the empty line";
    const std::size_t first = out.find(note);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(note, first + 1), std::string::npos) << "one note for all the lines: " << out;
  }
  const std::string commentedLines =
      WriteScratchFile("commented_lines.dat", kClean + ";[M]\n;Name=Old\n;Mode=T:640x480x60\n\n");
  EXPECT_EQ(Tool({"check", "--format", "concise", commentedLines}).out.find("commented-out-header"), std::string::npos);
}

// A DefMode that none of several monitors takes is the DefMode's mistake:
// one warning at its line, the monitors its notes. One monitor alone that
// lacks it keeps its own warning.
TEST(Causes, AStaleDefModeIsNamedAtItsLine) {
  std::string panels = Replace(kClean, "DefMode=640x480x60", "DefMode=1280x1024x60");
  panels += "[M]\nName=Panel B\nMode=T:640x480x60\n\n[M]\nName=Panel C\nMode=T:640x480x60\n\n";
  const std::string out = Tool({"check", "--format", "concise", WriteScratchFile("stale_defmode.dat", panels)}).out;
  EXPECT_NE(out.find(":1:9: warning: DefMode \"1280x1024x60\": none of the file's 3 monitors lists a timing"),
            std::string::npos)
      << out;
  std::size_t notes = 0;
  for (std::size_t at = out.find(" lists none"); at != std::string::npos; at = out.find(" lists none", at + 1)) ++notes;
  EXPECT_EQ(notes, 3u) << out;
  EXPECT_NE(out.find("1 warning"), std::string::npos) << out;
}

// A monitor without its name line: the mode line that was taken for its
// name is named as that, not as an empty line that ends the section.
TEST(Causes, AMissingNameLineIsNamedAsSuch) {
  const std::string file = WriteScratchFile("no_name_line.dat", Replace(kClean, "Name=Vga\n", ""));
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_NE(out.find(":5:1: warning: monitor \"T:640x480x60\" has no name line"), std::string::npos) << out;
  EXPECT_EQ(out.find("the empty line after its name line"), std::string::npos) << out;
}

// A value written with ":" for "=" is the cause at its own line, not a
// "missing" value at the next; two values on one line, which the commit
// reads as meant, are no mistake.
TEST(Causes, AValueWithoutItsEqualsIsNamedAtItsLine) {
  const std::string keyed = kHeader + kMonitor +
                            "[T:640x480x60]\nPixelClock=25.175\nHActive=640\nHFrontPorch=16\nHSync=96\nHBackPorch=48\n"
                            "HTotal=800\nHPolarity=negative\nRefresh=60\nVActive=480\nVFrontPorch=10\nVSync=2\n"
                            "VBackPorch=33\nVTotal=525\nVPolarity=negative\n\n";
  const std::string colonText = Replace(keyed, "HSync=96", "HSync: 96");
  const std::string colon = WriteScratchFile("colon_value.dat", colonText);
  std::string out = Tool({"check", "--format", "concise", colon}).out;
  EXPECT_EQ(out.find(": warning: "), out.find(":12:1: warning: \"HSync: 96\" has no \"=\"") + 5) << out;
  EXPECT_NE(out.find("ok: 1 monitor, 1 timing, 1 warning"), std::string::npos) << "one diagnostic: " << out;
  EXPECT_EQ(Tool({"check", "--fix", "--unsafe-fixes", colon}).code, 0);
  EXPECT_EQ(ReadWholeFile(colon), Replace(keyed, "HSync=96", "HSync= 96"));

  const std::string twoOnALine =
      WriteScratchFile("two_values.dat", Replace(keyed, "HSync=96\nHBackPorch=48", "HSync=96 HBackPorch=48"));
  out = Tool({"check", "--format", "concise", twoOnALine}).out;
  EXPECT_NE(out.find("ok: 1 monitor, 1 timing, 0 warnings"), std::string::npos) << out;
}

// A refresh value that is the line rate in kHz (31 for 640x480) is the
// cause at its own line, and says what to write; the name's mismatch and
// the clock's rate are its notes.
TEST(Causes, ALineRateWhereTheRefreshBelongsIsTheCause) {
  const std::string file = WriteScratchFile("refresh_line_rate.dat", Replace(kClean, "=60\n", "=31\n"));
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_EQ(out.find(": warning: "), out.find(":16:2: warning: Refresh (value 8) is 31: the line rate in kHz") + 5)
      << out;
  EXPECT_NE(out.find("named for 60 Hz; write 60 [refresh-mismatch] [*]"), std::string::npos) << out;
  EXPECT_NE(out.find("ok: 1 monitor, 1 timing, 1 warning"), std::string::npos) << "one diagnostic: " << out;
}

// A refresh value the commit reads otherwise (59.94 as 59) is the cause: the
// name's mismatch and the monitor's missing default mode are its notes.
TEST(Causes, ARefreshWithAFractionComesFirstAndSaysWhatToWrite) {
  const std::string file = WriteScratchFile("refresh_fraction.dat", Replace(kClean, "=60\n", "=59.94\n"));
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_EQ(out.find(": warning: "), out.find(":16:2: warning: Refresh (value 8) \"59.94\"") + 5) << out;
  EXPECT_NE(out.find("and the commit writes 59: write 60 [bad-number] [*]"), std::string::npos) << out;
  EXPECT_NE(out.find("ok: 1 monitor, 1 timing, 1 warning"), std::string::npos) << "one diagnostic: " << out;
}

// Values written with their units (1024px, 60 Hz, 25.175 MHz) are read by
// the commit as their numbers: no warning, --strict passes; a unit the
// value does not have (a clock in kHz) still is one.
TEST(Causes, ValuesWithTheirUnitsAreNoMistake) {
  const std::string units =
      Replace(Replace(Replace(kClean, "c=25.175", "c=25.175 MHz"), "=640\n", "=640px\n"), "=60\n", "=60 Hz\n");
  const ToolRun run = Tool({"check", "--strict", "--format", "concise", WriteScratchFile("units.dat", units)});
  EXPECT_EQ(run.code, 0) << run.out;
  const std::string khz = Replace(kClean, "c=25.175", "c=25.175 kHz");
  EXPECT_NE(Tool({"check", "--format", "concise", WriteScratchFile("units_khz.dat", khz)}).out.find("[bad-number]"),
            std::string::npos);
}

// Body lines sorted by key are read by place: one misplaced-value names
// the order, every value it shifts is a note under it, and no fix "mends"
// a value that is only out of its place.
TEST(Causes, BodyLinesInAnotherOrderAreOneMisplacedValue) {
  const std::string sorted =
      "HActive=640\nHBackPorch=48\nHFrontPorch=16\nHPolarity=negative\nHSync=96\nHTotal=800\nPixelClock=25.175\n"
      "Refresh=60\nVActive=480\nVBackPorch=33\nVFrontPorch=10\nVPolarity=negative\nVSync=2\nVTotal=525\n";
  const std::string text = Replace(kClean, kBody, sorted);
  const std::string file = WriteScratchFile("sorted_body.dat", text);
  const std::string out = Tool({"check", "--format", "concise", file}).out;
  EXPECT_EQ(out.find(": warning: "), out.find(":9:1: warning: the keys name every value, but in another order") + 4)
      << out;
  EXPECT_NE(out.find("[misplaced-value]"), std::string::npos) << out;
  EXPECT_NE(out.find("ok: 1 monitor, 1 timing, 1 warning"), std::string::npos) << out;
  Tool({"check", "--fix", "--unsafe-fixes", file});
  EXPECT_EQ(ReadWholeFile(file), text);
}
