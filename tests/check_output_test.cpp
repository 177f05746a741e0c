// check's report in each form: where on the line, the source line and its
// caret, colour, and the formats that editors and CI read.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/lint_texts.h"
#include "tests/tool_run.h"
#include "tool/lint/rule_table.h"
#include "tool/output/emitters.h"

namespace {

// The text as an editor saves "Unicode": its byte-order mark, then two bytes a character.
std::string Utf16LittleEndian(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (const char c : text) out += std::string(1, c) + '\0';
  return out;
}

struct ColumnCase {
  const char* code;
  std::string text;
  unsigned line, column, endColumn;
};

// Each code that a file can give, where it points.
TEST(CheckColumns, EveryCodePointsAtItsSpan) {
  const std::string longComment = "; " + std::string(300, '-') + "\n";
  const ColumnCase cases[] = {
      {"duplicate-monitor", kClean + "[M]\nName=vga\n\n", 25, 6, 9},
      {"duplicate-timing", kClean + "[T:640X480X60]\n=1\n\n", 24, 2, 14},
      {"duplicate-mode", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\nMode=t:640x480x60\n"), 7, 6, 18},
      {"unlinked-mode", Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60"), 6, 6, 17},
      {"unknown-section", kClean + "[X]\n", 24, 1, 4},
      {"name-without-value", kClean + "[M]\nVga\n\n", 25, 1, 4},
      {"too-few-values", Replace(kClean, "=525\n", ""), 8, 2, 14},
      {"unrenamed-timing", Replace(Replace(kClean, "[T:", "[T"), "Mode=T:", "Mode=T"), 8, 2, 13},
      {"refresh-mismatch", Replace(Replace(kClean, "[T:640x480x60]", "[T:640x480x72]"), "T:640x480x60", "T:640x480x72"),
       8, 2, 14},
      {"unused-timing", kClean + "[T:800x600x60]\n" + kBody + "\n", 24, 2, 14},
      {"empty-monitor", Replace(kClean, "Name=Vga\n", "Name=Vga\n\n"), 4, 1, 4},
      {"equals-in-comment", Replace(kClean, "=16\n", "; sync=16\n=16\n"), 11, 7, 8},
      {"unknown-bus-type", Replace(kClean, "BusType=PCI", "BusType=ISA"), 3, 9, 12},
      {"trailing-blank", Replace(kClean, "Name=Vga", "Name=Vga  "), 5, 9, 11},
      {"ignored-line", Replace(kClean, "MemSize=2\n", "MemSize=2\n  MemAddr=1\n"), 3, 1, 3},
      {"byte-order-mark", "\xEF\xBB\xBF" + kClean, 1, 1, 4},
      {"long-line", kClean + longComment, 24, 256, 303},
      {"after-end-mark", kClean + "\x1A[M]\n", 24, 1, 2},
      {"bad-number", Replace(kClean, "c=25.175", "c=25,175"), 9, 3, 9},
      {"bad-polarity", Replace(kClean, "=negative\n=60", "=negativ\n=60"), 15, 2, 10},
      {"no-default-mode", Replace(kClean, "DefMode=640x480x60", "DefMode=800x600"), 4, 1, 4},
      {"utf8-text", Replace(kClean, "Name=Vga", "Name=Caf\xC3\xA9"), 5, 6, 11},
      {"no-value", Replace(kClean, "BusType=PCI", "BusType=PCI\nMemAddr"), 4, 1, 8},
      {"cut-off-line", kClean + "[M]\nName=Late\nMode=T:640x480x60", 26, 1, 18},
      {"unclosed-quote", Replace(kClean, "BusType=PCI", "BusType=\"PCI"), 3, 9, 13},
      {"no-such-timing", Replace(kClean, "MemSize=2", "MemSize") + "[M]\nName=B\nMode=T:9x9x9\n\n", 26, 6, 13},
      {"line-ends", Replace(kClean, "Name=Vga\n", "Name=Vga\r\r\n"), 5, 9, 10},
      {"unended-section", Replace(kClean, "Mode=T:640x480x60\n\n", "Mode=T:640x480x60\n"), 7, 1, 15},
      {"name-size-mismatch", Replace(kClean, "=480\n", "=600\n"), 8, 2, 14},
      {"total-mismatch", Replace(kClean, "=800\n", "=880\n"), 14, 2, 5},
      {"clock-refresh-mismatch", Replace(kClean, "c=25.175", "c=31.5"), 8, 2, 14},
      {"too-many-values", Replace(kClean, "=negative\n\n", "=negative\n=1\n\n"), 8, 2, 14},
      {"no-monitor", kHeader, 0, 0, 0},
      {"empty-name", Replace(kClean, "Name=Vga", "Name="), 5, 1, 6},
      {"nul-in-line", Replace(kClean, "BusType=PCI", std::string("BusType=PCI\0x", 13)), 3, 12, 13},
      {"bad-defmode", Replace(kClean, "DefMode=640x480x60", "DefMode=640*480"), 1, 9, 16},
      {"negative-count", Replace(kClean, "=96\n", "=-96\n"), 12, 2, 5},
      {"bad-clock", Replace(kClean, "c=25.175", "c=25175000"), 9, 3, 11},
      {"zero-size", Replace(kClean, "=96\n", "=0\n"), 12, 2, 3},
      {"misplaced-value",
       Replace(Replace(Replace(Replace(Replace(Replace(Replace(Replace(kClean, "c=25.175", "PixelClock=25.175"),
                                                               "=640\n", "HActive=640\n"),
                                                       "=16\n", "HFrontPorch=16\n"),
                                               "=96\n", "HSync=96\n"),
                                       "=48\n", "HBackPorch=48\n"),
                               "=800\n", "HTotal=800\n"),
                       "=negative\n=60", "HPolarity=negative\nRefresh=60"),
               "HSync=96\n", ""),
       12, 1, 14},
      {"refresh-out-of-range", Replace(kClean, "=60\n", "=600\n"), 16, 2, 5},
      {"comment-as-mode", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\n;Mode=T:640x480x60\n"), 7, 1, 19},
      {"foreign-comment", Replace(kClean, "Mode=T:640x480x60\n", "Mode=T:640x480x60\n# Mode=T:640x480x60\n"), 7, 1, 20},
      {"missing-memsize", Replace(kClean, "MemSize=2\n", ""), 0, 0, 0},
      {"nonstandard-timing", Replace(Replace(kClean, "=16\n", "=24\n"), "=800\n", "=808\n"), 8, 2, 14},
      {"repeated-key", kClean + "MemSize=4\n", 24, 1, 8},
      {"utf-16", Utf16LittleEndian(kClean), 1, 1, 3},
      {"block-comment", Replace(kClean, "[M]\n", "/* old\n[M]\n") + "*/\n", 4, 1, 7},
      {"zero-porch", Replace(Replace(kClean, "=48\n", "=0\n"), "=800\n", "=752\n"), 13, 2, 3},
      {"swapped-sync", Replace(kClean, "=96\n=48\n", "=48\n=96\n"), 12, 2, 4},
      {"commented-out-header", Replace(kClean, "[T:640x480x60]", ";[T:640x480x60]"), 8, 1, 16},
      {"text-after-quote", Replace(kClean, "Name=Vga", "Name=\"17\" Standard VGA\""), 5, 11, 24},
      {"out-of-range", Replace(Replace(kClean, "c=25.175", "c=45"), "Name=Vga", "Name=Synthetic"), 8, 2, 14},
  };
  // Held against a monitor's limits too, for out-of-range.
  const std::string edid = WriteScratchFile("column_limits.edid", SyntheticEdid());
  std::vector<std::string> covered;
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.code);
    covered.push_back(c.code);
    const std::string file = WriteScratchFile(std::string("column_") + c.code + ".dat", c.text);
    const nlohmann::json diagnostics = nlohmann::json::parse(
        Tool({"check", "--json", "--warn", "nonstandard-timing", "--edid", edid, file}).out)[0]["diagnostics"];
    bool found = false;
    for (const nlohmann::json& d : diagnostics) {
      if (d.contains("of") || d["code"] != c.code) continue;
      found = true;
      EXPECT_EQ(d["line"], c.line ? nlohmann::json(c.line) : nlohmann::json());
      EXPECT_EQ(d["column"], c.column ? nlohmann::json(c.column) : nlohmann::json());
      EXPECT_EQ(d["end_column"], c.column ? nlohmann::json(c.endColumn) : nlohmann::json());
    }
    EXPECT_TRUE(found);
  }
  // What no file can give: the reader running out of memory, a read that
  // fails, a body longer than the reader
  // takes, the name line of a section the file ends in, a missing DefMode
  // (as missing-memsize), an open that fails (the tool's own errors), and
  // a character an editor holds and the file cannot (the language server's).
  const std::vector<std::string> apart = {"out-of-memory", "cannot-open",     "read-error",      "body-too-long",
                                          "no-name-line",  "missing-defmode", "not-windows-1252"};
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const std::string code = kRules[i].code;
    const bool listed = std::find(covered.begin(), covered.end(), code) != covered.end() ||
                        std::find(apart.begin(), apart.end(), code) != apart.end();
    EXPECT_TRUE(listed) << code << " has no column case";
  }
}

// The layout compilers use: the line, then a caret under the span's first
// byte and a tilde under each other, counted as the line is shown.
TEST(CheckText, ShowsTheLineWithACaretUnderTheSpan) {
  const std::string file = WriteScratchFile(
      "caret.dat", Replace(Replace(kClean, "Name=Vga", "Name=\tCaf\xE9 \x80  "), "c=25.175", "c=25,175"));
  const ToolRun run = Tool({"check", "--no-warn", "no-default-mode", file});
  EXPECT_EQ(run.out, file +
                         ":5:13: warning: monitor name \"Caf\xC3\xA9 \xE2\x82\xAC  \" ends in blanks, which "
                         "the value keeps [trailing-blank] [*]\n"
                         "  5 | Name=\\tCaf\xC3\xA9 \xE2\x82\xAC  \n"
                         "    |              ^~\n"
                         "  help: remove \"  \" (unsafe: with --unsafe-fixes)\n" +
                         file +
                         ":9:3: warning: PixelClock (value 1) \"25,175\" is not a number such as "
                         "25.175, and the commit writes 25.00 MHz [bad-number] [*]\n"
                         "  9 | c=25,175\n"
                         "    |   ^~~~~~\n"
                         "  help: replace \",\" with \".\" (unsafe: with --unsafe-fixes)\n" +
                         file + ": ok: 1 monitor, 1 timing, 2 warnings\n");
  // A long line is shown around its span.
  const std::string longFile = WriteScratchFile("caret_long.dat", kClean + "; " + std::string(400, 'x') + "\n");
  const std::string text = Tool({"check", longFile}).out;
  EXPECT_NE(text.find("  24 | ..." + std::string(160, 'x') + "...\n"), std::string::npos) << text;
  EXPECT_NE(text.find("     | " + std::string(43, ' ') + "^" + std::string(119, '~') + "\n"), std::string::npos)
      << text;
}

TEST(CheckText, ColourOnlyWhereAskedOrOnATerminal) {
  const std::string file = WriteScratchFile("colour.dat", Replace(kClean, "Name=Vga", "Name=Vga "));
  const std::string plain = Tool({"check", file}).out;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(Tool({"check", "--color", "never", file}).out, plain);
  const std::string coloured = Tool({"check", "--color", "always", file}).out;
  EXPECT_NE(coloured.find("\x1b[1m" + file + ":5:9: \x1b[1;35mwarning: \x1b[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[1;32m^\x1b[0m"), std::string::npos) << coloured;
  std::string out, err;
  RunTq571res({"check", file}, nullptr, &out, &err, true);
  EXPECT_EQ(out, coloured) << "auto colours a terminal";
  out.clear();
  RunTq571res({"check", "--color", "never", file}, nullptr, &out, &err, true);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(Tool({"check", "--color", "sometimes", file}).code, 2);
}

TEST(CheckFormats, ConciseJsonAndGithub) {
  const std::string file = WriteScratchFile("formats, 100%.dat", Replace(kClean, "Name=Vga", "Name=V:g,a "));
  EXPECT_EQ(Tool({"check", "--format", "concise", "--no-warn", "no-default-mode", file}).out,
            file +
                ":5:11: warning: monitor name \"V:g,a \" ends in blanks, which the value keeps [trailing-blank] [*]\n" +
                file + ": ok: 1 monitor, 1 timing, 1 warning\n");
  EXPECT_EQ(Tool({"check", "--json", file}).out, Tool({"check", "--format", "json", file}).out);
  EXPECT_EQ(Tool({"check", "--json", "--format", "sarif", file}).code, 2);

  const std::string escapedFile = "formats%2C 100%25.dat";
  const std::string github = Tool({"check", "--format", "github", "--no-warn", "no-default-mode", file}).out;
  EXPECT_NE(github.find("::warning file="), std::string::npos) << github;
  EXPECT_NE(github.find(escapedFile + ",line=5,col=11,endColumn=12,title=trailing-blank::monitor name \"V:g,a \" "
                                      "ends in blanks, which the value keeps\n"),
            std::string::npos)
      << github;
  const std::string breaks = WriteScratchFile("formats_break.dat", Replace(kClean, "Name=Vga", "Name=A\rB "));
  EXPECT_NE(Tool({"check", "--format", "github", breaks}).out.find("::monitor name \"A\\rB \""), std::string::npos);
  // Notes go into their diagnostic's message, each on a line of its own, and are no commands of their own.
  const std::string noted = WriteScratchFile("formats_notes.dat", Replace(kClean, "Name=Vga\n", "Name=Vga\n\n"));
  const std::string folded = Tool({"check", "--format", "github", noted}).out;
  EXPECT_EQ(folded.find("::notice"), std::string::npos) << folded;
  EXPECT_NE(folded.find("ends the section%0Aline 7: \"Mode=T:640x480x60\" would be a mode line of the monitor, "
                        "but the reader skips it%0Aline 9: so timing"),
            std::string::npos)
      << folded;
}

// Every row of the emitters' table is a format of --format, in its help and
// its did-you-mean; a document's is one JSON text or XML document for the run, and --diff,
// which prints no report, is refused for it.
TEST(CheckFormats, EachEmitterIsAFormat) {
  const std::string file = WriteScratchFile("emitters.dat", kClean);
  const std::string help = Tool({"check", "--help"}).out;
  EXPECT_NE(help.find("--format " + EmitterNames('|')), std::string::npos) << help;
  for (std::size_t i = 0; i < kEmitterCount; ++i) {
    const Emitter& e = kEmitters[i];
    SCOPED_TRACE(e.name);
    EXPECT_NE(EmitterHelp().find(std::string(e.name) + (i == 0 ? " (the default): " : ": ") + e.help),
              std::string::npos);
    const ToolRun run = Tool({"check", "--format", e.name, file, file});
    EXPECT_EQ(run.code, 0) << run.err;
    if (e.document) {
      // One JSON text, or one XML document, for the whole run.
      const bool xml = (run.out.rfind("<?xml", 0) == 0 && run.out.find("<?xml", 1) == std::string::npos) ||
                       (run.out.rfind("<!DOCTYPE html>", 0) == 0 && run.out.find("<!DOCTYPE", 1) == std::string::npos);
      EXPECT_TRUE(nlohmann::json::accept(run.out) || xml) << run.out;
    }
    EXPECT_EQ(Tool({"check", "--format", e.name, "--diff", file}).code, e.document ? 2 : 0);
    const std::string typo = std::string(e.name) + "x";
    EXPECT_NE(Tool({"check", "--format", typo, file}).err.find(std::string("did you mean '") + e.name + "'"),
              std::string::npos);
  }
}

TEST(CheckFormats, SarifHasTheRulesAndOneResultPerDiagnostic) {
  const std::string file = WriteScratchFile("sarif.dat", Replace(kClean, "=16\n", "; front=16\n=16\n"));
  const ToolRun run = Tool({"check", "--format", "sarif", file, FixturePath("no such file.dat")});
  EXPECT_EQ(run.code, 1);
  const nlohmann::json log = nlohmann::json::parse(run.out);
  EXPECT_EQ(log["version"], "2.1.0");
  const nlohmann::json& sarifRun = log["runs"][0];
  EXPECT_EQ(sarifRun["columnKind"], "unicodeCodePoints");
  EXPECT_EQ(sarifRun["tool"]["driver"]["name"], "tq571res");
  ASSERT_EQ(sarifRun["tool"]["driver"]["rules"].size(), kRuleCount);
  const nlohmann::json& results = sarifRun["results"];
  ASSERT_EQ(results.size(), 2u) << run.out;
  const nlohmann::json& shift = results[0];
  EXPECT_EQ(shift["ruleId"], "equals-in-comment");
  EXPECT_EQ(sarifRun["tool"]["driver"]["rules"][shift["ruleIndex"].get<std::size_t>()]["id"], "equals-in-comment");
  EXPECT_EQ(shift["level"], "warning");
  const nlohmann::json& region = shift["locations"][0]["physicalLocation"]["region"];
  EXPECT_EQ(region, nlohmann::json({{"startLine", 11}, {"startColumn", 8}, {"endColumn", 9}}));
  EXPECT_GT(shift["relatedLocations"].size(), 3u) << "its consequences";
  EXPECT_EQ(results[1]["ruleId"], "cannot-open");
  EXPECT_EQ(results[1]["level"], "error");
  EXPECT_EQ(results[1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].get<std::string>().find(
                "no%20such%20file.dat"),
            results[1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].get<std::string>().size() - 20);
}

}  // namespace

// The CI systems' own formats: JSON Lines parse line by line, JUnit XML is
// valid against the schema CI systems read, Checkstyle XML is well formed,
// and GitLab's fingerprints stay while lines are added above a finding.
TEST(CheckFormats, TheCiSystemsFormatsReadAsTheirSystemsReadThem) {
  const std::string hostile = Replace(kClean, "Name=Vga", "Name=<b>&\"Vga'</b> \x01");
  const std::string file = WriteScratchFile("ci_formats.dat", hostile);
  const std::string mistakes = FixturePath("mistakes.dat");

  const ToolRun lines = Tool({"check", "--format", "jsonl", file, mistakes});
  std::size_t parsed = 0;
  for (std::size_t at = 0; at < lines.out.size();) {
    const std::size_t end = lines.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const nlohmann::json one = nlohmann::json::parse(lines.out.substr(at, end - at));
    EXPECT_TRUE(one.contains("code") && one.contains("file")) << one.dump();
    ++parsed;
    at = end + 1;
  }
  EXPECT_GT(parsed, 5u);

#ifndef _WIN32
  for (const char* format : {"junit", "checkstyle"}) {
    SCOPED_TRACE(format);
    const std::string xml = WriteScratchFile(std::string("report.") + format + ".xml",
                                             Tool({"check", "--format", format, file, mistakes}).out);
    const std::string schema = std::string(format) == "junit" ? " --schema '" + FixturePath("junit.xsd") + "'" : "";
    EXPECT_EQ(std::system(("xmllint --noout" + schema + " '" + xml + "' 2>/dev/null").c_str()), 0)
        << ReadWholeFile(xml);
  }
#endif
  const auto fingerprints = [](const std::string& text) {
    const std::string f = WriteScratchFile("gitlab.dat", text);
    std::vector<std::string> prints;
    for (const nlohmann::json& issue : nlohmann::json::parse(Tool({"check", "--format", "gitlab", f}).out)) {
      prints.push_back(issue["fingerprint"]);
    }
    return prints;
  };
  const std::string two = ReadFixture("mistakes.dat");
  const std::vector<std::string> before = fingerprints(two);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(fingerprints("; a comment above\n; and another\n" + two), before);
}

// --statistics counts each code and severity over the files, most first, in
// text and JSON; --exit-zero reports as ever and exits 0.
TEST(CheckStatistics, CountEachCodeMostFirst) {
  const std::string two = WriteScratchFile(
      "statistics.dat", Replace(Replace(kClean, "BusType=PCI", "BusType=PCI "), "Name=Vga", "Name=Vga "));
  const std::string mistakes = FixturePath("mistakes.dat");
  const ToolRun text = Tool({"check", "--statistics", two, mistakes});
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(text.out.rfind("3  warning  trailing-blank", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("1  error    missing-memsize "), std::string::npos) << text.out;
  const nlohmann::json rows = nlohmann::json::parse(Tool({"check", "--statistics", "--json", two, mistakes}).out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], nlohmann::json({{"code", "trailing-blank"}, {"severity", "warning"}, {"count", 3}}));
  EXPECT_EQ(Tool({"check", "--statistics", "--format", "sarif", two}).code, 2);

  const ToolRun zero = Tool({"check", "--exit-zero", mistakes});
  EXPECT_EQ(zero.code, 0);
  EXPECT_NE(zero.out.find("[missing-memsize]"), std::string::npos) << "the findings reported as ever";
}

// A baseline names findings by their line's text and section, so adding lines
// above them leaves them out still; a new finding is reported; the entries
// that no longer occur are counted.
TEST(CheckBaseline, OldFindingsStayOutWhileLinesMoveAndNewOnesShow) {
  const std::string old = Replace(Replace(kClean, "BusType=PCI", "BusType=PCI "), "=16\n", "=16 ;x=1\n");
  const std::string file = WriteScratchFile("baselined.dat", old);
  const std::string baseline = WriteScratchFile("baseline.json", "");
  const ToolRun written = Tool({"check", "--write-baseline", baseline, file});
  ASSERT_EQ(written.code, 0) << written.err;
  ASSERT_NE(Tool({"check", "--strict", file}).code, 0) << "the old findings fail --strict";

  WriteScratchFile("baselined.dat", "; two lines\n; above them\n" + old);
  ToolRun run = Tool({"check", "--strict", "--baseline", baseline, file});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("findings left out; 0 of its"), std::string::npos) << run.err;

  // One old finding mended, one new: the new one shows, the mended one is counted.
  WriteScratchFile("baselined.dat", Replace(Replace(old, "BusType=PCI ", "BusType=PCI"), "Name=Vga", "Name=Vga "));
  run = Tool({"check", "--strict", "--format", "concise", "--baseline", baseline, file});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("monitor name \"Vga \" ends in blanks"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("BusType"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(" entries no longer occur (--write-baseline makes it anew, smaller)"), std::string::npos)
      << run.err;
  EXPECT_EQ(Tool({"check", "--baseline", WriteScratchFile("not_a_baseline.json", "[]"), file}).code, 1);
}

#ifndef _WIN32
// tq571res.toml beside the data files: the nearest above a file holds for
// it, its per-file globs add their own lists, the command line comes last,
// and a mistake in it is named with its line and the nearest setting.
TEST(CheckSettingsFile, TheNearestHoldsWithItsGlobsAndTheCommandLineLast) {
  const std::string root = WriteScratchFile("settings_root", "");
  std::remove(root.c_str());
  ASSERT_EQ(std::system(("mkdir -p '" + root + "/fixtures'").c_str()), 0);
  const std::string text = Replace(Replace(kClean, "BusType=PCI", "BusType=PCI "), "Name=Vga", "Name=Vga ");
  const auto write = [](const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write(root + "/TQ571RES.DAT", text);
  write(root + "/fixtures/old.dat", text);
  write(root + "/tq571res.toml",
        "strict = true\nno-warn = [\"unknown-bus-type\"]\n\n[per-file]\n"
        "\"fixtures/*.dat\" = { no-warn = [\"trailing-blank\"] }\n");
  ToolRun run = Tool({"check", "--format", "concise", root + "/TQ571RES.DAT", root + "/fixtures/old.dat"});
  EXPECT_EQ(run.code, 1) << "strict, from the file: " << run.out;
  EXPECT_EQ(run.out.find("[unknown-bus-type]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("TQ571RES.DAT:3:12: warning:"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("old.dat:3:12: warning:"), std::string::npos)
      << "its glob leaves trailing-blank out: " << run.out;
  // The command line comes last; --isolated reads no file.
  run = Tool({"check", "--format", "concise", "--warn", "unknown-bus-type", root + "/fixtures/old.dat"});
  EXPECT_NE(run.out.find("[unknown-bus-type]"), std::string::npos) << run.out;
  run = Tool({"check", "--format", "concise", "--isolated", root + "/fixtures/old.dat"});
  EXPECT_NE(run.out.find("[trailing-blank]"), std::string::npos) << run.out;
  EXPECT_EQ(run.code, 0) << "not strict without the file";
  const std::string shown = Tool({"check", "--show-settings", root + "/fixtures/old.dat"}).out;
  EXPECT_NE(shown.find("  no-warn trailing-blank (" + root + "/tq571res.toml:5, per-file \"fixtures/*.dat\")"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  strict true (" + root + "/tq571res.toml:1)"), std::string::npos) << shown;

  write(root + "/tq571res.toml", "strickt = true\nno-warn = [\"trailing-blanks\"]\n");
  run = Tool({"check", root + "/TQ571RES.DAT"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("tq571res.toml:1: no setting 'strickt'; did you mean 'strict'?"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tq571res.toml:2: no-warn: no warning has the code 'trailing-blanks'; did you mean "
                         "'trailing-blank'?"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}
#endif

// The HTML page holds every diagnostic with its source line, its fix as a
// diff and the timing's picture, and whatever it quotes stays text.
TEST(CheckFormats, TheHtmlPageKeepsHostileTextAsText) {
#ifdef _WIN32
  constexpr char kHostileName[] = "hostile&amp.dat";  // a Windows name holds no < or >
#else
  constexpr char kHostileName[] = "hostile&amp<b>.dat";
#endif
  const std::string hostile =
      Replace(Replace(kClean, "Name=Vga", "Name=<script>alert(1)</script>&a "), "c=25.175", "c=25,175");
  const std::string file = WriteScratchFile(kHostileName, hostile);
  const ToolRun run = Tool({"check", "--format", "html", file});
  const std::string& page = run.out;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;a"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>.dat"), std::string::npos) << "the file's name is text too";
  EXPECT_NE(page.find("hostile&amp;amp"), std::string::npos) << page;
  EXPECT_NE(page.find("[trailing-blank]"), std::string::npos);
  EXPECT_NE(page.find("<pre class=\"diff\"><del>- c=25,175</del>\n<ins>+ c=25.175</ins></pre>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << "the timing's picture";
}
