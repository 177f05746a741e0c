
/*
 * Each test runs a command in the test process through Tool or CheckLines and compares the exit
 * code, standard output and standard error with what the data file should give. Data comes from
 * sample.dat or from scratch files written inside a test, whose line numbers the expected texts
 * count on. JSON output is parsed and read by key, while text output is mostly searched for single
 * lines. One test also commits to the device key and compares the stored bytes with the record the
 * tool prints, so it needs the registry fixture reset before each row.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"
#include "settings/timing_record.h"
#include "tests/catalogue_dump.h"
#include "tests/registry_fixture.h"
#include "tests/tool_run.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/text/text_form.h"

namespace {

const std::string kSample = FixturePath("sample.dat");

TEST(ToolCheck, ReportsEachFileLikeACompiler) {
  const std::string broken = WriteScratchFile("broken.dat", "DefMode=1\nMemSize=1\n[M]\nN=A\n\n[M]\nN=a\n");
  const std::string missing = FixturePath("no such file.dat");
  const std::string sampleWarning =
      kSample +
      ":53: warning: monitor \"Fixed Frequency 800x600\" lists no timing that the commit accepts for "
      "DefMode \"640x480x60\": on a driver with that default mode, Crttiming stays deleted [no-default-mode]\n";
  ToolRun run = CheckLines({"check", kSample});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sampleWarning + kSample + ": ok: 5 monitors, 12 timings, 1 warning\n");
  EXPECT_EQ(run.err, "");

  // One stream, one file after the other, so that the order survives 2>&1.
  run = CheckLines({"check", kSample, broken, missing});
  // One good file among the three does not save the exit code: a single failed file is enough for
  // 1.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            sampleWarning + kSample + ": ok: 5 monitors, 12 timings, 1 warning\n" + broken +
                ":7: error: duplicate monitor name \"a\" [duplicate-monitor]\n" + broken +
                ":4: note: first defined here\n" + broken +
                ":1: warning: DefMode \"1\" is not WxH or WxHxR (such as 640x480x60): the utility only needs it "
                "present, but check cannot tell which monitors lack a timing for it [bad-defmode]\n" +
                broken +
                ":3: warning: monitor \"A\" has no mode lines: the empty line after its name line "
                "ends the section [empty-monitor]\n" +
                broken +
                ":6: warning: monitor \"a\" has no mode lines: the file ends after its name line "
                "[empty-monitor]\n" +
                broken + ": failed\n" + missing + ": error: cannot open: No such file or directory [cannot-open]\n" +
                missing + ": failed\n");
  EXPECT_EQ(run.err, "");
}

TEST(ToolDump, TextShowsWhatTheUtilityWouldListAfterAFailure) {
  const std::string partial = WriteScratchFile(
      "partial.dat",
      "DefMode=1\nMemSize=1\nBusType=PCI\n[T:640x480x60]\nClock=25.175\n\n[M]\nN=Kept\nM=T:640x480x60\n\n[X]\n");
  ToolRun run = Tool({"dump", partial});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find(partial + ":11: not loaded: unknown section (status 2)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  \"Kept\"\n    mode \"T:640x480x60\" -> (not linked)\n"), std::string::npos) << run.out;
  // The timing still carries its full section name here. After a complete load the name is cut to
  // its resolution, as "1280x1024" shows for the sample below.
  EXPECT_NE(run.out.find("  0 \"T:640x480x60\"\n    | Clock=25.175\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  BusType  \"PCI\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  MemAddr  (absent)\n"), std::string::npos) << run.out;

  run = Tool({"dump", kSample});
  EXPECT_EQ(run.code, 0);
  // Timing indexes start at 0, so 11 is the last of the sample's 12 timings.
  EXPECT_NE(run.out.find("    mode \"T:1280x1024x75\" -> timing 11 \"1280x1024\"\n"), std::string::npos) << run.out;
}

TEST(ToolDump, JsonHasEveryKeyAndLatin1Texts) {
  // The bytes cover the hard cases for JSON: a control character and a tab inside quotes, Latin-1
  // bytes above 0x7F, and 0x7F itself. The mode line says "t:" where the section says "T:", so
  // linking must ignore case.
  const std::string file = WriteScratchFile(
      "latin1.dat",
      "DefMode=1\nMemSize=\"\x01\tx\"\nMemAddr=\xE9\xFF\n[T:1x2x3]\n=\x7F\n\n[M]\nN=Caf\xE9\nM=t:1x2x3\n\n");
  ToolRun run = Tool({"dump", "--json", file});
  ASSERT_EQ(run.code, 0) << run.err;
  // Searched in the raw output, because after parsing an escaped character can no longer be told
  // from other spellings of it.
  EXPECT_NE(run.out.find("\"\\u0001\\tx\""), std::string::npos) << "control characters escaped: " << run.out;
  const nlohmann::json dump = nlohmann::json::parse(run.out);
  EXPECT_EQ(dump["loaded"], true);
  EXPECT_EQ(dump["status"], 0);
  // Absent values are present as null keys rather than left out. The lookups depend on it: on a
  // const json object, operator[] requires that the key exists.
  EXPECT_TRUE(dump["line"].is_null());
  EXPECT_TRUE(dump["reason"].is_null());
  EXPECT_TRUE(dump["header"]["BusType"].is_null());
  EXPECT_EQ(dump["header"]["MemAddr"], "\xC3\xA9\xC3\xBF");  // U+00E9 U+00FF
  // The quotes around the value in the file are not part of it.
  EXPECT_EQ(dump["header"]["MemSize"], "\x01\tx");
  EXPECT_EQ(dump["monitors"][0]["name"], "Caf\xC3\xA9");
  // The text stays as the file spells it, with the small "t", although it is linked to timing 0.
  EXPECT_EQ(dump["monitors"][0]["modes"][0]["text"], "t:1x2x3");
  EXPECT_EQ(dump["monitors"][0]["modes"][0]["timing"], 0);
  EXPECT_EQ(dump["timings"][0]["name"], "1x2");
  EXPECT_EQ(dump["timings"][0]["block"], "=\x7F\n");

  // The mode line is the fifth line and names a timing that the file does not define, so the load
  // fails with that line number, and "timing" is null instead of an index.
  const std::string unlinked = WriteScratchFile("unlinked.dat", "DefMode=1\nMemSize=1\n[M]\nN=A\nM=T:none\n\n");
  const nlohmann::json failed = nlohmann::json::parse(Tool({"dump", "--json", unlinked}).out);
  EXPECT_EQ(failed["loaded"], false);
  EXPECT_EQ(failed["status"], 2);
  EXPECT_EQ(failed["line"], 5);
  EXPECT_EQ(failed["reason"], "mode line names no timing");
  EXPECT_TRUE(failed["monitors"][0]["modes"][0]["timing"].is_null());
}

TEST(ToolRecord, TextAndJson) {
  // The monitor name is given in another case than the file's and must still be found. Without
  // --refresh the 60 Hz mode line is expected.
  ToolRun run = Tool({"record", kSample, "--monitor", "multisync 1024X768", "--width", "1024", "--height", "768"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("chosen: mode line 6 \"T:1024x768x60\", timing \"1024x768\"\n"), std::string::npos) << run.out;
  // Words are numbered from 1 and are four bytes each, so word 8 starts at offset (8 - 1) * 4 =
  // 28. The value 60 is 0x3c.
  EXPECT_NE(run.out.find("  word  8  offset 28  refresh rate               60  0x0000003c\n"), std::string::npos)
      << run.out;

  run = Tool({"record", "--json", kSample, "--monitor", "Multisync 1024x768", "--width", "1024", "--height", "768",
              "--refresh", "75"});
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json chosen = nlohmann::json::parse(run.out)["chosen"];
  EXPECT_EQ(chosen["index"], 8);
  EXPECT_EQ(chosen["name"], "1024x768");
  EXPECT_EQ(chosen["words"], nlohmann::json({7875, 1024, 16, 96, 176, 1312, 1, 75, 768, 1, 3, 28, 800, 1}));
  // 14 words of 4 bytes make 56 bytes, and two hex digits per byte make 112.
  EXPECT_EQ(chosen["hex"].get<std::string>().size(), 112u);
  // The words are stored low byte first: 7875 is 0x1EC3 and becomes c31e0000, and 1024 is 0x400
  // and becomes 00040000.
  EXPECT_EQ(chosen["hex"].get<std::string>().substr(0, 16), "c31e000000040000");

  // Finding no timing is an answer, not a usage error: the exit code is 1, yet the output is still
  // complete JSON with a null "chosen" and a reason.
  run = Tool({"record", "--json", kSample, "--monitor", "Standard VGA 640x480", "--width", "800", "--height", "600"});
  EXPECT_EQ(run.code, 1);
  const nlohmann::json none = nlohmann::json::parse(run.out);
  EXPECT_TRUE(none["chosen"].is_null());
  EXPECT_EQ(none["reason"]["code"], "no-resolution");
  run = Tool({"record", kSample, "--monitor", "Nobody", "--width", "640", "--height", "480"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("no timing chosen"), std::string::npos);
}

// The tool's record is the commit's, byte for byte.
TEST(ToolRecord, EqualsWhatTheCommitWrites) {
  struct Row {
    const char* monitor;
    std::uint32_t width, height, refresh;
  };
  const Row rows[] = {{"Super VGA 800x600", 640, 480, 0},     {"Super VGA 800x600", 640, 480, 72},
                      {"Super VGA 800x600", 800, 600, 56},    {"Multisync 1280x1024", 1280, 1024, 75},
                      {"Multisync 1280x1024", 1024, 768, 70}, {"Standard VGA 640x480", 640, 480, 75}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.monitor) + " " + std::to_string(row.width) + " " + std::to_string(row.refresh));
    // Each row starts from a reset key, so a Crttiming written for the row before cannot pass for
    // this row's result.
    ResetDeviceKey(true);
    // The commit takes the wanted mode from these three values in the key, while the tool gets the
    // same numbers as options below.
    PutDeviceDword(kDefaultXValue, row.width);
    PutDeviceDword(kDefaultYValue, row.height);
    PutDeviceDword(kDefaultRefreshValue, row.refresh);
    OwnedCatalogue catalogue;
    ASSERT_TRUE(ReadResolutionData(catalogue, kSample.c_str()));
    Selections s{1, 0xC0000000u, 0, {}};
    std::strcpy(s.monitorType, row.monitor);
    CommitSelections(catalogue, s, GetBusType(catalogue));
    StoredValue written{REG_NONE, {}};
    // False means that the key holds no Crttiming after the commit, which is how a commit without
    // a chosen timing shows.
    const bool committed = ReadDeviceValue(kCrttimingValue, &written);

    const ToolRun run =
        Tool({"record", "--json", kSample, "--monitor", row.monitor, "--width", std::to_string(row.width), "--height",
              std::to_string(row.height), "--refresh", std::to_string(row.refresh)});
    const nlohmann::json chosen = nlohmann::json::parse(run.out)["chosen"];
    // Both sides must agree on whether there is a timing at all before the bytes are compared; the
    // row ends below when there is none, since a null "chosen" has no "hex" to read.
    ASSERT_EQ(committed, !chosen.is_null());
    EXPECT_EQ(run.code, committed ? 0 : 1);
    if (!committed) continue;
    EXPECT_EQ(chosen["hex"], HexBytes(written.data.data(), written.data.size()));
  }
  ResetDeviceKey(false);
}

TEST(ToolUsage, ErrorsHelpAndVersion) {
  // The cases are no command, an unknown command, two commands without their file, a missing
  // --monitor, a width that is no number, and an unknown option.
  const std::vector<std::vector<std::string>> usageErrors = {
      {},
      {"frobnicate"},
      {"check"},
      {"dump"},
      {"record", kSample, "--width", "640", "--height", "480"},
      {"record", kSample, "--monitor", "A", "--width", "wide", "--height", "480"},
      {"dump", "--xml", kSample}};
  for (const auto& args : usageErrors) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(run.out, "");
    // The message is exactly one line and points to --help, and nothing goes to standard output,
    // so a script reading the output never gets half a result.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
  ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("record"), std::string::npos);
  run = Tool({"record", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("--monitor"), std::string::npos) << run.out;
  run = Tool({"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "tq571res 1.0.0\n");
}

}  // namespace
