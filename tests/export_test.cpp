// export, apply and show: what they write is what OK's commit writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"
#include "tests/catalogue_dump.h"
#include "tests/importer_cases.h"
#include "tests/registry_file_reader.h"
#include "tests/registry_fixture.h"
#include "tests/tool_run.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/model/choices.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Namespace-scope constants of one file are initialised in the order they are written, and the
// ones below build on each other: the data texts need kOddName and Replace, and kRows takes
// addresses and c_str() pointers from them. Moving a constant above one it uses would read a
// string not yet constructed.
const std::string kSample = FixturePath("sample.dat");
// A .reg file names its keys with the root in front, while kDeviceKeyPath starts below
// HKEY_LOCAL_MACHINE. The prefix makes the two comparable.
const std::string kDeviceKeyName = std::string("HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath;

// A monitor name that needs escaping in the file, with a byte from 0x80 up.
const std::string kOddName = "Say \"hi\" C:\\x \xE9";
// Changes the first occurrence of from and leaves the text as it was when there is none. A fixture
// that no longer holds the searched text therefore goes through unaltered, and the test using it
// fails later, at its own checks.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The timing adds up as a real one does: 640+16+96+48 = 800 across and 480+10+2+33 = 525 down. Its
// values have nothing before the equals sign, so they are known by their order alone. DefMode
// carries no refresh rate.
const std::string kOddData = "DefMode=640x480\nMemSize=2\nBusType=ISA\n[M]\nName=" + kOddName +
                             "\nMode=T:640x480x60\n\n[T:640x480x60]\n=25.175\n=640\n=16\n=96\n=48\n=800\n=negative\n"
                             "=60\n=480\n=10\n=2\n=33\n=525\n=positive\n\n";

// A lone CR stays in a line, so a name may hold one.
const std::string kBrokenName = "Two\rLines";
// The same data with the one Name line exchanged, so that a difference between the two rows using
// them can come from the name alone.
const std::string kBrokenData = Replace(kOddData, "Name=" + kOddName, "Name=" + kBrokenName);

// One set of choices together with the default mode it meets. The mode is held twice because the
// two ways under test get it differently: export is given it on the command line, while a commit
// finds it in the key. mode and the three numbers must describe the same mode, or the comparison
// fails for a reason that has nothing to do with the tool.
struct Row {
  // Also becomes part of scratch file names, so it must be unique among the rows and hold only
  // characters a file name may have.
  const char* name;
  const std::string* data;  // the data file's text, or nullptr for the sample
  const char* monitor;
  // The choices are kept as text because they are passed on as typed, and the tool does the
  // parsing.
  const char* memsize;
  const char* membase;
  const char* font;
  const char* mode;                      // as export takes it
  std::uint32_t width, height, refresh;  // the key's default mode; width 0: none stored
};

// Rows 0 and 1 are also used by index in the Windows tests: row 0 must get a timing, and row 1
// must be a monitor without one for its mode. Add new rows at the end. The c_str() pointers stay
// valid because the strings behind them are const and live as long as the program.
const Row kRows[] = {
    {"chosen_timing", nullptr, "Super VGA 800x600", "2", "D0000000", "small", "800x600x72", 800, 600, 72},
    {"no_timing_of_that_resolution", nullptr, "Standard VGA 640x480", "1", "c0000000", "big", "1024x768", 1024, 768, 0},
    {"refresh_mismatch", nullptr, "Multisync 1024x768", "4", "E0000000", "small", "1024x768x85", 1024, 768, 85},
    {"no_default_mode_stored", nullptr, "Super VGA 800x600", "3", "C0000000", "small", "none", 0, 0, 0},
    {"odd_monitor_name", &kOddData, kOddName.c_str(), "2", "D0000000", "big", "640x480", 640, 480, 0},
    {"line_break_in_name", &kBrokenData, kBrokenName.c_str(), "1", "E0000000", "small", "640x480", 640, 480, 0},
};

// A row with its own text has it written out again at each call, under a name made from the row's.
// Callers can thus ask for the file wherever they need it instead of handing a path around.
std::string DataFileOf(const Row& row) {
  return row.data ? WriteScratchFile(std::string(row.name) + ".dat", *row.data) : kSample;
}

// The key before the commit: the driver's default mode and earlier choices.
void PrepareKey(const Row& row) {
  // Starting from a fresh, empty key drops what an earlier row or test left, so the values put
  // below are all the key holds.
  ResetDeviceKey(true);
  // A width of 0 leaves the three values out altogether. That is the case of a key without a
  // default mode, which is different from one that stores zeros.
  if (row.width != 0) {
    PutDeviceDword(kDefaultXValue, row.width);
    PutDeviceDword(kDefaultYValue, row.height);
    // A mode given without a rate, such as 1024x768, is stored with a refresh of 0, not left
    // without the value.
    PutDeviceDword(kDefaultRefreshValue, row.refresh);
  }
  // 9 and 7 differ from what a commit stores here: the memory sizes on offer run from 1 to 4, and
  // the sample's bus type is 3. A commit that failed to overwrite them would show.
  PutDeviceDword(kMemsizeValue, 9);
  PutDeviceDword(kBustypeValue, 7);
  // Seven bytes are the letters of "earlier" without the terminator. The value is there so that
  // rows which get no timing have a Crttiming to delete, and rows which get one have something to
  // replace.
  PutDeviceValue(kCrttimingValue, REG_BINARY, "earlier", 7);
}

// The font's value must stay last: the test of preset choices swaps it through args.back().
std::vector<std::string> ChoiceArgs(const Row& row) {
  return {"--monitor", row.monitor, "--memsize", row.memsize, "--membase", row.membase, "--font", row.font};
}

// Runs the real command and leaves the exit code to the caller. The file at out is created by the
// callers beforehand and gets its content through -o.
ToolRun Export(const Row& row, const std::string& out, const char* encoding = "regedit4") {
  std::vector<std::string> args = {"export", DataFileOf(row), "--mode", row.mode, "-o", out, "--encoding", encoding};
  for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
  return Tool(args);
}

// Holds the output to the byte, header comments included, since with no -o the export goes to
// standard output. Any change to the wording, the order of values or the line wrapping has to be
// made here as well.
TEST(Export, FileHasTheFormAndSaysWhatItWasMadeFrom) {
  // The monitor is typed in lower case, yet the file carries the data file's spelling: names match
  // without regard to case, and the stored one is written. --font is left out, which gives a
  // Fontsize of 0, the small font.
  const ToolRun run = Tool({"export", kSample, "--mode", "800x600x72", "--monitor", "super vga 800x600", "--memsize",
                            "2", "--membase", "D0000000"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Crttiming is 14 little-endian words of 4 bytes, 56 in all: 88,13,00,00 is 0x1388 = 5000, then
  // 800, 56, 120, 64 and their sum 1040, and further on 600, 37, 6, 23 and their sum 666. It is
  // wrapped as 20, 25 and 11 bytes. The deletion stands before the new value because the file
  // repeats the steps of the commit, and the commit deletes first.
  EXPECT_EQ(run.out,
            "REGEDIT4\r\n\r\n"
            "; Made by tq571res 1.0.0 from " +
                kSample +
                " (5 monitors, 12 timings)\r\n"
                "; for a driver default mode of 800x600 at 72 Hz, as OK in the dialog would set it.\r\n"
                "; Monitor \"Super VGA 800x600\": Crttiming from mode line \"T:800x600x72\" (timing \"800x600\")\r\n"
                "; Importing creates the key where it is missing; the utility itself never does.\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n"
                "\"Bustype\"=dword:00000003\r\n"
                "\"Membase\"=dword:d0000000\r\n"
                "\"Memsize\"=dword:00000002\r\n"
                "\"Fontsize\"=dword:00000000\r\n"
                "\"Monitortype\"=\"Super VGA 800x600\"\r\n"
                "\"Crttiming\"=-\r\n"
                "\"Crttiming\"=hex:88,13,00,00,20,03,00,00,38,00,00,00,78,00,00,00,40,00,00,00,\\\r\n"
                "  10,04,00,00,01,00,00,00,48,00,00,00,58,02,00,00,25,00,00,00,06,00,00,00,17,\\\r\n"
                "  00,00,00,9a,02,00,00,01,00,00,00\r\n\r\n");
}

// A name typed in UTF-8 finds the file's 8-bit name for every character
// Windows-1252 has, its dashes and the euro sign too.
TEST(Export, AMonitorNameTypedInUtf8FindsTheFilesWindows1252Name) {
  // The literal is split after \xC9 because a hex escape takes as many hex digits as follow, and
  // the c of "cran" is one. 0x96 and 0x80 are the en dash and the euro sign in Windows-1252 but
  // control codes in Latin-1, so a plain byte-to-code-point conversion would not find this name.
  const std::string data = WriteScratchFile("windows1252_name.dat",
                                            "DefMode=640x480x60\nMemSize=2\n[M]\nName=\xC9"
                                            "cran \x96 \x80 640x480\nMode=T:640x480x60\n\n"
                                            "[T:640x480x60]\nPixelClock=25.175\n\n");
  // The same name in UTF-8: E2 80 93 is the dash U+2013 and E2 82 AC the euro sign U+20AC. With
  // --mode none no timing comes into play, and the test depends on the name alone.
  const ToolRun run = Tool({"export", data, "--mode", "none", "--monitor",
                            "\xC3\x89"
                            "cran \xE2\x80\x93 \xE2\x82\xAC 640x480",
                            "--memsize", "2", "--membase", "D0000000"});
  EXPECT_EQ(run.code, 0) << run.err;
  // In this encoding the name is written with the data file's own bytes, not with the UTF-8 that
  // was typed.
  EXPECT_NE(run.out.find("\"Monitortype\"=\"\xC9"
                         "cran \x96 \x80 640x480\""),
            std::string::npos)
      << run.out;
}

// "Écran Ā": Ā is no character of Windows-1252.
constexpr char kNameWithA[] =
    "\xC3\x89"
    "cran \xC4\x80";

// Two kinds of failure are kept apart by exit code. Code 1 is a value that can be read but that OK
// would not accept, such as --memsize 5 or --membase B0000000. Code 2 is a command line that
// cannot be read, such as --memsize two or an unknown option. The messages are compared whole, so
// several faults must appear together in one line.
TEST(Export, RefusesWhatOkRefusesAndWritesNothing) {
  // The output file exists beforehand with known content, so that an export which opened or
  // emptied it before checking the choices would be caught.
  const std::string out = WriteScratchFile("refused.reg", "untouched");
  struct Case {
    const char* name;
    // Appended to a command that is otherwise complete, with a good data file, mode and output, so
    // a refusal can only come from these. With none given, three choices are reported missing but
    // not the font, which has a default.
    std::vector<std::string> choices;
    int code;
    const char* says;
  } cases[] = {
      {"nothing_chosen",
       {},
       1,
       "tq571res: export refused, nothing was written: no monitor (--monitor NAME); no memory size (--memsize 1, 2, 3 "
       "or 4); no memory base (--membase C0000000, D0000000 or E0000000)\n"},
      {"unknown_monitor",
       {"--monitor", "Super VGA", "--memsize", "5", "--membase", "C0000000"},
       1,
       "tq571res: export refused, nothing was written: no monitor of the data file is named \"Super VGA\"; the "
       "nearest: \"Super VGA 800x600\", \"Standard VGA 640x480\" or \"Multisync 1024x768\"; --memsize 5 is "
       "none of 1, 2, 3 or 4\n"},
      {"monitor_outside_the_code_page",
       {"--monitor", kNameWithA, "--memsize", "1", "--membase", "C0000000"},
       1,
       "tq571res: export refused, nothing was written: no monitor of the data file is named \"\xC3\x89"
       "cran \xC4\x80\" (\"\xC4\x80\" is no character of Windows-1252, the data file's code page); the nearest: "
       "\"Super VGA 800x600\", \"Multisync 1024x768\" or \"Multisync 1280x1024\"\n"},
      {"membase_out_of_range",
       {"--monitor", "Super VGA 800x600", "--memsize", "1", "--membase", "B0000000"},
       1,
       "tq571res: export refused, nothing was written: --membase B0000000 is none of C0000000, D0000000 or "
       "E0000000\n"},
      {"font_unknown",
       {"--monitor", "Super VGA 800x600", "--memsize", "1", "--membase", "C0000000", "--font", "huge"},
       1,
       "tq571res: export refused, nothing was written: --font huge is neither small nor big\n"},
      {"memsize_malformed",
       {"--memsize", "two"},
       2,
       "tq571res export: --memsize: \"two\" is not a decimal number; give 1, 2, 3 or 4 (see 'tq571res export "
       "--help')\n"},
      {"membase_malformed",
       {"--membase", "D000000Z"},
       2,
       "tq571res export: --membase: \"D000000Z\" is not a hexadecimal number; give C0000000, D0000000 or E0000000 "
       "(see 'tq571res export --help')\n"},
      {"unknown_option",
       {"--colour", "red"},
       2,
       "tq571res export: unknown option '--colour' (see 'tq571res export --help')\n"},
      {"near_option",
       {"--monitr", "red"},
       2,
       "tq571res export: unknown option '--monitr'; did you mean '--monitor'? (see 'tq571res export --help')\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"export", kSample, "--mode", "640x480", "-o", out};
    args.insert(args.end(), c.choices.begin(), c.choices.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.says);
    // Checked after each case, so that the trace names the case which touched the file.
    EXPECT_EQ(ReadWholeFile(out), "untouched");
  }
  // A mode of "640" has no height and cannot be read, so it ends with 2 although the choices
  // themselves are good.
  EXPECT_EQ(Tool({"export", kSample, "--mode", "640", "--monitor", "Super VGA 800x600", "--memsize", "1", "--membase",
                  "C0000000"})
                .code,
            2);
}

#ifndef _WIN32

// Takes two ways to the same result and compares them step by step. The tool writes a file, which
// is parsed back into steps; then the commit function itself runs on a prepared key, and the steps
// recorded for it are fetched. Order counts as well as content. For the first row that is five
// values set, Crttiming deleted and Crttiming set: seven steps.
TEST(Export, FileHoldsExactlyTheCommitsWrites) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const std::string out = WriteScratchFile(std::string(row.name) + ".reg", "");
    ASSERT_EQ(Export(row, out).code, 0);
    std::string key;
    std::vector<RegistryFileStep> steps;
    ASSERT_TRUE(ReadRegistryFile(ReadWholeFile(out), &key, &steps)) << ReadWholeFile(out);
    // The key is checked apart from the steps, because these carry only value names and would
    // match under a wrong key too.
    EXPECT_EQ(key, kDeviceKeyName);

    // CommitSelections is given no mode, so the key must hold the row's default mode before it is
    // called.
    PrepareKey(row);
    // From here on the library is called directly, without the command line, so that an error in
    // the tool's own export path cannot appear on both sides.
    OwnedCatalogue catalogue;
    ReadResolutionData(catalogue, DataFileOf(row).c_str());
    // Filled by position: monitor, memory size, memory base, font.
    ChoiceOptions choices{row.monitor, row.memsize, row.membase, row.font};
    Selections selections;
    std::string refusal;
    ASSERT_TRUE(MakeSelections(catalogue, choices, &selections, &refusal)) << refusal;
    CommitSelections(catalogue, selections, GetBusType(catalogue));
    const std::vector<RegistryFileStep> expected = StandinCommitSteps();
    // Stops the test when the counts differ, since the loop below indexes both lists by the length
    // of one.
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // A deletion and a value of the same name differ in this flag alone as far as the name goes,
      // so it is compared in its own right.
      EXPECT_EQ(steps[i].remove, expected[i].remove) << i;
      EXPECT_EQ(steps[i].name, expected[i].name) << i;
      EXPECT_EQ(steps[i].type, expected[i].type) << steps[i].name;
      EXPECT_EQ(steps[i].data, expected[i].data) << steps[i].name;
    }
  }
  ResetDeviceKey(false);
}

// Each refusal ends with 2 and names what does work on this system, so a user is led to --check or
// --reg instead of meeting a bare error.
TEST(ApplyAndShow, SayTheyNeedWindows) {
  ToolRun run = Tool({"apply"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tq571res: apply needs Windows to commit: it writes the device key in the registry; --check holds an "
            "export or a hive of it anywhere\n");
  // No file key.reg is made by this test: the missing --data is reported without one.
  run = Tool({"apply", "--check", "--reg", "key.reg"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("--data FILE is needed here"), std::string::npos) << run.err;
  run = Tool({"show"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("the live key needs Windows; here give --reg FILE"), std::string::npos) << run.err;
}

// An offline copy of the key (an export with the driver's default mode) is
// held to what OK would leave and to a deployed export on any machine, and
// every exit of --check --json is JSON, its texts in UTF-8.
TEST(ApplyCheck, HoldsAnExportOfTheKeyOnAnyMachine) {
  // The monitor is renamed to start with the single byte 0xC9, so that the reports below have to
  // convert a name on its way into JSON, which must be UTF-8.
  const std::string data = WriteScratchFile(
      "offline.dat", Replace(ReadFixture("sample.dat"), "Name=Super VGA 800x600", "Name=\xC9"
                                                                                  "cran 800x600"));
  // The same name as a user types it, with the first letter as the two bytes C3 89. It also serves
  // as the expected text in the JSON report.
  const std::string monitor =
      "\xC3\x89"
      "cran 800x600";
  const std::string deployed = WriteScratchFile("offline_deployed.reg", "");
  ASSERT_EQ(Tool({"export", data, "--mode", "800x600x72", "--monitor", monitor, "--memsize", "2", "--membase",
                  "D0000000", "-o", deployed})
                .code,
            0);
  // The mode the file was exported for, as the driver stores it: 0x320 = 800, 0x258 = 600 and 0x48
  // = 72. An export never contains these values, and without them the check would find a key that
  // has a timing but no default mode.
  const std::string driverMode =
      "\"DefaultSettings.XResolution\"=dword:00000320\r\n\"DefaultSettings.YResolution\"=dword:00000258\r\n"
      "\"DefaultSettings.VRefresh\"=dword:00000048\r\n";
  // Appending works because the device key is the file's last section and the empty line after it
  // does not close it, so the added values still belong to the key.
  const std::string held = ReadWholeFile(deployed) + driverMode;
  const std::string key = WriteScratchFile("offline_key.reg", held);
  // No choices are given, so the key's own are used. What can then differ is what follows from the
  // data file.
  ToolRun run = Tool({"apply", "--check", "--reg", key, "--data", data});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("is as OK would leave it for the choices it stores"), std::string::npos) << run.out;

  // One digit is changed, so each report below must show exactly one difference.
  const std::string drifted =
      WriteScratchFile("offline_drifted.reg", Replace(held, "\"Memsize\"=dword:00000002", "\"Memsize\"=dword:00000003"));
  // --memsize 2 is needed here. Without it the stored 3 would be taken as the choice, and the key
  // would agree with itself.
  run = Tool({"apply", "--check", "--reg", drifted, "--data", data, "--memsize", "2"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("  Memsize: OK would leave 0x00000002 (2); the key holds 0x00000003 (3)\n"), std::string::npos)
      << run.out;
  // Now the key is held to the deployed file instead of the data file. The three default mode
  // values are in the key but not in the export, and they do not count as differences.
  run = Tool({"apply", "--check", "--reg", drifted, "--wanted", deployed, "--json"});
  EXPECT_EQ(run.code, 1);
  nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["exitCode"], 1);
  ASSERT_EQ(report["differences"].size(), 1u) << report;
  EXPECT_EQ(report["differences"][0]["held"], "REG_DWORD 0x00000003 (3)");
  // For scripts, both sides as the key stores them: numbers as numbers, every type with its number.
  EXPECT_EQ(report["differences"][0]["heldValue"]["dword"], 3);
  EXPECT_EQ(report["differences"][0]["expectedValue"]["dword"], 2);
  // 4 is the number of REG_DWORD, given so that a script need not know the type names.
  EXPECT_EQ(report["differences"][0]["expectedValue"]["typeNumber"], 4);
  report = nlohmann::json::parse(
      Tool({"apply", "--check", "--reg", drifted, "--data", data, "--memsize", "2", "--json"}).out);
  ASSERT_EQ(report["differences"].size(), 1u) << report;
  // The number 2 as it lies in the registry, lowest byte first.
  EXPECT_EQ(report["differences"][0]["expectedValue"]["hex"], "02000000") << "what OK would write";

  // A second export that differs from the key in its monitor, for the same mode, memory size and
  // base.
  const std::string other = WriteScratchFile("offline_other.reg", "");
  ASSERT_EQ(Tool({"export", data, "--mode", "800x600x72", "--monitor", "Multisync 1024x768", "--memsize", "2",
                  "--membase", "D0000000", "-o", other})
                .code,
            0);
  report = nlohmann::json::parse(Tool({"apply", "--check", "--reg", key, "--wanted", other, "--json"}).out);
  ASSERT_FALSE(report["differences"].empty()) << report;
  // Differences come in the order of the file. Bustype, Membase, Memsize and Fontsize are the same
  // on both sides, so the monitor is the first to differ.
  EXPECT_EQ(report["differences"][0]["name"], "Monitortype");
  EXPECT_EQ(report["differences"][0]["held"], "REG_SZ \"" + monitor + "\"") << "the key's text once, in UTF-8";

  // Texts that read alike but differ after a NUL: the bytes are shown on both sides.
  const std::string head =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n";
  const std::string plain = WriteScratchFile("offline_plain.reg", head + "\"Monitortype\"=\"Vga\"\r\n\r\n");
  // hex(1) is REG_SZ given as bytes, here "Vga", a NUL, "X" and another NUL. Read from 8-bit text
  // and stored as UTF-16, these six characters take 12 bytes, while the plain "Vga" with its
  // terminator takes 8.
  const std::string hidden =
      WriteScratchFile("offline_hidden.reg", head + "\"Monitortype\"=hex(1):56,67,61,00,58,00\r\n\r\n");
  run = Tool({"apply", "--check", "--reg", hidden, "--wanted", plain});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("the export sets REG_SZ \"Vga\", stored as 8 bytes: 5600670061000000; the key holds REG_SZ "
                         "\"Vga\", stored as 12 bytes: 560067006100000058000000"),
            std::string::npos)
      << run.out;

  struct CannotTell {
    const char* name;
    std::vector<std::string> args;
  };
  // Two reasons for having no answer: a file that cannot be read, and a monitor without a timing
  // for the key's mode, which --strict does not let pass.
  const CannotTell cannotTell[] = {
      {"no such export", {"apply", "--check", "--reg", key + ".missing", "--data", data, "--json"}},
      {"no timing, strict",
       {"apply", "--check", "--reg", key, "--data", data, "--monitor", "Fixed Frequency 800x600", "--strict", "--json"}},
  };
  for (const CannotTell& row : cannotTell) {
    SCOPED_TRACE(row.name);
    run = Tool(row.args);
    EXPECT_EQ(run.code, 3) << run.err;
    report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["exitCode"], 3);
    // Null and not false, so that a script cannot take "cannot tell" for drift.
    EXPECT_TRUE(report["inSync"].is_null());
    // rfind with position 0 tests that the text starts with these words, without searching
    // further.
    EXPECT_EQ(report["error"].get<std::string>().rfind("apply --check cannot tell: ", 0), 0u) << report;
  }
  EXPECT_EQ(Tool({"apply", "--reg", key, "--data", data}).code, 2) << "an offline key is only checked";
}

// Where the file puts the key: under a control set of an image's hive, or
// a hive loaded under another name, which has no CurrentControlSet.
TEST(Export, PutsTheKeyWhereTheFormSays) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* section;  // nullptr: refused as usage
  };
  // The number is padded to three digits, so 2 becomes ControlSet002, and 1000 is refused because
  // it has four. The loaded hive is accepted with --control-set and refused without it.
  const Case cases[] = {
      {"the live system", {}, "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]"},
      {"a control set", {"--control-set", "2"}, "[HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet002\\Services\\tq571\\Device0]"},
      {"a loaded hive",
       {"--key-root", "HKEY_LOCAL_MACHINE\\OFFLINE", "--control-set", "1"},
       "[HKEY_LOCAL_MACHINE\\OFFLINE\\ControlSet001\\Services\\tq571\\Device0]"},
      {"a loaded hive without its control set", {"--key-root", "HKEY_LOCAL_MACHINE\\OFFLINE"}, nullptr},
      {"no control set 1000", {"--control-set", "1000"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"export",   kSample,  "--mode",    "800x600x72", "--monitor", "Super VGA 800x600",
                                     "--memsize", "2",     "--membase", "D0000000"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = Tool(args);
    if (!c.section) {
      EXPECT_EQ(run.code, 2) << run.out;
      continue;
    }
    EXPECT_EQ(run.code, 0) << run.err;
    // The line end is part of the search, so a section that goes on after the expected name does
    // not pass.
    EXPECT_NE(run.out.find(std::string(c.section) + "\r\n"), std::string::npos) << run.out;
  }
}

// An export is read as the registry editor's importer reads it, line for
// line: the lines it takes are taken, the ones it skips are skipped and
// named, a key given twice is merged, [-KEY] deletes, and of a full SYSTEM
// export the control set that Select\Current names is shown. (The same
// table is imported with reg import under Wine and held to the key it makes.)
TEST(ShowReg, ReadsLineForLineAsTheImporter) {
  // Each case is reduced to two strings, the values and the notes, so that the table can state its
  // expectation as plain text.
  for (const RegCase& c : kImporterCases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool({"show", "--reg", WriteScratchFile(std::string("importer_") + c.name + ".reg", c.text),
                              "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json shown = nlohmann::json::parse(run.out);
    std::string values;
    for (const nlohmann::json& v : shown["values"]) {
      // A value becomes "name=value " with the first form it has: a number in decimal, else its
      // text, else its bytes in hex. Values are taken in the order shown, so this order is tested
      // too.
      values += v["name"].get<std::string>() + "=" +
                (v.contains("dword") ? std::to_string(v["dword"].get<std::uint32_t>())
                 : v.contains("text") ? v["text"].get<std::string>()
                                      : v["hex"].get<std::string>()) +
                " ";
    }
    EXPECT_EQ(values, c.values);
    std::string notes;
    for (const nlohmann::json& n : shown["notes"]) notes += n.get<std::string>() + "\n";
    // A case without a note expects none at all, so a reader that complains about a good line
    // fails here.
    if (c.note) {
      EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    } else {
      EXPECT_EQ(notes, "");
    }
  }
}

// A type is named as the registry names it, and one without a name by its number.
TEST(ShowReg, NamesEachTypeOrItsNumber) {
  // The type in hex(...) is itself hexadecimal: b is 11, which is REG_QWORD, and c is 12, which
  // has no name here and is shown in decimal. The three spaces after "Odd" in the expected text
  // come from lining the column up with "Wide".
  const std::string file = WriteScratchFile("types.reg",
                                            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]"
                                            "\r\n\"Wide\"=hex(b):01,00,00,00,00,00,00,00\r\n\"Odd\"=hex(c):01\r\n\r\n");
  const ToolRun run = Tool({"show", "--reg", file});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("Wide  REG_QWORD"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Odd   type 12"), std::string::npos) << run.out;
}

// The export, read back as the key it makes: both encodings give the same
// values, the texts in UTF-16 as the key keeps them, and what OK would leave.
TEST(ShowReg, ReadsBothEncodingsOfAnExportAsTheKey) {
  // The new name holds the byte 0x80, the euro sign of Windows-1252. An 8-bit export keeps it as
  // one byte while a UTF-16 one holds U+20AC, so equal results mean that both were converted
  // properly.
  const std::string data = WriteScratchFile("show_reg.dat", Replace(ReadFixture("sample.dat"), "Name=Super VGA 800x600",
                                                                    "Name=\xC9"
                                                                    "cran \x80 800x600"));
  const std::vector<std::string> choices = {"--monitor",
                                            "\xC3\x89"
                                            "cran \xE2\x82\xAC 800x600",
                                            "--memsize",
                                            "2",
                                            "--membase",
                                            "D0000000"};
  std::vector<std::string> args = {"export", data, "--mode", "800x600x72"};
  args.insert(args.end(), choices.begin(), choices.end());
  std::vector<nlohmann::json> shown;
  std::vector<std::string> exports;
  for (const char* encoding : {"regedit4", "utf-16"}) {
    SCOPED_TRACE(encoding);
    const std::string reg = WriteScratchFile(std::string("show_reg_") + encoding + ".reg", "");
    exports.push_back(reg);
    std::vector<std::string> exporting = args;
    // The output file is named after its encoding, so both exports still exist when exports[0] is
    // used below.
    for (const char* a : {"--encoding", encoding, "-o", reg.c_str()}) exporting.push_back(a);
    ASSERT_EQ(Tool(exporting).code, 0);
    const ToolRun run = Tool({"show", "--reg", reg, "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    shown.push_back(nlohmann::json::parse(run.out));
  }
  // Compares the decoded values in their order, not the files, whose bytes differ by design.
  EXPECT_EQ(shown[0]["values"], shown[1]["values"]);
  EXPECT_EQ(shown[0]["monitorType"],
            "\xC3\x89"
            "cran \xE2\x82\xAC 800x600");
  for (const nlohmann::json& v : shown[0]["values"]) {
    // Stored as the key keeps it: UTF-16, with its terminator.
    if (v["name"] == "Monitortype") {
      // "Ecran E 800x600" has as many characters as the real name but one byte for each: 15, and
      // 16 with the terminator, so 32 bytes in UTF-16. Taking the size of the UTF-8 literal would
      // count 18 and give a wrong length.
      EXPECT_EQ(v["size"], 2 * (std::string("Ecran E 800x600").size() + 1)) << v;
    }
  }
  // The export bakes in its default mode; a key without one would lose the record on OK.
  const ToolRun drift = Tool({"show", "--reg", exports[0], "--data", data});
  // The file holds a timing but none of the DefaultSettings values, so read as a key it has no
  // default mode. OK picks a timing by that mode and, finding none, deletes Crttiming. The 56
  // bytes are the full record that would be lost.
  EXPECT_NE(drift.out.find("  Crttiming: OK would leave absent (OK deletes it); the key holds 56 bytes"),
            std::string::npos)
      << drift.out;
  EXPECT_NE(drift.out.find("Crttiming is stored, but the key holds no default mode"), std::string::npos) << drift.out;
}

// What the dialog and the driver cannot take of a key is said, not passed over.
TEST(ShowReg, FlagsWhatTheDialogAndDriverCannotTake) {
  // Several troubles in one key: a record cut to 8 of its 56 bytes, a monitor name of 300
  // characters, which makes 301 bytes with its terminator, and a default mode without a refresh
  // rate. The key stands under ControlSet002 and is still found as the device key.
  const std::string file =
      WriteScratchFile("flags.reg",
                       "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet002\\Services\\tq571\\Device0]\r\n"
                       "\"Crttiming\"=hex:88,13,00,00,20,03,00,00\r\n\"Monitortype\"=\"" +
                           std::string(300, 'M') +
                           "\"\r\n\"DefaultSettings.XResolution\"=dword:00000320\r\n"
                           "\"DefaultSettings.YResolution\"=dword:00000258\r\n");
  const ToolRun run = Tool({"show", "--reg", file, "--json", "--data", FixturePath("sample.dat")});
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json shown = nlohmann::json::parse(run.out);
  const std::string findings = shown["findings"].dump();
  EXPECT_NE(findings.find("Crttiming is 8 bytes: the driver reads a record of 56"), std::string::npos) << findings;
  EXPECT_NE(findings.find("the dialog shows the monitor display empty"), std::string::npos) << findings;
  EXPECT_TRUE(shown["monitorType"].is_null()) << "the dialog reads no Monitortype of 301 bytes";
  EXPECT_FALSE(shown["drift"].empty());

  const std::string unknown =
      WriteScratchFile("unknown_monitor.reg",
                       "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n"
                       "\"Monitortype\"=\"Not Listed\"\r\n");
  // A name of ordinary length that the data file does not list gets a message of its own,
  // different from the one for a name too long to read.
  const ToolRun none = Tool({"show", "--reg", unknown, "--data", FixturePath("sample.dat")});
  EXPECT_NE(none.out.find("monitor \"Not Listed\" is not in "), std::string::npos) << none.out;
}

// Each input must end with code 1, print nothing on standard output and give the reason on the
// error stream, so that a script does not take part of a result for a key.
TEST(ShowReg, RefusesWhatIsNoExportOfTheKey) {
  const struct {
    const char* name;
    // A std::string and not a char pointer, because one case holds NUL bytes. That case passes its
    // length of 16, eight characters of two bytes, since the constructor would otherwise stop at
    // the first NUL. Its digit 4 is written \x34 because \0 followed by a 4 would be read as a
    // single octal escape.
    std::string bytes;
    const char* says;
  } cases[] = {
      {"no_key", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"A\"=dword:00000001\r\n",
       "no section of the device key"},
      {"utf16_without_mark", std::string("R\0E\0G\0E\0D\0I\0T\0\x34\0", 16), "UTF-16 without a byte-order mark"},
      {"garbage",
       "\x7F"
       "ELF\x01\x02",
       "not a registry export"},
      {"a_deleted_key",
       "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n"
       "\"Memsize\"=dword:00000002\r\n[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n",
       "the export deletes the device key"},
      {"cut_inside_a_value",
       "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n"
       "\"Crttiming\"=hex:88,13,00,00,\\",
       "the export is cut: it ends inside a value that goes on"},
      {"a_long_first_line", std::string(100000, 'x') + "\r\n", "not a registry export"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteScratchFile(std::string("refused_") + c.name + ".reg", c.bytes);
    const ToolRun run = Tool({"show", "--reg", file});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The case with a first line of 100000 characters is the one this limit is for.
    EXPECT_LT(run.err.size(), 400u) << "a message quotes a line's start, not the whole line";
  }
  // A last line without its line end may be cut: it is read, and said.
  const std::string unended = WriteScratchFile(
      "unended.reg",
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0]\r\n\"Memsize\"=dword:000");
  // Unlike a file cut inside a value that goes on with a backslash, this one is accepted with code
  // 0, and the doubt about its last line goes into the output.
  const ToolRun cut = Tool({"show", "--reg", unended});
  EXPECT_EQ(cut.code, 0) << cut.err;
  EXPECT_NE(cut.out.find("\"\"Memsize\"=dword:000\", has no line end: if the file was cut there"), std::string::npos)
      << cut.out;
  // A hive starts with a header block of 4096 bytes, so 100 bytes end inside that header.
  const std::string truncated =
      WriteScratchFile("truncated.hive", ReadWholeFile(SharedTestDataPath("hive/minimal")).substr(0, 100));
  const ToolRun hive = Tool({"show", "--hive", truncated});
  EXPECT_EQ(hive.code, 1);
  EXPECT_NE(hive.err.find("not a hive that reads"), std::string::npos) << hive.err;
}

#else

// Goes through the real registry and its own importer: the key after apply is the reference, and
// the key after importing the exported file must equal it for every row and both encodings.
TEST(ApplyAndExport, ImportingTheFileEqualsApplying) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    PrepareKey(row);
    std::vector<std::string> args = {"apply", "--data", DataFileOf(row)};
    for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
    const ToolRun applied = Tool(args);
    ASSERT_EQ(applied.code, 0) << applied.err;
    const Snapshot byApply = TakeSnapshot();

    // Either encoding, imported as a script would, is the same as OK.
    for (const char* encoding : {"regedit4", "utf-16"}) {
      SCOPED_TRACE(encoding);
      const std::string file = WriteScratchFile(std::string(row.name) + "_" + encoding + ".reg", "");
      ASSERT_EQ(Export(row, file, encoding).code, 0);
      // The key is put back to its state before apply. Otherwise the import would start from
      // apply's result, and an import that did nothing would pass.
      PrepareKey(row);
      ASSERT_TRUE(ImportWithReg(file));
      const Snapshot byImport = TakeSnapshot();
      EXPECT_TRUE(byImport == byApply) << "apply:\n"
                                       << DescribeSnapshot(byApply) << "import:\n"
                                       << DescribeSnapshot(byImport);
    }
  }
  ResetDeviceKey(false);
}

TEST(Apply, ReportsWhatTheDialogWouldShowAndWritesNothing) {
  const std::vector<std::string> args = {"apply",     "--data", kSample,     "--monitor", "Super VGA 800x600",
                                         "--memsize", "2",      "--membase", "D0000000"};
  // The key is removed. apply must say so with code 4 and must not create it, which the count of 0
  // values confirms.
  ResetDeviceKey(false);
  ToolRun run = Tool(args);
  EXPECT_EQ(run.code, 4);
  EXPECT_EQ(run.err, std::string("tq571res: HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath +
                         ": the key is missing: it comes with the driver\n");
  EXPECT_EQ(CountDeviceValues(), 0u);

  ResetDeviceKey(true);
  // A value other than the 2 that args asks for, so that a write in spite of the refusal would be
  // seen. It is put before the key is made read-only, while it can still be written.
  PutDeviceDword(kMemsizeValue, 4);
  MakeDeviceKeyReadOnly();
  run = Tool(args);
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err, std::string("tq571res: HKEY_LOCAL_MACHINE\\") + kDeviceKeyPath + ": access denied\n");
  // The count shows that nothing was added, and the next line that the one value there was not
  // changed.
  EXPECT_EQ(CountDeviceValues(), 1u);
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(4));
  ResetDeviceKey(false);
}

TEST(Apply, RefusesAFileThatDoesNotLoadAndWarnsOfNoTiming) {
  // Chosen by index, so this test depends on the position of the row in the table.
  const Row& row = kRows[1];  // Standard VGA 640x480 on a 1024x768 default mode: no timing
  std::vector<std::string> args = {"apply", "--data", kSample};
  for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
  // The part both runs share. What follows it differs: with --strict the commit would delete
  // Crttiming, without it the value is deleted.
  const std::string warning =
      "tq571res: warning: monitor \"Standard VGA 640x480\" gets no timing for the default mode 1024x768: the monitor "
      "lists no timing of 1024x768; ";

  PrepareKey(row);
  // PrepareKey makes the same key each time, so this snapshot also serves the broken file below,
  // after the key has been prepared again.
  const Snapshot before = TakeSnapshot();
  std::vector<std::string> strict = args;
  strict.push_back("--strict");
  ToolRun run = Tool(strict);
  EXPECT_EQ(run.code, 3);
  EXPECT_EQ(run.err, warning + "the commit would delete Crttiming\ntq571res: --strict: nothing was written\n");
  EXPECT_TRUE(TakeSnapshot() == before) << DescribeSnapshot(TakeSnapshot());

  run = Tool(args);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, warning + "Crttiming is deleted from the key\n");
  EXPECT_NE(run.out.find("no timing chosen; Crttiming is deleted\n"), std::string::npos) << run.out;

  const std::string broken = WriteScratchFile("apply_broken.dat", ReadWholeFile(kSample) + "[X]\n");
  // Index 2 is the path after --data, so the first three arguments must keep their places.
  args[2] = broken;
  // The run without --strict has changed the key, so it is made anew before testing that the
  // broken file leaves it alone.
  PrepareKey(row);
  run = Tool(args);
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find(broken + ":249:1: error: unknown section"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" does not load, so nothing was written; --force"), std::string::npos) << run.err;
  EXPECT_TRUE(TakeSnapshot() == before) << DescribeSnapshot(TakeSnapshot());
  // --force goes past the load errors. The choices are the same, and this time the key must
  // change.
  args.push_back("--force");
  EXPECT_EQ(Tool(args).code, 0);
  EXPECT_FALSE(TakeSnapshot() == before);
  ResetDeviceKey(false);
}

// What a script needs: 0 in sync, 1 drifted with the changes apply would
// make, 3 and 4 when it cannot tell; apply after it says "unchanged".
TEST(ApplyCheck, TellsInSyncDriftedAndCannotTell) {
  // Follows one key through its states in order: as the driver leaves it, applied, altered by hand
  // and removed. Each step builds on the one before, so they cannot be rearranged.
  const Row& row = kRows[0];
  std::vector<std::string> args = {"apply", "--data", kSample};
  for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
  std::vector<std::string> check = args;
  check.push_back("--check");
  PrepareKey(row);
  ToolRun run = Tool(check);
  EXPECT_EQ(run.code, 1) << "a key of the driver alone is not yet as OK leaves it: " << run.out;
  ASSERT_EQ(Tool(args).code, 0);
  const Snapshot applied = TakeSnapshot();
  run = Tool(check);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find(" is as OK would leave it\n"), std::string::npos) << run.out;
  run = Tool(args);
  EXPECT_EQ(run.code, 0);
  // Position 0 means that the output starts with the word, so a script can tell by the beginning
  // of the first line.
  EXPECT_EQ(run.out.find("unchanged: "), 0u) << run.out;
  EXPECT_TRUE(TakeSnapshot() == applied);

  PutDeviceDword(kMemsizeValue, 4);
  run = Tool(check);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("  Memsize: OK would leave 0x00000002 (2); the key holds 0x00000004 (4)\n"), std::string::npos)
      << run.out;
  std::vector<std::string> json = check;
  json.push_back("--json");
  const nlohmann::json report = nlohmann::json::parse(Tool(json).out);
  EXPECT_EQ(report["inSync"], false);
  ASSERT_EQ(report["differences"].size(), 1u);
  EXPECT_EQ(report["differences"][0]["name"], "Memsize");
  // Without choices, the key's own: a stored Memsize of 4 is what OK would write back.
  run = Tool({"apply", "--data", kSample, "--check"});
  // This is why a check meant to find a changed choice must name that choice: 4 was reported as
  // drift above, where --memsize 2 was given.
  EXPECT_EQ(run.code, 0) << run.out;

  const std::string broken = WriteScratchFile("check_broken.dat", ReadWholeFile(kSample) + "[X]\n");
  std::vector<std::string> brokenCheck = check;
  // Replaces the path after --data. A data file that does not load gives 3, cannot tell, and not
  // 1, so it is not mistaken for drift.
  brokenCheck[2] = broken;
  EXPECT_EQ(Tool(brokenCheck).code, 3);
  ResetDeviceKey(false);
  run = Tool(check);
  EXPECT_EQ(run.code, 4);
  EXPECT_NE(run.err.find("the key is missing"), std::string::npos) << run.err;
}

// For configuration management: JSON and an exit code that tell a commit
// that changed the key from one that found it as OK leaves it.
TEST(Apply, TellsWhetherTheKeyChanged) {
  // The same command is run twice on one key. The first run changes it and ends with 7, and the
  // second finds nothing to do and ends with 0. The JSON must agree with the exit code in each
  // case.
  const Row& row = kRows[0];
  std::vector<std::string> args = {"apply", "--data", kSample, "--json"};
  for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
  std::vector<std::string> changedExit = args;
  changedExit.push_back("--exit-changed");
  PrepareKey(row);
  ToolRun run = Tool(changedExit);
  EXPECT_EQ(run.code, 7) << run.out << run.err;
  nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["changed"], true);
  EXPECT_EQ(report["exitCode"], 7);
  EXPECT_FALSE(report["set"].empty()) << report;
  EXPECT_TRUE(report["crttiming"].is_object()) << report;

  run = Tool(changedExit);
  EXPECT_EQ(run.code, 0) << run.out;
  report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["changed"], false);
  EXPECT_TRUE(report["set"].empty());

  // One value is altered behind the tool's back, so the next report must list Memsize alone: "set"
  // names what changed, not everything a commit writes.
  PutDeviceDword(kMemsizeValue, 4);
  run = Tool(args);
  EXPECT_EQ(run.code, 0) << "without --exit-changed a change is success";
  report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["changed"], true);
  EXPECT_EQ(report["set"], nlohmann::json::array({"Memsize"})) << report;
  ResetDeviceKey(false);
  run = Tool(args);
  EXPECT_EQ(run.code, 4);
  // Null, since with no key there was neither a change nor a key found in order.
  EXPECT_TRUE(nlohmann::json::parse(run.out)["changed"].is_null()) << run.out;
  // --check writes nothing, so asking it whether it changed the key is refused as usage.
  EXPECT_EQ(Tool({"apply", "--check", "--exit-changed"}).code, 2);
}

// apply presets the choices as the dialog does: a choice not given keeps the
// stored one, and where OK would refuse what is left, so does apply.
TEST(Apply, PresetsTheChoicesAsTheDialogDoes) {
  const Row& row = kRows[0];
  PrepareKey(row);  // a stored Memsize of 9, and no Membase or Monitortype
  ToolRun run = Tool({"apply", "--data", kSample, "--monitor", row.monitor});
  EXPECT_EQ(run.code, 3);
  // The memory base alone is reported missing. The monitor comes from the option, and the stored 9
  // counts as a memory size although no button offers it.
  EXPECT_NE(run.err.find("OK would say \"Please fill out all information before exit\": the key stores, and the "
                         "options give, no a memory base"),
            std::string::npos)
      << run.err;
  run = Tool({"apply", "--data", kSample, "--check"});
  EXPECT_EQ(run.code, 3) << "a key without choices: OK would refuse, so --check cannot tell";
  EXPECT_NE(run.err.find("apply --check cannot tell: OK would say"), std::string::npos) << run.err;

  std::vector<std::string> args = {"apply", "--data", kSample};
  for (const std::string& a : ChoiceArgs(row)) args.push_back(a);
  // The last argument is the font's value. Row 0 has "small", which is also the default, so only
  // "big" can show below that the stored font was kept.
  args.back() = "big";
  ASSERT_EQ(Tool(args).code, 0);
  // Another monitor alone: the memory size, base and the big font stay as stored.
  run = Tool({"apply", "--data", kSample, "--monitor", "Multisync 1024x768"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(1));
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2));
  run = Tool({"apply", "--data", kSample, "--check"});
  EXPECT_EQ(run.code, 0) << run.out;
  // When the choices come from the key they agree with it by themselves, so the output says what
  // little was really compared.
  EXPECT_NE(run.out.find("only Bustype and Crttiming were held against the data file"), std::string::npos) << run.out;
  ResetDeviceKey(false);
}

// The drift check against what was deployed: in sync after the import, drift
// named with its types, and a failed import never "in sync".
TEST(ApplyCheck, HoldsTheKeyToTheDeployedExport) {
  // The wanted state is the exported file, so this check needs neither a data file nor choices.
  const Row& row = kRows[0];
  const std::string file = WriteScratchFile("wanted.reg", "");
  ASSERT_EQ(Export(row, file).code, 0);
  const std::vector<std::string> check = {"apply", "--check", "--wanted", file};
  PrepareKey(row);
  ASSERT_TRUE(ImportWithReg(file));
  ToolRun run = Tool(check);
  EXPECT_EQ(run.code, 0) << run.out;
  // The length 2 counts the digit and its terminator. The text reads the same as the number 2, so
  // the difference lies in the type, and the report must name it on both sides.
  PutDeviceValue(kMemsizeValue, REG_SZ, "2", 2);
  run = Tool(check);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("  Memsize: the export sets REG_DWORD 0x00000002 (2); the key holds REG_SZ \"2\""),
            std::string::npos)
      << run.out;
  // The import fails on a key that may be read but not written: the check says so.
  PrepareKey(row);
  // The prepared key still holds a Memsize of 9 and the other earlier values. Once it is read-only
  // the import cannot replace them.
  MakeDeviceKeyReadOnly();
  // The result is ignored on purpose: the check must find the drift from the key itself, whatever
  // the importer reported.
  ImportWithReg(file);
  run = Tool(check);
  EXPECT_EQ(run.code, 1) << run.out;
  EXPECT_EQ(Tool({"apply", "--wanted", file}).code, 2) << "--wanted goes with --check";
  ResetDeviceKey(false);
}

// show --reg reads each hand-edited export as the system's importer does:
// imported with reg import, the live key holds the values show --reg shows.
TEST(ShowReg, ReadsHandEditedExportsAsRegImportDoes) {
  for (const RegCase& c : kImporterCases) {
    SCOPED_TRACE(c.name);
    // The key is removed first, so that what is shown as live comes from this import alone and not
    // from the case before.
    ResetDeviceKey(false);
    const std::string file = WriteScratchFile(std::string("imported_") + c.name + ".reg", c.text);
    ImportWithReg(file);  // some lines are refused, and the importer says so in its exit code or not
    const ToolRun live = Tool({"show", "--json"});
    ASSERT_EQ(live.code, 0) << live.err;
    const ToolRun offline = Tool({"show", "--reg", file, "--json"});
    ASSERT_EQ(offline.code, 0) << offline.err;
    // A key keeps no order of its values: compared by name.
    const auto byName = [](nlohmann::json values) {
      std::sort(values.begin(), values.end(),
                [](const nlohmann::json& a, const nlohmann::json& b) { return a["name"] < b["name"]; });
      return values;
    };
    EXPECT_EQ(byName(nlohmann::json::parse(offline.out)["values"]), byName(nlohmann::json::parse(live.out)["values"]));
  }
  ResetDeviceKey(false);
}

// A real export of the key, as reg export writes it (Version 5.00, UTF-16),
// reads as the live key does, value by value.
TEST(ShowReg, ReadsTheSystemsOwnExportAsTheLiveKey) {
  PrepareKey(kRows[0]);
  std::vector<std::string> args = {"apply", "--data", kSample};
  for (const std::string& a : ChoiceArgs(kRows[0])) args.push_back(a);
  ASSERT_EQ(Tool(args).code, 0);
  const std::string file = WriteScratchFile("reg_export.reg", "");
  // /y lets reg export overwrite the scratch file that was just created, where it would otherwise
  // stop to ask. The quotes keep paths with spaces whole, and the output is sent to NUL to keep
  // the test log readable.
  const std::string command = std::string("reg export \"HKLM\\") + kDeviceKeyPath + "\" \"" + file + "\" /y >NUL 2>NUL";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The UTF-16 byte-order mark, low byte first. It confirms that the file really has the encoding
  // this test is about.
  EXPECT_EQ(ReadWholeFile(file).substr(0, 2), "\xFF\xFE");
  const nlohmann::json live = nlohmann::json::parse(Tool({"show", "--json"}).out);
  const ToolRun exported = Tool({"show", "--reg", file, "--json"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(nlohmann::json::parse(exported.out)["values"], live["values"]);
  ResetDeviceKey(false);
}

TEST(Show, DecodesTheRecordAsRecordDoes) {
  PrepareKey(kRows[0]);
  ASSERT_EQ(
      Tool({"apply", "--data", kSample, "--monitor", "Super VGA 800x600", "--memsize", "2", "--membase", "D0000000"})
          .code,
      0);
  // Set after apply, which would have written the font itself. 7 stands for neither small nor big.
  PutDeviceDword(kFontsizeValue, 7);
  ToolRun run = Tool({"show", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json shown = nlohmann::json::parse(run.out);
  nlohmann::json words;
  // Picks the decoded words of the timing out of the list. If the key had no Crttiming, words
  // would stay null and the comparison below would fail.
  for (const auto& value : shown["values"]) {
    if (value["name"] == "Crttiming") words = value["words"];
  }
  // The record command works out the timing from the data file without the registry, which gives
  // an independent value to hold the stored one against.
  const nlohmann::json record = nlohmann::json::parse(
      Tool({"record", "--json", kSample, "--monitor", "Super VGA 800x600", "--mode", "800x600x72"}).out);
  EXPECT_EQ(words, record["chosen"]["words"]);
  EXPECT_EQ(shown["defaultMode"], nlohmann::json({{"width", 800}, {"height", 600}, {"refresh", 72}}));
  EXPECT_EQ(shown["buttons"]["Memsize"], "2 Meg");
  EXPECT_EQ(shown["buttons"]["Membase"], "D0000000");
  EXPECT_TRUE(shown["buttons"]["Fontsize"].is_null()) << "no button stands for 7";

  run = Tool({"show"});
  EXPECT_NE(run.out.find("  Fontsize 7: no button stands for it, and OK writes it back as read\n"), std::string::npos)
      << run.out;
  // Words are counted from 1 and offsets from 0, so word 8 lies at (8 - 1) * 4 = 28. 72 is 0x48.
  EXPECT_NE(run.out.find("      word  8  offset 28  refresh rate               72  0x00000048\n"), std::string::npos)
      << run.out;

  ResetDeviceKey(false);
  run = Tool({"show"});
  // A missing key gives 1 from show, where apply gives 4.
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("is missing"), std::string::npos) << run.err;
}

#endif

}  // namespace
