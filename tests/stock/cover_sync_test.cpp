// Covers through the ticket's PPD dictionary, against the full sample printer.
#include "stock/cover_sync.h"

#include <gtest/gtest.h>

#include "tests/vocabulary/ppd_test_support.h"
#include "vocabulary/ppd_bridge.h"

namespace {

// Runs SyncCovers in both directions between a pair of covers and the front and back cover choices
// in a ticket's PPD dictionary. The fixture makes a sample printer current and gives the ticket an
// empty dictionary before each of its tests, so the choices start out unset. Writing is checked by
// reading the choices back as strings, reading by looking at the covers that come out. The boolean
// under kBookletLayoutKey has to be set before a sync, since it decides how a back cover equal to
// the front is written. The last test does without the fixture because it needs no PPD to be
// current.
std::unique_ptr<Cover> CoverOn(std::int32_t tray) {
  auto cover = std::make_unique<Cover>();
  cover->stock().setSource(tray);
  return cover;
}

// Yields "(none)" when the ticket has no entry, which is distinct from the choice "None" that
// stands for no cover. The PPD's default is not filled in here, so a test can tell an untouched
// key from a written one.
std::string Choice(const print::Ticket& ticket, const char* keyword) {
  auto choice = PPDCopyCurrentChoice(&ticket, keyword);
  return choice ? choice->str() : "(none)";
}

class SyncCoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closes a PPD left current by an earlier test before the session's printer changes.
    PPDCloseCurrent();
    session_.setPrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd"));
    ASSERT_TRUE(PPDGetCurrent());
    ASSERT_EQ(ticket_.setPPDDict("test", cf::MutableDictionary::Create().get(), false), noErr);
  }
  void TearDown() override { PPDCloseCurrent(); }

  // A failed assertion leaves only this helper; the calling test goes on.
  void SetBooklet(bool on) {
    ASSERT_EQ(ticket_.setBoolean("test", kBookletLayoutKey, on, false), noErr);
  }

  // Members outlive TearDown, so the PPD is closed while the session is still in place.
  ppd_testing::CurrentSession session_;
  print::Ticket ticket_{print::kPMPrintSettingsTicketType};
};

TEST_F(SyncCoversTest, WritesTrayChoicesAndTheBookletRule) {
  struct Case {
    const char* name;
    bool booklet;
    std::int32_t front, back;  // -1: no cover
    const char* frontChoice;
    const char* backChoice;
  } cases[] = {
      {"plain covers", false, 1, 100, "Tray1", "Bypass"},
      {"no covers", false, -1, -1, "None", "None"},
      {"booklet, back equal to front", true, 2, 2, "Tray2", "None"},
      {"booklet, no back cover", true, 2, -1, "Tray2", "None"},
      {"booklet, different back cover", true, 2, 3, "Tray2", "Tray3"},
      {"booklet without a front cover", true, -1, 1, "None", "Tray1"},
      {"auto is a tray", false, 0, 0, "Auto", "Auto"},
  };
  // The cases share one ticket, so each sync must overwrite the choices of the one before: "no
  // covers" has to turn Tray1 and Bypass into None.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetBooklet(c.booklet);
    // Front and back are separate objects even on the same tray, so the booklet case 2, 2 gives
    // None for the back only if covers are compared by value.
    auto front = c.front < 0 ? nullptr : CoverOn(c.front);
    auto back = c.back < 0 ? nullptr : CoverOn(c.back);
    SyncCovers(&ticket_, kSyncCoversToTicket, front, back);
    EXPECT_EQ(Choice(ticket_, kFrontCoverKeyword), c.frontChoice);
    EXPECT_EQ(Choice(ticket_, kBackCoverKeyword), c.backChoice);
  }
}

TEST_F(SyncCoversTest, BookletBackCoverReadsBackAsTheFrontCover) {
  SetBooklet(true);
  auto front = CoverOn(2);
  auto back = std::make_unique<Cover>(*front);
  SyncCovers(&ticket_, kSyncCoversToTicket, front, back);
  EXPECT_EQ(Choice(ticket_, kBackCoverKeyword), "None");

  std::unique_ptr<Cover> readFront, readBack;
  SyncCovers(&ticket_, kSyncCoversFromTicket, readFront, readBack);
  ASSERT_TRUE(readFront && readBack);
  // The back cover is rebuilt as a copy of its own, since each pointer owns what it holds.
  EXPECT_NE(readFront.get(), readBack.get());
  EXPECT_EQ(readFront->stock().source(), 2);
  EXPECT_TRUE(*readBack == *readFront);

  // Without a front cover a booklet has no back cover either, whatever the ticket says.
  PPDSetCurrentChoice(&ticket_, kFrontCoverKeyword, "None");
  PPDSetCurrentChoice(&ticket_, kBackCoverKeyword, "Tray1");
  // Both pointers still hold covers from the first read, so the sync has to empty them.
  SyncCovers(&ticket_, kSyncCoversFromTicket, readFront, readBack);
  EXPECT_FALSE(readFront);
  EXPECT_FALSE(readBack);
}

TEST_F(SyncCoversTest, ReadsOnlyTheTray) {
  auto front = CoverOn(3);
  front->setSidesImaged(kCoverSidesBoth);
  front->stock().setCustomName("Board report");
  front->stock().setType(kCustomStockType);
  std::unique_ptr<Cover> back;
  SyncCovers(&ticket_, kSyncCoversToTicket, front, back);
  SyncCovers(&ticket_, kSyncCoversFromTicket, front, back);
  ASSERT_TRUE(front);
  EXPECT_FALSE(back);
  EXPECT_EQ(front->sidesImaged(), kCoverSidesNone);
  // Equality with a default stock on tray 3 shows that the custom name and type were dropped, not
  // merged from the cover held before.
  Stock expected;
  expected.setSource(3);
  EXPECT_TRUE(front->stock() == expected);
}

TEST_F(SyncCoversTest, ChoicesWithoutATrayGiveNoCover) {
  struct Case {
    const char* name;
    const char* choice;  // null: no entry, so the PPD's default (Auto)
    std::int32_t tray;   // -1: no cover
  } cases[] = {
      {"None", "None", -1},
      {"a choice no map has", "Sideways", -1},
      {"the PPD's default", nullptr, 0},
      {"a tray", "Bypass", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dictionary for each case keeps the previous choice from showing up where the case
    // wants no entry.
    ASSERT_EQ(ticket_.setPPDDict("test", cf::MutableDictionary::Create().get(), false), noErr);
    if (c.choice) {
      PPDSetCurrentChoice(&ticket_, kFrontCoverKeyword, c.choice);
      PPDSetCurrentChoice(&ticket_, kBackCoverKeyword, c.choice);
    }
    // Covers held before are replaced either way.
    auto front = CoverOn(5);
    // No case expects tray 5 or 6, so a cover that was kept would be noticed.
    auto back = CoverOn(6);
    SyncCovers(&ticket_, kSyncCoversFromTicket, front, back);
    for (const auto* cover : {front.get(), back.get()}) {
      if (c.tray < 0) {
        EXPECT_FALSE(cover);
      } else {
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->stock().source(), c.tray);
        EXPECT_EQ(cover->stock().color(), kWhiteStockColor);
      }
    }
  }
}

TEST_F(SyncCoversTest, BookletLayoutCountsOnlyAsTheTrueBoolean) {
  PPDSetCurrentChoice(&ticket_, kFrontCoverKeyword, "Tray1");
  PPDSetCurrentChoice(&ticket_, kBackCoverKeyword, "Tray3");
  ASSERT_EQ(ticket_.setSInt32("test", kBookletLayoutKey, 1, false), noErr);
  std::unique_ptr<Cover> front, back;
  SyncCovers(&ticket_, kSyncCoversFromTicket, front, back);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->stock().source(), 3);
  SetBooklet(false);
  // Both covers are now on tray 1. With the layout off, the back is written as Tray1, where a
  // booklet would write None.
  auto same = std::make_unique<Cover>(*front);
  SyncCovers(&ticket_, kSyncCoversToTicket, front, same);
  EXPECT_EQ(Choice(ticket_, kBackCoverKeyword), "Tray1");
}

TEST_F(SyncCoversTest, OtherDirectionsAndNoTicketChangeNothing) {
  auto front = CoverOn(1);
  std::unique_ptr<Cover> back;
  const Cover* held = front.get();
  SyncCovers(&ticket_, 2, front, back);
  SyncCovers(&ticket_, -1, front, back);
  EXPECT_EQ(front.get(), held);
  // Neither unknown direction wrote anything, not even None for the missing back cover.
  EXPECT_EQ(Choice(ticket_, kFrontCoverKeyword), "(none)");
  SyncCovers(nullptr, kSyncCoversToTicket, front, back);
  // Without a ticket, reading falls back to the PPD's defaults.
  SyncCovers(nullptr, kSyncCoversFromTicket, front, back);
  ASSERT_TRUE(front && back);
  EXPECT_EQ(front->stock().source(), 0);
}

// With neither an entry nor a PPD to supply a default, both covers held before are cleared; under
// the fixture a missing entry gives tray 0 instead.
TEST(SyncCoversWithoutPrinter, NoPPDAndNoChoiceGiveNoCovers) {
  PPDCloseCurrent();
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  auto front = CoverOn(1);
  auto back = CoverOn(2);
  SyncCovers(&ticket, kSyncCoversFromTicket, front, back);
  EXPECT_FALSE(front);
  EXPECT_FALSE(back);
}

}  // namespace
