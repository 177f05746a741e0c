// tq571res timing: each section it writes checks clean and gives the record
// the standard implies.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/lint_texts.h"
#include "tests/tool_run.h"
#include "tool/text/text_form.h"
#include "tool/timings/edid.h"
#include "tool/timings/standard_timing.h"
#include "tool/timings/video_formats.h"

namespace {

struct Mode {
  std::string text;    // as the command takes it, or empty where the option names the timing
  std::string method;  // its option, or empty
};

// The file a data-file author would make of the section: a header, a
// monitor that names it, and the section.
void ExpectCleanRoundTrip(const Mode& mode) {
  SCOPED_TRACE(mode.text + " " + mode.method);
  std::vector<std::string> args = {"timing"};
  if (!mode.text.empty()) args.push_back(mode.text);
  if (!mode.method.empty()) args.push_back(mode.method);
  std::vector<std::string> json = args;
  json.push_back("--json");
  const ToolRun run = Tool(json);
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json timing = nlohmann::json::parse(run.out);
  const std::string name = timing["name"];
  const std::string section = timing["section"];
  EXPECT_EQ(Tool(args).out, section);
  const std::string size = name.substr(2, name.rfind('x') - 2);
  const std::string rate = name.substr(name.rfind('x') + 1);
  const std::string file =
      WriteScratchFile("timing_round_trip.dat",
                       "DefMode=" + size + "x" + rate + "\nMemSize=2\n[M]\nName=M\nMode=" + name + "\n\n" + section);
  const ToolRun check = CheckLines({"check", "--strict", "--warn", "nonstandard-timing", file});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out, file + ": ok: 1 monitor, 1 timing, 0 warnings\n");

  const ToolRun recorded = Tool({"record", "--json", file, "--monitor", "M", "--mode", size + "x" + rate});
  const nlohmann::json record = nlohmann::json::parse(recorded.out);
  const nlohmann::json& values = timing["values"];
  const auto word = [&](const char* key) {
    const std::string v = values[key];
    if (v == "positive") return 1u;
    if (v == "negative") return 0u;
    return static_cast<unsigned>(std::stoul(v));
  };
  const std::vector<unsigned> expected = {static_cast<unsigned>(timing["clock_khz"].get<unsigned>() / 10),
                                          word("HActive"),
                                          word("HFrontPorch"),
                                          word("HSync"),
                                          word("HBackPorch"),
                                          word("HTotal"),
                                          word("HPolarity"),
                                          word("Refresh"),
                                          word("VActive"),
                                          word("VFrontPorch"),
                                          word("VSync"),
                                          word("VBackPorch"),
                                          word("VTotal"),
                                          word("VPolarity")};
  EXPECT_EQ(record["chosen"]["words"], nlohmann::json(expected)) << recorded.out;
}

TEST(Timing, EveryDmtEntryChecksCleanAndRoundTrips) {
  std::size_t tried = 0;
  for (std::size_t i = 0; i < kDmtEntryCount; ++i) {
    // The command refuses interlaced entries, which a later test checks.
    if (kDmtEntries[i].interlaced) continue;
    char id[8];
    // Ids are passed as two hex digits, the form in which the command takes an entry directly.
    std::snprintf(id, sizeof id, "0x%02X", static_cast<unsigned>(kDmtEntries[i].id));
    ExpectCleanRoundTrip(Mode{id, "--dmt"});
    ++tried;
  }
  // Guards against passing with nothing tested, for example if the table came out short or its
  // entries were marked interlaced.
  EXPECT_GT(tried, 80u);
}

TEST(Timing, AGridOfCvtAndGtfModesChecksCleanAndRoundTrips) {
  for (const char* method : {"--cvt", "--cvt-rb", "--cvt-rb2", "--gtf"}) {
    // The last two take clocks above 1 GHz, in MHz as the data file writes them.
    for (const char* size :
         {"640x480", "1024x768", "1280x720", "1366x768", "1920x1080", "2560x1440", "3312x2335", "5120x2880"}) {
      for (const char* rate : {"50", "60", "75", "85", "120"}) {
        ExpectCleanRoundTrip(Mode{std::string(size) + "x" + rate, method});
      }
    }
  }
}

// Every progressive CTA-861 video format the tool holds: checked clean, and
// the record the commit writes its values; a section of the same values by
// another standard names the VIC too.
TEST(Timing, EveryProgressiveVideoFormatChecksCleanAndRoundTrips) {
  std::size_t tried = 0;
  for (unsigned vic = 1; vic <= kHighestVicKnown; ++vic) {
    StandardTiming t{};
    bool interlaced = false;
    if (!VideoFormatTiming(vic, &t, &interlaced) || interlaced) continue;
    SCOPED_TRACE(vic);
    ExpectCleanRoundTrip(Mode{"", "--vic=" + std::to_string(vic)});
    ++tried;
  }
  EXPECT_GT(tried, 100u);
  EXPECT_NE(Tool({"timing", "1920x1080x60"}).out.find("; DMT 0x52, 60.00 Hz, CTA-861 VIC 16\n"), std::string::npos);
  EXPECT_EQ(Tool({"timing", "--vic", "5"}).code, 1) << "interlaced";
  EXPECT_EQ(Tool({"timing", "--vic", "150"}).code, 1) << "reserved";
  EXPECT_EQ(Tool({"timing", "--vic", "220"}).code, 1) << "beyond the table";
  EXPECT_EQ(Tool({"timing", "--vic", "16", "1920x1080x60"}).code, 2);
}

TEST(Timing, ChoosesDmtThenCvtAndRefusesWhatItCannotWrite) {
  // Each length passed to substr is that of the expected text, so the first line is compared
  // whole, up to its line end. Change both together. The same request gives 60.32 Hz from the DMT
  // entry and 59.86 Hz by CVT.
  EXPECT_EQ(Tool({"timing", "800x600x60"}).out.substr(0, 36), "[T:800x600x60] ; DMT 0x09, 60.32 Hz\n");
  EXPECT_EQ(Tool({"timing", "800x600x60", "--cvt"}).out.substr(0, 34), "[T:800x600x60] ; CVT, 59.86 Hz\nPix");
  // No DMT entry has this size, so the command falls back to CVT.
  EXPECT_EQ(Tool({"timing", "1000x700x60"}).out.substr(0, 32), "[T:1000x700x60] ; CVT, 59.81 Hz\n");
  ToolRun run;
  // Text after the size and rate is allowed in a name, as long as the name starts with the T:WxHxR
  // form.
  EXPECT_EQ(Tool({"timing", "800x600x60", "--name", "T:800x600x60 svga"}).out.substr(0, 19), "[T:800x600x60 svga]");
  // A name the reader would not take for a timing of that size is refused, naming the form.
  for (const char* name : {"Mode1080", "Full HD", "T:1920x1080", "T:1920X1080X60", "T:1920x1080x60]"}) {
    SCOPED_TRACE(name);
    run = Tool({"timing", "1920x1080x60", "--name", name});
    // Exit code 2 marks a command line that cannot be accepted, while the modes below that are
    // understood but cannot be written give 1.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("T:WxHxR"), std::string::npos) << run.err;
  }
  // Reduced blanking only when asked: by default the normal entry, and a section of it says so.
  for (const char* size : {"1280x800", "1440x900", "1366x768", "1680x1050", "1920x1200"}) {
    SCOPED_TRACE(size);
    const std::string section = Tool({"timing", std::string(size) + "x60"}).out;
    EXPECT_EQ(section.find("reduced blanking"), std::string::npos) << section;
    EXPECT_NE(section.find("; DMT 0x"), std::string::npos) << section;
  }
  // This result is checked a few lines down; the two calls in between use their own temporaries
  // and leave run alone.
  run = Tool({"timing", "1024x768x87i"});
  // Asking by id counts as asking for reduced blanking, so the entry is written and its header
  // says so.
  EXPECT_EQ(Tool({"timing", "0x1B"}).out.substr(0, 51), "[T:1280x800x60] ; DMT 0x1B, reduced blanking, 59.91");
  EXPECT_NE(Tool({"timing", "--cvt-rb", "1280x800x60"}).out.find("; CVT-RB, reduced blanking, "), std::string::npos);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("is interlaced"), std::string::npos) << run.err;
  run = Tool({"timing", "0x0F"});
  EXPECT_NE(run.err.find("DMT 0x0F, which is interlaced"), std::string::npos) << run.err;
  run = Tool({"timing", "1000x700x60", "--dmt"});
  // With --dmt the command may not fall back to CVT, so the size that worked above fails here and
  // the nearest listed sizes are offered.
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("is no DMT entry; the nearest sizes there: 1024x768x"), std::string::npos) << run.err;
  // Two methods at once contradict each other, and a size without a rate is incomplete.
  EXPECT_EQ(Tool({"timing", "800x600x60", "--cvt", "--gtf"}).code, 2);
  EXPECT_EQ(Tool({"timing", "800x600"}).code, 2);
  run = Tool({"timing", "--dmt", "--list"});
  EXPECT_NE(run.out.find("0x04  640x480               59.940 Hz    25.175 MHz\n"), std::string::npos) << run.out;
  // An interlaced entry at its field rate, which its frame rate halves.
  EXPECT_NE(run.out.find("0x0F  1024x768i             86.958 Hz    44.900 MHz  interlaced: a field rate, 43.479 Hz "
                         "a frame\n"),
            std::string::npos)
      << run.out;
}

// Off unless asked for; then it names each value that is not the standard's.
TEST(Timing, NonstandardTimingIsHeldAgainstTheStandardItNames) {
  const std::string header = "DefMode=800x600x60\nMemSize=2\n[M]\nName=M\nMode=T:800x600x60\n\n";
  // The sections come from the tool itself and are then edited, so each case differs from a
  // correct section only in what it names.
  struct Case {
    const char* name;
    std::string section;
    const char* says;  // nullptr: no warning
  } cases[] = {
      {"dmt_as_written", Tool({"timing", "800x600x60"}).out, nullptr},
      {"dmt_entry_changed",
       Replace(Replace(Tool({"timing", "800x600x60"}).out, "HFrontPorch=40", "HFrontPorch=48"), "HTotal=1056",
               "HTotal=1064"),
       "timing \"T:800x600x60\" is not DMT 0x09: HFrontPorch 48 (the standard's 40), HTotal 1064 (the "
       "standard's 1056)"},
      {"cvt_named_in_comment",
       Replace(Tool({"timing", "800x600x60", "--cvt"}).out, "PixelClock=38.25", "PixelClock=38.5"),
       "is not CVT: PixelClock 38.50 (the standard's 38.25)"},
      {"no_standard_named", "[T:800x600x61]\n" + Tool({"timing", "800x600x60"}).out.substr(37), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteScratchFile(std::string("nonstandard_") + c.name + ".dat", header + c.section);
    // The scratch file's name has an underscore after "nonstandard", so a path printed in the
    // output cannot match this search.
    EXPECT_EQ(CheckLines({"check", file}).out.find("nonstandard-timing"), std::string::npos) << "off by default";
    const std::string out = CheckLines({"check", "--warn", "nonstandard-timing", file}).out;
    if (!c.says) {
      EXPECT_EQ(out.find("[nonstandard-timing]"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
  }
  // A misspelt warning name must be refused, or the user would believe that a check had run.
  EXPECT_EQ(Tool({"check", "--warn", "nonstandard-timin", FixturePath("sample.dat")}).code, 2);
}

}  // namespace

namespace {

// Appends one 128-byte extension block that is empty but for its tag and checksum. The last byte
// brings the sum to a multiple of 256: tag 0x70 is 112, so it becomes 144. The extension count in
// the base block is not changed, so the caller passes an EDID that already announces one.
std::string WithBlock(std::string edid, unsigned char tag) {
  std::string block(128, '\0');
  block[0] = static_cast<char>(tag);
  block[127] = static_cast<char>((256 - tag) % 256);
  return edid + block;
}

}  // namespace

// Errors, not guesses: a wrong checksum or header, a short file, an
// extension it does not read, and what is no EDID at all.
TEST(Edid, MonitorSaysWhatItCannotReadAndReadsTheRest) {
  const std::string good = WriteScratchFile("edid_good.bin", SyntheticEdid());
  ToolRun run = Tool({"monitor", "--edid", good});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("[M]\nName=Synthetic\nMode=T:640x480x60\nMode=T:800x600x60\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; its range limits: 50 to 75 Hz vertical, 30 to 60 kHz horizontal, a pixel clock of at most "
                         "40 MHz\n"),
            std::string::npos)
      << run.out;
  // The command prints only the monitor and timing sections; with these header lines in front they
  // must pass as a whole data file.
  const std::string data = WriteScratchFile("edid_good.dat", "DefMode=640x480x60\nMemSize=2\n\n" + run.out);
  EXPECT_EQ(Tool({"check", "--strict", data}).code, 0) << Tool({"check", data}).out;

  // A hex dump of the same bytes, as edid-decode or xrandr prints it, reads the same.
  std::string hex = "EDID:\n";
  const std::string bytes = SyntheticEdid();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast through unsigned char keeps bytes of 0x80 and above at two digits; a negative char
    // would be widened and print as eight.
    hex += Printf("%02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    if (i % 16 == 15) hex += "\n";
  }
  // A file name of "-" makes the command read standard input.
  EXPECT_EQ(ToolWithInput({"monitor", "--edid", "-"}, hex).out, run.out);

  std::string broken = SyntheticEdid();
  // Flips one bit and leaves the checksum as it was, so the header still matches and only the sum
  // is wrong. Without --force this is an error; with it the same finding becomes a note and the
  // exit code is 0.
  broken[60] = static_cast<char>(broken[60] ^ 1);
  const std::string badSum = WriteScratchFile("edid_bad_sum.bin", broken);
  run = Tool({"monitor", "--edid", badSum});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("block 0's checksum does not hold; --force reads it anyway"), std::string::npos) << run.err;
  run = Tool({"monitor", "--edid", badSum, "--force"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("note: block 0's checksum does not hold"), std::string::npos) << run.err;

  // The argument 1 makes the base block announce an extension that is not there. That and an
  // unknown tag are only reported, and the exit code stays 0 because the base block can still be
  // read.
  run = Tool({"monitor", "--edid", WriteScratchFile("edid_short.bin", SyntheticEdid(1))});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("says 1 extension blocks and holds 0: what is there is read"), std::string::npos) << run.err;

  run = Tool({"monitor", "--edid", WriteScratchFile("edid_unknown.bin", WithBlock(SyntheticEdid(1), 0x70))});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("block 1: an extension of tag 0x70, which is not read"), std::string::npos) << run.err;

  run = Tool({"monitor", "--edid", WriteScratchFile("edid_garbage.bin", "not an EDID at all\n")});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("neither EDID bytes nor a hex dump of them"), std::string::npos) << run.err;
  // 100 bytes cut the base block itself short, which leaves nothing to read and is an error.
  run = Tool({"monitor", "--edid", WriteScratchFile("edid_cut.bin", SyntheticEdid().substr(0, 100))});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("an EDID has a base block of 128"), std::string::npos) << run.err;
}

// check --edid holds the monitor's timings against its range limits; the
// EDID's own detailed timings are never outside them.
TEST(Edid, CheckHoldsTheMonitorsTimingsAgainstItsLimits) {
  std::string bytes = SyntheticEdid();
  bytes[99] = 2;  // a highest pixel clock of 20 MHz, below its own 640x480's 25.18 MHz
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(bytes[i]);
  bytes[127] = static_cast<char>((256 - sum % 256) % 256);
  const std::string edid = WriteScratchFile("edid_narrow.bin", bytes);
  const std::string sections = Tool({"monitor", "--edid", edid}).out;
  // What monitor --edid wrote checks clean against the same EDID, though its
  // modes pass the limits: they are the EDID's own.
  const std::string own = WriteScratchFile("edid_own.dat", "DefMode=640x480x60\nMemSize=2\n\n" + sections);
  EXPECT_EQ(Tool({"check", "--strict", "--edid", edid, own}).code, 0) << Tool({"check", "--edid", edid, own}).out;
  // A mode it does not list is held against them.
  std::string text = "DefMode=640x480x60\nMemSize=2\n\n" + sections + Tool({"timing", "1024x768x60"}).out + "\n" +
                     "[M]\nName=Other\nMode=T:1024x768x60\n\n";
  text.replace(text.find("Mode=T:800x600x60\n"), 18, "Mode=T:800x600x60\nMode=T:1024x768x60\n");
  const std::string data = WriteScratchFile("edid_narrow.dat", text);
  const nlohmann::json all = nlohmann::json::parse(Tool({"check", "--json", "--edid", edid, data}).out)[0];
  std::vector<std::string> outside;
  for (const nlohmann::json& d : all["diagnostics"]) {
    if (d["code"] == "out-of-range") outside.push_back(d["message"]);
  }
  ASSERT_EQ(outside.size(), 1u) << all.dump(1);
  EXPECT_NE(outside[0].find("timing \"T:1024x768x60\" has a pixel clock of 65.00 MHz, above the monitor's highest of "
                            "20 MHz by 45.00 MHz: monitor \"Synthetic\""),
            std::string::npos)
      << outside[0];
  // Another monitor asked for: only its timings are held.
  const ToolRun other = Tool({"check", "--format", "concise", "--edid", edid, "--monitor", "Other", data});
  EXPECT_NE(other.out.find("monitor \"Other\" may show no picture [out-of-range]"), std::string::npos) << other.out;
  EXPECT_EQ(Tool({"check", "--monitor", "Other", data}).code, 2) << "--monitor goes with --edid";
  // No monitor of the EDID's name: none is held, and the report says so.
  const std::string unnamed = WriteScratchFile("edid_unnamed.dat", kClean);
  const ToolRun none = Tool({"check", "--format", "concise", "--edid", edid, unnamed});
  EXPECT_NE(none.out.find("no monitor is named \"Synthetic\", as the EDID names its monitor: none is held"),
            std::string::npos)
      << none.out;
}

// The EDID value of a registry export (reg export of the monitor's Device
// Parameters) reads as its bytes; on Windows, --from-system finds it there.
TEST(Edid, ReadsTheEdidValueOfARegistryExport) {
  const std::string bytes = SyntheticEdid();
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The comma goes before each byte except the first, as in the hex values of a registry export.
    hex += Printf(i ? ",%02x" : "%02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
  }
  const std::string reg =
      WriteScratchFile("edid_value.reg",
                       "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\ABC0001\\1"
                       "\\Device Parameters]\r\n\"EDID\"=hex:" +
                           hex + "\r\n");
  const ToolRun fromReg = Tool({"monitor", "--edid", reg});
  ASSERT_EQ(fromReg.code, 0) << fromReg.err;
  // The export and the raw bytes must give the same output to the last character, so the source of
  // an EDID leaves no trace in the sections.
  EXPECT_EQ(fromReg.out, Tool({"monitor", "--edid", WriteScratchFile("edid_raw.bin", bytes)}).out);
#ifdef _WIN32
  HKEY key = nullptr;
  const char* path = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\TQT0001\\1&test\\Device Parameters";
  // Creating a key under HKEY_LOCAL_MACHINE needs administrator rights; without them the test
  // fails here. The device name is made up so that it stands apart from real monitors.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "EDID", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                 static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
  const ToolRun list = Tool({"monitor", "--from-system"});
  const std::size_t at = list.out.find("  TQT0001\\1&test  \"Synthetic\"\n");
  ASSERT_NE(at, std::string::npos) << list.out;
  // Takes the list number from the start of the line up to its first space. If the entry is on the
  // first line, rfind returns npos, and adding 1 wraps to 0, which is the right start.
  const std::string number = list.out.substr(
      list.out.rfind('\n', at) + 1, list.out.find(' ', list.out.rfind('\n', at) + 1) - list.out.rfind('\n', at) - 1);
  EXPECT_EQ(Tool({"monitor", "--from-system", number}).out, fromReg.out);
  // The deepest key goes first, because RegDeleteKey does not delete a key that still has subkeys.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\TQT0001\\1&test");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\TQT0001");
#endif
}

namespace {

// The EDID with its bytes at `at` made `bytes`, and its checksum made good again.
std::string EdidWith(std::string edid, std::size_t at, const std::string& bytes) {
  edid.replace(at, bytes.size(), bytes);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(edid[i]);
  edid[127] = static_cast<char>((256 - sum % 256) % 256);
  return edid;
}

}  // namespace

// What the standards write, read as they write it: a standard timing's code
// as the DMT list gives it, filler that is no timing, names padded or empty,
// and borders inside the blanking.
TEST(Edid, ReadsEachStructureAsTheStandardsWriteIt) {
  const std::string base = SyntheticEdid();
  const struct {
    const char* name;
    std::string edid;
    std::vector<std::string> says;
    std::vector<std::string> never;
  } cases[] = {
      // 61 4C reads by the formula as 1024x768 at 72 Hz; the list gives it to DMT 0x11, 70 Hz.
      {"standard_code_of_the_list", EdidWith(base, 38, "\x61\x4C"), {"[T:1024x768x70] ; DMT 0x11, 70.07 Hz"}, {"x72]"}},
      {"filler_descriptor",
       EdidWith(base, 108, std::string(18, '\x01')),
       {"; descriptor 4: no timing (its bytes are filler)\n"},
       {"[T:1x1"}},
      {"name_padded",
       EdidWith(base, 72, std::string("\0\0\0\xFC\0Synthetic\xFF\xFF\xFF\xFF", 18)),
       {"Name=Synthetic\n"},
       {"\xFF"}},
      {"name_of_nothing",
       EdidWith(base, 72, std::string("\0\0\0\xFC\0\0Synthetic   ", 18)),
       {"Name=ABC 0001\n"},
       {"Name=\n"}},
      {"name_with_a_control_character",
       EdidWith(base, 72, std::string("\0\0\0\xFC\0Syn\x01thetic\n  ", 18)),
       {"Name=ABC 0001\n", "; named by its maker and product: its name descriptor holds a control character\n"},
       {"Syn\x01"}},
      // A border of 8 and 4: the totals stay active plus blanking, 800 and 525, at 60 Hz.
      {"borders",
       EdidWith(base, 54 + 15, "\x08\x04"),
       {"[T:640x480x60] ; DTD 1, 59.95 Hz\n", "HTotal=800\n", "HBackPorch=48\n", "VTotal=525\n"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool({"monitor", "--edid", WriteScratchFile(std::string("edid_") + c.name + ".bin", c.edid)});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const std::string& part : c.says) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    for (const std::string& part : c.never) EXPECT_EQ(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
}

namespace {

// An attribute of the element of that id in an SVG the tool wrote.
double SvgAttribute(const std::string& svg, const std::string& id, const std::string& attribute) {
  const std::size_t element = svg.find("id=\"" + id + "\"");
  if (element == std::string::npos) return -1;
  const std::size_t at = svg.find(" " + attribute + "=\"", element);
  return std::atof(svg.c_str() + at + attribute.size() + 3);
}

}  // namespace

// A timing drawn to scale: the bars' widths are the values' share of the
// total, the pulse goes up for positive sync and down for negative, the
// text is what the golden pictures hold, and a record that departs from its
// standard has the standard's bars beneath with the difference marked.
TEST(TimingPicture, IsDrawnToScaleWithItsPolarityAndItsStandard) {
  const struct {
    std::vector<std::string> args;
    const char* golden;
    std::uint32_t values[4];  // active, front porch, sync, back porch of the line
    bool positive;
  } cases[] = {
      {{"640x480x60"}, "timing-640x480x60.svg", {640, 16, 96, 48}, false},
      {{"1920x1080x60", "--cvt-rb"}, "timing-1920x1080x60-cvt-rb.svg", {1920, 48, 32, 80}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string file = WriteScratchFile("picture.svg", "");
    std::vector<std::string> args = {"timing"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("--svg");
    args.push_back(file);
    ASSERT_EQ(Tool(args).code, 0);
    const std::string svg = ReadWholeFile(file);
    EXPECT_EQ(svg, ReadFixture(c.golden)) << svg;
    const double total = c.values[0] + c.values[1] + c.values[2] + c.values[3];
    const char* ids[] = {"h-active", "h-front", "h-sync", "h-back"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(SvgAttribute(svg, ids[i], "width"), 800.0 * c.values[i] / total, 0.06) << ids[i];
    }
    // The pulse's points: the line, then up or down at the sync.
    const std::size_t points = svg.find("points=\"", svg.find("id=\"h-pulse\"")) + 8;
    double x0, base, x1, edge, x2, top;
    ASSERT_EQ(std::sscanf(svg.c_str() + points, "%lf,%lf %lf,%lf %lf,%lf", &x0, &base, &x1, &edge, &x2, &top), 6);
    EXPECT_EQ(top < base, c.positive);
  }

  const std::string text = Replace(ReadFixture("sample.dat"), "HSync=128", "HSync=100");
  const std::string data = WriteScratchFile("picture.dat", text);
  const std::string file = WriteScratchFile("record.svg", "");
  ASSERT_EQ(Tool({"record", data, "--monitor", "Super VGA 800x600", "--mode", "800x600x60", "--svg", file}).code, 0);
  const std::string svg = ReadWholeFile(file);
  EXPECT_NE(svg.find("id=\"std-h-sync\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("sync 128 (here 100)"), std::string::npos) << svg;
  EXPECT_NE(svg.find("DMT 0x09, the standard"), std::string::npos) << svg;
}

#ifndef _WIN32
// check --svg-dir draws each timing that has a diagnostic, the values the
// diagnostics name in their colour with their codes.
TEST(TimingPicture, CheckDrawsEachTimingWithADiagnostic) {
  const std::string folder = WriteScratchFile("pictures", "");
  std::remove(folder.c_str());
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  Tool({"check", "--svg-dir", folder, FixturePath("mistakes.dat")});
  const std::string svg = ReadWholeFile(folder + "/mistakes.dat-T_640x480x60.svg");
  std::system(("rm -rf '" + folder + "'").c_str());
  EXPECT_NE(svg.find("pixel clock 25.00 MHz [bad-number]"), std::string::npos) << svg;
  EXPECT_NE(svg.find("id=\"h-pulse\""), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#d0021b\" stroke-width=\"2\""), std::string::npos) << "the polarity named: " << svg;
}
#endif

#ifndef _WIN32
// With --edid, a timing is drawn beside the EDID's own of its size and rate.
TEST(TimingPicture, WithAnEdidItsOwnTimingIsTheOneBeside) {
  const std::string edid = WriteScratchFile("picture_edid.bin", SyntheticEdid());
  std::string sections = Tool({"monitor", "--edid", edid}).out;
  const std::size_t dtd = sections.find("HSync=96");
  ASSERT_NE(dtd, std::string::npos) << sections;
  sections.replace(dtd, 8, "HSync=90");
  const std::string data = WriteScratchFile("picture_edid.dat", "DefMode=640x480x60\nMemSize=2\n\n" + sections);
  const std::string folder = WriteScratchFile("pictures_edid", "");
  std::remove(folder.c_str());
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  Tool({"check", "--warn", "nonstandard-timing", "--edid", edid, "--svg-dir", folder, data});
  const std::string svg = ReadWholeFile(folder + "/" + data.substr(data.rfind('/') + 1) + "-T_640x480x60.svg");
  std::system(("rm -rf '" + folder + "'").c_str());
  EXPECT_NE(svg.find(">the EDID&apos;s own<"), std::string::npos) << svg;
  EXPECT_NE(svg.find("sync 96 (here 90)"), std::string::npos) << svg;
}
#endif
