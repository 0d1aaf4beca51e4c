// Stock summaries, stock pictures and stock menus, against the sample printers and the
// bundle's strings and pictures.
#include "stock/stock_menus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "controls/text_view.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"
#include "stock/stock_summary.h"
#include "tests/stock/features_bundle.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "toolkit_fixture.h"
#include "tools/pictures/stock_pictures.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

using toolkit::Menu;
using toolkit::View;

namespace {

// Stands for a field nobody has chosen. The tests pass it to the setters and compare it with menu
// item values, so it has to stay the same constant the stock code uses.
constexpr std::int32_t kUnset = kUnsetValue;

// A current print session whose printer is a sample (or inline) PPD, with its installed
// options loaded as the shell loads them.
class PrinterFixture : public ToolkitTest {
 protected:
  // The leading :: picks the free helper. Without it the name would find this one-argument member
  // and the call would not compile.
  void UsePrinter(const std::string& path) { ::UsePrinter(session_, path); }
  // Tests start on the full sample printer. One that needs another printer calls UsePrinter again,
  // which reuses the same session_.
  void SetUp() override { UsePrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd")); }
  // Undoes the setup from the inside out: the installed options go while their PPD is still open,
  // then the PPD, then the toolkit.
  void TearDown() override {
    UnloadInstallableOptions();
    PPDCloseCurrent();
    ToolkitTest::TearDown();
  }
  // Joins the parts with a newline. A null result becomes "(null)", so it fails as a readable
  // mismatch and stays distinct from an empty summary, which some cases expect.
  static std::string Summary(JobContext context, const Stock& stock) {
    cf::Ref<cf::String> s = GenerateStockSummary(FeaturesBundle(), context, stock, "\n");
    return s ? s->str() : "(null)";
  }
  // Clearing the colour is needed because a default Stock is white: a stock with only setType(1)
  // is summarised as "- White\n- Plain" further down. Cases that expect an empty summary must
  // start from here.
  static Stock Unset() {
    Stock s;
    s.setColor(kUnset);
    return s;
  }

  // Lives as long as the fixture object, so it is still there when TearDown closes the PPD.
  ppd_testing::CurrentSession session_;
};

using StockSummaryTest = PrinterFixture;

// Runs a table of stocks through GenerateStockSummary under the full sample printer, comparing the
// whole text, so order, dashes and line breaks all count.
TEST_F(StockSummaryTest, PartsFollowSourceNameAndContext) {
  struct Case {
    const char* name;
    JobContext context;
    Stock stock;
    const char* summary;
  };
  // Builds a stock by applying the setters left to right to an unset one. Fields without a setter
  // stay unset, and with no setters at all the result is simply Unset().
  auto stock = [](auto&&... setters) {
    Stock s = Unset();
    (setters(s), ...);
    return s;
  };
  // This helper and those below return a closure that holds its argument by value, so it is still
  // valid when stock() runs it later.
  auto size = [](std::int32_t v) { return [v](Stock& s) { s.setSize(v); }; };
  auto color = [](std::int32_t v) { return [v](Stock& s) { s.setColor(v); }; };
  auto type = [](std::int32_t v) { return [v](Stock& s) { s.setType(v); }; };
  auto modulus = [](std::int32_t v) { return [v](Stock& s) { s.setModulus(v); }; };
  auto source = [](std::int32_t v) { return [v](Stock& s) { s.setSource(v); }; };
  // The second argument decides whether attributes follow the name: with true, "Gloss 120" hides
  // size 4 and colour 3; with false, "- Yellow" appears on the next line.
  auto name = [](const char* n, bool only) {
    return [n, only](Stock& s) {
      s.setCustomName(n);
      s.setCustomNameOnly(only);
    };
  };
  auto customType = [](const char* t) { return [t](Stock& s) { s.setCustomType(t); }; };
  auto customColor = [](const char* c) { return [c](Stock& s) { s.setCustomColor(c); }; };
  // The source outranks the attributes: with colour 3 set, source 3 gives an empty text and source
  // 10 only the inserter's name. A modulus is added in brackets when it is set and not zero, so
  // type 24 with 5 reads "- Tab Stock (5)" and with 0 just "- Tab Stock".
  const Case cases[] = {
      {"job stock: colour and type, never the size", kJobContextJob,
       stock(size(1), color(1), type(1)), "- White\n- Plain"},
      {"cover with everything unset", kJobContextCover, stock(), ""},
      {"special page: the size first", kJobContextException, stock(size(4), color(3), type(10)),
       "- A4\n- Yellow\n- Recycled"},
      {"library stock shown by name only", kJobContextInsert,
       stock(name("Gloss 120", true), size(4), color(3)), "Stock: Gloss 120"},
      {"library stock with its attributes", kJobContextInsert,
       stock(name("Gloss 120", false), color(3)), "Stock: Gloss 120\n- Yellow"},
      {"a tray says nothing", kJobContextCover, stock(source(3), color(3)), ""},
      {"the inserter by its name", kJobContextCover, stock(source(10), color(3)),
       "- Tray 6 (Post-Print Inserter)"},
      {"custom colour", kJobContextCover, stock(color(10), customColor("Sky")), "Color: Sky"},
      {"pre-cut tabs with their count", kJobContextCover, stock(type(4), modulus(5)),
       "- Pre-Cut Tabs (5)"},
      {"pre-cut tabs without a count", kJobContextCover, stock(type(4)), "- Pre-Cut Tabs"},
      {"ordered stock", kJobContextCover, stock(type(6), customType("Blue-Red"), modulus(2)),
       "- Blue-Red (2)"},
      {"custom type", kJobContextCover, stock(type(7), customType("Vellum")), "- Vellum"},
      {"tab stock with a count", kJobContextCover, stock(type(24), modulus(5)), "- Tab Stock (5)"},
      {"tab stock with none", kJobContextCover, stock(type(24), modulus(0)), "- Tab Stock"},
      {"job stock: a type the printer lacks is left out", kJobContextJob, stock(color(2), type(45)),
       "- Blue"},
  };
  for (const Case& c : cases) {
    // Names the failing row in the output, as all rows share one assertion.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(c.context, c.stock), c.summary);
  }
  // The separator goes only between parts and does not replace their dashes, hence "- White, -
  // Plain".
  cf::Ref<cf::String> joined = GenerateStockSummary(
      FeaturesBundle(), kJobContextJob, stock(color(1), type(1)), std::string_view(", "));
  EXPECT_EQ(joined->str(), "- White, - Plain");
}

// Covers what ShowStockSummary adds to the generated text: a fallback when there is nothing to
// list, clearing on a null stock, and two kinds of target view.
TEST_F(StockSummaryTest, ShownOneLineEachOrAsTheSettingItUses) {
  auto window =
      toolkit::CreateNewWindow("W", "", toolkit::WindowClass::kDocument, {0, 0, 300, 200});
  View* view = nullptr;
  ASSERT_EQ(CreateYASTControl(window, {10, 10, 200, 60}, &view), noErr);
  ASSERT_EQ(SetupTextViewControl(view, 9), noErr);
  // Reads the control anew on each call, so every check sees the text left by the latest
  // ShowStockSummary.
  auto shown = [&] { return YASTControlGetVars(view)->textObject->text(); };

  // Only the type is set. The "White" expected below comes from the colour a default Stock starts
  // with, so Unset() would not do here.
  Stock job;
  job.setType(1);
  ASSERT_EQ(ShowStockSummary(FeaturesBundle(), view, &job, kJobContextJob), noErr);
  EXPECT_EQ(shown(), "- White\n- Plain");
  // The same unset cover makes GenerateStockSummary return an empty string. The words "Use Job
  // Setting" are therefore put in by ShowStockSummary, and callers of the generator must not
  // expect them.
  const Stock cover = Unset();
  ASSERT_EQ(ShowStockSummary(FeaturesBundle(), view, &cover, kJobContextCover), noErr);
  EXPECT_EQ(shown(), "Use Job Setting");
  // A tray also yields no parts, but for the job there is no job setting to fall back on, so the
  // text is "Printer Default".
  Stock tray = Unset();
  tray.setSource(3);
  ASSERT_EQ(ShowStockSummary(FeaturesBundle(), view, &tray, kJobContextJob), noErr);
  EXPECT_EQ(shown(), "Printer Default");
  // A null stock is a valid request that empties the view, unlike a null bundle or a null view,
  // which are refused with paramErr below.
  ASSERT_EQ(ShowStockSummary(FeaturesBundle(), view, nullptr, kJobContextJob), noErr);
  EXPECT_EQ(shown(), "");
  // Checked after several updates, because setting the text from code must not leave the view open
  // to typing.
  EXPECT_TRUE(YASTControlGetVars(view)->textObject->isReadOnly());

  EXPECT_EQ(ShowStockSummary(nullptr, view, &job, kJobContextJob), paramErr);
  EXPECT_EQ(ShowStockSummary(FeaturesBundle(), nullptr, &job, kJobContextJob), paramErr);
  // A plain text view of a layout gets the text as its own.
  View* label = nullptr;
  ASSERT_EQ(
      toolkit::CreateView(window, nullptr, toolkit::ViewKind::kStaticText, {0, 0, 10, 10}, &label),
      noErr);
  ASSERT_EQ(ShowStockSummary(FeaturesBundle(), label, &job, kJobContextJob), noErr);
  EXPECT_EQ(label->text(), "- White\n- Plain");
}

// Needs no printer, so it is a plain test. A key without a text comes back as kStringNotFound,
// which would otherwise end up on screen.
TEST(StockStrings, EveryKeyHasAnEnglishText) {
  for (const char* key :
       {":", "StockName", "StockColor", "StockTypePrecutTab", "UseJobSetting", "PrinterDefault",
        "OtherSize", "OtherColor", "OtherType", "Tray 6 Inserter Value"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(LocalizedText(FeaturesBundle(), key), kStringNotFound);
  }
}

// Every picture the rule can name is one the generator draws.
TEST(StockPictures, TheGeneratorDrawsEveryNameTheRuleGives) {
  // A set refuses repeated names, so the insert result below doubles as the check that no picture
  // is drawn twice.
  std::set<std::string> drawn;
  for (const pictures::Picture& p : pictures::StockPictures()) {
    EXPECT_TRUE(drawn.insert(p.name).second) << "drawn twice: " << p.name;
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 64);
  }
  std::set<std::string> named;
  // Zero stands for unset in both loops, so types 1 to 46 and colours 1 to 23 are tried along with
  // their unset state, each punched and not: 47 * 24 * 2 = 2256 stocks. A type or colour with a
  // higher number is only covered once these bounds are raised.
  for (std::int32_t type = 0; type <= 46; ++type)
    for (std::int32_t color = 0; color <= 23; ++color)
      for (std::int32_t punched : {kUnset, 2}) {
        Stock s;
        s.setType(type == 0 ? kUnset : type);
        s.setColor(color == 0 ? kUnset : color);
        s.setPunched(punched);
        for (const std::string& name : StockPictureNames(s)) {
          named.insert(name);
          EXPECT_TRUE(drawn.count(name)) << name;
        }
      }
  EXPECT_EQ(named, drawn);  // and nothing is drawn that no stock shows
}

// Pins down which pictures a stock gets and their order: one base chosen by type family and
// colour, followed by the overlays. The vectors are compared element by element, so a swapped
// overlay fails.
TEST(StockPictures, BaseByFamilyAndColourThenOverlaysInOrder) {
  struct Case {
    const char* name;
    std::int32_t type, color, punched;
    std::vector<std::string> pictures;
  };
  // A type can bring a property by itself: type 11 gets the punched overlay with punched unset,
  // while type 8 needs punched = 2 and then uses an overlay of its own. File names must match
  // letter for letter, "LablesHeavyweight" included, since the test above holds the rule and the
  // generator to the same names.
  const Case cases[] = {
      {"unset stock", kUnset, kUnset, kUnset, {"Paper_Plain-White.gif"}},
      {"yellow punched envelope",
       8,
       3,
       2,
       {"Paper_Envelope-Yellow.gif", "Paper_Overlay-HolePunchedEnvelope.gif"}},
      {"clear transparency has no gloss", 2, 6, kUnset, {"Paper_Plain-Clear.gif"}},
      {"tinted transparency has",
       2,
       2,
       kUnset,
       {"Paper_Plain-Blue.gif", "Paper_Overlay-LightweightGloss.gif"}},
      {"custom colour is white", 1, 10, kUnset, {"Paper_Plain-White.gif"}},
      {"punched type", 11, 13, kUnset, {"Paper_Plain-Orange.gif", "Paper_Overlay-HolePunched.gif"}},
      {"heavy labels",
       25,
       1,
       kUnset,
       {"Paper_Plain-White.gif", "Paper_Overlay-Labels.gif",
        "Paper_Overlay-LablesHeavyweight.gif"}},
      {"recycled, punched",
       10,
       11,
       2,
       {"Paper_Plain-Ivory.gif", "Paper_Overlay-Recycled.gif", "Paper_Overlay-HolePunched.gif"}},
      {"archival",
       45,
       12,
       kUnset,
       {"Paper_Plain-Gray.gif", "Paper_Overlay-Archival.gif", "Paper_Overlay-Heavyweight.gif"}},
      {"reloaded gloss",
       30,
       9,
       kUnset,
       {"Paper_Reloaded-Red.gif", "Paper_Overlay-LightweightGlossReloaded.gif"}},
      {"heavy tab stock", 33, 7, kUnset, {"Paper_Pre-CutTab-Buff.gif"}},
      {"full-cut tabs", 5, 8, kUnset, {"Paper_FullCutTab-Goldenrod.gif"}},
      {"first and last custom types",
       15,
       4,
       kUnset,
       {"Paper_Plain-Green.gif", "Paper_Overlay-Custom1.gif"}},
      {"", 21, 5, kUnset, {"Paper_Plain-Pink.gif", "Paper_Overlay-Custom7.gif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stock s;
    s.setType(c.type);
    s.setColor(c.color);
    s.setPunched(c.punched);
    EXPECT_EQ(StockPictureNames(s), c.pictures);
  }
}

// The items of a menu as "text=value" (value "unset" for kUnsetValue, a leading "!" for
// a disabled item, "-" for a separator, "text>" with a submenu), with commands checked.
std::vector<std::string> Items(const Menu& menu, FourCharCode command) {
  std::vector<std::string> out;
  // Menu items are numbered from 1, so the loop includes count() itself.
  for (std::uint16_t i = 1; i <= menu.count(); ++i) {
    const Menu::Item* item = menu.item(i);
    // Separators are handled before the command check, as they are not choices and carry no value
    // worth listing.
    if (item->separator) {
      out.push_back("-");
      continue;
    }
    // A command of 0 turns the check off. The main stock menu needs that because its items carry
    // different commands.
    if (command) EXPECT_EQ(item->command, command) << item->text;
    // refCon is unsigned, so it is turned back into a signed value before it can equal kUnset.
    const auto value = static_cast<std::int32_t>(item->refCon);
    std::string row = item->enabled ? "" : "!";
    row += item->text;
    // An item that opens a submenu is listed without its value, as in "Size>"; the values to
    // choose from belong to the submenu's items.
    if (item->submenu) {
      row += ">";
    } else {
      row += "=" + (value == kUnset ? std::string("unset") : std::to_string(value));
    }
    out.push_back(row);
  }
  return out;
}

using StockMenuTest = PrinterFixture;

// Fills the three menus for each context from the full sample printer and compares texts, values,
// order and enabled state in one go.
TEST_F(StockMenuTest, SizeTypeAndColourMenusPerContext) {
  const std::vector<std::string> sizes = {
      "US Letter=1", "US Legal=2",   "Tabloid=3",       "A4=4",          "A3=5",
      "A5=18",       "Executive=21", "Envelope #10=45", "Envelope DL=46"};
  // Takes the head by value, so the shared lists stay unchanged. Calls can be nested: with(job,
  // with(sizes, {"!Custom=75"})) gives "Use Job Setting", the nine sizes and a disabled custom
  // size, 11 entries.
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<std::string> types = {
      "Plain=1",  "Recycled=10",   "Bond=13",         "Letterhead=14",  "Transparency=2",
      "Labels=9", "Card Stock=12", "Light Glossy=29", "Pre-Punched=11", "Tab Stock=24"};
  const std::vector<std::string> colors = {"White=1", "Blue=2", "Yellow=3",
                                           "Green=4", "Pink=5", "Ivory=11",
                                           "Gray=12", "Buff=7", "Goldenrod=8"};
  struct Case {
    JobContext context;
    std::vector<std::string> size, type, color;
  };
  const std::vector<std::string> job = {"Use Job Setting=unset"};
  // The job is the setting others refer to, so its menus have no "Use Job Setting", and its
  // colours alone end with "Unspecified". Custom sizes are offered everywhere but are disabled for
  // covers.
  const Case cases[] = {
      {kJobContextJob, with(sizes, {"Custom=75"}), types, with(colors, {"Unspecified=22"})},
      {kJobContextCover, with(job, with(sizes, {"!Custom=75"})), with(job, types),
       with(job, colors)},
      {kJobContextInsert, with(job, with(sizes, {"Custom=75"})), with(job, types),
       with(job, colors)},
      {kJobContextException, with(job, with(sizes, {"Custom=75"})), with(job, types),
       with(job, colors)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    Menu menu;
    // A stale item shows that filling replaces the old contents. The same menu is then reused for
    // types and colours, which relies on that too.
    menu.appendItem("left over");
    // The return value counts every item, disabled ones and "Use Job Setting" included: 10 for the
    // job and 11 for a cover.
    EXPECT_EQ(PopulateStockSizeMenu(&menu, FeaturesBundle(), c.context),
              static_cast<int>(c.size.size()));
    std::vector<std::string> got = Items(menu, kStockSizeCommand);
    // libcups names the custom size item after its keyword.
    EXPECT_EQ(got, c.size);
    PopulateStockTypeMenu(&menu, FeaturesBundle(), c.context);
    EXPECT_EQ(Items(menu, kStockTypeCommand), c.type);
    PopulateStockColorMenu(&menu, FeaturesBundle(), c.context);
    EXPECT_EQ(Items(menu, kStockColorCommand), c.color);
  }
  // Without a menu to fill, the count is 0 and nothing else happens.
  EXPECT_EQ(PopulateStockSizeMenu(nullptr, FeaturesBundle(), kJobContextJob), 0);
}

// "SystemDefault" and "Unspecified" types make way for the job's setting on special
// pages; a printer without them still offers the job's setting.
TEST_F(StockMenuTest, SpecialPagesUseTheJobsTypeInsteadOfThePrintersDefault) {
  ppd_testing::InlinePPDFile ppd(ppd_testing::InlinePPD(
      "*OpenUI *MediaType/Paper Type: PickOne\n*DefaultMediaType: SystemDefault\n"
      "*MediaType SystemDefault/Printer Default: \"\"\n*MediaType Standard/Plain: \"\"\n"
      "*MediaType Unspecified/Unspecified: \"\"\n*MediaType Bond/Bond: \"\"\n"
      "*CloseUI: *MediaType\n"));
  // Takes the place of the full sample loaded by SetUp; TearDown then closes this one.
  UsePrinter(ppd.path());
  Menu menu;
  PopulateStockTypeMenu(&menu, FeaturesBundle(), kJobContextJob);
  // The job sees all four types in the order of the PPD, not sorted by value: 23, 1, 34, 13.
  EXPECT_EQ(
      Items(menu, kStockTypeCommand),
      (std::vector<std::string>{"Printer Default=23", "Plain=1", "Unspecified=34", "Bond=13"}));
  // Values 23 and 34 are gone and one "Use Job Setting" leads the list, while the remaining types
  // keep their PPD order.
  PopulateStockTypeMenu(&menu, FeaturesBundle(), kJobContextInsert);
  EXPECT_EQ(Items(menu, kStockTypeCommand),
            (std::vector<std::string>{"Use Job Setting=unset", "Plain=1", "Bond=13"}));
}

// Checks the outer menu, whose items depend both on the context and on whether the printer has the
// inserter installed.
TEST_F(StockMenuTest, StockMenuPerContextAndInserter) {
  struct Case {
    JobContext context;
    std::vector<std::string> items;
  };
  const std::string advanced = "Advanced Paper Selection...=0";
  // Job stock has no size submenu, and only covers and inserts offer the inserter. The last
  // separator stays even where nothing follows it, as for the job.
  const Case full[] = {
      {kJobContextJob, {"Color>", "Type>", "-", advanced, "-"}},
      {kJobContextCover,
       {"Size>", "Color>", "Type>", "-", advanced, "-", "Tray 6 (Post-Print Inserter)=10"}},
      {kJobContextInsert,
       {"Size>", "Color>", "Type>", "-", advanced, "-", "Tray 6 (Post-Print Inserter)=10"}},
      {kJobContextException, {"Size>", "Color>", "Type>", "-", advanced, "-"}},
  };
  for (const Case& c : full) {
    SCOPED_TRACE(c.context);
    Menu menu;
    menu.appendItem("left over");
    PopulateStockMenu(&menu, FeaturesBundle(), c.context, nullptr);
    EXPECT_EQ(Items(menu, 0), c.items);
    // The listing above skipped the commands, so those that matter for dispatch are checked here
    // by item.
    EXPECT_EQ(menu.itemCommand(menu.findItemByText("Advanced Paper Selection...")),
              kStockAdvancedCommand);
    const std::uint16_t color = menu.findItemByText("Color");
    EXPECT_EQ(menu.itemCommand(color), kStockColorCommand);
    ASSERT_NE(menu.submenu(color), nullptr);
    // The first colour shows that the context reaches the submenus: White (1) for the job, "Use
    // Job Setting" (unset) for the rest. The cast matches the unsigned refCon.
    EXPECT_EQ(menu.submenu(color)->itemRefCon(1),
              static_cast<std::uint32_t>(c.context == kJobContextJob ? 1 : kUnset));
  }
  // Without the inserter installed, covers offer none.
  ppd_testing::DiagnosticCapture quiet;  // this printer has no colours and types
  UsePrinter(ppd_testing::SamplePPD("ombrel-md4410-basic.ppd"));
  Menu menu;
  PopulateStockMenu(&menu, FeaturesBundle(), kJobContextCover, nullptr);
  // Color and Type keep their place although this printer offers neither; only the inserter item
  // disappears.
  EXPECT_EQ(Items(menu, 0),
            (std::vector<std::string>{"Size>", "Color>", "Type>", "-", advanced, "-"}));
}

// A stock button, its summary view and picture in one window, as dialogs have them.
class StockButtonTest : public PrinterFixture {
 protected:
  void SetUp() override {
    // The printer has to be current first, because the stock menus built at the end of this method
    // are filled from it.
    PrinterFixture::SetUp();
    window_ = toolkit::CreateNewWindow("Covers", "Covers", toolkit::WindowClass::kMovableModal,
                                       {0, 0, 360, 150});
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kBevelButton,
                                  {20, 20, 120, 24}, &button_),
              noErr);
    button_->setTitle("Front Cover");
    ASSERT_EQ(CreateYASTControl(window_, {20, 56, 200, 72}, &summary_), noErr);
    ASSERT_EQ(SetupTextViewControl(summary_, 9), noErr);
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {250, 30, 80, 100}, &picture_), noErr);
    // All fields are filled in before InitializeStockMenuButton, which receives only a pointer to
    // the binding. The binding and the stock it points to must outlive the handlers installed
    // there.
    binding_.bundle = FeaturesBundle();
    binding_.stock = &stock_;
    binding_.context = kJobContextCover;
    binding_.summaryControl = summary_;
    binding_.pictureControl = picture_;
    ASSERT_EQ(InitializeStockMenuButton(button_, &binding_), noErr);
  }
  void TearDown() override {
    // Runs while the views and the printer still exist. The zero handler counts prove that nothing
    // installed on the button or picture can still reach binding_ once the fixture is gone.
    FinalizeStockMenuButton(&binding_);
    EXPECT_EQ(button_->handlerCount(), 0u);
    EXPECT_EQ(picture_->handlerCount(), 0u);
    PrinterFixture::TearDown();
  }
  // Chooses the item with text in the submenu of the stock menu's item parent, as the
  // button's menu tracking delivers it.
  OSStatus Choose(const char* parent, const char* text) {
    // A wrong parent or item text ends in paramErr, so a typo in a test fails its assertion
    // instead of following a null submenu. Item 0 means not found, as items start at 1.
    Menu* sub = binding_.menu->submenu(binding_.menu->findItemByText(parent));
    if (!sub) return paramErr;
    const std::uint16_t item = sub->findItemByText(text);
    if (!item) return paramErr;
    // The submenu and item index travel with the command because the command alone says only what
    // kind of choice it is, not which item was chosen.
    return toolkit::ProcessCommand(button_, sub->itemCommand(item), sub, item);
  }
  std::string Shown() const { return YASTControlGetVars(summary_)->textObject->text(); }

  toolkit::Window* window_ = nullptr;
  View* button_ = nullptr;
  View* summary_ = nullptr;
  View* picture_ = nullptr;
  Stock stock_ = Unset();
  StockMenuBinding binding_;
};

// Walks one stock through a chain of choices, each building on the state left by the one before,
// so the steps cannot be reordered freely.
TEST_F(StockButtonTest, ChoicesChangeTheStockAndItsSummary) {
  EXPECT_EQ(binding_.menu, button_->menu());
  stock_.setCustomName("Library Gloss");
  stock_.setCustomNameOnly(true);
  // Setup may already have asked for redraws, so only growth from this count is checked.
  const int redraws = picture_->redrawCount();

  // Choosing a tray keeps the library name; choosing a colour forgets it.
  ASSERT_EQ(toolkit::ChooseMenuItem(button_, binding_.menu->findItemByCommand(kStockSourceCommand)),
            noErr);
  EXPECT_EQ(stock_.source(), 10);
  EXPECT_EQ(stock_.customName()->str(), "Library Gloss");
  EXPECT_EQ(Shown(), "- Tray 6 (Post-Print Inserter)");
  // eventNotHandledErr is the expected result of a successful choice here: the stock has changed,
  // as the next checks show, and the command is still reported as open to others. A text that was
  // not found would give paramErr instead.
  EXPECT_EQ(Choose("Color", "Yellow"), toolkit::eventNotHandledErr);
  EXPECT_EQ(stock_.color(), 3);
  // A colour and a tray exclude each other: picking yellow drops source 10 along with the library
  // name and its name-only flag.
  EXPECT_EQ(stock_.source(), kUnset);
  EXPECT_EQ(stock_.customName()->str(), "");
  EXPECT_FALSE(stock_.customNameOnly());
  EXPECT_EQ(Shown(), "- Yellow");
  EXPECT_GT(picture_->redrawCount(), redraws);

  // Transparency also makes the stock clear.
  ASSERT_EQ(Choose("Type", "Transparency"), toolkit::eventNotHandledErr);
  EXPECT_EQ(stock_.type(), 2);
  EXPECT_EQ(stock_.color(), 6);
  EXPECT_EQ(StockPictureNames(stock_), (std::vector<std::string>{"Paper_Plain-Clear.gif"}));
  ASSERT_EQ(Choose("Size", "A4"), toolkit::eventNotHandledErr);
  EXPECT_EQ(stock_.size(), 4);
  // Colour 6 is set but not listed, so a transparency reads "- A4\n- Transparency" without a
  // colour line.
  EXPECT_EQ(Shown(), "- A4\n- Transparency");
  ASSERT_EQ(Choose("Size", "Use Job Setting"), toolkit::eventNotHandledErr);
  EXPECT_EQ(stock_.size(), kUnset);

  // A custom size whose dialog cannot run (nobody plays the user here) keeps the size.
  const Stock before = stock_;
  Menu* sizes = binding_.menu->submenu(binding_.menu->findItemByText("Size"));
  const std::uint16_t custom = sizes->findItemByText("Custom");
  EXPECT_EQ(toolkit::ProcessCommand(button_, kStockSizeCommand, sizes, custom),
            toolkit::eventNotHandledErr);
  EXPECT_TRUE(stock_ == before);

  // A command that names no item leaves the stock alone; so do other commands.
  EXPECT_EQ(toolkit::ProcessCommand(button_, kStockColorCommand),
            toolkit::eventParameterNotFoundErr);
  EXPECT_EQ(toolkit::ProcessCommand(button_, kStockColorCommand, sizes, 500),
            toolkit::eventParameterNotFoundErr);
  EXPECT_EQ(toolkit::ProcessCommand(button_, FourCC("Oops")), toolkit::eventNotHandledErr);
  EXPECT_TRUE(stock_ == before);

  // Resets every attribute in one command and refreshes the summary, which then falls back to "Use
  // Job Setting".
  ASSERT_EQ(toolkit::ProcessCommand(button_, kStockDefaultsCommand), toolkit::eventNotHandledErr);
  EXPECT_EQ(stock_.type(), kUnset);
  EXPECT_EQ(stock_.color(), kUnset);
  EXPECT_EQ(Shown(), "Use Job Setting");
}

// The enable-items request of the stock menus is answered, so the states set here (the
// cover's disabled custom size) survive the menu being shown.
TEST_F(StockButtonTest, MenusKeepTheirItemStates) {
  Menu* sizes = binding_.menu->submenu(binding_.menu->findItemByText("Size"));
  ASSERT_NE(sizes, nullptr);
  // Built by hand to stand for the request sent when a menu is about to be shown. noErr means it
  // was answered.
  toolkit::Event e;
  e.eventClass = toolkit::kEventClassMenu;
  e.kind = toolkit::kEventMenuEnableItems;
  e.menu = sizes;
  EXPECT_EQ(toolkit::SendEventToEventTarget(&e, button_), noErr);
  EXPECT_FALSE(sizes->isItemEnabled(sizes->findItemByText("Custom")));
  // A menu that does not belong to the binding must be passed on, or its items would never get
  // their usual enabling.
  Menu other;
  e.menu = &other;
  EXPECT_EQ(toolkit::SendEventToEventTarget(&e, button_), toolkit::eventNotHandledErr);
}

// A dialog's own Defaults button reaches the handler once the dialog installs it on
// its window.
TEST_F(StockButtonTest, DefaultsFromAControlOfTheWindow) {
  View* defaults = nullptr;
  ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton, {150, 20, 80, 20},
                                &defaults),
            noErr);
  defaults->setCommand(kStockDefaultsCommand);
  // The new button is a sibling of button_, so its command does not pass through the handler
  // there. Installing the same handler on the window, with the same binding, catches it.
  toolkit::EventHandlerRef ref = 0;
  ASSERT_EQ(toolkit::InstallEventHandler(
                window_, StockMenuCommandEventHandler,
                {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &binding_, &ref),
            noErr);
  // Set directly, past the menus, so that there is something for the click to clear.
  stock_.setColor(3);
  stock_.setCustomName("Library Gloss");
  ASSERT_EQ(toolkit::ClickView(defaults), noErr);
  EXPECT_EQ(stock_.color(), kUnset);
  EXPECT_EQ(stock_.customName()->str(), "");
  EXPECT_EQ(Shown(), "Use Job Setting");
  // TearDown checks only the button and the picture, so a handler put on the window has to be
  // removed by the test that added it.
  EXPECT_EQ(toolkit::RemoveEventHandler(ref), noErr);
}

TEST_F(StockButtonTest, SizeOnlyPopupAndPictureOnlyBindings) {
  View* popup = nullptr;
  ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPopupButton,
                                {20, 130, 160, 20}, &popup),
            noErr);
  // Both this stock and the binding are local, so the handlers must be taken off again before the
  // test returns.
  Stock booklet = Unset();
  StockMenuBinding sizes;
  sizes.bundle = FeaturesBundle();
  sizes.stock = &booklet;
  sizes.context = kJobContextInsert;
  ASSERT_EQ(InitializeStockSizeMenuButton(popup, &sizes), noErr);
  // The popup's range has to reach the last item, or the items at the end could not be selected.
  EXPECT_EQ(popup->maximum(), popup->menu()->count());
  ASSERT_EQ(toolkit::ChooseMenuItem(popup, popup->menu()->findItemByText("A3")), noErr);
  EXPECT_EQ(booklet.size(), 5);
  FinalizeStockSizeMenuButton(&sizes);
  EXPECT_EQ(popup->handlerCount(), 0u);

  StockMenuBinding pictureOnly;
  pictureOnly.bundle = FeaturesBundle();
  pictureOnly.stock = &booklet;
  pictureOnly.pictureControl = picture_;
  // With no button there is no menu to serve, and the single handler left is the one for the
  // picture.
  ASSERT_EQ(InitializeStockMenuButton(nullptr, &pictureOnly), noErr);
  EXPECT_EQ(pictureOnly.handlers.size(), 1u);
  FinalizeStockMenuButton(&pictureOnly);
  EXPECT_EQ(InitializeStockMenuButton(button_, nullptr), paramErr);
}

// The window as a person sees it: a yellow punched envelope on the cover, its summary
// and its picture. The picture lands in the build folder for a look.
TEST_F(StockButtonTest, WindowShowsButtonSummaryAndPicture) {
  testing_support::TempDir folder;
  std::string error;
  for (const pictures::Picture& p : pictures::StockPictures())
    ASSERT_TRUE(pictures::WritePicture(p, folder.path(), &error)) << error;
  // Created after the pictures are written to the folder and kept alive until drawing is done; the
  // lookups below are static and name no folder.
  ImageImportManager images(folder.path());
  stock_.setType(8);
  stock_.setColor(3);
  stock_.setPunched(2);
  // The three fields above were set behind the handler's back. Going through the menu for the size
  // makes it rebuild the summary from the whole stock.
  ASSERT_EQ(Choose("Size", "Envelope #10"), toolkit::eventNotHandledErr);
  // Neither the envelope type nor the punching appears in the text; here only the picture conveys
  // them.
  EXPECT_EQ(Shown(), "- Envelope #10\n- Yellow");
  ASSERT_NE(ImageImportManager::imageForFilename("Paper_Envelope-Yellow.gif"), nullptr);
  ASSERT_NE(ImageImportManager::imageForFilename("Paper_Overlay-HolePunchedEnvelope.gif"), nullptr);

  const std::string path = std::string(OMBREL_BUILD_DIR) + "/stock_button_window.png";
  ASSERT_EQ(toolkit::WriteWindowPNG(window_, path), noErr);
  auto context = graphics::Context::CreateBitmap(362, 174);
  toolkit::DrawWindow(*window_, *context);
  // The envelope's yellow fills the middle of the picture view.
  const toolkit::Rect at = toolkit::ViewDrawingBounds(*picture_);
  // Sampled 10 units below the centre of the picture view, in the coordinates the window was drawn
  // with.
  const graphics::Color middle = context->pixel(static_cast<int>(at.x + at.width / 2),
                                                static_cast<int>(at.y + at.height / 2 + 10));
  // Yellow means strong red and green with weak blue. The limits leave room for shading, while a
  // white or empty area would fail on blue, which is 1.0 in white.
  EXPECT_GT(middle.r, 0.8);
  EXPECT_GT(middle.g, 0.7);
  EXPECT_LT(middle.b, 0.6);
}

}  // namespace
