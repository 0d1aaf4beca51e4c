// Finishing on the panel's state: which command clears which, the ticket entries with
// the orientation-dependent staple and punch choices both ways, the summary lines and
// the picture names, against the full sample printer and the shipped strings.
#include "paperoutput/finishing.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/stock/features_bundle.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "tools/pictures/finishing_pictures.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"

namespace {

// The finishing fields a case looks at.
struct Fields {
  // The defaults are the resting state: 1 means nothing chosen for staples, fold and punch, and 2
  // means booklet layout off. The tables fill this struct by position and may stop early, so {4,
  // 5, 1, 1, 1, 1} also states booklet 2 and duplex 2. Adding or moving a member changes the
  // meaning of those lists.
  std::int32_t options = 0, single = 1, dual = 1, multiple = 1, fold = 1, punch = 1;
  std::int32_t booklet = 2, duplex = 2;
  // Comparing all the members makes each expectation also cover the fields that a command or a
  // read must leave alone.
  bool operator==(const Fields&) const = default;
};

// The values go in by position and share one integer type, so swapping two of them would still
// compile. The order has to follow the declaration in Fields.
Fields FieldsOf(const PaperOutputContext& c) {
  return {c.finishingOptions, c.singleStaple, c.dualStaple, c.multipleStaple, c.fold, c.punch,
          c.bookletLayout,    c.duplex};
}

// Only these eight fields are replaced. Orientation, the hardware flags, the covers and the bind
// value keep what an earlier step of the same test gave them.
void SetFields(PaperOutputContext* c, const Fields& f) {
  c->finishingOptions = f.options;
  c->singleStaple = f.single;
  c->dualStaple = f.dual;
  c->multipleStaple = f.multiple;
  c->fold = f.fold;
  c->punch = f.punch;
  c->bookletLayout = f.booklet;
  c->duplex = f.duplex;
}

// GoogleTest finds this operator by argument-dependent lookup and uses it to print a failed
// comparison in readable form.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << "{options " << f.options << ", staples " << f.single << "/" << f.dual << "/"
            << f.multiple << ", fold " << f.fold << ", punch " << f.punch << ", booklet "
            << f.booklet << ", duplex " << f.duplex << "}";
}

// GoogleTest builds a new fixture for each test, so no context carries over between tests. The
// rows of a table inside one test do share context_, and therefore each loop sets the fields its
// row depends on.
class Finishing : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.setPrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd"));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without a
    // current printer description.
    ASSERT_NE(PPDGetCurrent(), nullptr);
    context_.bundle = FeaturesBundle();
    // Orientation 1 is portrait. Duplex 2 agrees with the default in Fields, so rows that say
    // nothing about duplex still compare equal.
    context_.orientation = 1;
    context_.duplex = 2;
  }
  void TearDown() override { PPDCloseCurrent(); }
  // The ticket starts with an empty dictionary of printer choices. EXPECT is used here because the
  // ASSERT macros return without a value and would not compile in a function that returns a
  // ticket.
  static std::unique_ptr<print::Ticket> NewTicket() {
    auto ticket = std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType);
    EXPECT_EQ(ticket->setPPDDict("test", cf::MutableDictionary::Create().get(), false), noErr);
    return ticket;
  }
  static std::string Choice(const print::Ticket& ticket, const char* keyword) {
    const cf::Ref<cf::String> choice = PPDCopyCurrentChoice(&ticket, keyword);
    return choice ? choice->str() : "<none>";
  }
  std::string Summary() { return CreateFinishingString(&context_)->str(); }

  ppd_testing::CurrentSession session_;
  PaperOutputContext context_;
};

// Each row is written to a ticket and read back into a new context. The reading context is given
// no orientation, so both variants have to lead back to one value: single staple 5 is written as
// SingleLandscape for orientation 2 and as SinglePortrait for orientation 1, and reads as 5 from
// either.
TEST_F(Finishing, StapleAndPunchChoicesFollowTheOrientationBothWays) {
  struct Case {
    const char* name;
    // The orientations are 1 portrait, 2 landscape, 3 reverse portrait and 4 reverse landscape;
    // the reverse ones share the choice of their plain counterpart. From 3 to 5 the punch value is
    // one more than the number of holes, so 4 means three holes, while 2 is the generic punch and
    // 1 is none.
    std::int32_t orientation, single, dual, multiple, punch;
    const char* staple;  // the StapleLocation written
    const char* holes;   // the OBPunch written
  };
  const Case cases[] = {
      {"landscape single staple", 2, 5, 1, 1, 1, "SingleLandscape", "None"},
      {"reverse landscape single staple", 4, 5, 1, 1, 1, "SingleLandscape", "None"},
      {"portrait single staple", 1, 5, 1, 1, 1, "SinglePortrait", "None"},
      {"reverse portrait dual staples", 3, 1, 10, 1, 1, "DualPortrait", "None"},
      {"reverse landscape dual staples", 4, 1, 10, 1, 1, "DualLandscape", "None"},
      {"multiple staples", 2, 1, 1, 54, 1, "MultipleStaples", "None"},
      {"reverse landscape three holes", 4, 1, 1, 1, 4, "None", "3HolePunchLandscape"},
      {"landscape four holes", 2, 1, 1, 1, 5, "None", "4HolePunchLandscape"},
      {"portrait two holes", 1, 1, 1, 1, 3, "None", "2HolePunch"},
      {"reverse portrait three holes", 3, 1, 1, 1, 4, "None", "3HolePunch"},
      {"the generic punch in landscape", 2, 5, 1, 1, 2, "SingleLandscape", "HolePunch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ticket for each row keeps a choice written by the row before from satisfying this one.
    auto ticket = NewTicket();
    context_.orientation = c.orientation;
    // The options value stays 30 in every row, even those without a punch. It has to come back as
    // 30, so writing and reading carry it through without working it out from the staple or punch.
    SetFields(&context_, {30, c.single, c.dual, c.multiple, 1, c.punch});
    WriteFinishingState(&context_, ticket.get());
    EXPECT_EQ(Choice(*ticket, "StapleLocation"), c.staple);
    EXPECT_EQ(Choice(*ticket, "OBPunch"), c.holes);
    EXPECT_EQ(Choice(*ticket, "OBFold"), "None");

    PaperOutputContext read;
    read.bundle = FeaturesBundle();
    // The comparison below includes duplex and expects the default of 2, so the new context starts
    // with that value.
    read.duplex = 2;
    ReadFinishingState(&read, ticket.get());
    EXPECT_EQ(FieldsOf(read), (Fields{30, c.single, c.dual, c.multiple, 1, c.punch}));
  }
}

// A value without a choice writes nothing: the ticket keeps what it had.
TEST_F(Finishing, ValuesWithoutAChoiceLeaveTheTicketsChoice) {
  struct Case {
    const char* name;
    std::int32_t orientation, single, punch;
    const char* staple;
    const char* holes;
  };
  // The value 1 does have a choice, None, and replaces what the ticket held. In the first row
  // staple 6 leaves DualLandscape in place while punch 1 turns Sideways into None. A hole count
  // needs a known orientation to pick its choice, so punch 4 with orientation 0 writes nothing.
  const Case cases[] = {
      {"a staple position no map row names", 1, 6, 1, "DualLandscape", "None"},
      {"a punch the ticket could not read", 1, 1, -1, "None", "Sideways"},
      {"a hole count without an orientation", 0, 1, 4, "None", "Sideways"},
      {"a punch value of no hole count", 2, 1, 9, "None", "Sideways"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ticket = NewTicket();
    // Both choices are seeded with values that differ from None, which lets the checks tell an
    // untouched choice from one that was written.
    PPDSetCurrentChoice(ticket.get(), "StapleLocation", "DualLandscape");
    PPDSetCurrentChoice(ticket.get(), "OBPunch", "Sideways");
    context_.orientation = c.orientation;
    SetFields(&context_, {0, c.single, 1, 1, 1, c.punch});
    WriteFinishingState(&context_, ticket.get());
    EXPECT_EQ(Choice(*ticket, "StapleLocation"), c.staple);
    EXPECT_EQ(Choice(*ticket, "OBPunch"), c.holes);
  }
}

// The two unknown choices read differently: an unknown punch becomes -1, while an unknown staple
// location leaves all three staple fields at 1. The summary then words -1 the same way as no
// punch.
TEST_F(Finishing, AnUnknownPunchReadsAsNoneOfTheItems) {
  auto ticket = NewTicket();
  PPDSetCurrentChoice(ticket.get(), "OBPunch", "Sideways");
  PPDSetCurrentChoice(ticket.get(), "StapleLocation", "Corner");
  ReadFinishingState(&context_, ticket.get());
  EXPECT_EQ(context_.punch, -1);
  EXPECT_EQ(FieldsOf(context_), (Fields{0, 1, 1, 1, 1, -1}));
  // The summary gives a staple or punch line only when that hardware is present. The booklet
  // folder is not set here, so no fold line is expected.
  context_.hasPuncher = 1;
  context_.hasStapler = 1;
  EXPECT_EQ(Summary(), "- No Staple\n- No Hole Punch\n");
  // The printer's defaults stand for choices the ticket lacks.
  auto empty = NewTicket();
  // The context still holds punch -1 from the first read. Getting 1 here shows that the read
  // replaces the old value with the printer's default.
  ReadFinishingState(&context_, empty.get());
  EXPECT_EQ(FieldsOf(context_), (Fields{0, 1, 1, 1, 1, 1}));
}

TEST_F(Finishing, EntriesAreWrittenWithTheirTypesAndOnlyWhenTheyApply) {
  auto ticket = NewTicket();
  context_.finishingOptions = 53;
  context_.finishingOffset = 2;
  // With subsets off, the 7 pages per subset set on the next line must stay out of the ticket,
  // although the flag itself is written as 0.
  context_.offsetEnableSubset = 0;
  context_.offsetPagesPerSubset = 7;
  context_.slipSheet = 3;
  context_.bindValue = 1;
  context_.finishingCustom = cf::String::Create("keep");
  WriteFinishingState(&context_, ticket.get());
  struct Entry {
    const char* key;
    cf::NumberType type;
    long value;
  };
  // The number type is checked as well as the value: the options entry is stored as a long, the
  // other four as 32-bit integers.
  for (const Entry& e :
       {Entry{"com.ombrel.print.FinishingOptions", cf::kCFNumberLongType, 53},
        Entry{"com.ombrel.print.FinishingOffset", cf::kCFNumberSInt32Type, 2},
        Entry{"com.ombrel.print.FinishingOffsetEnableSubset", cf::kCFNumberSInt32Type, 0},
        Entry{"com.ombrel.print.FinishingSlipSheet", cf::kCFNumberSInt32Type, 3},
        Entry{"com.ombrel.print.FinishingBindValue", cf::kCFNumberSInt32Type, 1}}) {
    SCOPED_TRACE(e.key);
    const cf::Number* n = nullptr;
    // This is an ASSERT because the number is dereferenced right after it.
    ASSERT_EQ(ticket->getNumber(e.key, &n), noErr);
    EXPECT_EQ(n->type(), e.type);
    EXPECT_EQ(*n->int64Value(), e.value);
    EXPECT_EQ(ticket->clientOf(e.key), "com.ombrel.printingmanager");
  }
  const cf::Number* n = nullptr;
  EXPECT_NE(ticket->getNumber("com.ombrel.print.FinishingOffsetPagesPerSubset", &n), noErr);
  const cf::String* custom = nullptr;
  ASSERT_EQ(ticket->getString("com.ombrel.print.FinishingCustom", &custom), noErr);
  EXPECT_EQ(custom->str(), "keep");

  // With subsets on, the pages per subset go along, and read back.
  context_.offsetEnableSubset = 1;
  // The same ticket is written a second time, so the subset flag has to change from 0 to 1 before
  // the pages entry can appear.
  WriteFinishingState(&context_, ticket.get());
  PaperOutputContext read;
  ReadFinishingState(&read, ticket.get());
  EXPECT_EQ(read.offsetPagesPerSubset, 7);
  EXPECT_EQ(read.finishingOffset, 2);
  EXPECT_EQ(read.slipSheet, 3);
  EXPECT_EQ(read.finishingCustom->str(), "keep");
}

// Each row gives the whole state before and after one command, so it pins down what the command
// clears as well as what it sets.
TEST_F(Finishing, CommandsClearWhatTheyExclude) {
  struct Case {
    const char* name;
    Fields before;
    FourCharCode command;
    std::int32_t value;
    Fields after;
  };
  // Single staple 5 together with a three-hole punch, 4, under options 30.
  const Fields stapledAndPunched{30, 5, 1, 1, 1, 4};
  // Booklet fold and staple, 53, with layout on and duplex 3, the state that ApplyBookletCreation
  // produces.
  const Fields booklet{24, 1, 1, 1, 53, 1, 1, 3};
  // The first number of a state is the options value a command leaves: 4 for a single staple, 9
  // for dual, 53 for multiple, 30 for a punch, 40 for a fold and 0 for no fold. The commands for
  // no staple and no punch keep the value they find, so 30 stays 30 even once the punch is gone.
  // The number 53 has two uses: as options it goes with multiple staples, as a fold it is the
  // booklet fold with staple.
  const Case cases[] = {
      {"single staple", {}, kSingleStapleCommand, 5, {4, 5, 1, 1, 1, 1}},
      {"dual staples replace a single one",
       {4, 5, 1, 1, 1, 1},
       kDualStapleCommand,
       10,
       {9, 1, 10, 1, 1, 1}},
      {"multiple staples clear the punch",
       stapledAndPunched,
       kMultipleStapleCommand,
       54,
       {53, 1, 1, 54, 1, 1}},
      {"a punch keeps a single staple",
       {4, 5, 1, 1, 1, 1},
       kTriplePunchCommand,
       4,
       {30, 5, 1, 1, 1, 4}},
      {"a punch keeps dual staples",
       {9, 1, 10, 1, 1, 1},
       kGenericPunchCommand,
       2,
       {30, 1, 10, 1, 1, 2}},
      {"a punch clears multiple staples",
       {53, 1, 1, 54, 1, 1},
       kDualPunchCommand,
       3,
       {30, 1, 1, 1, 1, 3}},
      {"a fold clears staples and punch",
       stapledAndPunched,
       kCFoldCommand,
       19,
       {40, 1, 1, 1, 19, 1}},
      {"a staple clears the fold",
       {40, 1, 1, 1, 20, 1},
       kSingleStapleCommand,
       5,
       {4, 5, 1, 1, 1, 1}},
      {"no staple", stapledAndPunched, kStapleNoneCommand, 1, {30, 1, 1, 1, 1, 4}},
      {"no punch", stapledAndPunched, kPunchNoneCommand, 1, {30, 5, 1, 1, 1, 1}},
      // Leaving a booklet: layout off, long edge, and the booklet fold undone.
      {"a staple ends the booklet", booklet, kSingleStapleCommand, 5, {4, 5, 1, 1, 1, 1, 2, 2}},
      {"no fold ends the booklet fold", booklet, kNoFoldCommand, 1, {0, 1, 1, 1, 1, 1, 2, 2}},
      {"a punch ends the booklet", booklet, kQuadruplePunchCommand, 5, {30, 1, 1, 1, 1, 5, 2, 2}},
      {"a fold after the booklet", booklet, kZFoldCommand, 20, {40, 1, 1, 1, 20, 1, 2, 2}},
      {"no staple ends booklet layout alone",
       {0, 1, 1, 1, 1, 1, 1, 3},
       kStapleNoneCommand,
       1,
       {0, 1, 1, 1, 1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFields(&context_, c.before);
    EXPECT_TRUE(ApplyFinishingCommand(&context_, c.command, c.value));
    EXPECT_EQ(FieldsOf(context_), c.after);
  }
  // A command that is not one of the finishing commands is reported as not handled.
  EXPECT_FALSE(ApplyFinishingCommand(&context_, FourCC("Ojob"), 1));
}

TEST_F(Finishing, BookletCreationWithFoldAndStapleTurnsTheJobIntoABooklet) {
  // This also resets booklet layout to 2, so it has to come before the dialog's answers are set
  // below.
  SetFields(&context_, {30, 5, 1, 1, 1, 4});
  context_.hasStapler = context_.hasPuncher = context_.hasBookletFolder = 1;
  context_.frontCover = std::make_unique<Cover>();
  // The front cover is made to differ from the default back cover, so the equality check below can
  // pass only if the back cover was changed.
  context_.frontCover->setSidesImaged(2);
  context_.backCover = std::make_unique<Cover>();
  // What the booklet dialog answered.
  context_.bookletLayout = 1;
  context_.fold = 53;
  ApplyBookletCreation(&context_);
  // The booklet fold clears staple 5 and punch 4 and sets options 24, and the layout moves duplex
  // from 2 to 3.
  EXPECT_EQ(FieldsOf(context_), (Fields{24, 1, 1, 1, 53, 1, 1, 3}));
  EXPECT_EQ(context_.bindValue, 1);
  ASSERT_TRUE(context_.backCover);
  EXPECT_TRUE(*context_.backCover == *context_.frontCover);
  // The back cover has to be a separate object with equal content; if both were one object, a
  // later change to one would show in the other.
  EXPECT_NE(context_.backCover.get(), context_.frontCover.get());
  // The stapler and puncher are installed, yet no staple or punch line appears, because the
  // booklet fold takes their place in the text.
  EXPECT_EQ(Summary(), "- Booklet Fold and Staple\n- Booklet Layout\n");
  EXPECT_EQ(FinishingStatePictureName(&context_), "OfficeFinishing_Bklt_Fold&Stpl_Layout.gif");

  // A fold alone, without booklet layout: two-sided stays as it was.
  SetFields(&context_, {0, 1, 10, 1, 43, 3, 2, 1});
  // Fold 43 clears dual staple 10 and punch 3. Duplex stays 1 because only the layout forces it to
  // 3.
  ApplyBookletCreation(&context_);
  EXPECT_EQ(FieldsOf(context_), (Fields{24, 1, 1, 1, 43, 1, 2, 1}));
  EXPECT_EQ(Summary(), "- Booklet Fold\n");
  // Booklet layout without a fold leaves the finishing alone.
  SetFields(&context_, {4, 5, 1, 1, 1, 1, 1, 2});
  // With fold 1 the staple and options 4 survive and only duplex changes, from 2 to 3. The text
  // still leaves out the staple, since booklet layout shows just the fold and layout lines.
  ApplyBookletCreation(&context_);
  EXPECT_EQ(FieldsOf(context_), (Fields{4, 5, 1, 1, 1, 1, 1, 3}));
  EXPECT_EQ(Summary(), "- No Fold\n- Booklet Layout\n");
}

TEST_F(Finishing, SummaryLinesFollowTheInstalledHardware) {
  struct Case {
    const char* name;
    std::uint8_t stapler, puncher, folder;
    Fields state;
    const char* text;
  };
  // Lines come in a fixed order: staple, punch, fold, layout. Each of the first three depends on
  // its own hardware flag, so staple 5 with no stapler gives an empty text. Booklet layout is the
  // exception and prints its two lines with no hardware at all.
  const Case cases[] = {
      {"nothing installed", 0, 0, 0, {4, 5, 1, 1, 1, 1}, ""},
      {"a stapler alone", 1, 0, 0, {4, 5, 1, 1, 1, 1}, "- 1 Staple\n"},
      {"dual staples and a punch", 1, 1, 0, {30, 1, 10, 1, 1, 3}, "- 2 Staples\n- 2-Hole Punch\n"},
      {"multiple staples", 1, 1, 0, {53, 1, 1, 54, 1, 1}, "- Multiple Staples\n- No Hole Punch\n"},
      {"the booklet finisher",
       1,
       1,
       1,
       {40, 1, 1, 1, 20, 1},
       "- No Staple\n- No Hole Punch\n- Z-Fold\n"},
      {"a generic punch and a half-sheet fold",
       0,
       1,
       1,
       {30, 1, 1, 1, 36, 2},
       "- Hole Punch\n- Z-Fold Half Sheet\n"},
      {"four holes and a bi-fold", 0, 1, 1, {30, 1, 1, 1, 43, 5}, "- 4-Hole Punch\n- Bi-Fold\n"},
      {"booklet layout without hardware",
       0,
       0,
       0,
       {0, 1, 1, 1, 1, 1, 1, 3},
       "- No Fold\n- Booklet Layout\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three flags are set again for each row because the context is shared by the whole loop.
    context_.hasStapler = c.stapler;
    context_.hasPuncher = c.puncher;
    context_.hasBookletFolder = c.folder;
    SetFields(&context_, c.state);
    EXPECT_EQ(Summary(), c.text);
  }
}

TEST_F(Finishing, PictureNamesForTheCombinations) {
  struct Case {
    Fields state;
    const char* name;
  };
  // The generic punch, 2, borrows the three-hole picture, and a part without a picture drops out
  // of the name, so staple 6 with punch 3 gives the two-hole picture alone. Layout 0 and the
  // unknown fold 99 give an empty name. Spelling and letter case vary between the booklet names
  // and are compared exactly, so a name can change only together with the drawn picture.
  const Case cases[] = {
      {{0, 5, 1, 1, 1, 4}, "OfficeFinishing_1St&3Hp.gif"},
      {{0, 5, 1, 1, 1, 2}, "OfficeFinishing_1St&3Hp.gif"},
      {{0, 1, 10, 1, 1, 3}, "OfficeFinishing_2St&2Hp.gif"},
      {{0, 1, 1, 54, 1, 5}, "OfficeFinishing_4St&4Hp.gif"},
      {{0, 1, 1, 54, 1, 1}, "OfficeFinishing_4St.gif"},
      {{0, 6, 1, 1, 1, 3}, "OfficeFinishing_2Hp.gif"},  // a position without a picture
      {{0, 1, 1, 1, 1, 1, 1}, "OfficeFinishing_Bklt_Layout.gif"},
      {{0, 1, 1, 1, 1, 1, 2}, "OfficeFinishing_None.gif"},
      {{0, 1, 1, 1, 1, 1, 0}, ""},
      {{0, 1, 1, 1, 1, -1, 2}, "OfficeFinishing_None.gif"},
      {{0, 1, 1, 1, 19, 1}, "OfficeFinishing_CFold.gif"},
      {{0, 1, 1, 1, 20, 1}, "OfficeFinishing_ZFold.gif"},
      {{0, 1, 1, 1, 36, 1}, "ProductionFinishing_ZFold_Half_Left.gif"},
      {{24, 1, 1, 1, 43, 1, 1}, "OfficeFinishing_Bklt_Fold_Layout.gif"},
      {{24, 1, 1, 1, 43, 1, 2}, "OfficeFinishing_Bklt_Fold.gif"},
      {{24, 1, 1, 1, 53, 1, 2}, "OfficeFinishing_BKlt_Fold&Stple.gif"},
      {{24, 1, 1, 1, 53, 1, 0}, ""},
      {{0, 1, 1, 1, 99, 1}, ""},
  };
  std::set<std::string> named;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFields(&context_, c.state);
    EXPECT_EQ(FinishingStatePictureName(&context_), c.name);
    // An empty name means there is no picture to show, so it is kept out of the check against the
    // drawn set.
    if (*c.name) named.insert(c.name);
  }
  // These results are added without the filter for empty names, so each of them has to match a
  // drawn picture below.
  for (std::int32_t v : {1, 5, 6, 10, 12, 54}) named.insert(StaplePictureName(v));
  for (std::int32_t v : {1, 2, 3, 4, 5}) named.insert(PunchPictureName(v));
  // Values outside the known positions give an empty name, while 12 shares the two-staple picture
  // with other dual positions.
  EXPECT_EQ(StaplePictureName(11), "");
  EXPECT_EQ(PunchPictureName(-1), "");
  EXPECT_EQ(StaplePictureName(12), "OfficeFinishing_2St.gif");
  EXPECT_EQ(PunchPictureName(4), "OfficeFinishing_3Hp.gif");

  // Every name the rules give is drawn, and so is every staple and punch combination.
  std::set<std::string> drawn;
  // The insert reports false for a name already present, which exposes two pictures drawn under
  // one name.
  for (const pictures::Picture& p : pictures::FinishingPictures())
    EXPECT_TRUE(drawn.insert(p.name).second) << "drawn twice: " << p.name;
  for (const std::string& name : named) EXPECT_TRUE(drawn.count(name)) << name;
  // This covers all nine pairs of staples and holes, including those no row above produces, such
  // as one staple with two holes.
  for (const char* staple : {"1St", "2St", "4St"})
    for (const char* holes : {"2Hp", "3Hp", "4Hp"})
      EXPECT_TRUE(drawn.count(std::string("OfficeFinishing_") + staple + "&" + holes + ".gif"));
}

// Every key the finishing controls, the job-type dialogs and the booklet dialog look up
// has a text in the shipped strings table.
TEST(FinishingStrings, EveryKeyHasAText) {
  // The keys are matched exactly, including trailing colons and dots. The list is kept by hand, so
  // a control that looks up a new key needs that key added here to be covered.
  for (const char* key : {"No Staple Value",
                          "None",
                          "NoHolePunch",
                          "No Fold",
                          "BiFoldNoStaple",
                          "FoldCFold",
                          "FoldZFold",
                          "Z Fold Half Sheet",
                          "Booklet Creation...",
                          "Booklet Fold",
                          "Booklet FoldStaple",
                          "Booklet Layout",
                          "1 Staple",
                          "2 Staples",
                          "Multiple Staples",
                          "HolePunch",
                          "2 Hole Punch",
                          "3 Hole Punch",
                          "4 Hole Punch",
                          "Stapling:",
                          "Hole Punch:",
                          "SecurePrintSetupTitle",
                          "Green Secure Print Instructions",
                          "Passcode:",
                          "ConfirmPasscode:",
                          "Min-Max Digits",
                          "OK Command",
                          "Cancel Command",
                          "Invalid Secure Print Passcode Header",
                          "Invalid Secure Print Passcode Message",
                          "Passcode Required Header",
                          "Passcode Required Message",
                          "DelayedPrint",
                          "TimeToPrint:",
                          "Save to Mailbox Title",
                          "Job Name:",
                          "Mailbox Number Label",
                          "SecureSavedJob:",
                          "OK",
                          "Cancel",
                          "Invalid Mailbox Headline",
                          "Invalid Mailbox Number Error",
                          "UseJobName",
                          "Booklet Creation",
                          "Booklet Options Title",
                          "Booklet Finishing:",
                          "Booklet Layout:",
                          "Booklet Fold and Staple",
                          "Draw Outlines",
                          "Fit to New Size Label",
                          "Off",
                          "Gutter Label",
                          "Gutter Range Label",
                          "Creep Label",
                          "Creep Range Label"}) {
    SCOPED_TRACE(key);
    // The marker text stands for a key that was not found. Only the presence of a text is checked,
    // not its wording.
    EXPECT_NE(LocalizedText(FeaturesBundle(), key), "STRING NOT FOUND");
  }
}

}  // namespace
