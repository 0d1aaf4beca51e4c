// Transparency separators: their entries in the ticket's PPD dictionary, and the
// separators dialog played by a scripted user, against the sample printers and the
// bundle's layout, strings and help book.
#include "stock/separators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "platform/toolkit/text_view.h"
#include "tests/stock/features_bundle.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "toolkit_fixture.h"
#include "tools/pictures/separator_pictures.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

constexpr std::int32_t kUnset = kUnsetValue;

// The entries of the ticket's PPD dictionary, keyword to choice.
std::map<std::string, std::string> PPDChoices(const print::Ticket& ticket) {
  // A ticket without a dictionary and one with an empty dictionary both give an empty map. A value
  // of another type becomes a marker text, so a comparison fails visibly instead of losing the
  // entry.
  std::map<std::string, std::string> out;
  const cf::Dictionary* dict = nullptr;
  if (ticket.getPPDDict(&dict) != noErr || !dict) return out;
  for (const auto& [key, value] : dict->entries()) {
    const auto* s = cf::Cast<cf::String>(value.get());
    out[key] = s ? s->str() : "(not a string)";
  }
  return out;
}

// A current print session on a printer, and a print-settings ticket with a PPD dictionary.
class SeparatorsFixture : public ToolkitTest {
 protected:
  void SetUp() override { UsePrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd")); }
  void TearDown() override {
    PPDCloseCurrent();
    ToolkitTest::TearDown();
  }
  void UsePrinter(const std::string& path) {
    PPDCloseCurrent();
    session_.setPrinter(path);
    ASSERT_NE(PPDGetCurrent(), nullptr) << path;
  }
  // A ticket whose PPD dictionary holds exactly these choices.
  static std::unique_ptr<print::Ticket> TicketWith(
      const std::map<std::string, std::string>& choices) {
    auto ticket = std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType);
    // The dictionary has to be there before choices are set in it. With no choices the ticket
    // therefore has an empty dictionary, not a missing one. EXPECT is used because a function
    // returning a value cannot leave through ASSERT.
    EXPECT_EQ(ticket->setPPDDict("test", cf::MutableDictionary::Create().get(), false), noErr);
    for (const auto& [keyword, choice] : choices)
      PPDSetCurrentChoice(ticket.get(), keyword.c_str(), choice.c_str());
    return ticket;
  }

  ppd_testing::CurrentSession session_;
};

using SyncSeparatorsTest = SeparatorsFixture;

TEST_F(SyncSeparatorsTest, NoneReadsChoiceOneAndAStockWithoutSourceAndWritesOnlyTheChoice) {
  auto ticket =
      TicketWith({{kSeparatorsPrintKeyword, "None"}, {kSeparatorsSourceKeyword, "Tray3"}});
  // The type and stock start out with other values than expected, so the read has to overwrite
  // them. Tray3 is in the ticket but not taken over: with None, the tray does not reach the stock.
  std::int32_t type = 3;
  auto stock = std::make_unique<Stock>();
  stock->setSource(2);
  stock->setColor(3);
  ASSERT_EQ(SyncSeparatorsFromTicket(ticket.get(), &type, &stock), noErr);
  EXPECT_EQ(type, kSeparatorsNone);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->source(), kUnset);
  EXPECT_TRUE(*stock == Stock());  // a new default stock: white, nothing else

  auto written = TicketWith({});
  ASSERT_EQ(SyncSeparatorsToTicket(written.get(), type, stock.get()), noErr);
  EXPECT_EQ(PPDChoices(*written),
            (std::map<std::string, std::string>{{kSeparatorsPrintKeyword, "None"}}));
}

// The numbers are the maps' values: None, Blank and Printed are 1, 2 and 3; Tray3 is 3 and Bypass
// 100. A choice missing from the ticket falls back to the printer's default, None for the
// separators and tray 1 for their source, while one present but unknown to the map becomes -1.
// Type 1 leaves the tray unset, but an unknown type does not, so Often gives type -1 and still
// tray 1.
TEST_F(SyncSeparatorsTest, ReadsTheTicketsChoicesElseThePrintersDefaults) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> choices;
    std::int32_t type, source;
  };
  const Case cases[] = {
      {"blank from tray 3", {{"OBSlipSheetPrint", "Blank"}, {"OBSlipSheetSource", "Tray3"}}, 2, 3},
      {"printed from the bypass tray",
       {{"OBSlipSheetPrint", "Printed"}, {"OBSlipSheetSource", "Bypass"}},
       3,
       100},
      {"the tray defaults to the printer's", {{"OBSlipSheetPrint", "Printed"}}, 3, 1},
      {"nothing in the ticket: the printer's default, none", {}, 1, kUnset},
      {"a tray no map knows",
       {{"OBSlipSheetPrint", "Blank"}, {"OBSlipSheetSource", "Drawer"}},
       2,
       -1},
      {"a choice no map knows still reads its tray", {{"OBSlipSheetPrint", "Often"}}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ticket = TicketWith(c.choices);
    std::int32_t type = 0;
    // A null stock is accepted: the call makes a new one and hands over its ownership.
    std::unique_ptr<Stock> stock;
    ASSERT_EQ(SyncSeparatorsFromTicket(ticket.get(), &type, &stock), noErr);
    EXPECT_EQ(type, c.type);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->source(), c.source);
    EXPECT_EQ(stock->color(), kWhiteStockColor);
  }

  // Missing arguments change nothing.
  auto ticket = TicketWith({{"OBSlipSheetPrint", "Blank"}});
  std::int32_t type = 7;
  auto stock = std::make_unique<Stock>();
  Stock* before = stock.get();
  // Each of the three arguments is refused when null, with the others left as they were. The stock
  // is compared by address, because an equal new stock would count as a change.
  EXPECT_EQ(SyncSeparatorsFromTicket(nullptr, &type, &stock), paramErr);
  EXPECT_EQ(SyncSeparatorsFromTicket(ticket.get(), nullptr, &stock), paramErr);
  EXPECT_EQ(SyncSeparatorsFromTicket(ticket.get(), &type, nullptr), paramErr);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(stock.get(), before);
}

// A printer without separators and a ticket without them leave the choice at none.
TEST_F(SyncSeparatorsTest, APrinterWithoutSeparatorsReadsNone) {
  ppd_testing::InlinePPDFile ppd(
      ppd_testing::InlinePPD("*OpenUI *InputSlot/Paper Source: PickOne\n*DefaultInputSlot: Tray1\n"
                             "*InputSlot Tray1/Tray 1: \"\"\n*CloseUI: *InputSlot\n"));
  UsePrinter(ppd.path());
  auto ticket = TicketWith({});
  std::int32_t type = 3;
  std::unique_ptr<Stock> stock;
  ASSERT_EQ(SyncSeparatorsFromTicket(ticket.get(), &type, &stock), noErr);
  EXPECT_EQ(type, kSeparatorsNone);
  EXPECT_EQ(stock->source(), kUnset);
}

TEST_F(SyncSeparatorsTest, WritesTheChoiceAndOnlyForSeparatorsTheirTray) {
  struct Case {
    const char* name;
    std::int32_t type, source;
    std::map<std::string, std::string> choices;
  };
  // Tray 0 is the automatic tray and is written as Auto, so a missing tray has to be tested
  // against the unset value, not against zero. Type 1 drops tray 2 from the ticket, as separators
  // that are off have no source.
  const Case cases[] = {
      {"blank from the bypass tray",
       2,
       100,
       {{"OBSlipSheetPrint", "Blank"}, {"OBSlipSheetSource", "Bypass"}}},
      {"printed from tray 2",
       3,
       2,
       {{"OBSlipSheetPrint", "Printed"}, {"OBSlipSheetSource", "Tray2"}}},
      {"none keeps no tray", 1, 2, {{"OBSlipSheetPrint", "None"}}},
      {"a stock without a tray writes none", 2, kUnset, {{"OBSlipSheetPrint", "Blank"}}},
      {"the automatic tray is a tray",
       3,
       0,
       {{"OBSlipSheetPrint", "Printed"}, {"OBSlipSheetSource", "Auto"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ticket = TicketWith({});
    Stock stock;
    stock.setSource(c.source);
    ASSERT_EQ(SyncSeparatorsToTicket(ticket.get(), c.type, &stock), noErr);
    EXPECT_EQ(PPDChoices(*ticket), c.choices);

    // And they read back as they were written.
    std::int32_t type = 0;
    std::unique_ptr<Stock> read;
    ASSERT_EQ(SyncSeparatorsFromTicket(ticket.get(), &type, &read), noErr);
    EXPECT_EQ(type, c.type);
    // Two kinds of case are left out because their tray does not come back equal: none reads no
    // tray, and separators written without a tray read the printer's default, here tray 1 in place
    // of unset.
    if (c.type != kSeparatorsNone && c.source != kUnset) EXPECT_EQ(read->source(), c.source);
  }
  // No stock writes the choice alone; no ticket is harmless.
  auto ticket = TicketWith({});
  // A missing stock counts like a stock without a tray. A missing ticket is accepted here with
  // noErr, while reading from one gives paramErr.
  EXPECT_EQ(SyncSeparatorsToTicket(ticket.get(), 2, nullptr), noErr);
  EXPECT_EQ(PPDChoices(*ticket),
            (std::map<std::string, std::string>{{"OBSlipSheetPrint", "Blank"}}));
  Stock stock;
  EXPECT_EQ(SyncSeparatorsToTicket(nullptr, 2, &stock), noErr);
}

TEST(SeparatorsPicture, NamesFollowTheChoiceAndThePaperColour) {
  struct Case {
    std::int32_t type, color;
    const char* name;
  };
  // With type 1 the colour plays no part, so colour 3 still gives NoSeps. For types 2 and 3 the
  // colour's name is appended, and 6, 10 and an unset colour fall back to White. Type -1 names no
  // picture.
  const Case cases[] = {
      {1, 3, "Paper_TransparencySeparators_NoSeps.gif"},
      {2, 1, "Paper_TransparencySeparators_BlnkSeps-White.gif"},
      {2, 3, "Paper_TransparencySeparators_BlnkSeps-Yellow.gif"},
      {3, 13, "Paper_TransparencySeparators_PrntdSeps-Orange.gif"},
      {3, 6, "Paper_TransparencySeparators_PrntdSeps-White.gif"},  // no clear separators
      {2, 10, "Paper_TransparencySeparators_BlnkSeps-White.gif"},  // custom colour
      {2, kUnset, "Paper_TransparencySeparators_BlnkSeps-White.gif"},
      {-1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stock stock;
    stock.setColor(c.color);
    EXPECT_EQ(SeparatorsPictureName(c.type, stock), c.name);
  }
}

// Every picture the rule can name is one the generator draws, and nothing more.
TEST(SeparatorsPicture, TheGeneratorDrawsEveryNameTheRuleGives) {
  std::set<std::string> drawn;
  for (const pictures::Picture& p : pictures::SeparatorPictures()) {
    EXPECT_TRUE(drawn.insert(p.name).second) << "drawn twice: " << p.name;
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 64);
  }
  std::set<std::string> named;
  // This asks for 3 * 24 = 72 names, and the set folds the repeats: the 24 colours of type 1 give
  // a single name. Comparing whole sets fails in both directions, for a name without a picture and
  // for a picture that no choice uses.
  for (std::int32_t type = 1; type <= 3; ++type)
    for (std::int32_t color = 0; color <= 23; ++color) {
      Stock stock;
      stock.setColor(color);
      named.insert(SeparatorsPictureName(type, stock));
    }
  EXPECT_EQ(named, drawn);
}

// What the dialog shows at one moment.
struct Look {
  // A Look is a copy, since the dialog goes on changing and is gone by the time the test reads it.
  std::string choice, tray;  // the popups' shown items
  bool trayEnabled = false;
  std::string picture;                      // the picture view's file name
  std::vector<std::string> choices, trays;  // the popups' items
};

std::string Shown(const toolkit::View* popup) {
  // The popup's value is the number of its shown item, counted from 1. A view not found or without
  // a menu gives (none), which no test expects, so it shows up as a plain mismatch.
  return popup && popup->menu()
             ? popup->menu()->itemText(static_cast<std::uint16_t>(popup->value()))
             : "(none)";
}

std::vector<std::string> Items(const toolkit::View* popup) {
  std::vector<std::string> out;
  for (std::uint16_t i = 1; popup && popup->menu() && i <= popup->menu()->count(); ++i)
    out.push_back(popup->menu()->itemText(i));
  return out;
}

Look LookAt(toolkit::Window& window) {
  Look look;
  // The views start as null and a failed search is ignored: a missing view then shows as (none),
  // disabled or an empty name rather than ending the look.
  toolkit::View* choice = nullptr;
  toolkit::View* tray = nullptr;
  toolkit::View* picture = nullptr;
  (void)toolkit::FindViewByID(&window, {kSeparatorsSignature, kSeparatorsChoicePopupID}, &choice);
  (void)toolkit::FindViewByID(&window, {kSeparatorsSignature, kSeparatorsTrayPopupID}, &tray);
  (void)toolkit::FindViewByID(&window, {kSeparatorsSignature, kSeparatorsPictureID}, &picture);
  look.choice = Shown(choice);
  look.tray = Shown(tray);
  look.trayEnabled = tray && tray->isEnabled();
  look.choices = Items(choice);
  look.trays = Items(tray);
  std::vector<std::uint8_t> bytes;
  // The property holds the file name as UTF-16 units in the machine's byte order, two bytes each.
  // memcpy reads a unit without needing the byte buffer to be aligned, and the names expected here
  // are ASCII, so a unit fits into a char. An odd last byte would be skipped by the i + 1 bound.
  if (picture && picture->getProperty(kImagePropertyCreator, kImagePropertyTag, &bytes) == noErr)
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      char16_t unit;
      std::memcpy(&unit, &bytes[i], 2);
      look.picture += static_cast<char>(unit);
    }
  return look;
}

// The scripted user, with a look at the dialog before each of its actions; a hook may
// look closer (at the drawn window, say).
class WatchingUser final : public toolkit::EventSource {
 public:
  // The script is parsed once, up front, and a mistake in it fails the test with the parser's
  // message. The check is an EXPECT, because a fatal assertion cannot be used in a constructor.
  WatchingUser(const std::string& script, std::function<void(toolkit::Window&)> hook = nullptr)
      : hook_(std::move(hook)) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    EXPECT_EQ(toolkit::ParseScript(script, "separators.txt", {}, &actions, &error), noErr) << error;
    user_ = std::make_unique<toolkit::ScriptedUser>("separators.txt", std::move(actions));
  }
  OSStatus nextAction(toolkit::Window& window) override {
    // The look comes before the action, so looks[0] is the dialog as opened and looks[n] the
    // dialog after n actions. The action that closes it, such as the click on OK, is followed by
    // no look: a script of three actions gives three looks.
    looks.push_back(LookAt(window));
    if (hook_) hook_(window);
    return user_->nextAction(window);
  }
  OSStatus answerAlert(const toolkit::AlertRecord& alert, int* button) override {
    return user_->answerAlert(alert, button);
  }
  const toolkit::ScriptedUser& user() const { return *user_; }
  std::vector<Look> looks;

 private:
  std::unique_ptr<toolkit::ScriptedUser> user_;
  std::function<void(toolkit::Window&)> hook_;
};

class SeparatorsDialogTest : public SeparatorsFixture {
 protected:
  // Plays script into the dialog opened on type and a stock taking its separators from
  // source; the values it leaves are in type_ and stock_.
  OSStatus Run(std::int32_t type, std::int32_t source, const std::string& script,
               std::function<void(toolkit::Window&)> hook = nullptr) {
    type_ = type;
    stock_ = Stock();
    stock_.setSource(source);
    // The application gets a plain pointer, so the fixture owns the user. It stays alive after the
    // dialog has closed, and tests read its looks then.
    user_ = std::make_unique<WatchingUser>(script, std::move(hook));
    toolkit::Application::Get().setEventSource(user_.get());
    result_ = 0;
    const OSStatus err = RunModalSeparatorsDialog(FeaturesBundle(), &type_, &stock_, &result_);
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
    // The dialog is gone with its window.
    EXPECT_EQ(toolkit::Application::Get().findWindow(kSeparatorsWindowName), nullptr);
    return err;
  }

  std::int32_t type_ = 0;
  Stock stock_;
  std::int16_t result_ = 0;
  std::unique_ptr<WatchingUser> user_;
};

TEST_F(SeparatorsDialogTest, BlankEnablesTheTrayAndShowsTheWhiteBlankSeparators) {
  testing_support::TempDir folder;
  std::string error;
  // The pictures are drawn into a temporary folder that the manager is then built over, so the
  // colours sampled below come from the current drawing code. This has to happen before the dialog
  // opens.
  for (const pictures::Picture& p : pictures::SeparatorPictures())
    ASSERT_TRUE(pictures::WritePicture(p, folder.path(), &error)) << error;
  ImageImportManager images(folder.path());
  // The front sheet of the picture, where a separator lies in front of the film.
  std::vector<graphics::Color> frontSheet;
  // Runs as the hook before each action. It draws the window into a bitmap and samples one point
  // of the picture, offset by 31 and 39 from its origin, which lies near the middle of the 64 by
  // 64 drawing.
  auto probe = [&](toolkit::Window& window) {
    toolkit::View* picture = nullptr;
    ASSERT_EQ(
        toolkit::FindViewByID(&window, {kSeparatorsSignature, kSeparatorsPictureID}, &picture),
        noErr);
    const graphics::Size size = toolkit::WindowImageSize(window);
    auto context = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                                   static_cast<int>(size.height));
    toolkit::DrawWindow(window, *context);
    const toolkit::Rect at = toolkit::ViewDrawingBounds(*picture);
    frontSheet.push_back(context->pixel(static_cast<int>(at.x + 31), static_cast<int>(at.y + 39)));
    if (frontSheet.size() == 2)
      EXPECT_EQ(toolkit::WriteWindowPNG(&window,
                                        std::string(OMBREL_BUILD_DIR) + "/separators_window.png"),
                noErr);
  };

  ASSERT_EQ(Run(kSeparatorsNone, kUnset,
                "in \"Separators\": pick \"Blank Separators\" in \"Separators:\"\n"
                "pick \"Tray 3\" in \"Paper Source:\"\n"
                "click \"OK\"\n",
                probe),
            noErr);
  ASSERT_EQ(user_->looks.size(), 3u);
  const Look& before = user_->looks[0];
  EXPECT_EQ(before.choice, "Off");
  EXPECT_FALSE(before.trayEnabled);
  EXPECT_EQ(before.picture, "Paper_TransparencySeparators_NoSeps.gif");
  const Look& blank = user_->looks[1];
  EXPECT_EQ(blank.choice, "Blank Separators");
  EXPECT_TRUE(blank.trayEnabled);
  EXPECT_EQ(blank.picture, "Paper_TransparencySeparators_BlnkSeps-White.gif");
  // The film shows in front without separators; a white sheet with them.
  ASSERT_EQ(frontSheet.size(), 3u);
  // One channel below 0.9 is enough to show that the film is not white, while a white sheet needs
  // red, green and blue all near 1. The samples follow the looks: 0 as opened, 1 with blank
  // separators.
  EXPECT_LT(frontSheet[0].r, 0.9);
  for (double channel : {frontSheet[1].r, frontSheet[1].g, frontSheet[1].b})
    EXPECT_GT(channel, 0.97);

  EXPECT_EQ(result_, kSeparatorsDialogOK);
  EXPECT_EQ(type_, kSeparatorsBlank);
  EXPECT_EQ(stock_.source(), 3);
}

TEST_F(SeparatorsDialogTest, OKHandsTheResultBackAndCancelChangesNothing) {
  struct Case {
    const char* name;
    std::int32_t type, source;
    const char* script;
    std::int16_t result;
    std::int32_t wantType, wantSource;
  };
  // Cancel and escape leave both values as they went in, whatever the popups showed. Turning
  // separators off hands back type 1 but keeps tray 2 in the stock; it is SyncSeparatorsToTicket
  // that leaves the tray out of a ticket. Tray 5 is not among the printer's trays, so the popup
  // stands on its first item and OK hands back tray 1, although nothing was picked.
  const Case cases[] = {
      {"cancel after changing both", 3, 2,
       "pick \"Blank Separators\"\npick \"Bypass Tray\"\nclick \"Cancel\"\n",
       kSeparatorsDialogCancel, 3, 2},
      {"escape cancels", 2, 100, "pick \"Off\"\nkey escape\n", kSeparatorsDialogCancel, 2, 100},
      {"printed from the bypass tray", 1, kUnset,
       "pick \"Printed Separators\"\npick \"Bypass Tray\"\nclick \"OK\"\n", kSeparatorsDialogOK, 3,
       100},
      {"return accepts what is shown", 2, 2, "key return\n", kSeparatorsDialogOK, 2, 2},
      {"turning them off keeps the stock's tray", 3, 2, "pick \"Off\"\nclick \"OK\"\n",
       kSeparatorsDialogOK, 1, 2},
      {"a tray the printer lacks becomes the one shown", 2, 5, "click \"OK\"\n",
       kSeparatorsDialogOK, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(c.type, c.source, c.script), noErr);
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(type_, c.wantType);
    EXPECT_EQ(stock_.source(), c.wantSource);
  }
}

TEST_F(SeparatorsDialogTest, DefaultsTurnSeparatorsOffOnTheFirstTray) {
  // Defaults only changes what the dialog shows: the second look is reset to Off and Tray 1, while
  // Cancel still leaves 3 and 100 in the values.
  ASSERT_EQ(Run(kSeparatorsPrinted, 100, "click \"Defaults\"\nclick \"Cancel\"\n"), noErr);
  ASSERT_EQ(user_->looks.size(), 2u);
  EXPECT_EQ(user_->looks[0].choice, "Printed Separators");
  EXPECT_EQ(user_->looks[0].tray, "Bypass Tray");
  EXPECT_TRUE(user_->looks[0].trayEnabled);
  EXPECT_EQ(user_->looks[0].picture, "Paper_TransparencySeparators_PrntdSeps-White.gif");
  const Look& reset = user_->looks[1];
  EXPECT_EQ(reset.choice, "Off");
  EXPECT_EQ(reset.tray, "Tray 1");
  EXPECT_FALSE(reset.trayEnabled);
  EXPECT_EQ(reset.picture, "Paper_TransparencySeparators_NoSeps.gif");
  EXPECT_EQ(result_, kSeparatorsDialogCancel);
  EXPECT_EQ(type_, kSeparatorsPrinted);
  EXPECT_EQ(stock_.source(), 100);
}

TEST_F(SeparatorsDialogTest, LabelsButtonsAndHelpComeFromTheBundle) {
  ASSERT_EQ(toolkit::RegisterHelpBook(FeaturesBundle()), noErr);
  std::map<std::int32_t, std::string> texts;
  // The texts are copied while the window exists. The hook runs before both actions, so the second
  // pass overwrites the first with the strings shown then.
  auto read = [&](toolkit::Window& window) {
    for (std::int32_t id :
         {kSeparatorsChoiceLabelID, kSeparatorsTrayLabelID, kSeparatorsNoteID,
          kSeparatorsOKButtonID, kSeparatorsCancelButtonID, kSeparatorsDefaultsButtonID}) {
      toolkit::View* v = nullptr;
      ASSERT_EQ(toolkit::FindViewByID(&window, {kSeparatorsSignature, id}, &v), noErr) << id;
      // A static text carries its words as text, a button as its title, so the view's kind decides
      // which is read.
      texts[id] = v->kind() == toolkit::ViewKind::kStaticText ? v->text() : v->title();
    }
  };
  // The help button is addressed by signature and number instead of a title. It leaves the dialog
  // open, so the script still needs Cancel to end it.
  ASSERT_EQ(Run(kSeparatorsNone, kUnset, "click 'OSep'/10\nclick \"Cancel\"\n", read), noErr);
  const std::map<std::int32_t, const char*> keys = {
      {kSeparatorsChoiceLabelID, "Transparency Separator Option Label"},
      {kSeparatorsTrayLabelID, "Transparency Separator Source Label"},
      {kSeparatorsNoteID, "Transparency Separator Note"},
      {kSeparatorsOKButtonID, "OK Command"},
      {kSeparatorsCancelButtonID, "Cancel Command"},
      {kSeparatorsDefaultsButtonID, "Defaults"}};
  for (const auto& [id, key] : keys) {
    SCOPED_TRACE(key);
    EXPECT_NE(LocalizedText(FeaturesBundle(), key), kStringNotFound);
    EXPECT_EQ(texts[id], LocalizedText(FeaturesBundle(), key));
  }

  const auto& help = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, kSeparatorsHelpPage);
  ASSERT_FALSE(help[0].folder.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(help[0].folder + "/" + help[0].page))
      << "the help page is in the bundle";
}

// The trays are offered as the printer's constraints allow them; the choices always are.
TEST_F(SeparatorsDialogTest, ConstraintsLimitTheTraysOnly) {
  // The input slot stands on its default, Tray1, which by the constraints rules out Tray1 as
  // separator source and Printed as separator choice. Each pair is written in both directions.
  ppd_testing::InlinePPDFile ppd(ppd_testing::InlinePPD(
      "*OpenUI *InputSlot/Paper Source: PickOne\n*DefaultInputSlot: Tray1\n"
      "*InputSlot Tray1/Tray 1: \"\"\n*InputSlot Tray2/Tray 2: \"\"\n*CloseUI: *InputSlot\n"
      "*OpenUI *OBSlipSheetPrint/Separators: PickOne\n*DefaultOBSlipSheetPrint: None\n"
      "*OBSlipSheetPrint None/Off: \"\"\n*OBSlipSheetPrint Blank/Blank: \"\"\n"
      "*OBSlipSheetPrint Printed/Printed: \"\"\n*CloseUI: *OBSlipSheetPrint\n"
      "*OpenUI *OBSlipSheetSource/Separator Source: PickOne\n*DefaultOBSlipSheetSource: Tray2\n"
      "*OBSlipSheetSource Tray1/Tray 1: \"\"\n*OBSlipSheetSource Tray2/Tray 2: \"\"\n"
      "*OBSlipSheetSource Bypass/Bypass: \"\"\n*CloseUI: *OBSlipSheetSource\n"
      "*% The job's own tray cannot also feed separators, nor print them.\n"
      "*UIConstraints: *InputSlot Tray1 *OBSlipSheetSource Tray1\n"
      "*UIConstraints: *OBSlipSheetSource Tray1 *InputSlot Tray1\n"
      "*UIConstraints: *InputSlot Tray1 *OBSlipSheetPrint Printed\n"
      "*UIConstraints: *OBSlipSheetPrint Printed *InputSlot Tray1\n"));
  UsePrinter(ppd.path());
  ASSERT_EQ(Run(kSeparatorsBlank, 2, "click \"OK\"\n"), noErr);
  ASSERT_EQ(user_->looks.size(), 1u);
  // Printed is offered although the input slot's Tray1 excludes it; the trays follow the
  // constraints, so Tray 1 is gone from their list.
  EXPECT_EQ(user_->looks[0].choices, (std::vector<std::string>{"Off", "Blank", "Printed"}));
  EXPECT_EQ(user_->looks[0].trays, (std::vector<std::string>{"Tray 2", "Bypass"}));
  EXPECT_EQ(stock_.source(), 2);
}

// Regression: empty popups once handed back 0 for the choice and Auto for the tray.
TEST_F(SeparatorsDialogTest, APrinterWithoutSeparatorsKeepsTheValuesOnOK) {
  ppd_testing::InlinePPDFile ppd(
      ppd_testing::InlinePPD("*OpenUI *InputSlot/Paper Source: PickOne\n*DefaultInputSlot: Tray1\n"
                             "*InputSlot Tray1/Tray 1: \"\"\n*CloseUI: *InputSlot\n"));
  UsePrinter(ppd.path());
  // The capture has to begin before the dialog runs, since the messages come during that call.
  // Each of the two missing options is told once, the choice before the tray.
  ppd_testing::DiagnosticCapture diagnostics;
  ASSERT_EQ(Run(kSeparatorsPrinted, 2, "click \"OK\"\n"), noErr);
  EXPECT_EQ(diagnostics.text(),
            "Expected PPD option not found: OBSlipSheetPrint\n"
            "Expected PPD option not found: OBSlipSheetSource\n");
  ASSERT_EQ(user_->looks.size(), 1u);
  EXPECT_TRUE(user_->looks[0].choices.empty());
  EXPECT_EQ(user_->looks[0].picture, "Paper_TransparencySeparators_PrntdSeps-White.gif");
  EXPECT_EQ(result_, kSeparatorsDialogOK);
  // An empty popup must not be read back on OK: type 3 and tray 2 stay as they went in.
  EXPECT_EQ(type_, kSeparatorsPrinted);
  EXPECT_EQ(stock_.source(), 2);
}

TEST_F(SeparatorsDialogTest, AWindowThatCannotBeLoadedChangesNothing) {
  testing_support::TempDir folder;
  const std::string bundlePath = folder / "broken.plugin";
  testing_support::WriteText(bundlePath + "/Contents/Info.plist",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                             "<dict><key>CFBundleIdentifier</key><string>test.broken</string>"
                             "</dict></plist>\n");
  std::string error;
  cf::Ref<cf::Bundle> bundle = cf::Bundle::Create(bundlePath, &error);
  ASSERT_TRUE(bundle) << error;
  std::int32_t type = kSeparatorsBlank;
  Stock stock;
  stock.setSource(3);
  std::int16_t result = 0;
  {
    ppd_testing::DiagnosticCapture quiet;
    EXPECT_EQ(RunModalSeparatorsDialog(bundle.get(), &type, &stock, &result),
              toolkit::kLayoutFileNotFoundErr);
    // A layout without the window.
    testing_support::WriteText(bundlePath + "/Contents/Resources/Separators.json",
                               "{\"windows\": {\"Other\": {\"bounds\": [0, 0, 10, 10]}}}");
    // The same bundle is used again, now with a layout file that lacks the window, so the error
    // moves from a missing file to a missing object.
    EXPECT_EQ(RunModalSeparatorsDialog(bundle.get(), &type, &stock, &result),
              toolkit::kLayoutObjectNotFoundErr);
    EXPECT_NE(quiet.text(), "");
  }
  // A dialog that never opened reports cancel, so a caller looking only at the result keeps its
  // values.
  EXPECT_EQ(result, kSeparatorsDialogCancel);
  EXPECT_EQ(type, kSeparatorsBlank);
  EXPECT_EQ(stock.source(), 3);
  EXPECT_TRUE(toolkit::Application::Get().windows().empty());

  // Each of the four arguments is null in turn while the other three are given, so the status can
  // only come from the missing one.
  EXPECT_EQ(RunModalSeparatorsDialog(nullptr, &type, &stock, &result), paramErr);
  EXPECT_EQ(RunModalSeparatorsDialog(FeaturesBundle(), nullptr, &stock, &result), paramErr);
  EXPECT_EQ(RunModalSeparatorsDialog(FeaturesBundle(), &type, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalSeparatorsDialog(FeaturesBundle(), &type, &stock, nullptr), paramErr);
}

}  // namespace
