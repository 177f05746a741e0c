/*
 * Checks what committing the dialog's selections leaves in the device key, byte for byte, and what
 * the user sees when the key cannot be opened. Each Commit test starts from an empty key and
 * catalogue, loads a data text if it needs one, stores a default mode, commits, and reads the
 * values back. Run commits the fixture's own selections and returns the outcome; the message box
 * tests go through CommitSettings, which uses the process-wide selections. A separate test covers
 * how a timing's name is read as width and height. The native build also checks call order and
 * injected failures.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/commit_settings.h"
#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/timing_record.h"
#include "tests/catalogue_dump.h"
#include "tests/registry_fixture.h"

namespace {

// Two timings share 640x480 and differ in rate, so that the refresh value has something to decide;
// the 800x600 one must stay unchosen.
const std::string kTwoRates =
    "DefMode=640x480x60\nMemSize=2\nBusType=VESA\n"
    "[M]\nName=Dual\nMode=T:640x480x60\nMode=T:640x480x72\nMode=T:800x600x60\n\n"
    "[T:640x480x60]\nc=25.175\n=640\n=16\n=96\n=48\n=800\n=negative\nr=60\n=480\n=10\n=2\n=33\n=525\n=negative\n\n"
    "[T:640x480x72]\nc=31.5\n=640\n=24\n=40\n=128\n=832\n=negative\nr=72\n=480\n=9\n=3\n=28\n=520\n=negative\n\n"
    "[T:800x600x60]\nc=40\n=800\n=40\n=128\n=88\n=1056\n=positive\nr=60\n=600\n=1\n=4\n=23\n=628\n=positive\n\n";

// The 14 words follow the section's order: clock, six horizontal entries, rate, six vertical ones.
// The clock is in hundredths with further digits dropped, so 25.175 becomes 2517 and 31.5 becomes
// 3150; "negative" becomes 0.
const std::vector<unsigned char> kSixty = Record({2517, 640, 16, 96, 48, 800, 0, 60, 480, 10, 2, 33, 525, 0});
const std::vector<unsigned char> kSeventyTwo = Record({3150, 640, 24, 40, 128, 832, 0, 72, 480, 9, 3, 28, 520, 0});

class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceKey(true);
    ResetCatalogue();
    // The refresh rate is process state that a commit updates, so a rate from an earlier test
    // would otherwise carry over.
    SetDefaultRefresh(0);
    chosen = Selections{2, 0xD0000000u, 1, {}};
    std::strcpy(chosen.monitorType, "Dual");
    // CommitSettings takes no selections and works on these, while Run passes chosen. A test that
    // edits chosen after SetUp therefore affects Run only.
    DialogSelections() = chosen;
  }
  void TearDown() override { ResetDeviceKey(false); }

  static void Load(const std::string& text) { LoadText(text); }

  static void DefaultMode(std::uint32_t width, std::uint32_t height) {
    PutDeviceDword(kDefaultXValue, width);
    PutDeviceDword(kDefaultYValue, height);
  }

  // The dialog's commit, over the process's Selections.
  static void CommitWithoutOwner() { CommitSettings(nullptr); }

  // The bus type comes from the loaded data text, so a test must call Load before Run for one to
  // be written.
  CommitOutcome Run() const { return CommitSelections(chosen, GetBusType()); }

  Selections chosen;
};

TEST_F(Commit, WritesTheSelectionsBusTypeAndChosenTiming) {
  Load(kTwoRates);
  DefaultMode(640, 480);
  PutDeviceValue(kCrttimingValue, REG_BINARY, "old", 3);  // so that the delete has something to delete
  const CommitOutcome outcome = Run();
  EXPECT_EQ(outcome.openResult, ERROR_SUCCESS);
  ASSERT_NE(outcome.chosen, nullptr);
  EXPECT_STREQ(outcome.chosen->Text(), "T:640x480x60");
  // Counted from 1, this is the monitor's first Mode line in kTwoRates, not the line of the
  // timing's own section.
  EXPECT_EQ(outcome.chosen->line, 6u);
  EXPECT_EQ(Record({outcome.record.words[0], outcome.record.words[1], outcome.record.words[2], outcome.record.words[3],
                    outcome.record.words[4], outcome.record.words[5], outcome.record.words[6], outcome.record.words[7],
                    outcome.record.words[8], outcome.record.words[9], outcome.record.words[10],
                    outcome.record.words[11], outcome.record.words[12], outcome.record.words[13]}),
            kSixty);
  for (int step = 0; step < kCommitStepCount; ++step) {
    EXPECT_TRUE(outcome.taken[step]) << CommitStepValueName(static_cast<CommitStep>(step));
    EXPECT_EQ(outcome.results[step], ERROR_SUCCESS) << CommitStepValueName(static_cast<CommitStep>(step));
  }
  EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(2));
  EXPECT_EQ(DeviceValue(kBustypeValue).type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(DeviceValue(kMembaseValue).data, Dword(0xD0000000u));
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2));
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(1));
  const StoredValue monitor = DeviceValue(kMonitortypeValue);
  EXPECT_EQ(monitor.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(monitor.data, std::vector<unsigned char>({'D', 'u', 'a', 'l', 0}));
  const StoredValue timing = DeviceValue(kCrttimingValue);
  EXPECT_EQ(timing.type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(timing.data, kSixty);
}

TEST_F(Commit, RefreshChoosesAmongTimingsOfTheSameResolution) {
  Load(kTwoRates);
  struct Row {
    const char* name;
    bool store;
    std::uint32_t refresh;
    const std::vector<unsigned char>* expected;  // nullptr: none chosen
  };
  // All rows match 640x480, so only the rate differs. A missing or zero rate accepts the first
  // timing listed, 72 skips to the second, and 75 fits neither, which leaves no Crttiming because
  // the commit has already deleted the old one.
  const Row rows[] = {{"refresh_missing_takes_first", false, 0, &kSixty},
                      {"refresh_0_takes_first", true, 0, &kSixty},
                      {"refresh_72_takes_second", true, 72, &kSeventyTwo},
                      {"refresh_75_takes_none", true, 75, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDeviceKey(true);
    DefaultMode(640, 480);
    PutDeviceValue(kCrttimingValue, REG_BINARY, "old", 3);
    if (row.store) PutDeviceDword(kDefaultRefreshValue, row.refresh);
    Run();
    if (row.expected) {
      EXPECT_EQ(DeviceValue(kCrttimingValue).data, *row.expected);
    } else {
      EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
    }
    EXPECT_EQ(GetDefaultRefresh(), row.refresh);
  }
}

TEST_F(Commit, BusTypeIsWrittenOnlyForTheThreeWords) {
  struct Row {
    const char* name;
    const char* line;  // the data file's BusType line, or ""
    std::uint32_t stored;
  };
  // The key holds 7 before each commit, a number none of the three words maps to, so a row
  // expecting 7 shows that nothing was written. Case and surrounding quotes do not matter, but the
  // match is on the whole word: PCIX fails, and so does PCI with a blank before the comment.
  const Row rows[] = {{"opti", "BusType=OPTI\n", 1},
                      {"vesa_lower_case", "BusType=vesa\n", 2},
                      {"pci_quoted", "BusType=\"PcI\"\n", 3},
                      {"isa_unknown", "BusType=ISA\n", 7},
                      {"pci_trailing_blank", "BusType=PCI ;x\n", 7},
                      {"no_line", "", 7},
                      {"pcix_longer", "BusType=PCIX\n", 7}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDeviceKey(true);
    PutDeviceDword(kBustypeValue, 7);
    Load(std::string("DefMode=1\nMemSize=1\n") + row.line);
    Run();
    EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(row.stored));
  }
}

TEST_F(Commit, NoMatchingTimingLeavesCrttimingDeleted) {
  Load(kTwoRates);
  struct Row {
    const char* name;
    bool putWidth;
    bool putHeight;
    std::uint32_t width;
  };
  // An unread default resolution must never select a timing, not even one of 0x0.
  const Row rows[] = {{"resolution_not_listed", true, true, 1024},
                      {"width_missing", false, true, 640},
                      {"height_missing", true, false, 640}};
  for (const Row& row : rows) {
    ResetDeviceKey(true);
    // A valid record is stored first, so its absence afterwards proves the delete took place.
    PutDeviceValue(kCrttimingValue, REG_BINARY, kSixty.data(), kSixty.size());
    if (row.putWidth) PutDeviceDword(kDefaultXValue, row.width);
    if (row.putHeight) PutDeviceDword(kDefaultYValue, 480);
    Run();
    EXPECT_FALSE(HasDeviceValue(kCrttimingValue)) << row.name;
    EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2)) << row.name;
  }
  ResetDeviceKey(true);
  Load("DefMode=1\nMemSize=1\n[M]\nN=Dual\nM=T:0x0\n\n[T:0x0]\n=1=2=3=4=5=6=p=0=1=2=3=4=5=p\n\n");
  // Only the height is stored. If the missing width were taken as 0, the pair would match T:0x0
  // and a record would be written.
  PutDeviceDword(kDefaultYValue, 0);
  Run();
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
}

TEST_F(Commit, DefaultModeValuesAreTakenAsStoredBytes) {
  Load(kTwoRates);
  const unsigned char width640[2] = {0x80, 0x02};  // two bytes of any type
  PutDeviceValue(kDefaultXValue, REG_BINARY, width640, sizeof width640);
  // Bytes E0 01 00 read in little-endian order give 0x1E0, which is 480; the REG_SZ type plays no
  // part.
  PutDeviceValue(kDefaultYValue, REG_SZ, "\xE0\x01", 3);
  PutDeviceValue(kDefaultRefreshValue, REG_BINARY, "\x48\0\0\0\0", 5);  // too large: unreadable, any rate
  Run();
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kSixty);
  EXPECT_EQ(GetDefaultRefresh(), 0u);

  ResetDeviceKey(true);
  // The characters 36 34 30 00 read as a number give 0x303436, or 3159094, so no timing matches.
  PutDeviceValue(kDefaultXValue, REG_SZ, "640", 4);  // "640" is not the number 640
  PutDeviceDword(kDefaultYValue, 480);
  Run();
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
}

TEST_F(Commit, MonitorNotInTheCatalogueStillWritesTheSelections) {
  // Nothing is loaded, so the catalogue is empty and knows neither this monitor nor a bus type.
  // The selections are still written and the old timing still goes.
  std::strcpy(chosen.monitorType, "From the registry");
  chosen.fontSize = 0;
  DefaultMode(640, 480);
  PutDeviceValue(kCrttimingValue, REG_BINARY, kSixty.data(), kSixty.size());
  Run();
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.size(), std::strlen("From the registry") + 1);
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(0));
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
  EXPECT_FALSE(HasDeviceValue(kBustypeValue));
}

TEST_F(Commit, LongestMonitorTypeIsWrittenWhole) {
  std::memset(chosen.monitorType, 'w', kMonitorTypeSize);  // no terminator at all
  Run();
  // The stored text is no longer than the field, so its last character gives way to the
  // terminator.
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.size(), kMonitorTypeSize);
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.back(), 0);
}

TEST_F(Commit, MissingKeyIsReported) {
  ResetDeviceKey(false);
  // Goes through CommitSettings because that is the path that shows the box; Run only returns the
  // outcome.
  const auto boxes = AnswerMessageBoxesDuring(CommitWithoutOwner);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error: Unable to open key\nRegOpenKey = 2\nLine = 371");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_TRUE(boxes[0].hasOk);
  EXPECT_FALSE(boxes[0].hasCancel);
}

TEST_F(Commit, KeyThatMayOnlyBeReadIsReportedAndUnchanged) {
  // Both values must be stored before the key is locked. Memsize is 4 where the selections hold 2,
  // so a write that got through would show, and the count of 2 rules out added values as well as
  // the delete.
  PutDeviceDword(kMemsizeValue, 4);
  PutDeviceValue(kCrttimingValue, REG_BINARY, kSixty.data(), kSixty.size());
  MakeDeviceKeyReadOnly();
  const auto boxes = AnswerMessageBoxesDuring(CommitWithoutOwner);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error: Unable to open key. Access Denied.");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_FALSE(boxes[0].hasCancel);
  EXPECT_EQ(CountDeviceValues(), 2u);
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(4));
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kSixty);
}

TEST(TimingResolution, ReadsWidthOneCharacterThenHeight) {
  struct Row {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
  };
  // Exactly one character is skipped after the width, whatever it is: "640xx480" leaves "x480",
  // which reads as 0. In "+x480" no digits follow the sign, so the plus itself is the skipped
  // character and the height is 0 too. A minus wraps around, giving 4294967295 for -1, and a
  // number too large for 32 bits stops at that same value.
  const Row rows[] = {{"640x480", 640, 480},
                      {"640", 640, 0},
                      {"640X480", 640, 480},
                      {"640:480", 640, 480},
                      {" +640x 480", 640, 480},
                      {"+x480", 0, 0},
                      {"x480", 0, 480},
                      {"", 0, 0},
                      {"-1x-1", 4294967295u, 4294967295u},
                      {"99999999999x1", 4294967295u, 1},
                      {"640xx480", 640, 0}};
  for (const Row& row : rows) {
    const TimingResolution r = ReadTimingResolution(row.name);
    EXPECT_EQ(r.width, row.width) << row.name;
    EXPECT_EQ(r.height, row.height) << row.name;
  }
}

#ifndef _WIN32
// What only the stand-in can show: the order of every call, failing writes,
// and any open error code.

TEST_F(Commit, RegistryCallsInOrder) {
  Load(kTwoRates);
  DefaultMode(640, 480);
  PutDeviceDword(kDefaultRefreshValue, 72);
  Run();
  // Values stored by the test itself are not in the journal. A set line ends in type and byte
  // count: "Dual" with its terminator makes 5, and 14 words of 4 bytes make 56. The delete comes
  // before the queries, which is why a mode without a match ends with no Crttiming.
  const std::vector<std::string> expected = {
      "open SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0 3",
      "set Bustype 4 4",
      "set Membase 4 4",
      "set Memsize 4 4",
      "set Fontsize 4 4",
      "set Monitortype 1 5",
      "delete Crttiming",
      "query DefaultSettings.XResolution 4",
      "query DefaultSettings.YResolution 4",
      "query DefaultSettings.VRefresh 4",
      "set Crttiming 3 56",
      "close",
  };
  EXPECT_EQ(standin::Journal(), expected);
}

TEST_F(Commit, FailingWritesDoNotStopTheLaterSteps) {
  Load(kTwoRates);
  // The writes in order; the sixth is the delete of Crttiming.
  const char* const writes[] = {kBustypeValue,     kMembaseValue, kMemsizeValue,  kFontsizeValue,
                                kMonitortypeValue, nullptr,       kCrttimingValue};
  for (std::size_t nth = 1; nth <= 7; ++nth) {
    ResetDeviceKey(true);
    DefaultMode(640, 480);
    PutDeviceValue(kCrttimingValue, REG_BINARY, "old", 3);
    standin::FailWrite(nth);
    const CommitOutcome outcome = Run();
    // Steps count from 0 and writes from 1, hence step + 1. Exactly one step may report an error.
    for (std::size_t step = 0; step < 7; ++step) {
      EXPECT_EQ(outcome.results[step] != ERROR_SUCCESS, step + 1 == nth) << "step " << step << ", write " << nth;
    }
    // The full sequence is one open, five sets, the delete, three queries, the timing's set and
    // the close, which makes 12 whichever write fails.
    EXPECT_EQ(standin::Journal().size(), 12u) << nth;
    EXPECT_EQ(standin::Journal().back(), "close") << nth;
    for (std::size_t i = 0; i < 7; ++i) {
      if (!writes[i]) continue;
      // With the sixth write failing, the old Crttiming outlives the delete but is then
      // overwritten, so all values exist. With the seventh failing, the delete has already removed
      // it and nothing replaces it.
      EXPECT_EQ(HasDeviceValue(writes[i]), i + 1 != nth) << writes[i] << " with write " << nth << " failing";
    }
  }
}

TEST_F(Commit, OpenFailuresShowTheirCodeAndOwner) {
  struct Row {
    const char* name;
    LONG code;
    const char* text;
  };
  // Access denied has its own text; other codes are printed as signed decimals, which the most
  // negative value puts to the test.
  const Row rows[] = {{"access_denied", ERROR_ACCESS_DENIED, "Error: Unable to open key. Access Denied."},
                      {"missing", ERROR_FILE_NOT_FOUND, "Error: Unable to open key\nRegOpenKey = 2\nLine = 371"},
                      {"marked_for_deletion", 1018, "Error: Unable to open key\nRegOpenKey = 1018\nLine = 371"},
                      {"most_negative", INT32_MIN, "Error: Unable to open key\nRegOpenKey = -2147483648\nLine = 371"}};
  HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDeviceKey(true);
    standin::FailOpensWith(row.code);
    CommitSettings(owner);
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);
    const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(box.style, MB_OK);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(standin::Journal().size(), 1u);  // the open, and nothing after it
  }
}
#endif

}  // namespace
