/*
 * Feeds resolution data to the reader as files and as byte strings, and checks the Catalogue that
 * results, mostly through the text DumpCatalogue writes. The Catalogue and the load status are
 * shared state: LoadText starts afresh each time, while tests that call ReadResolutionData or
 * ReadResolutionDataFromBytes reset the Catalogue themselves first. Whatever is wanted from one
 * load has to be copied before the next. ArmHeapFailure makes a chosen allocation fail, and is
 * switched off with 0 right after the load.
 */
#include "resdata/reader.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "common/heap.h"
#include "resdata/catalogue.h"
#include "tests/catalogue_dump.h"

namespace {

const std::string kRequired = "DefMode=640x480x60\nMemSize=2\n";

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(Reader, LoadsTheSampleFile) {
  ResetCatalogue();
  ASSERT_TRUE(ReadResolutionData(FixturePath("sample.dat").c_str()));
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kNone);
  EXPECT_STREQ(GetBusType(), "PCI");
  EXPECT_STREQ(GetHeaderValue(HeaderKey::kMemAddr), "D0000000");
  EXPECT_STREQ(GetHeaderValue(HeaderKey::kDefMode), "640x480x60");
  EXPECT_STREQ(GetHeaderValue(HeaderKey::kMemSize), "2");

  // true starts the walk at the first monitor, and false goes on to the next until null. The first
  // name is taken here, so the count below starts at 1.
  EXPECT_STREQ(NextMonitorName(true), "Standard VGA 640x480");
  int monitors = 1;
  while (NextMonitorName(false)) ++monitors;
  EXPECT_EQ(monitors, 5);

  const char* name = nullptr;
  const char* block = NextMonitorTiming("Super VGA 800x600", &name);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(name, "640x480");
  EXPECT_EQ(std::string(block).rfind("PixelClock=25.175\nHActive=640\n", 0), 0u);
  EXPECT_NE(std::string(block).find("VPolarity=negative\n"), std::string::npos);
  EXPECT_EQ(std::string(block).find('\r'), std::string::npos);  // CR LF read as LF
  int timings = 1;
  while (NextMonitorTiming(nullptr, &name)) ++timings;
  EXPECT_EQ(timings, 7);
  // The call that ends the loop returns null and leaves name at the last timing.
  EXPECT_STREQ(name, "800x600");
}

TEST(Reader, SectionsAndValues) {
  // A header key matches the start of a line in either case of letters, so memaddrX sets MemAddr,
  // while leading blanks hide a key. A timing body is kept as it stands up to the empty line, so
  // MemSize=3 under [T:] does not change the header. In a monitor section a line with an equals
  // sign is a mode line even when it starts with a semicolon.
  const std::string text =
      "; comment\n"
      "BusType = PCI\n"
      "  MemAddr=ignored, leading blanks\n"
      "Unknown=ignored\n"
      "memaddrX=\"D000\" ;quoted\n" +
      kRequired +
      "[T:640x480x72] trailing words\n"
      "Clock=31.5\n"
      "; kept: the body is not looked into\n"
      "[M inside a body\n"
      "\n"
      "[Monitor and whatever]\n"
      "Title=Multi\"sync\" ;name\n"
      "; a mode line=T:missing\n"
      "Mode=T:640x480x72\n"
      "NoEqualsSign\n"
      "\n"
      "[T:;=1]\n"
      "\n"
      "[T:]\n"
      "MemSize=3\n"
      "\n";
  ASSERT_FALSE(LoadText(text));  // "; a mode line" names no timing
  EXPECT_EQ(GetLoadFailure().line, 15u);
  EXPECT_EQ(DumpCatalogue(),
            "BusType=[PCI]\n"
            "MemAddr=[D000]\n"
            "DefMode=[640x480x60]\n"
            "MemSize=[2]\n"
            "monitor [Multi\"sync\" ]\n"
            "  mode [T:missing] -> unlinked\n"
            "  mode [T:640x480x72] -> unlinked\n"
            "timing [T:640x480x72] {Clock=31.5\\n; kept: the body is not looked into\\n[M inside a body\\n}\n"
            "timing [T:;=1] {}\n"
            "timing [T:] {MemSize=3\\n}\n");
}

struct HeaderCase {
  const char* name;
  std::string line;
  const char* value;  // nullptr: absent
};

class HeaderValues : public ::testing::TestWithParam<HeaderCase> {};

// A load succeeds without BusType, so with this key an absent value can be told from a failed
// load.
TEST_P(HeaderValues, FollowTheValueRule) {
  const HeaderCase& c = GetParam();
  ASSERT_TRUE(LoadText(kRequired + c.line));
  const char* value = GetBusType();
  if (!c.value) {
    EXPECT_EQ(value, nullptr);
  } else {
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, c.value);
  }
}

// A value starts after the equals sign and the blanks behind it, and runs to a semicolon, a line
// feed or the end, so "PCI ;note" gives "PCI " with its blank. A quoted value runs to the closing
// quote, or takes in the line feed when there is none. The last case passes its length, 13,
// because a string made from the literal alone would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderValues,
                         ::testing::Values(HeaderCase{"blanks_after_equals", "BusType = PCI\n", "PCI"},
                                           HeaderCase{"blank_before_comment_is_kept", "BusType=PCI ;note\n", "PCI "},
                                           HeaderCase{"quoted", "BusType=\"PCI\" ;note\n", "PCI"},
                                           HeaderCase{"quote_without_end_takes_line_feed", "BusType=\"PCI\n", "PCI\n"},
                                           HeaderCase{"empty_counts_as_present", "BusType=\n", ""},
                                           HeaderCase{"tab_then_line_feed_is_empty", "BusType=\t\n", ""},
                                           HeaderCase{"anything_may_follow_key", "bustypeX: x=VESA\n", "VESA"},
                                           HeaderCase{"leading_blank_hides_key", " BusType=PCI\n", nullptr},
                                           HeaderCase{"no_equals_is_skipped", "BusType PCI\n", nullptr},
                                           HeaderCase{"blanks_to_end_of_file_is_no_value", "BusType=  ", nullptr},
                                           HeaderCase{"cut_off_last_line_is_taken", "BusType=VESA", "VESA"},
                                           HeaderCase{"quote_at_end_of_file_is_empty", "BusType=\"", ""},
                                           HeaderCase{"later_line_wins", "BusType=OPTI\nBusType=VESA\n", "VESA"},
                                           HeaderCase{"line_without_value_keeps_earlier", "BusType=OPTI\nBusType\n",
                                                      "OPTI"},
                                           HeaderCase{"nul_ends_the_text", std::string("BusType=P\0CI\n", 13), "P"}),
                         CaseName());

struct FailureCase {
  const char* name;
  std::string text;
  LoadStatus status;
  // 0 when the failure belongs to no single line, as with a missing key, which shows only at the
  // end.
  std::uint32_t line;
  const char* reason;
  std::string dump;  // the Catalogue left behind, as DumpCatalogue writes it
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, StopAtTheFirstAndKeepWhatCameBefore) {
  const FailureCase& c = GetParam();
  EXPECT_FALSE(LoadText(c.text));
  const LoadFailure failure = GetLoadFailure();
  EXPECT_EQ(failure.reason->status, c.status);
  EXPECT_EQ(failure.line, c.line);
  EXPECT_STREQ(failure.reason->text, c.reason);
  EXPECT_EQ(DumpCatalogue(), c.dump);
}

constexpr char kNoHeader[] = "BusType absent\nMemAddr absent\nDefMode absent\nMemSize absent\n";
constexpr char kRequiredOnly[] = "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, Failures,
    ::testing::Values(
        FailureCase{"empty_file", "", LoadStatus::kBadFormat, 0, "missing DefMode", kNoHeader},
        FailureCase{"missing_mem_size", "DefMode=1\n[T:1]\n", LoadStatus::kBadFormat, 0, "missing MemSize",
                    "BusType absent\nMemAddr absent\nDefMode=[1]\nMemSize absent\ntiming [T:1] {}\n"},
        FailureCase{"unknown_section", kRequired + "[X]\n", LoadStatus::kBadFormat, 3, "unknown section",
                    kRequiredOnly},
        FailureCase{"lower_case_m", "[m]\n", LoadStatus::kBadFormat, 1, "unknown section", kNoHeader},
        FailureCase{"bracket_alone", "[", LoadStatus::kBadFormat, 1, "unknown section", kNoHeader},
        FailureCase{"monitor_header_last_line", kRequired + "[M]\n", LoadStatus::kBadFormat, 3,
                    "monitor section ends before its name line", kRequiredOnly},
        FailureCase{"monitor_header_cut_off", kRequired + "[M]", LoadStatus::kBadFormat, 3,
                    "monitor section ends before its name line", kRequiredOnly},
        FailureCase{"monitor_name_without_value", kRequired + "[M]\nName\n", LoadStatus::kBadFormat, 4,
                    "monitor name line has no value", kRequiredOnly},
        FailureCase{"duplicate_monitor", kRequired + "[M]\nN=Vga\n\n[M]\nN=VGA\n", LoadStatus::kBadFormat, 7,
                    "duplicate monitor name",
                    "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\n"
                    "monitor [Vga]\n"},
        FailureCase{"duplicate_mode_line", kRequired + "[M]\nN=A\nM=T:1\nM=t:1\n", LoadStatus::kBadFormat, 6,
                    "duplicate mode line",
                    "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\n"
                    "monitor [A]\n  mode [T:1] -> unlinked\n"},
        // Far enough into a long monitor that the reader adds its mode lines in several batches.
        FailureCase{"duplicate_mode_line_of_a_long_monitor",
                    kRequired + "[M]\nN=A\n" +
                        [] {
                          std::string lines;
                          for (int i = 0; i < 34; ++i) lines += "M=T:" + std::to_string(i) + "\n";
                          return lines + "M=t:2\nM=T:99\n";
                        }(),
                    LoadStatus::kBadFormat, 39, "duplicate mode line",
                    "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\nmonitor [A]\n" +
                        [] {
                          std::string modes;
                          for (int i = 0; i < 34; ++i) modes += "  mode [T:" + std::to_string(i) + "] -> unlinked\n";
                          return modes;
                        }()},
        FailureCase{"duplicate_timing", kRequired + "[T:a]\na=1\n\n[T:A] again\n", LoadStatus::kBadFormat, 6,
                    "duplicate timing name",
                    "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\ntiming [T:a] {a=1\\n}\n"},
        FailureCase{"mode_line_names_no_timing", kRequired + "[T:1x2x3]\n\n[M]\nN=A\nM=T:1x2x3\nM=T:9x9x9\n",
                    LoadStatus::kBadFormat, 8, "mode line names no timing",
                    "BusType absent\nMemAddr absent\nDefMode=[640x480x60]\nMemSize=[2]\n"
                    "monitor [A]\n  mode [T:1x2x3] -> [T:1x2x3]\n  mode [T:9x9x9] -> unlinked\n"
                    "timing [T:1x2x3] {}\n"},
        FailureCase{"body_too_long",
                    kRequired + "[T:1]\n" +
                        [] {
                          std::string body;
                          for (int i = 0; i < 21; ++i) body += Repeat('b', 254) + "\n";
                          return body;
                        }(),
                    LoadStatus::kBadFormat, 24, "timing body too long", kRequiredOnly}),
    CaseName());

TEST(Reader, FilesThatCannotBeOpened) {
  ResetCatalogue();
  EXPECT_FALSE(ReadResolutionData(FixturePath("no such file.dat").c_str()));
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kCannotOpen);
  EXPECT_EQ(GetLoadFailure().line, 0u);
  EXPECT_EQ(FirstMonitor(), nullptr);

  ResetCatalogue();
  // Some systems let a directory be opened and fail only when it is read, but the status must be
  // the same as for a missing file.
  EXPECT_FALSE(ReadResolutionData(TQ_FIXTURES_DIR));  // a directory
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kCannotOpen);
}

TEST(Reader, RequiredKeysAloneAreEnough) {
  ASSERT_TRUE(LoadText("memsize=3\nDEFMODE=\n"));
  EXPECT_EQ(FirstMonitor(), nullptr);
  EXPECT_EQ(FirstTiming(), nullptr);
  EXPECT_STREQ(GetHeaderValue(HeaderKey::kDefMode), "");
}

// ---- Text mode, pieces of 255 characters, lines cut off by the end.

struct TextModeCase {
  const char* name;
  std::string text;
  std::string dump;  // after the required header
};

class TextMode : public ::testing::TestWithParam<TextModeCase> {};

TEST_P(TextMode, ReadsAsA256ByteFgetsWould) {
  const TextModeCase& c = GetParam();
  LoadText(kRequired + c.text);
  EXPECT_EQ(DumpCatalogue(), std::string(kRequiredOnly) + c.dump);
}

// A 256-byte fgets returns at most 255 characters, so a line of 255 leaves its line feed as a
// piece of its own, which counts as an empty line and ends the section before B=2. A line of 300
// comes in two pieces and is joined again. A last line without a line feed is dropped in a body or
// a mode list, but taken as a section header or monitor name. The Ctrl-Z literal is split because
// a B right after it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMode,
    ::testing::Values(TextModeCase{"crlf_is_lf", "[T:1]\r\nA=1\r\nB=2\r\n\r\n", "timing [T:1] {A=1\\nB=2\\n}\n"},
                      TextModeCase{"lone_cr_stays", "[T:1\rX\nA=1\r\r\nB\r\n\r\n",
                                   "timing [T:1\\rX] {A=1\\r\\nB\\n}\n"},
                      TextModeCase{"ctrl_z_ends_content",
                                   "[T:1]\nA=1\n\x1A"
                                   "B=2\n\n[X]\n",
                                   "timing [T:1] {A=1\\n}\n"},
                      TextModeCase{"cr_before_ctrl_z_is_a_cut_off_line", "[T:1]\nA=1\r\x1A\n", "timing [T:1] {}\n"},
                      TextModeCase{"last_body_line_cut_off", "[T:1]\nA=1\nB=2", "timing [T:1] {A=1\\n}\n"},
                      TextModeCase{"timing_header_cut_off", "[T:1]", "timing [T:1] {}\n"},
                      TextModeCase{"name_line_cut_off_is_taken", "[M]\nN=Last", "monitor [Last]\n"},
                      TextModeCase{"last_mode_line_cut_off", "[T:1]\n\n[M]\nN=A\nM=T:1\nM=T:2",
                                   "monitor [A]\n  mode [T:1] -> [T:1]\ntiming [T:1] {}\n"},
                      TextModeCase{"line_of_255_ends_section", "[T:1]\n" + Repeat('a', 255) + "\nB=2\n\n",
                                   "timing [T:1] {" + Repeat('a', 255) + "}\n"},
                      TextModeCase{"long_body_line_comes_back_whole", "[T:1]\n" + Repeat('c', 300) + "\n\n",
                                   "timing [T:1] {" + Repeat('c', 300) + "\\n}\n"}),
    CaseName());

TEST(TextMode, LongLinesSplitInto255CharacterPieces) {
  // A mode line of 300 characters at the end without a line feed: one mode
  // line of its first 255 characters.
  LoadText(kRequired + "[M]\nN=A\nM=" + Repeat('m', 298));
  // The first piece holds "M=" and 253 letters. The other 45 letters end without a line feed and
  // are dropped.
  const ModeRefList& modes = FindMonitor("A")->modes;
  ASSERT_EQ(modes.count, 1u);
  EXPECT_EQ(std::string(modes.refs[0].Text()), Repeat('m', 253));
  EXPECT_EQ(modes.refs[0].line, 5u);

  // The second piece of a long header line is a line of its own.
  LoadText(kRequired + "BusType=" + Repeat('v', 247) + "BusType=VESA\n");
  // The key and 247 letters fill 255 characters exactly, so the second BusType= opens the next
  // piece and wins as the later line.
  EXPECT_STREQ(GetBusType(), "VESA");

  // A last line of exactly 255 characters without a line feed is cut off.
  LoadText(kRequired + "[M]\nN=A\nM=T:1\nM=" + Repeat('z', 253));
  EXPECT_EQ(FindMonitor("A")->modes.count, 1u);

  // A failure in a later piece reports the line the piece belongs to.
  LoadText(kRequired + "Comment" + Repeat('-', 300) + "\n[Q\n");
  EXPECT_EQ(GetLoadFailure().line, 4u);
  LoadText(kRequired + Repeat('-', 255) + "[Q\n");
  // The dashes fill the first piece and [Q begins the second, so it is taken as a section header
  // while the line is still 3.
  EXPECT_EQ(GetLoadFailure().line, 3u);
}

// The same bytes split into reads of every small size give the same Catalogue.
TEST(TextMode, ReadBoundariesChangeNothing) {
  // Between them the inputs hold CR LF pairs, a CR before such a pair, a quote without an end,
  // long lines, a Ctrl-Z and a run of eight CRs before a line feed.
  const std::string inputs[] = {
      ReadFixture("sample.dat"),
      kRequired + "[T:1]\r\nA=1\r\r\n\r\n[M]\r\nN=\"x\r\nM=T:1\r\n" + Repeat('k', 255) + "\r\n" + Repeat('l', 300) +
          "\r\n\x1A[X",
      kRequired + "[T:1]\r" + Repeat('\r', 7) + "\n\r\n",
  };
  for (const std::string& input : inputs) {
    LoadText(input);
    const std::string whole = DumpCatalogue();
    const LoadFailure expected = GetLoadFailure();
    // With a chunk of 1 each CR is read apart from its line feed, and the larger sizes move the
    // split to other places.
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      LoadText(input, chunk);
      EXPECT_EQ(DumpCatalogue(), whole) << "chunk " << chunk;
      EXPECT_EQ(GetLoadFailure().line, expected.line) << "chunk " << chunk;
    }
  }
}

// A file far larger than one read buffer, with CR LF pairs at every offset
// around each buffer boundary, reads as the same text with LF line ends.
TEST(TextMode, LargeCrLfFileReadsLikeLfText) {
  std::string lf = kRequired;
  // The changing lengths shift the line ends against the read buffer, and values of up to 299
  // letters also go past a 255-character piece. The number in each timing name keeps the names
  // from repeating.
  for (int i = 0; lf.size() < 300000; ++i) {
    lf += "; " + Repeat('p', static_cast<std::size_t>(i % 37)) + "\n[T:" + std::to_string(i) +
          "]\nv=" + Repeat('q', static_cast<std::size_t>(i % 300)) + "\n\n";
  }
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Goes through a real file, so that the reader fills its buffer from disk as it does in use.
  const std::string path = WriteScratchFile("crlf_large.dat", crlf);
  ResetCatalogue();
  ASSERT_TRUE(ReadResolutionData(path.c_str()));
  const std::string fromFile = DumpCatalogue();
  ASSERT_TRUE(LoadText(lf));
  EXPECT_EQ(fromFile, DumpCatalogue());
  std::remove(path.c_str());
}

// ---- Out of memory at every allocation.

TEST(OutOfMemory, EveryAllocationFailsCleanly) {
  std::string text = ReadFixture("sample.dat") + "BusType=VESA\n[M]\nN=Long list\n";
  for (int i = 0; i < 20; ++i) text += "M=T:" + std::to_string(600 + i) + "x1\n";
  text += "\n";
  for (int i = 0; i < 20; ++i) text += "[T:" + std::to_string(600 + i) + "x1]\n=1\n\n";
  ASSERT_TRUE(LoadText(text));
  const std::string complete = DumpCatalogue();
  std::vector<std::string> names;
  std::vector<std::string> blocks;
  // Names and blocks are copied into strings because the resets below discard the entries they
  // come from.
  for (const MonitorEntry* m = FirstMonitor(); m; m = m->next) names.push_back(m->name);
  for (const TimingEntry* t = FirstTiming(); t; t = t->next) blocks.push_back(t->block);
  bool succeeded = false;
  // Fails the first allocation, then the second, and so on. Once nth is past the number of
  // allocations a load makes, nothing fails and the loop ends. The limit of 10000 stops the test
  // if no load succeeds.
  for (std::size_t nth = 1; nth < 10000 && !succeeded; ++nth) {
    ResetCatalogue();
    ArmHeapFailure(nth);
    succeeded = ReadResolutionDataFromBytes(text.data(), text.size());
    ArmHeapFailure(0);
    if (succeeded) break;
    const LoadFailure failure = GetLoadFailure();
    ASSERT_EQ(failure.reason->status, LoadStatus::kOutOfMemory) << "allocation " << nth;
    EXPECT_STREQ(failure.reason->text, "out of memory");
    // What was added before the failure is a prefix of the complete load.
    std::size_t i = 0;
    // The lists keep the same order in each load, so one that stopped early must show the same
    // first entries and no others.
    for (const MonitorEntry* m = FirstMonitor(); m; m = m->next, ++i) {
      ASSERT_LT(i, names.size()) << "allocation " << nth;
      EXPECT_EQ(names[i], m->name) << "allocation " << nth;
    }
    i = 0;
    for (const TimingEntry* t = FirstTiming(); t; t = t->next, ++i) {
      ASSERT_LT(i, blocks.size()) << "allocation " << nth;
      EXPECT_EQ(blocks[i], t->block) << "allocation " << nth;
    }
  }
  EXPECT_TRUE(succeeded);
  // Also shows that the failed loads before it left nothing behind that changes a later one.
  EXPECT_EQ(DumpCatalogue(), complete);
}

TEST(OutOfMemory, ScratchAreaFailsBeforeTheFileIsOpened) {
  ResetCatalogue();
  ArmHeapFailure(1);
  // There is no such file, so kCannotOpen here would mean that the file was tried before the
  // memory was taken.
  EXPECT_FALSE(ReadResolutionData("no such file"));
  ArmHeapFailure(0);
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kOutOfMemory);
}

// ---- Size: many names stay cheap to add and find.

TEST(Reader, HundredThousandMonitorsAndTimings) {
  std::string text = kRequired;
  // Comparing each new name with all the earlier ones would take about 5 billion comparisons for
  // the timings alone.
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) text += "[T:" + std::to_string(i) + "x1x1]\n\n";
  for (int i = 0; i < kCount; ++i)
    text += "[M]\nN=Monitor " + std::to_string(i) + "\nM=T:" + std::to_string(i) + "x1x1\n\n";
  ASSERT_TRUE(LoadText(text));
  const char* name = nullptr;
  ASSERT_NE(NextMonitorTiming("monitor 99999", &name), nullptr);
  // The mode line is T:99999x1x1; the name handed back drops the T: and the last number.
  EXPECT_STREQ(name, "99999x1");
}

}  // namespace
