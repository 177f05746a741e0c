/*
 * Puts values of several types and sizes under the device key in the registry, reads them with
 * ReadStoredChoices, and checks how values and radio buttons are matched. StoredChoicesTest gives
 * each of its tests a fresh key and zeroed selections, so a field that was not read is still 0 and
 * its flag in read is false. The separate button checks work on a table of rows and need no
 * registry key.
 */
#include "app/presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/registry_fixture.h"

namespace {

class StoredChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceKey(true);
    std::memset(&selections, 0, sizeof selections);
  }
  void TearDown() override { ResetDeviceKey(false); }

  bool Read() { return ReadStoredChoices(&selections, &read); }

  Selections selections;
  StoredChoices read;
};

TEST_F(StoredChoicesTest, ReadsTheFourValuesWhateverTheirType) {
  PutDeviceDword(kMemsizeValue, 3);
  // The low byte comes first, so 00 00 00 E0 is 0xE0000000. The length is passed because the bytes
  // hold zeros.
  PutDeviceValue(kMembaseValue, REG_BINARY, "\0\0\0\xE0", 4);
  PutDeviceValue(kFontsizeValue, REG_SZ, "\x01", 1);  // one byte: the rest stays as it was
  // Ten bytes: nine characters and the terminator.
  PutDeviceValue(kMonitortypeValue, REG_SZ, "Multisync", 10);
  ASSERT_TRUE(Read());
  EXPECT_TRUE(read.memorySize && read.memoryBase && read.fontSize && read.monitorType);
  EXPECT_EQ(selections.memorySizeCode, 3u);
  EXPECT_EQ(selections.memoryBase, 0xE0000000u);
  EXPECT_EQ(selections.fontSize, 1u);
  EXPECT_STREQ(selections.monitorType, "Multisync");
  EXPECT_EQ(ButtonForValue(kMemorySizeGroup, selections.memorySizeCode), IDC_MEMORY_3MEG);
  EXPECT_EQ(ButtonForValue(kMemoryBaseGroup, selections.memoryBase), IDC_BASE_E0000000);
  EXPECT_EQ(ButtonForValue(kFontSizeGroup, selections.fontSize), IDC_FONT_BIG);
}

TEST_F(StoredChoicesTest, MissingOrTooLargeValuesAreSkipped) {
  // One byte more than the field holds, so the value is skipped whole: memorySizeCode stays 0
  // instead of becoming 2.
  PutDeviceValue(kMemsizeValue, REG_BINARY, "\x02\0\0\0\0", 5);
  PutDeviceDword(kFontsizeValue, 2);
  // One byte past the 256 that the next test shows to be accepted.
  const std::string tooLong(257, 'x');
  PutDeviceValue(kMonitortypeValue, REG_SZ, tooLong.data(), tooLong.size());
  ASSERT_TRUE(Read());
  EXPECT_FALSE(read.memorySize);
  EXPECT_FALSE(read.memoryBase);
  EXPECT_TRUE(read.fontSize);
  EXPECT_FALSE(read.monitorType);
  EXPECT_EQ(selections.memorySizeCode, 0u);
  EXPECT_EQ(selections.memoryBase, 0u);
  EXPECT_EQ(selections.fontSize, 2u);
  EXPECT_EQ(ButtonForValue(kFontSizeGroup, 2), 0) << "no button stands for 2";
  EXPECT_STREQ(selections.monitorType, "");
}

TEST_F(StoredChoicesTest, FullMonitorTypeWithoutTerminatorKeeps255Characters) {
  // Fills all 256 bytes, so the last character gives way to the terminator and 255 remain.
  const std::string full(256, 'M');
  PutDeviceValue(kMonitortypeValue, REG_BINARY, full.data(), full.size());
  ASSERT_TRUE(Read());
  ASSERT_TRUE(read.monitorType);
  EXPECT_EQ(std::string(selections.monitorType), std::string(255, 'M'));
}

TEST_F(StoredChoicesTest, KeyThatCannotBeOpenedReadsNothing) {
  ResetDeviceKey(false);
  // A failed read that cleared or overwrote the field would lose this 7.
  selections.memorySizeCode = 7;
  EXPECT_FALSE(Read());
  EXPECT_FALSE(read.memorySize || read.memoryBase || read.fontSize || read.monitorType);
  EXPECT_EQ(selections.memorySizeCode, 7u);
}

TEST(RadioGroups, ButtonsAndValuesBothWays) {
  const struct {
    const RadioGroup& group;
    int id;
    std::uint32_t value;
  } rows[] = {{kMemorySizeGroup, IDC_MEMORY_1MEG, 1},
              {kMemorySizeGroup, IDC_MEMORY_4MEG, 4},
              {kMemoryBaseGroup, IDC_BASE_C0000000, 0xC0000000u},
              {kMemoryBaseGroup, IDC_BASE_D0000000, 0xD0000000u},
              {kMemoryBaseGroup, IDC_BASE_E0000000, 0xE0000000u},
              {kFontSizeGroup, IDC_FONT_SMALL, 0},
              {kFontSizeGroup, IDC_FONT_BIG, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE("button " + std::to_string(row.id));
    EXPECT_EQ(ButtonForValue(row.group, row.value), row.id);
    // 99 stands in no row, so a call that leaves value alone is noticed.
    std::uint32_t value = 99;
    EXPECT_TRUE(ValueForButton(row.group, row.id, &value));
    EXPECT_EQ(value, row.value);
  }
  std::uint32_t value = 99;
  EXPECT_FALSE(ValueForButton(kMemoryBaseGroup, IDC_MONITOR_DISPLAY, &value)) << "110 lies in the range, not the group";
  EXPECT_EQ(value, 99u);
  // The group has no value 0, and a result of 0 means that no button matches.
  EXPECT_EQ(ButtonForValue(kMemorySizeGroup, 0), 0);
}

}  // namespace
