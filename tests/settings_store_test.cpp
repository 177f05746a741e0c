#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/timing_record.h"
#include "tests/catalogue_dump.h"
#include "tests/registry_fixture.h"

namespace {

const std::string kTwoRates =
    "DefMode=640x480x60\nMemSize=2\nBusType=VESA\n"
    "[M]\nName=Dual\nMode=T:640x480x60\nMode=T:640x480x72\nMode=T:800x600x60\n\n"
    "[T:640x480x60]\nc=25.175\n=640\n=16\n=96\n=48\n=800\n=negative\nr=60\n=480\n=10\n=2\n=33\n=525\n=negative\n\n"
    "[T:640x480x72]\nc=31.5\n=640\n=24\n=40\n=128\n=832\n=negative\nr=72\n=480\n=9\n=3\n=28\n=520\n=negative\n\n"
    "[T:800x600x60]\nc=40\n=800\n=40\n=128\n=88\n=1056\n=positive\nr=60\n=600\n=1\n=4\n=23\n=628\n=positive\n\n";

std::vector<unsigned char> Record(std::initializer_list<std::uint32_t> words) {
  std::vector<unsigned char> bytes;
  for (std::uint32_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(w >> shift));
  }
  return bytes;
}

const std::vector<unsigned char> kSixty = Record({2517, 640, 16, 96, 48, 800, 0, 60, 480, 10, 2, 33, 525, 0});
const std::vector<unsigned char> kSeventyTwo = Record({3150, 640, 24, 40, 128, 832, 0, 72, 480, 9, 3, 28, 520, 0});

std::vector<unsigned char> Dword(std::uint32_t value) { return Record({value}); }

class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceKey(true);
    ResetCatalogue();
    SetDefaultRefresh(0);
    Selections& s = DialogSelections();
    s = Selections{2, 0xD0000000u, 1, {}};
    std::strcpy(s.monitorType, "Dual");
  }
  void TearDown() override { ResetDeviceKey(false); }

  static void Load(const std::string& text) { LoadText(text); }

  static void DefaultMode(std::uint32_t width, std::uint32_t height) {
    PutDeviceDword(kDefaultXValue, width);
    PutDeviceDword(kDefaultYValue, height);
  }

  static void CommitWithoutOwner() { CommitSettings(nullptr); }
};

TEST_F(Commit, WritesTheSelectionsBusTypeAndChosenTiming) {
  Load(kTwoRates);
  DefaultMode(640, 480);
  CommitSettings(nullptr);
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
    bool store;
    std::uint32_t refresh;
    const std::vector<unsigned char>* expected;  // nullptr: none chosen
  };
  const Row rows[] = {{false, 0, &kSixty}, {true, 0, &kSixty}, {true, 72, &kSeventyTwo}, {true, 75, nullptr}};
  for (const Row& row : rows) {
    ResetDeviceKey(true);
    DefaultMode(640, 480);
    PutDeviceValue(kCrttimingValue, REG_BINARY, "old", 3);
    if (row.store) PutDeviceDword(kDefaultRefreshValue, row.refresh);
    CommitSettings(nullptr);
    SCOPED_TRACE(row.refresh);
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
    const char* line;  // the data file's BusType line, or ""
    std::uint32_t stored;
  };
  const Row rows[] = {{"BusType=OPTI\n", 1}, {"BusType=vesa\n", 2}, {"BusType=\"PcI\"\n", 3},
                      {"BusType=ISA\n", 7},  {"BusType=PCI ;x\n", 7}, {"", 7}, {"BusType=PCIX\n", 7}};
  for (const Row& row : rows) {
    ResetDeviceKey(true);
    PutDeviceDword(kBustypeValue, 7);
    Load(std::string("DefMode=1\nMemSize=1\n") + row.line);
    CommitSettings(nullptr);
    EXPECT_EQ(DeviceValue(kBustypeValue).data, Dword(row.stored)) << row.line;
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
    PutDeviceValue(kCrttimingValue, REG_BINARY, kSixty.data(), kSixty.size());
    if (row.putWidth) PutDeviceDword(kDefaultXValue, row.width);
    if (row.putHeight) PutDeviceDword(kDefaultYValue, 480);
    CommitSettings(nullptr);
    EXPECT_FALSE(HasDeviceValue(kCrttimingValue)) << row.name;
    EXPECT_EQ(DeviceValue(kMemsizeValue).data, Dword(2)) << row.name;
  }
  ResetDeviceKey(true);
  Load("DefMode=1\nMemSize=1\n[M]\nN=Dual\nM=T:0x0\n\n[T:0x0]\n=1=2=3=4=5=6=p=0=1=2=3=4=5=p\n\n");
  PutDeviceDword(kDefaultYValue, 0);
  CommitSettings(nullptr);
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
}

TEST_F(Commit, DefaultModeValuesAreTakenAsStoredBytes) {
  Load(kTwoRates);
  const unsigned char width640[2] = {0x80, 0x02};  // two bytes of any type
  PutDeviceValue(kDefaultXValue, REG_BINARY, width640, sizeof width640);
  PutDeviceValue(kDefaultYValue, REG_SZ, "\xE0\x01", 3);
  PutDeviceValue(kDefaultRefreshValue, REG_BINARY, "\x48\0\0\0\0", 5);  // too large: unreadable, any rate
  CommitSettings(nullptr);
  EXPECT_EQ(DeviceValue(kCrttimingValue).data, kSixty);
  EXPECT_EQ(GetDefaultRefresh(), 0u);

  ResetDeviceKey(true);
  PutDeviceValue(kDefaultXValue, REG_SZ, "640", 4);  // "640" is not the number 640
  PutDeviceDword(kDefaultYValue, 480);
  CommitSettings(nullptr);
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
}

TEST_F(Commit, MonitorNotInTheCatalogueStillWritesTheSelections) {
  std::strcpy(DialogSelections().monitorType, "From the registry");
  DialogSelections().fontSize = 0;
  DefaultMode(640, 480);
  PutDeviceValue(kCrttimingValue, REG_BINARY, kSixty.data(), kSixty.size());
  CommitSettings(nullptr);
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.size(), std::strlen("From the registry") + 1);
  EXPECT_EQ(DeviceValue(kFontsizeValue).data, Dword(0));
  EXPECT_FALSE(HasDeviceValue(kCrttimingValue));
  EXPECT_FALSE(HasDeviceValue(kBustypeValue));
}

TEST_F(Commit, LongestMonitorTypeIsWrittenWhole) {
  std::memset(DialogSelections().monitorType, 'w', kMonitorTypeSize);  // no terminator at all
  CommitSettings(nullptr);
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.size(), kMonitorTypeSize);
  EXPECT_EQ(DeviceValue(kMonitortypeValue).data.back(), 0);
}

TEST_F(Commit, MissingKeyIsReported) {
  ResetDeviceKey(false);
  const auto boxes = AnswerMessageBoxesDuring(CommitWithoutOwner);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error: Unable to open key\nRegOpenKey = 2\nLine = 371");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_TRUE(boxes[0].hasOk);
  EXPECT_FALSE(boxes[0].hasCancel);
}

TEST_F(Commit, KeyThatMayOnlyBeReadIsReportedAndUnchanged) {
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
  const Row rows[] = {{"640x480", 640, 480},      {"640", 640, 0},         {"640X480", 640, 480},
                      {"640:480", 640, 480},      {" +640x 480", 640, 480}, {"+x480", 0, 0},
                      {"x480", 0, 480},           {"", 0, 0},              {"-1x-1", 4294967295u, 4294967295u},
                      {"99999999999x1", 4294967295u, 1}, {"640xx480", 640, 0}};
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
  CommitSettings(nullptr);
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
    standin::FailWrite(nth);
    CommitSettings(nullptr);
    EXPECT_EQ(standin::Journal().size(), 12u) << nth;
    EXPECT_EQ(standin::Journal().back(), "close") << nth;
    for (std::size_t i = 0; i < 7; ++i) {
      if (!writes[i]) continue;
      EXPECT_EQ(HasDeviceValue(writes[i]), i + 1 != nth) << writes[i] << " with write " << nth << " failing";
    }
  }
}

TEST_F(Commit, OpenFailuresShowTheirCodeAndOwner) {
  struct Row {
    LONG code;
    const char* text;
  };
  const Row rows[] = {{ERROR_ACCESS_DENIED, "Error: Unable to open key. Access Denied."},
                      {ERROR_FILE_NOT_FOUND, "Error: Unable to open key\nRegOpenKey = 2\nLine = 371"},
                      {1018, "Error: Unable to open key\nRegOpenKey = 1018\nLine = 371"},
                      {INT32_MIN, "Error: Unable to open key\nRegOpenKey = -2147483648\nLine = 371"}};
  HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  for (const Row& row : rows) {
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
