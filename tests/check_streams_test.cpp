// What check puts where, and what it exits with, in every format and mode;
// and that no text from outside (a file's 8-bit bytes, a file name that is
// not UTF-8) can break a document or abort the run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/tool_run.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

const std::string kSample = ReadFixture("sample.dat");
constexpr char kEAcute[] = "\xE9";  // "é" in Windows-1252
constexpr char kEAcuteUtf8[] = "\u00E9";

// The sample with one mistake the unsafe fixes mend with the file's own
// 8-bit bytes: a timing whose full name ends in "é" (0xE9), which the
// rename leaves out, named by its last mode line and misspelt by the others.
std::string EightBitSample() {
  std::string text = kSample;
  const std::string header = "[T:640x480x60]";
  text.replace(text.find(header), header.size(), std::string("[T:640x480x60") + kEAcute + "]");
  const std::string mode = "Mode=T:640x480x60\r\n";
  text.replace(text.rfind(mode), mode.size(), std::string("Mode=T:640x480x60") + kEAcute + "\r\n");
  return text;
}

bool ParsesAsJson(const std::string& text) {
  return nlohmann::json::accept(text);  // strict UTF-8, as the library reads it
}

TEST(CheckTexts, EightBitBytesAndBadFileNamesGiveValidDocuments) {
  const std::string file = WriteScratchFile("eight_bit.dat", EightBitSample());
  for (const char* format : {"json", "sarif"}) {
    SCOPED_TRACE(format);
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--unsafe-fixes", "--fix"}}) {
      WriteScratchFile("eight_bit.dat", EightBitSample());
      std::vector<std::string> args = {"check", "--format", format, file};
      args.insert(args.end(), extra.begin(), extra.end());
      const ToolRun run = Tool(args);
      EXPECT_TRUE(ParsesAsJson(run.out)) << run.out.substr(0, 400);
    }
  }
  WriteScratchFile("eight_bit.dat", EightBitSample());
  const nlohmann::json sarif = nlohmann::json::parse(Tool({"check", "--format", "sarif", file}).out);
  const nlohmann::json& run = sarif["runs"][0];
  EXPECT_EQ(run["defaultEncoding"], "windows-1252");
  bool fixShown = false;
  for (const nlohmann::json& result : run["results"]) {
    if (!result.contains("fixes")) continue;
    const auto& inserted = result["fixes"][0]["artifactChanges"][0]["replacements"][0]["insertedContent"]["text"];
    if (inserted == std::string("T:640x480x60") + kEAcuteUtf8) fixShown = true;
    const std::string description = result["fixes"][0]["description"]["text"];
    EXPECT_EQ(description.find("(unsafe"), description.rfind("(unsafe")) << "said once: " << description;
  }
  EXPECT_TRUE(fixShown);

#ifndef _WIN32
  // A name of any bytes: escaped where it is shown, percent-encoded in a URI.
  const std::string badName = WriteScratchFile("name_\xFF\x01.dat", kSample);
  const std::string shown = ShownName(badName);
  EXPECT_EQ(shown.substr(shown.rfind('_') - 4), "name_\\xFF\\x01.dat");
  const nlohmann::json json = nlohmann::json::parse(Tool({"check", "--json", badName}).out);
  EXPECT_EQ(json[0]["file"], shown);
  const nlohmann::json log = nlohmann::json::parse(Tool({"check", "--format", "sarif", "--strict", badName}).out);
  const std::string uri = log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"];
  EXPECT_EQ(uri.substr(uri.rfind('_') - 4), "name_%FF%01.dat");
  EXPECT_NE(Tool({"check", badName}).out.find("\n" + shown + ": ok: "), std::string::npos);
#endif
}

TEST(CheckTexts, Windows1252IsOneConversionThatCannotFail) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  const std::string utf8 = AnsiToUtf8(every);
  EXPECT_TRUE(ParsesAsJson(JsonDocument(Json(utf8))));
  EXPECT_EQ(AnsiToUtf8("\x80\x81\x9F\xA0\xFF"), "\u20AC\u0081\u0178\u00A0\u00FF");
  std::string back;
  ASSERT_TRUE(Utf8ToAnsi(utf8, &back));
  EXPECT_EQ(back, every);
  EXPECT_FALSE(Utf8ToAnsi("\u0100", &back));

  // The one way JSON leaves the tool takes even a text that is not UTF-8.
  const std::string document = JsonDocument(Json{{"name", "T:\xFF\xD7"}, {"cut", "\xE2\x82"}});
  EXPECT_TRUE(ParsesAsJson(document)) << document;
  EXPECT_EQ(Tool({"timing", "800x600x60", "--json", "--name", "T:800x600x60\xFF"}).code, 0);
}

// Where each thing goes, and the exit code, for every mode; a document is
// alone on standard output.
TEST(CheckStreams, EachModeHasOnePlaceForEachThingAndOneExitCode) {
  const std::string fixable = "\xEF\xBB\xBF" + kSample;  // a byte-order mark, mended safely
  const std::string broken = "DefMode=640x480x60\nMemSize=2\n[M]\nName=M\nMode=T:1x1x1\n\n";
  enum Where { kNowhere, kOut, kErr };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // the file's bytes; "-" in args reads them from standard input
    int code;
    Where fixed;   // "FILE: fixed: ..."
    Where report;  // "ok"/"failed", or the document
    bool documentOut;
  } cases[] = {
      {"text", {"check"}, kSample, 0, kNowhere, kOut, false},
      {"text_broken", {"check"}, broken, 1, kNowhere, kOut, false},
      {"json", {"check", "--json"}, kSample, 0, kNowhere, kOut, true},
      {"fix_text", {"check", "--fix"}, fixable, 0, kOut, kOut, false},
      {"fix_json", {"check", "--fix", "--json"}, fixable, 0, kErr, kOut, true},
      {"fix_sarif", {"check", "--fix", "--format", "sarif"}, fixable, 0, kErr, kOut, true},
      {"fix_stdin_text", {"check", "--fix", "-"}, fixable, 0, kErr, kErr, false},
      {"fix_stdin_json", {"check", "--fix", "--json", "-"}, fixable, 0, kErr, kErr, false},
      {"fix_strict_warned", {"check", "--fix", "--strict"}, kSample + "\nstray\n", 1, kOut, kOut, false},
      {"diff_changes", {"check", "--diff"}, fixable, 1, kNowhere, kNowhere, false},
      {"diff_nothing", {"check", "--diff"}, kSample, 0, kNowhere, kNowhere, false},
      {"diff_broken", {"check", "--diff"}, broken, 1, kNowhere, kNowhere, false},
      {"diff_strict_warned", {"check", "--diff", "--strict"}, kSample + "\nstray\n", 1, kNowhere, kNowhere, false},
      {"diff_json", {"check", "--diff", "--json"}, kSample, 2, kNowhere, kNowhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteScratchFile(std::string("streams_") + c.name + ".dat", c.input);
    std::vector<std::string> args = c.args;
    const bool standardInput = args.back() == "-";
    if (!standardInput) args.push_back(file);
    const ToolRun run = ToolWithInput(args, c.input);
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    const std::string* streams[] = {nullptr, &run.out, &run.err};
    for (Where w : {kOut, kErr}) {
      const std::string& text = *streams[w];
      EXPECT_EQ(text.find(": fixed: ") != std::string::npos, c.fixed == w) << text;
      const bool report = text.find(": ok: ") != std::string::npos || text.find(": failed\n") != std::string::npos ||
                          text.find("\"diagnostics\"") != std::string::npos ||
                          text.find("\"results\"") != std::string::npos;
      EXPECT_EQ(report, c.report == w) << text;
    }
    if (c.documentOut) {
      EXPECT_TRUE(ParsesAsJson(run.out)) << run.out;
    }
    if (standardInput && c.code == 0) {
      EXPECT_EQ(run.out, kSample) << "the mended text alone";
    }
    if (std::string(c.name).rfind("diff_", 0) == 0 && c.code != 2) {
      EXPECT_EQ(run.out.empty(), c.input != fixable) << "the diff alone";
    }
  }
}

}  // namespace
