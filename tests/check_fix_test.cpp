// check --fix and --diff: each fix changes only its span, safe ones alone
// unless unsafe ones are asked for, and the diff is what --fix does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/lint_texts.h"
#include "tests/tool_run.h"
#include "tool/lint/fix/fixer.h"

namespace {

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct FixCase {
  const char* name;
  std::string before;
  std::string after;  // what --fix makes of it
  bool unsafe;        // only with --unsafe-fixes
};

class Fixes : public ::testing::TestWithParam<FixCase> {};

struct CaseName {
  std::string operator()(const ::testing::TestParamInfo<FixCase>& row) const { return row.param.name; }
};

TEST_P(Fixes, ChangeOnlyTheirSpan) {
  const FixCase& c = GetParam();
  const std::string file = WriteScratchFile(std::string("fix_") + c.name + ".dat", c.before);
  ToolRun run = Tool({"check", "--fix", file});
  EXPECT_EQ(ReadWholeFile(file), c.unsafe ? c.before : c.after);
  if (c.unsafe) {
    EXPECT_NE(run.out.find(file + ": fixed: 0 fixes applied, 1 more with --unsafe-fixes\n"), std::string::npos)
        << run.out;
    run = Tool({"check", "--fix", "--unsafe-fixes", file});
    EXPECT_EQ(ReadWholeFile(file), c.after);
  }
  EXPECT_NE(run.out.find(file + ": fixed: 1 fix applied\n"), std::string::npos) << run.out;
  // Standard input gives the mended text on standard output, the report on standard error.
  const std::vector<std::string> args = c.unsafe ? std::vector<std::string>{"check", "--fix", "--unsafe-fixes", "-"}
                                                 : std::vector<std::string>{"check", "--fix", "-"};
  const ToolRun piped = ToolWithInput(args, c.before);
  EXPECT_EQ(piped.out, c.after);
  EXPECT_NE(piped.err.find("<stdin>: fixed: 1 fix applied"), std::string::npos) << piped.err;
}

const std::string kCutOff = kClean.substr(0, kClean.size() - 2);  // the last body line without its line end

INSTANTIATE_TEST_SUITE_P(
    Cases, Fixes,
    ::testing::Values(FixCase{"byte_order_mark", "\xEF\xBB\xBF" + kClean, kClean, false},
                      FixCase{"indented_key", Replace(kClean, "MemSize=2", " \tMemSize=2"), kClean, false},
                      FixCase{"indented_header", Replace(kClean, "[M]", "  [M]"), kClean, false},
                      FixCase{"cut_off_line_lf", kCutOff, kCutOff + "\n", false},
                      FixCase{"cut_off_line_crlf", CrLf(kCutOff), CrLf(kCutOff) + "\r\n", false},
                      FixCase{"cr_cr_lf", Replace(CrLf(kClean), "Vga\r\n", "Vga\r\r\n"), CrLf(kClean), false},
                      FixCase{"trailing_blanks", Replace(kClean, "Name=Vga", "Name=Vga \t"), kClean, true},
                      FixCase{"misspelt_key", Replace(kClean, "MemSize=2\n", "MemSize=2\nMemAdr=1\n"),
                              Replace(kClean, "MemSize=2\n", "MemSize=2\nMemAddr=1\n"), true},
                      FixCase{"decimal_comma", Replace(kClean, "c=25.175", "c=25,175"), kClean, true},
                      FixCase{"refresh_with_a_fraction", Replace(kClean, "=60\n", "=59.94\n"), kClean, true},
                      FixCase{"clock_in_hz", Replace(kClean, "c=25.175", "c=25175000"), kClean, true},
                      FixCase{"clock_in_khz", Replace(kClean, "c=25.175", "c=25175"), kClean, true},
                      FixCase{"nearest_timing", Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60"), kClean, true},
                      FixCase{"header_that_its_body_belies", Replace(kClean, "[T:640x480x60]", "[T:640x480x27]"),
                              kClean, true},
                      FixCase{"equals_in_comment", Replace(kClean, "=16\n", "; sync=16\n=16\n"),
                              Replace(kClean, "=16\n", "; sync:16\n=16\n"), true}),
    CaseName());

// A fix is offered only where it mends and makes nothing worse: never the
// name of a timing that the monitor lists already.
TEST(Fix, NeverOffersWhatTheMonitorListsAlready) {
  const std::string text = Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nMode=T:640x480x61\n");
  const std::string file = WriteScratchFile("fix_listed_already.dat", text);
  const ToolRun check = Tool({"check", "--format", "concise", file});
  EXPECT_EQ(check.out.find("did you mean"), std::string::npos) << check.out;
  Tool({"check", "--fix", "--unsafe-fixes", file});
  EXPECT_EQ(ReadWholeFile(file), text);
}

// Lines added or removed are shown where they are, as diff shows them, and
// the rest as context: never a run of changed lines from there to the end.
TEST(Fix, TheDiffAddsAndRemovesLinesWhereTheyAre) {
  const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  const struct {
    const char* name;
    std::string before;
    std::string after;
    std::string hunks;
  } cases[] = {
      {"changed", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"added", "a\nb\nc\n", "a\nb\nnew\nc\n", "@@ -1,3 +1,4 @@\n a\n b\n+new\n c\n"},
      {"removed", "a\nb\nold\nc\n", "a\nb\nc\n", "@@ -1,4 +1,3 @@\n a\n b\n-old\n c\n"},
      {"into_empty", "", "x\n", "@@ -0,0 +1,1 @@\n+x\n"},
      {"line_end_added", "a\nb", "a\nb\n", "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"far_apart", "0\n" + ten + ten, "0\nnew\n" + ten + ten.substr(0, ten.size() - 3),
       "@@ -1,4 +1,5 @@\n 0\n+new\n 1\n 2\n 3\n@@ -18,4 +19,3 @@\n 7\n 8\n 9\n-10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnifiedDiff("f.dat", c.before, c.after), "--- f.dat\n+++ f.dat\n" + c.hunks);
#ifndef _WIN32
    const std::string file = WriteScratchFile(std::string("diffed_") + c.name + ".dat", c.before);
    const std::string patchFile =
        WriteScratchFile(std::string("diffed_") + c.name + ".diff", UnifiedDiff(file, c.before, c.after));
    ASSERT_EQ(std::system(("patch -s -p0 " + file + " < " + patchFile).c_str()), 0);
    EXPECT_EQ(ReadWholeFile(file), c.after);
#endif
  }
  EXPECT_EQ(UnifiedDiff("f.dat", ten, ten), "");

  // Every line changed, as CR CR LF line ends mended: one hunk, found without a search through them all.
  std::string crCr;
  std::string crLf;
  for (int i = 0; i < 1500; ++i) crCr += std::to_string(i) + "\r\r\n", crLf += std::to_string(i) + "\r\n";
  const std::string whole = UnifiedDiff("f.dat", crCr, crLf);
  EXPECT_EQ(whole.find("@@ -1,1500 +1,1500 @@\n-0\r\r\n"), 20u) << whole.substr(0, 60);
  EXPECT_EQ(whole.find("\n@@", 21), std::string::npos);
}

// Mistakes that meet are mended in turns; the diff is what --fix does, and patch applies it.
TEST(Fix, DiffIsWhatFixDoesAndPatchAppliesIt) {
  const std::string before = ReadFixture("fixable.dat");
  const std::string diffed = WriteScratchFile("fixable_diffed.dat", before);
  const std::string fixed = WriteScratchFile("fixable_fixed.dat", before);
  for (const bool unsafe : {false, true}) {
    SCOPED_TRACE(unsafe ? "unsafe" : "safe");
    WriteScratchFile("fixable_diffed.dat", before);
    WriteScratchFile("fixable_fixed.dat", before);
    std::vector<std::string> args = {"check", "--diff", diffed};
    if (unsafe) args.push_back("--unsafe-fixes");
    const ToolRun diff = Tool(args);
    EXPECT_EQ(diff.out.find("--- " + diffed + "\n+++ " + diffed + "\n@@ -1,"), 0u) << diff.out;
    EXPECT_EQ(ReadWholeFile(diffed), before) << "--diff changes nothing";
    args[1] = "--fix";
    args[2] = fixed;
    const ToolRun fix = Tool(args);
    EXPECT_NE(ReadWholeFile(fixed), before);
#ifndef _WIN32
    const std::string patchFile = WriteScratchFile("fixable.diff", diff.out);
    ASSERT_EQ(std::system(("patch -s -p0 -o " + diffed + ".out " + diffed + " < " + patchFile).c_str()), 0);
    EXPECT_EQ(ReadWholeFile(diffed + ".out"), ReadWholeFile(fixed));
    std::remove((diffed + ".out").c_str());
#endif
    if (unsafe) {
      EXPECT_NE(fix.out.find(fixed + ": ok: 1 monitor, 1 timing, 0 warnings\n"), std::string::npos) << fix.out;
    } else {
      EXPECT_NE(fix.out.find(" more with --unsafe-fixes\n"), std::string::npos) << fix.out;
    }
  }
  EXPECT_EQ(Tool({"check", "--fix", "--diff", fixed}).code, 2);
  EXPECT_EQ(Tool({"check", "--unsafe-fixes", fixed}).code, 2);
}

#ifndef _WIN32
// A folder that takes no new file: --fix fails, says so, and leaves the file as it was.
TEST(Fix, AFolderThatCannotBeWrittenLeavesTheFileIntact) {
  const std::string folder = WriteScratchFile("fix_locked", "");
  std::remove(folder.c_str());
  ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
  const std::string file = folder + "/TQ571RES.DAT";
  const std::string before = "\xEF\xBB\xBF" + kClean;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(before.data(), 1, before.size(), f);
  std::fclose(f);
  // Root writes anywhere a mode allows nothing; an immutable folder stops it too.
  const bool locked = std::system(("chattr +i " + folder + " 2>/dev/null").c_str()) == 0 ||
                      std::system(("chmod 0555 " + folder).c_str()) == 0;
  const std::string probe = folder + "/probe";
  std::FILE* writable = locked ? std::fopen(probe.c_str(), "wb") : nullptr;
  if (writable) {
    std::fclose(writable);
    std::remove(probe.c_str());
  }
  if (!locked || writable) {
    std::system(("chattr -i " + folder + " 2>/dev/null; chmod 0755 " + folder).c_str());
    GTEST_SKIP() << "no folder here can be made unwritable";
  }
  const ToolRun run = Tool({"check", "--fix", file});
  std::system(("chattr -i " + folder + " 2>/dev/null; chmod 0755 " + folder).c_str());
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.find("tq571res: cannot write " + file + ": "), 0u) << run.err;
  EXPECT_NE(run.err.find("; " + file + " is as it was\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadWholeFile(file), before);
  EXPECT_NE(run.out.find(file + ":1:1: warning: the file starts with a UTF-8 byte-order mark"), std::string::npos)
      << "the report is of the file as it is: " << run.out;
  std::remove(file.c_str());  // the folder, now empty, goes with the scratch files
}
#endif

}  // namespace

// Fixes that bring to light what their mistakes hid are offered; each
// case's fixes are all made by --fix, in turns, and leave the file clean.
TEST(Fix, AFixThatRevealsAFindingElsewhereIsOffered) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
    std::string flags;
  } cases[] = {
      // Loaded at last, the file shows a default mode its monitor lacks: the key's fix stands.
      {"misspelt_key_of_a_file_that_then_loads",
       Replace(Replace(kClean, "MemSize=2\n", "MemSze=2\n"), "DefMode=640x480x60", "DefMode=800x600x60"),
       Replace(kClean, "DefMode=640x480x60", "DefMode=800x600x60"), "unsafe"},
      // Each mistake alone is mended; together every one reveals another.
      {"mark_cr_cr_lf_and_an_indented_key",
       "\xEF\xBB\xBF" + Replace(Replace(CrLf(kClean), "\r\n", "\r\r\n"), "MemSize", "  MemSize"), CrLf(kClean), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteScratchFile(std::string("reveal_") + c.name + ".dat", c.before);
    std::vector<std::string> args = {"check", "--fix", file};
    if (!c.flags.empty()) args.push_back("--unsafe-fixes");
    const ToolRun fix = Tool(args);
    EXPECT_EQ(ReadWholeFile(file), c.after) << fix.out;
  }
}

// In a large file every fixable diagnostic gets its fix, not only the first few.
TEST(Fix, EveryFixOfALargeFileIsOffered) {
  constexpr int kMonitors = 400;
  std::string text = kHeader;
  for (int i = 0; i < kMonitors; ++i) text += "[M]\nName=Monitor " + std::to_string(i) + " \nMode=T:640x480x60\n\n";
  text += kTiming;
  const std::string file = WriteScratchFile("fix_every_one.dat", text);
  const std::string concise = Tool({"check", "--format", "concise", file}).out;
  std::size_t offered = 0;
  for (std::size_t at = concise.find("[trailing-blank] [*]"); at != std::string::npos;
       at = concise.find("[trailing-blank] [*]", at + 1))
    ++offered;
  EXPECT_EQ(offered, static_cast<std::size_t>(kMonitors)) << concise.substr(0, 300);
}

// Two fixes that each mend alone but clash together (two names that become
// one) are not both made: the file that loaded still loads.
TEST(Fix, FixesThatClashTogetherAreNotBothMade) {
  const std::string text = Replace(kClean, "[M]\nName=Vga\n", "[M]\nName=Vga \nMode=T:640x480x60\n\n[M]\nName=Vga  \n");
  const std::string file = WriteScratchFile("fix_clash.dat", text);
  const ToolRun fix = Tool({"check", "--fix", "--unsafe-fixes", file});
  const ToolRun after = Tool({"check", "--format", "concise", file});
  EXPECT_EQ(after.out.find("error"), std::string::npos) << fix.out << after.out;
  EXPECT_NE(ReadWholeFile(file), text) << "one of them is made";
}

// A mode text as near to several timings lists them all, and no fix guesses among them.
TEST(Fix, NeverGuessesAmongEquallyNearNames) {
  std::string text = Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nMode=T:800x600x0\n");
  for (const char* rate : {"50", "60", "70"}) text += "[T:800x600x" + std::string(rate) + "]\n" + kBody + "\n";
  const std::string file = WriteScratchFile("fix_equally_near.dat", text);
  const std::string concise = Tool({"check", "--format", "concise", file}).out;
  EXPECT_NE(concise.find("(did you mean \"T:800x600x50\", \"T:800x600x60\" or \"T:800x600x70\"?)"), std::string::npos)
      << concise;
  EXPECT_EQ(concise.find("[*]"), std::string::npos) << concise;
}

// Mode texts that end in unseen blanks: each one error, under the blanks that cause it, each with its fix.
TEST(Fix, ModeTextsWithBlanksAreOneMistakeEach) {
  std::string text = kHeader + "[M]\nName=Vga\n";
  std::string clean = text;
  for (const char* rate : {"60", "72", "75"}) {
    text += "Mode=T:640x480x" + std::string(rate) + " \n";
    clean += "Mode=T:640x480x" + std::string(rate) + "\n";
  }
  text += "\n";
  clean += "\n";
  for (const char* rate : {"60", "72", "75"}) {
    const std::string timing =
        "[T:640x480x" + std::string(rate) + "]\n" + Replace(kBody, "=60\n", "=" + std::string(rate) + "\n") + "\n";
    text += timing;
    clean += timing;
  }
  const std::string file = WriteScratchFile("fix_mode_blanks.dat", text);
  const std::string concise = Tool({"check", "--format", "concise", file}).out;
  std::size_t errors = 0;
  for (std::size_t at = concise.find(": error: "); at != std::string::npos; at = concise.find(": error: ", at + 1)) {
    ++errors;
    EXPECT_EQ(concise.compare(concise.find('[', at), 20, "[trailing-blank] [*]"), 0) << concise;
  }
  EXPECT_EQ(errors, 3u) << concise;
  EXPECT_EQ(concise.find("did you mean"), std::string::npos) << concise;
  Tool({"check", "--fix", "--unsafe-fixes", file});
  EXPECT_EQ(ReadWholeFile(file), clean);
}

// A fix that fails only beside another (two lines that would both set MemSize) is judged again alone.
TEST(Fix, AFixFailedByItsNeighbourIsJudgedAlone) {
  const std::string text = Replace(kClean, "MemSize=2\n", "  MemSize=2\nMemSze=2\n");
  const std::string file = WriteScratchFile("fix_judged_alone.dat", text);
  const std::string concise = Tool({"check", "--format", "concise", file}).out;
  for (const char* line : {":2:1: warning:", ":3:1: warning:"}) {
    const std::size_t at = concise.find(line);
    ASSERT_NE(at, std::string::npos) << concise;
    EXPECT_NE(concise.substr(at, concise.find('\n', at) - at).find("[*]"), std::string::npos) << concise;
  }
}
