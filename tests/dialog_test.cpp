// End-to-end: the real executable in Wine, driven from another process as a
// user would drive it, through the real window's messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/dialog_driver.h"
#include "tests/tool_run.h"

namespace {

// Has the signature driverFailureSink expects, so a timeout or a missing window in the driver
// counts against the running test. ADD_FAILURE does not stop the test, so the steps after a driver
// failure still run.
void FailTheTest(const std::string& what) { ADD_FAILURE() << what; }

// The record the sample data yields for SetUp's default mode of 640x480 at 60. Tests expect it for
// several monitors, "Super VGA 800x600" among them, because the timing follows the default mode
// and not the resolution in the monitor's name. Its figures add up: 640 + 16 + 96 + 48 = 800 and
// 480 + 10 + 2 + 33 = 525. Other tests plant it as an old value that must be replaced or removed.
const std::vector<unsigned char> kVga60 = Record({2517, 640, 16, 96, 48, 800, 0, 60, 480, 10, 2, 33, 525, 0});

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the fixture work, so that a data file that cannot be written already fails the
    // test.
    driverFailureSink = FailTheTest;
    ResetDeviceKey(true);
    PutDeviceDword(kDefaultXValue, 640);
    PutDeviceDword(kDefaultYValue, 480);
    PutDeviceDword(kDefaultRefreshValue, 60);
    InstallDataFile(ReadFixture("sample.dat"));
  }
  // Each test's Utility is a local, so it has been destroyed, and a dialog still open ended,
  // before the key and the data file go.
  void TearDown() override {
    ResetDeviceKey(false);
    RemoveDataFile();
  }

  // What an earlier run would have stored, the monitor type with its terminator.
  static void StoreChoices(std::uint32_t memorySize, std::uint32_t memoryBase, const std::string& monitor) {
    // Touches these three values only. A test that resets the key has to do so before calling
    // this, and must put back the default mode itself if it needs one.
    PutDeviceDword(kMemsizeValue, memorySize);
    PutDeviceDword(kMembaseValue, memoryBase);
    PutDeviceValue(kMonitortypeValue, REG_SZ, monitor.c_str(), monitor.size() + 1);
  }
};

TEST_F(Dialog, TypicalRun) {
  Utility app;
  ASSERT_TRUE(app.Start());
  // The list box sorts its entries, so they are expected in alphabetical order.
  EXPECT_EQ(app.ListEntries(),
            (std::vector<std::string>{"Fixed Frequency 800x600", "Multisync 1024x768", "Multisync 1280x1024",
                                      "Standard VGA 640x480", "Super VGA 800x600"}));
  EXPECT_EQ(app.CurrentEntry(), LB_ERR);
  EXPECT_TRUE(app.CheckedButtons().empty());
  EXPECT_EQ(app.Display(), "");
  const LONG style = GetWindowLongA(app.dialog(), GWL_STYLE);
  EXPECT_EQ(style & WS_SYSMENU, 0) << "no close box";

  app.PressEntry("Multisync 1280x1024", false);
  EXPECT_EQ(app.Display(), "") << "a single click only moves the highlight";
  app.PressEntry("Super VGA 800x600", true);
  EXPECT_EQ(app.Display(), "Super VGA 800x600");

  // Memory and font are each clicked twice with different choices, to show that the later click
  // clears the earlier one.
  app.Click(IDC_MEMORY_4MEG);
  app.Click(IDC_MEMORY_2MEG);
  app.Click(IDC_FONT_SMALL);
  app.Click(IDC_FONT_BIG);
  app.Click(IDC_BASE_D0000000);
  // CheckedButtons scans by rising control id, so the expected list is in id order, not in the
  // order of the clicks.
  EXPECT_EQ(app.CheckedButtons(), (std::vector<int>{IDC_MEMORY_2MEG, IDC_BASE_D0000000, IDC_FONT_BIG}));
  app.Click(IDOK);
  // Cancel, close and a failed commit end with 1 as well, so the exit code alone does not prove a
  // commit; the values below do.
  EXPECT_EQ(app.ExitCode(), 1);

  // 3 comes from the sample's BusType=PCI line; the dialog has no control for it.
  EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(3));
  EXPECT_EQ(DeviceValue(kMembaseValue).data, Dword(0xD0000000u));
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2));
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(1));
  EXPECT_EQ(DeviceValue(kMonitortypeValue).type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data, Text("Super VGA 800x600"));
  EXPECT_EQ(DeviceValue(kCrttimingValue).type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kVga60);
}

TEST_F(Dialog, IncompleteOkAsksAndKeepsTheDialogOpen) {
  const Snapshot before = TakeSnapshot();
  Utility app;
  ASSERT_TRUE(app.Start());
  // Posted, not sent: the message box runs its own loop inside the command, so a sent click would
  // not return until the box was answered, and this process is the one that answers it.
  app.ClickToAsk(IDOK);
  const SeenMessageBox box = app.Answer(IDOK);
  EXPECT_EQ(box.text, "Please fill out all information before exit");
  EXPECT_TRUE(box.hasOk);
  EXPECT_FALSE(box.hasCancel);
  // The steps below need a live dialog, so the test stops here if the first OK ended it.
  ASSERT_TRUE(app.Running());
  EXPECT_TRUE(TakeSnapshot() == before);

  // A monitor and a memory size are not enough without a memory base.
  app.PressEntry("Standard VGA 640x480", true);
  app.Click(IDC_MEMORY_1MEG);
  app.ClickToAsk(IDOK);
  EXPECT_EQ(app.Answer(IDOK).text, "Please fill out all information before exit");
  app.Click(IDC_BASE_C0000000);
  // Sent this time, because with monitor, memory size and base all given OK opens no box. The font
  // is still unset and is not asked for.
  app.Click(IDOK);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(0)) << "no font chosen commits small";
  EXPECT_EQ(DeviceValue(kMembaseValue).data, Dword(0xC0000000u));
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kVga60);
}

TEST_F(Dialog, StoredValuesPresetTheButtons) {
  PutDeviceDword(kMemsizeValue, 3);
  PutDeviceDword(kMembaseValue, 0xE0000000u);
  PutDeviceDword(kFontsizeValue, 1);
  // 19 is the 18 characters and the terminator.
  PutDeviceValue(kMonitortypeValue, REG_SZ, "Multisync 1024x768", 19);
  Utility app;
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(app.CheckedButtons(), (std::vector<int>{IDC_MEMORY_3MEG, IDC_BASE_E0000000, IDC_FONT_BIG}));
  EXPECT_EQ(app.Display(), "Multisync 1024x768");
  EXPECT_EQ(app.CurrentEntry(), LB_ERR) << "the stored monitor is shown, not highlighted";
  // Nothing has been clicked, so OK passes only because stored values count as filled in.
  app.Click(IDOK);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(3));
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kVga60);
}

TEST_F(Dialog, StoredValuesThatNoButtonStandsForAreKept) {
  // None of these three numbers belongs to a button. They must survive OK as they are, not be
  // rounded to a choice or reported as missing.
  PutDeviceDword(kMemsizeValue, 8);
  PutDeviceDword(kMembaseValue, 0x12345678u);
  PutDeviceDword(kFontsizeValue, 2);
  PutDeviceValue(kMonitortypeValue, REG_SZ, "Unlisted Monitor", 17);
  // An old timing is planted so that its absence afterwards proves it was deleted, not merely
  // never written.
  PutDeviceValue(kCrttimingValue, REG_BINARY, kVga60.data(), kVga60.size());
  Utility app;
  ASSERT_TRUE(app.Start());
  EXPECT_TRUE(app.CheckedButtons().empty());
  EXPECT_EQ(app.Display(), "Unlisted Monitor");
  app.Click(IDOK);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(8));
  EXPECT_EQ(DeviceValue(kMembaseValue).data, Dword(0x12345678u));
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(2));
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data, Text("Unlisted Monitor"));
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue)) << "a monitor the data file does not list has no timing";
}

TEST_F(Dialog, LongestStoredMonitorTypeIsCommittedWhole) {
  const std::string longest(255, 'L');
  // Neither the type nor the missing terminator is what the utility writes itself, so this shows
  // that it reads by the stored length and adds the terminator on commit.
  PutDeviceValue(kMonitortypeValue, REG_BINARY, longest.data(), longest.size());  // no terminator stored
  PutDeviceDword(kMemsizeValue, 1);
  PutDeviceDword(kMembaseValue, 0xC0000000u);
  Utility app;
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(app.Display(), longest);
  app.Click(IDOK);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data, Text(longest));
}

TEST_F(Dialog, CancelAnsweredBothWays) {
  PutDeviceDword(kMemsizeValue, 1);
  const Snapshot before = TakeSnapshot();
  Utility app;
  ASSERT_TRUE(app.Start());
  // Differs from the stored 1, so an unwanted commit would show in the final snapshot.
  app.Click(IDC_MEMORY_4MEG);
  app.ClickToAsk(IDCANCEL);
  const SeenMessageBox question = app.Answer(IDCANCEL);
  EXPECT_EQ(question.text, "Do not update the information?");
  EXPECT_TRUE(question.hasOk);
  EXPECT_TRUE(question.hasCancel);
  ASSERT_TRUE(app.Running());
  // Answering Cancel to the question returns to the dialog with the unsaved choice still in place.
  EXPECT_EQ(app.CheckedButtons(), std::vector<int>{IDC_MEMORY_4MEG});

  app.ClickToAsk(IDCANCEL);
  EXPECT_EQ(app.Answer(IDOK).text, "Do not update the information?");
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(Dialog, CloseCommandEndsWithoutAsking) {
  const Snapshot before = TakeSnapshot();
  Utility app;
  ASSERT_TRUE(app.Start());
  app.Click(IDC_MEMORY_2MEG);
  // The low four bits belong to the system; a close is a close whatever they hold.
  PostMessageA(app.dialog(), WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);
  // No box is answered here. Had the utility asked, it would still be waiting, and ExitCode would
  // time out with -1.
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(Dialog, MissingDataFile) {
  RemoveDataFile();
  PutDeviceDword(kMemsizeValue, 2);
  PutDeviceDword(kMembaseValue, 0xD0000000u);
  // Differs from the 3 the sample file would give, so an untouched value can be told from a
  // rewritten one.
  PutDeviceDword(kBustypeValue, 1);
  PutDeviceValue(kMonitortypeValue, REG_SZ, "Super VGA 800x600", 18);
  Utility app;
  ASSERT_TRUE(app.Start());
  EXPECT_TRUE(app.ListEntries().empty());
  EXPECT_EQ(app.Display(), "Super VGA 800x600");
  app.Click(IDOK);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2));
  EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(1)) << "no data file, no bus type";
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
}

TEST_F(Dialog, MissingDeviceKey) {
  // Removes the key that SetUp made. The dialog must still start, with nothing preset, and the
  // trouble appears only at OK.
  ResetDeviceKey(false);
  Utility app;
  ASSERT_TRUE(app.Start());
  EXPECT_TRUE(app.CheckedButtons().empty());
  EXPECT_EQ(app.Display(), "");
  app.PressEntry("Standard VGA 640x480", true);
  app.Click(IDC_MEMORY_1MEG);
  app.Click(IDC_BASE_E0000000);
  app.ClickToAsk(IDOK);
  const SeenMessageBox box = app.Answer(IDOK);
  // The 2 is the system's "file not found" code. The text is compared whole, so the line number in
  // it is fixed as well.
  EXPECT_EQ(box.text, "Error: Unable to open key\nRegOpenKey = 2\nLine = 371");
  EXPECT_FALSE(box.hasCancel);
  EXPECT_EQ(app.ExitCode(), 1);
  // A failed open must not leave values behind.
  EXPECT_EQ(CountDeviceValues(), 0u);
}

TEST_F(Dialog, KeyThatMayOnlyBeRead) {
  // The choices go in while the key can still be written; the next call takes that right away.
  StoreChoices(4, 0xC0000000u, "Standard VGA 640x480");
  MakeDeviceKeyReadOnly();
  const Snapshot before = TakeSnapshot();
  Utility app;
  ASSERT_TRUE(app.Start());
  // Reading still works, so the presets appear and only the commit is refused.
  EXPECT_EQ(app.CheckedButtons(), (std::vector<int>{IDC_MEMORY_4MEG, IDC_BASE_C0000000}));
  app.Click(IDC_MEMORY_2MEG);
  app.ClickToAsk(IDOK);
  const SeenMessageBox box = app.Answer(IDOK);
  EXPECT_EQ(box.text, "Error: Unable to open key. Access Denied.");
  EXPECT_FALSE(box.hasCancel);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(Dialog, BusTypeForms) {
  struct Row {
    const char* name;
    const char* line;
    std::uint32_t stored;
  };
  // A stored 9 means the value was left alone, since 9 is what each round plants. "vesa" gives 2,
  // so case does not matter, while ISA and an OPTI followed by a blank are not recognised.
  const Row rows[] = {{"vesa_lower_case", "BusType=vesa\r\n", 2},
                      {"isa_unknown", "BusType=ISA\r\n", 9},
                      {"opti_trailing_blank", "BusType=OPTI ;old\r\n", 9}};
  std::string sample = ReadFixture("sample.dat");
  // Takes out the sample's own line, 13 characters with its line end, so that the row's line is
  // the only bus type in the file.
  sample.erase(sample.find("BusType=PCI\r\n"), 13);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // This also drops SetUp's default mode, which the bus type does not depend on.
    ResetDeviceKey(true);
    PutDeviceDword(kBustypeValue, 9);
    StoreChoices(1, 0xC0000000u, "Standard VGA 640x480");
    InstallDataFile(row.line + sample);
    Utility app;
    ASSERT_TRUE(app.Start());
    app.Click(IDOK);
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(row.stored));
  }
}

TEST_F(Dialog, CrttimingChosenAndAbsent) {
  struct Row {
    const char* name;
    std::uint32_t width, height, refresh;
    std::vector<unsigned char> expected;  // empty: none chosen
  };
  // An exact refresh picks its own record, 0 accepts any refresh and takes the first listed, here
  // the one for 60, and a refresh or resolution without a record yields none.
  const Row rows[] = {
      {"refresh_70", 1024, 768, 70, Record({7500, 1024, 24, 136, 144, 1328, 0, 70, 768, 3, 6, 29, 806, 0})},
      {"any_refresh_takes_first", 1024, 768, 0, Record({6500, 1024, 24, 136, 160, 1344, 0, 60, 768, 3, 6, 29, 806, 0})},
      {"refresh_85_listed_nowhere", 1024, 768, 85, {}},
      {"resolution_not_listed", 1280, 1024, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDeviceKey(true);
    PutDeviceDword(kDefaultXValue, row.width);
    PutDeviceDword(kDefaultYValue, row.height);
    PutDeviceDword(kDefaultRefreshValue, row.refresh);
    // Every row starts with a timing that is wrong for it, so the utility has to replace it or
    // delete it.
    PutDeviceValue(kCrttimingValue, REG_BINARY, kVga60.data(), kVga60.size());
    StoreChoices(1, 0xC0000000u, "Multisync 1024x768");
    Utility app;
    ASSERT_TRUE(app.Start());
    app.Click(IDOK);
    EXPECT_EQ(app.ExitCode(), 1);
    if (row.expected.empty()) {
      EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
    } else {
      EXPECT_EQ(DeviceValue(kCrttimingValue).data, row.expected);
    }
  }
}

// What OK in the real dialog leaves in the key is what an import of the
// companion tool's registry file leaves, from the same key.
TEST_F(Dialog, OkEqualsAnImportOfTheExportedFile) {
  struct Row {
    const char* name;
    const char* monitor;
    // The buttons and the texts on the next line state the same choices twice, once for the dialog
    // and once for the tool's command line; they must be changed together.
    int memoryButton, baseButton, fontButton;
    const char *memsize, *membase, *font;
    std::uint32_t width, height, refresh;
  };
  const Row rows[] = {
      {"chosen_timing", "Super VGA 800x600", IDC_MEMORY_2MEG, IDC_BASE_D0000000, IDC_FONT_BIG, "2", "D0000000", "big",
       800, 600, 72},
      {"refresh_mismatch", "Multisync 1024x768", IDC_MEMORY_4MEG, IDC_BASE_E0000000, IDC_FONT_SMALL, "4", "E0000000",
       "small", 1024, 768, 85},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Runs before the dialog and again before the import, so both start from the same key and the
    // import cannot profit from what OK left. The planted timing has to be overwritten in the
    // first row and deleted in the second.
    auto prepare = [&row] {
      ResetDeviceKey(true);
      PutDeviceDword(kDefaultXValue, row.width);
      PutDeviceDword(kDefaultYValue, row.height);
      PutDeviceDword(kDefaultRefreshValue, row.refresh);
      PutDeviceValue(kCrttimingValue, REG_BINARY, kVga60.data(), kVga60.size());
    };
    prepare();
    {
      Utility app;
      ASSERT_TRUE(app.Start());
      app.PressEntry(row.monitor, true);
      app.Click(row.memoryButton);
      app.Click(row.baseButton);
      app.Click(row.fontButton);
      app.Click(IDOK);
      ASSERT_EQ(app.ExitCode(), 1);
    }
    const Snapshot byOk = TakeSnapshot();

    // Created empty to obtain a path; the tool then writes its export there.
    const std::string file = WriteScratchFile(std::string("ok_") + row.name + ".reg", "");
    // For the first row this gives "800x600x72".
    const std::string mode =
        std::to_string(row.width) + "x" + std::to_string(row.height) + "x" + std::to_string(row.refresh);
    const ToolRun exported = Tool({"export", FixturePath("sample.dat"), "--mode", mode, "--monitor", row.monitor,
                                   "--memsize", row.memsize, "--membase", row.membase, "--font", row.font, "-o", file});
    // Importing after a failed export would compare against an unrelated file, so the test stops
    // with the tool's own message.
    ASSERT_EQ(exported.code, 0) << exported.err;
    prepare();
    ASSERT_TRUE(ImportWithReg(file));
    const Snapshot byImport = TakeSnapshot();
    // In the refresh_mismatch row the two can agree only if the exported file removes the old
    // timing; leaving it out would let the planted value survive the import.
    EXPECT_TRUE(byImport == byOk) << "OK:\n" << DescribeSnapshot(byOk) << "import:\n" << DescribeSnapshot(byImport);
  }
}

}  // namespace
