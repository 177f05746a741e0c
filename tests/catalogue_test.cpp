/*
 * Checks the catalogue's rules for unique names, linking, renaming, walking and copied texts, then
 * an arena and a name index on their own. Most tests use the calls without a Catalogue argument,
 * which share one instance that the fixture empties first. The fullest path adds timings, monitors
 * and mode references, links them, renames the timings and then walks a monitor's modes. Linking
 * comes before renaming, since mode references name timings by their full text.
 */
#include "resdata/catalogue.h"
#include "resdata/arena.h"
#include "resdata/name_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  // The shared catalogue outlives a single test, so without this a monitor left by one test would
  // be refused as a duplicate in the next.
  void SetUp() override { ResetCatalogue(); }
};

TEST_F(CatalogueTest, NamesAreUniqueWithoutRegardToAsciiCase) {
  ASSERT_NE(AddMonitor("Multisync"), nullptr);
  EXPECT_EQ(AddMonitor("MULTISYNC"), nullptr);
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kBadFormat);
  EXPECT_STREQ(GetLoadFailure().reason->text, "duplicate monitor name");
  ASSERT_NE(FirstMonitor(), nullptr);
  EXPECT_STREQ(FirstMonitor()->name, "Multisync");
  EXPECT_EQ(FirstMonitor()->next, nullptr);

  // The refused monitor has left a failure recorded, yet this add must succeed: a recorded failure
  // does not close the catalogue to further entries.
  ASSERT_NE(AddTiming("T:640x480x60", "a=1\n"), nullptr);
  EXPECT_EQ(AddTiming("t:640X480X60", "b=2\n"), nullptr);
  EXPECT_STREQ(GetLoadFailure().reason->text, "duplicate timing name");
  EXPECT_EQ(FirstTiming()->next, nullptr);

  // Bytes outside A-Z are compared as they are.
  ASSERT_NE(AddMonitor("Caf\xC9"), nullptr);
  // The two bytes differ only by 0x20, as ASCII capitals and small letters do, so a fold applied
  // to every byte would wrongly make these names equal.
  EXPECT_NE(AddMonitor("Caf\xE9"), nullptr);
}

// Catalogues of their owners' are apart from each other and from the
// utility's: each has its own lists, indexes, walk and failure, and
// releasing one leaves the others as they were.
TEST_F(CatalogueTest, CataloguesOfTheirOwnKeepApart) {
  Catalogue first;
  Catalogue second;
  ASSERT_NE(AddMonitor(first, "Vga"), nullptr);
  ASSERT_NE(AddMonitor(second, "vga"), nullptr) << "a name of the other catalogue is no duplicate";
  ASSERT_NE(AddTiming(first, "T:640x480x60", "a=1\n"), nullptr);
  ASSERT_NE(AddModeRef(first, "Vga", "T:640x480x60"), nullptr);
  // Adding a mode reference does not ask whether its timing exists. That is why this succeeds in a
  // catalogue without timings and the fault shows only when linking.
  ASSERT_NE(AddModeRef(second, "Vga", "T:640x480x60"), nullptr);
  EXPECT_TRUE(LinkModeRefs(first));
  EXPECT_FALSE(LinkModeRefs(second)) << "its mode names a timing only the first holds";
  EXPECT_EQ(GetLoadFailure(second).reason, &load_reason::kUnlinkedMode);
  EXPECT_EQ(GetLoadStatus(first), LoadStatus::kNone);
  EXPECT_EQ(FirstMonitor(), nullptr) << "the utility's stays empty";
  EXPECT_EQ(FindMonitor("Vga"), nullptr);

  // Each walk has its own cursor.
  const char* name = nullptr;
  EXPECT_STREQ(NextMonitorName(first, true), "Vga");
  EXPECT_STREQ(NextMonitorName(second, true), "vga");
  EXPECT_NE(NextMonitorTiming(first, "Vga", &name), nullptr);
  // The second's only mode was left unlinked, so its walk has nothing to give, although the
  // monitor itself is found.
  EXPECT_EQ(NextMonitorTiming(second, "Vga", &name), nullptr);

  // Releasing also clears the unlinked-mode failure recorded above. The checks that follow read
  // the first catalogue's names and block, which must survive the second's release.
  ReleaseCatalogue(second);
  EXPECT_EQ(FirstMonitor(second), nullptr);
  EXPECT_EQ(GetLoadStatus(second), LoadStatus::kNone);
  ASSERT_NE(FindMonitor(first, "VGA"), nullptr);
  EXPECT_STREQ(FindTiming(first, "T:640x480x60")->block, "a=1\n");
  ASSERT_NE(AddMonitor(second, "Vga"), nullptr) << "a released catalogue is filled again";
  ReleaseCatalogue(first);
  ReleaseCatalogue(second);
}

TEST_F(CatalogueTest, ModeRefsAreUniquePerMonitorAndMayShareATiming) {
  ASSERT_NE(AddMonitor("A"), nullptr);
  ASSERT_NE(AddMonitor("B"), nullptr);
  // The monitor is looked up without regard to case too, so "a" reaches the monitor added as "A".
  ASSERT_NE(AddModeRef("a", "T:640x480x60"), nullptr);
  EXPECT_EQ(AddModeRef("A", "t:640x480x60"), nullptr);
  EXPECT_STREQ(GetLoadFailure().reason->text, "duplicate mode line");
  ASSERT_NE(AddModeRef("B", "T:640X480X60"), nullptr);
  EXPECT_EQ(AddModeRef("C", "T:640x480x60"), nullptr);
  EXPECT_EQ(GetLoadStatus(), LoadStatus::kBadFormat);

  TimingEntry* timing = AddTiming("T:640x480x60", "");
  ASSERT_NE(timing, nullptr);
  ASSERT_TRUE(LinkModeRefs());
  // Both references must lead to the very same entry, not to copies, hence the comparison of
  // addresses.
  EXPECT_EQ(FindMonitor("A")->modes.refs[0].Timing(), timing);
  EXPECT_EQ(FindMonitor("B")->modes.refs[0].Timing(), timing);
  EXPECT_EQ(FindModeRef(FindMonitor("B")->modes, "t:640x480X60"), &FindMonitor("B")->modes.refs[0]);
  // The text is a prefix of the stored one, so a match has to cover the whole length.
  EXPECT_EQ(FindModeRef(FindMonitor("B")->modes, "T:640x480x6"), nullptr);
}

TEST_F(CatalogueTest, LongModeListsStayUniqueAndOrdered) {
  AddMonitor("Long");
  AddMonitor("Other");
  constexpr int kCount = 40;  // well past the length searched in place
  for (int i = 0; i < kCount; ++i) {
    ASSERT_NE(AddModeRef("Long", "T:" + std::to_string(i) + "x1"), nullptr) << i;
    // i / 2 is never above i, so this text is already in the list and must be refused at every
    // length from 1 to 40. At i = 39 it repeats number 19, which lies well before the newest
    // entry.
    EXPECT_EQ(AddModeRef("long", "t:" + std::to_string(i / 2) + "X1"), nullptr) << i;
  }
  // The same texts in another monitor are no duplicates.
  for (int i = 0; i < kCount; ++i) ASSERT_NE(AddModeRef("Other", "T:" + std::to_string(i) + "x1"), nullptr) << i;
  const MonitorEntry* monitor = FindMonitor("Long");
  EXPECT_EQ(monitor->modes.count, static_cast<std::size_t>(kCount));
  int i = 0;
  for (const ModeRef& ref : monitor->modes) {
    EXPECT_EQ(std::string(ref.Text()), "T:" + std::to_string(i) + "x1");
    // Comparing addresses shows that the search returns this monitor's reference and not the equal
    // text held by "Other".
    EXPECT_EQ(FindModeRef(monitor->modes, "t:" + std::to_string(i) + "X1"), &ref);
    ++i;
  }
  EXPECT_EQ(i, kCount);
  // The numbers run from 0 to 39, so 40 is the first that was never added.
  EXPECT_EQ(FindModeRef(monitor->modes, "T:40x1"), nullptr);
}

TEST_F(CatalogueTest, LinkStopsAtTheFirstModeRefWithoutTiming) {
  AddMonitor("A");
  AddModeRef("A", "T:1");
  ModeRef* missing = AddModeRef("A", "T:2");
  // A mark the failure must carry back, showing that its line comes from the reference that could
  // not be linked.
  missing->line = 7;
  AddModeRef("A", "T:3");
  AddTiming("T:1", "");
  AddTiming("T:3", "");
  EXPECT_FALSE(LinkModeRefs());
  const LoadFailure failure = GetLoadFailure();
  EXPECT_EQ(failure.reason->status, LoadStatus::kBadFormat);
  EXPECT_EQ(failure.line, 7u);
  EXPECT_STREQ(failure.reason->text, "mode line names no timing");
  const ModeRef* modes = FindMonitor("A")->modes.refs;
  EXPECT_NE(modes[0].Timing(), nullptr);
  EXPECT_EQ(modes[1].Timing(), nullptr);
  // T:3 does have a timing, but linking stopped at T:2 and never reached it.
  EXPECT_EQ(modes[2].Timing(), nullptr);

  // A walk skips references that were never linked.
  const char* name = "untouched";
  EXPECT_NE(NextMonitorTiming("A", &name), nullptr);
  EXPECT_STREQ(name, "T:1");
  // A null monitor continues the walk begun above. T:2 and T:3 are passed over, and at the end the
  // name keeps its last value.
  EXPECT_EQ(NextMonitorTiming(nullptr, &name), nullptr);
  EXPECT_STREQ(name, "T:1");
}

// Enough mode lines that lookups overlap; each must still find its own
// timing, and a failure must be the first missing one in mode-line order.
TEST_F(CatalogueTest, ManyModeRefsLinkInModeLineOrder) {
  constexpr int kMonitors = 10;
  constexpr int kModesEach = 20;
  constexpr int kRefs = kMonitors * kModesEach;
  constexpr int kLaterMissing = 23;  // a second one this far after the first
  // -1 leaves out nothing. The others leave out that timing and the one 23 later: 17 and 40, for
  // instance. For 199 the second would be 222, beyond the 200 references, so only the last is
  // missing.
  for (const int missing : {-1, 0, 17, 40, 149, kRefs - 1}) {
    ResetCatalogue();
    for (int m = 0; m < kMonitors; ++m) {
      const std::string monitor = "M" + std::to_string(m);
      AddMonitor(monitor);
      for (int j = 0; j < kModesEach; ++j) {
        const int k = m * kModesEach + j;
        AddModeRef(monitor, "T:" + std::to_string(k))->line = static_cast<std::uint32_t>(k + 1);
      }
    }
    // Timings in reverse order, written in another case.
    for (int k = kRefs - 1; k >= 0; --k) {
      if (missing >= 0 && (k == missing || k == missing + kLaterMissing)) continue;
      // The block holds the number itself, so the check below can tell whether a reference was
      // linked to its own timing or to another's.
      ASSERT_NE(AddTiming("t:" + std::to_string(k), std::to_string(k)), nullptr);
    }
    // References before this number must be linked and all from it on must not, even those whose
    // timing exists. With 40 missing, 0 to 39 are linked and 40 to 199 are not.
    const int firstMissing = missing < 0 ? kRefs : missing;
    EXPECT_EQ(LinkModeRefs(), missing < 0) << missing;
    if (missing >= 0) {
      EXPECT_EQ(GetLoadFailure().line, static_cast<std::uint32_t>(missing + 1));
    }
    int k = 0;
    for (const MonitorEntry* monitor = FirstMonitor(); monitor; monitor = monitor->next) {
      for (const ModeRef& ref : monitor->modes) {
        if (k < firstMissing) {
          ASSERT_NE(ref.Timing(), nullptr) << missing << " " << k;
          EXPECT_STREQ(ref.Timing()->block, std::to_string(k).c_str()) << missing;
        } else {
          EXPECT_EQ(ref.Timing(), nullptr) << missing << " " << k;
        }
        ++k;
      }
    }
  }
}

struct RenameCase {
  const char* full;
  const char* renamed;
};

// A name is cut only when a small x follows its first colon. Capital X does not count, "T640x480"
// has no colon, and the x of "Tx:640" stands before it, so these stay whole. "T:800x600" loses its
// height because its only x is also its last, and "T:x" leaves an empty name.
TEST_F(CatalogueTest, RenameKeepsWhatLiesBetweenFirstColonAndLastLowerX) {
  const RenameCase cases[] = {
      {"T:640x480x60", "640x480"},
      {"T:a:640x480x60", "a:640x480"},
      {"T:1024X768X60", "T:1024X768X60"},
      {"T640x480", "T640x480"},
      {"Tx:640", "Tx:640"},
      {"T:x", ""},
      {"T:800x600", "800"},
      {"T:", "T:"},
  };
  for (const RenameCase& c : cases) AddTiming(c.full, "");
  ASSERT_TRUE(RenameTimings());
  const TimingEntry* t = FirstTiming();
  // The timings are listed in the order they were added, so the list and the cases can be walked
  // side by side.
  for (const RenameCase& c : cases) {
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, c.renamed) << c.full;
    t = t->next;
  }
}

TEST_F(CatalogueTest, RenamedNamesMayRepeatAndSearchesFindTheFirst) {
  TimingEntry* sixty = AddTiming("T:640x480x60", "60");
  AddTiming("T:640x480x72", "72");
  ASSERT_TRUE(RenameTimings());
  EXPECT_STREQ(sixty->next->name, "640x480");
  // Both timings now bear this name, and the search gives the one added first. The old full name
  // must no longer lead anywhere, so searches follow the renamed texts.
  EXPECT_EQ(FindTiming("640X480"), sixty);
  EXPECT_EQ(FindTiming("T:640x480x60"), nullptr);
}

TEST_F(CatalogueTest, NextMonitorNameRestartsAndStaysDoneUntilRestarted) {
  EXPECT_EQ(NextMonitorName(true), nullptr);
  AddMonitor("First");
  AddMonitor("Second");
  EXPECT_STREQ(NextMonitorName(true), "First");
  EXPECT_STREQ(NextMonitorName(false), "Second");
  EXPECT_EQ(NextMonitorName(false), nullptr);
  // Asked again after the end, the walk stays at the end and does not wrap round to the first
  // monitor.
  EXPECT_EQ(NextMonitorName(false), nullptr);
  EXPECT_STREQ(NextMonitorName(true), "First");
}

TEST_F(CatalogueTest, NextMonitorTimingFollowsModeOrderNotTimingOrder) {
  AddTiming("T:640x480x72", "seventy-two");
  AddTiming("T:640x480x60", "sixty");
  AddMonitor("M");
  AddMonitor("Empty");
  AddModeRef("M", "T:640x480x60");
  AddModeRef("M", "T:640x480x72");
  ASSERT_TRUE(LinkModeRefs());
  // The links made just before must hold through the renaming, because the walk below still
  // reaches both timings after their names have changed.
  ASSERT_TRUE(RenameTimings());

  const char* name = "untouched";
  // A monitor without modes and an unknown one give the same answer, and neither touches the
  // caller's name.
  EXPECT_EQ(NextMonitorTiming("Empty", &name), nullptr);
  EXPECT_EQ(NextMonitorTiming("Unknown", &name), nullptr);
  EXPECT_STREQ(name, "untouched");

  EXPECT_STREQ(NextMonitorTiming("m", &name), "sixty");
  EXPECT_STREQ(name, "640x480");
  name = nullptr;
  // Null goes on with the monitor named in the previous call. Both timings are now called
  // "640x480", so only the blocks show that the order is that of the modes.
  EXPECT_STREQ(NextMonitorTiming(nullptr, &name), "seventy-two");
  EXPECT_STREQ(name, "640x480");
  EXPECT_EQ(NextMonitorTiming(nullptr, &name), nullptr);
}

TEST_F(CatalogueTest, TextsAreCopies) {
  char name[] = "Changing";
  char body[] = "x=1\n";
  AddMonitor(name);
  AddTiming("T:1", body);
  // The new text has eight characters like the old one, so it fits the array with its terminator.
  std::strcpy(name, "Changed!");
  body[0] = 'y';
  EXPECT_STREQ(FirstMonitor()->name, "Changing");
  EXPECT_STREQ(FirstTiming()->block, "x=1\n");
  // The length leaves out the terminator: x, =, 1 and the line feed make 4.
  EXPECT_EQ(FirstTiming()->blockLength, 4u);
}

// A size near the top of the range is refused whole, never rounded up to a
// small block that the caller would then overrun.
TEST(Arena, ASizeThatCannotBeAlignedIsRefused) {
  Arena arena;
  ASSERT_NE(ArenaTake(arena, 1), nullptr);
  // Rounding SIZE_MAX up to an alignment above 1 would wrap round to 0, which would look like a
  // tiny request.
  for (const std::size_t size : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - kArenaAlignment}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ArenaTake(arena, size), nullptr);
  }
  ArenaRelease(arena);
}

}  // namespace

// Past the slots whose places the kept hash bits tell, the index grows by
// hashing the names again; below them from its slots alone. Either way each
// name is found, by its case-folded or its exact text, and no other is.
TEST(CompactIndexTest, FindsEveryNameAcrossEachGrowth) {
  // At half load 2^19 = 524288 slots hold 262144 names, so 300000 force one growth beyond that
  // size.
  constexpr int kNames = 300000;  // more than 2^19 slots at half load
  struct Named {
    const char* name;
  };
  std::vector<std::string> texts;
  texts.reserve(kNames);
  for (int i = 0; i < kNames; ++i) texts.push_back("T:" + std::to_string(i) + "x1");
  // The index is given the addresses of these entries, and each entry points into texts. Both
  // vectors therefore have their full size before the first insert; resizing either later could
  // leave those pointers dangling.
  std::vector<Named> entries(kNames);
  CompactIndex index;
  for (int i = 0; i < kNames; ++i) {
    entries[i].name = texts[i].c_str();
    // Room is asked for one name at a time, so that the index grows repeatedly on the way instead
    // of once at the start. The reserve comes before the insert, which reports no failure of its
    // own.
    ASSERT_TRUE(CompactReserve(index, 1));
    CompactInsert(index, &entries[i], HashName(texts[i], 0));
  }
  EXPECT_GT(index.capacity, std::size_t{1} << 19);
  // Every seventh name is looked up, 42858 in all, spread over the whole range of insertion.
  for (int i = 0; i < kNames; i += 7) {
    const std::string folded = "t:" + std::to_string(i) + "X1";
    EXPECT_EQ(CompactFind(index, folded, HashName(folded, 0)), &entries[i]) << i;
    EXPECT_EQ(CompactFindExact(index, texts[i], HashName(texts[i], 0)), &entries[i]) << i;
    // The folded text finds its entry above but not here: the exact search also compares case, and
    // only "T:0x1", not "t:0X1", was inserted.
    EXPECT_EQ(CompactFindExact(index, folded, HashName(folded, 0)), nullptr) << i;
  }
  const std::string missing = "T:" + std::to_string(kNames) + "x1";
  EXPECT_EQ(CompactFind(index, missing, HashName(missing, 0)), nullptr);
  CompactRelease(index);
}
