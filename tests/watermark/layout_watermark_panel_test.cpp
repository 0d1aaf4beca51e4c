// The Layout/Watermark panel of the shipped bundle, called through its entry point as the
// shell calls it, in a dialog window of the test's own with a store of the test's own:
// what it reads and writes, the menu it builds from the store, the store edits, the
// booklet picture and the preview.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/plugin_loader.h"
#include "platform/cf/diagnostics.h"
#include "platform/graphics/pdf_document.h"
#include "platform/print/session.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "tests/imageoptions/panel_dialog.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"
#include "watermark/booklet_dialog.h"
#include "watermark/layout_watermark_panel.h"
#include "watermark/watermark_list.h"
#include "watermark/watermark_store.h"

namespace {

namespace fs = std::filesystem;

// The braces zero the record first, so fields not set here, such as the offsets and the file path,
// stay zero or empty. Only blue and alpha are raised, which makes the text opaque blue before the
// density is applied.
WatermarkData Text(const char* text, const char* font = "DejaVuSans") {
  WatermarkData w{};
  SetWatermarkField(w.textString, text);
  SetWatermarkField(w.fontName, font);
  w.fontSize = 48;
  w.angle = 30;
  w.density = 50;
  w.scale = 100;
  w.wellColorBlue = w.wellColorAlpha = 1;
  w.isText = 1;
  return w;
}

// A picture record leaves isText at 0 and the text empty. Its name in the store and the menu is
// the last part of the path, so kPicture is picked as "BookletCreation_Booklet-Fold-Staple.gif".
WatermarkData Picture(const std::string& path) {
  WatermarkData w{};
  SetWatermarkField(w.filename, fs::path(path).filename().string());
  SetWatermarkField(w.filePath, path);
  w.scale = 100;
  return w;
}

// A picture of the bundle, 64 by 64 pixels.
const std::string kPicture = std::string(OMBREL_BUILD_DIR) +
                             "/plugins/ombrelfeatures.plugin/Contents/Resources/"
                             "BookletCreation_Booklet-Fold-Staple.gif";

// The returned reference owns the string. Callers may pass Str(...).get() straight into a call
// because the temporary lives until the end of that full expression; the bare pointer must not be
// kept longer.
cf::Ref<cf::String> Str(std::string_view s) {
  return cf::String::Create(s);
}

// The panel in the shell of the shipped bundle, shown through the shell's panel popup.
class Panel : public panel_testing::PanelDialog {
 protected:
  // The base class goes first because dir_ is inherited from it. The support folder and its
  // environment variable must be in place before anything touches the store, so Store and Open are
  // called only after this.
  void SetUp() override {
    PanelDialog::SetUp();
    support_ = dir_ / "support";
    fs::create_directories(support_);
    setenv("OMBREL_SUPPORT_DIR", support_.c_str(), 1);
    // The call hands back the sink that was installed before, and TearDown restores it. The lambda
    // captures this fixture, so it must not stay installed after the fixture is gone.
    sink_ = cf::SetDiagnosticSink([this](std::string_view line) { said_ += line; });
  }
  // The base class is torn down while the sink and the scripted user still exist, then the shared
  // state is put back. The application object is one for the whole process, so an event source or
  // a recorded alert left here would reach the next test.
  void TearDown() override {
    PanelDialog::TearDown();
    state_ = nullptr;
    cf::SetDiagnosticSink(sink_);
    toolkit::Application::Get().setEventSource(nullptr);
    toolkit::Application::Get().clearRecords();
    unsetenv("OMBREL_SUPPORT_DIR");
  }
  // Shows the panel; its state is found through the preview.
  void Open() {
    // A fatal assertion in a helper only returns from that helper. Wrapping each helper call in
    // ASSERT_NO_FATAL_FAILURE is what stops the caller too, and Open's own callers need the same
    // wrapping.
    ASSERT_NO_FATAL_FAILURE(ShowPanel("Layout/Watermark"));
    toolkit::View* preview = Find(kBookletWatermarkSignature, kWatermarkPreviewID);
    ASSERT_TRUE(preview);
    // The panel keeps the pointer to its context as a property of the preview view. Reading it
    // gives the test the live state, not a copy, so later picks and reads show through State().
    ASSERT_EQ(
        preview->getPropertyValue(kBookletWatermarkSignature, kBookletWatermarkStateTag, &state_),
        noErr);
    ASSERT_TRUE(State().watermarkPopup);
  }
  // There is no null check: State() and Menu() may be used only after Open has succeeded, and not
  // again after TearDown or Again until the next Open.
  BookletWatermarkContext& State() { return *state_; }
  toolkit::Menu& Menu() { return *State().watermarkPopup->menu(); }
  // Gives each case of a loop a new fixture within one test. The framework's own final TearDown
  // matches the last SetUp made here. Cases that depend on the built-in watermarks also remove the
  // store's folder themselves.
  void Again() {
    TearDown();
    SetUp();
  }

  // Each record is saved first and the list of names last, in the order given, which is the order
  // of the menu. A store filled this way before Open keeps the three built-in watermarks from
  // appearing.
  void Store(const std::vector<WatermarkData>& records) {
    auto list = cf::MutableArray::Create();
    for (const WatermarkData& w : records) {
      ASSERT_EQ(saveWatermarkData(Str(kWatermarkStoreFile).get(), &w), noErr);
      list->append(Str(WatermarkName(w)).get());
    }
    ASSERT_EQ(saveWatermarkList(Str(kWatermarkStoreFile).get(), list.get()), noErr);
  }
  // Reads the list from the store on disk, not from the panel, so it shows what was really saved.
  // A list that cannot be loaded gives an empty vector, the same as an empty list.
  std::vector<std::string> StoredNames() {
    cf::Ref<cf::MutableArray> list;
    std::vector<std::string> names;
    if (loadWatermarkList(Str(kWatermarkStoreFile).get(), &list))
      for (cf::CFIndex i = 0; i < list->count(); ++i)
        names.push_back(list->at<cf::String>(i)->str());
    return names;
  }
  bool StoreHasFont(const char* name) {
    auto data = cf::MutableData::Create();
    return loadFontData(Str(kWatermarkStoreFile).get(), Str(name).get(), data.get());
  }
  // Menu items count from 1 and the vector from 0, so MenuTexts()[2] is item 3. A separator
  // becomes "-" so that a whole menu can be compared in one expectation.
  std::vector<std::string> MenuTexts() {
    std::vector<std::string> texts;
    for (std::uint16_t n = 1; n <= Menu().count(); ++n)
      texts.push_back(Menu().item(n)->separator ? "-" : Menu().itemText(n));
    return texts;
  }
  // findItemByText gives 0 when no item has the text, which is why item numbers starting at 1
  // matter here. An alert or editor opened by the choice runs inside this call, so its answers
  // must be set with Play beforehand.
  void Pick(const std::string& text) {
    const std::uint16_t n = Menu().findItemByText(text);
    ASSERT_NE(n, 0) << text;
    ASSERT_EQ(toolkit::ChooseMenuItem(State().watermarkPopup, n), noErr);
  }
  // An item of the submenu needs a path of two numbers: the place of "Options" in the main menu,
  // then the place of the wanted item inside the submenu.
  void PickOption(const std::string& text) {
    const std::uint16_t options = Menu().findItemByText("Options");
    ASSERT_NE(options, 0);
    const std::uint16_t n = Menu().submenu(options)->findItemByText(text);
    ASSERT_NE(n, 0) << text;
    const std::uint16_t path[] = {options, n};
    ASSERT_EQ(toolkit::ChooseMenuItemPath(State().watermarkPopup, path), noErr);
  }
  std::string TicketName() {
    const cf::String* name = nullptr;
    return Settings().getString(kWatermarkNameKey, &name) == noErr ? name->str() : "<none>";
  }
  // The start value of -999 keeps an absent key from passing for a written 0, which several tests
  // expect.
  std::int32_t Int(const char* key) {
    std::int32_t v = -999;
    (void)Settings().getSInt32(key, &v);
    return v;
  }
  void PutChoice(const char* keyword, const char* choice) {
    ASSERT_EQ(Settings().setPPDChoice(kClient, keyword, choice), noErr);
  }
  // The page of the preview document now in the panel's buffer.
  graphics::Size PreviewPage() {
    // Only the bytes up to written belong to the current document; the buffer can be larger. If
    // they do not parse, the size is 0 by 0 and the caller's comparison with the paper fails.
    const MemoryBuffer& b = State().previewBuffer;
    auto doc = graphics::PDFDocument::Create({b.bytes.get(), b.written});
    return doc ? doc->pageSize(1) : graphics::Size{};
  }
  // Answers the next alert with the button titled answer.
  void AnswerAlertWith(const std::string& answer) { Play("answer \"" + answer + "\"\n"); }
  // The user's next actions, in the dialogs the panel opens.
  void Play(const std::string& script) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(script, "user.txt", {}, &actions, &error), noErr) << error;
    // The application is given a bare pointer while user_ owns the player, so the player has to
    // stay alive until the picks that use it are over. Each Play replaces the script before it,
    // along with any actions left in it.
    user_ = std::make_unique<toolkit::ScriptedUser>("user.txt", std::move(actions));
    toolkit::Application::Get().setEventSource(user_.get());
  }

  std::string support_;
  // Borrowed from the panel, never freed here; null until Open and again after TearDown.
  BookletWatermarkContext* state_ = nullptr;
  std::unique_ptr<toolkit::ScriptedUser> user_;
  cf::DiagnosticSink sink_;
  std::string said_;
};

// With no store on disk the panel creates one. The test checks three results of that: the names
// saved, the menu built from them, and the commands that stay disabled while "None" is selected.
TEST_F(Panel, AFirstRunShowsAndStoresTheThreeBuiltInWatermarks) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Draft", "Confidential", "Copy"}));
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"None", "Draft", "Confidential", "Copy", "-",
                                                   "Options", "New...", "Edit...", "Delete"}));
  // Item n + 2 carries list index n; the popup's maximum is the item count.
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Menu().itemRefCon(static_cast<std::uint16_t>(i + 2)), i);
  // "None", three names, one separator and the four entries from "Options" to "Delete" make 9.
  EXPECT_EQ(State().watermarkPopup->maximum(), 9);
  EXPECT_FALSE(Menu().isItemEnabled(Menu().findItemByText("Edit...")));
  EXPECT_FALSE(Menu().isItemEnabled(Menu().findItemByText("Delete")));
  EXPECT_FALSE(State().pageBordersPopup->isLatentlyEnabled()) << "no BookletLayout: booklet off";
  EXPECT_EQ(State().bookletLayout, 2);
}

TEST_F(Panel, ATextWatermarkWritesItsNameAndStoresItsFontOnce) {
  ASSERT_NO_FATAL_FAILURE(Store({Text("Sample"), Picture(kPicture)}));
  ASSERT_NO_FATAL_FAILURE(Open());
  // The picture is written before the text on purpose. Once the text watermark has stored its
  // font, the check that a picture stores none could no longer tell the two apart.
  ASSERT_NO_FATAL_FAILURE(Pick("BookletCreation_Booklet-Fold-Staple.gif"));
  Write();
  EXPECT_EQ(TicketName(), "BookletCreation_Booklet-Fold-Staple.gif");
  EXPECT_FALSE(StoreHasFont("DejaVuSans")) << "a picture needs no font";

  ASSERT_NO_FATAL_FAILURE(Pick("Sample"));
  EXPECT_TRUE(Menu().isItemEnabled(Menu().findItemByText("Delete")));
  Write();
  EXPECT_EQ(TicketName(), "Sample");
  // No option has been picked, so these are the defaults: 2 is blend, and 0 means the watermark
  // goes on all pages.
  EXPECT_EQ(Int(kWatermarkOptionKey), 2);
  EXPECT_EQ(Int(kWatermarkFirstPageOnlyKey), 0);
  EXPECT_TRUE(StoreHasFont("DejaVuSans"));

  // A second write finds the same font file stored: the store is not written again.
  const auto path = support_ + "/Ombrel/" + kWatermarkStoreFile;
  // Both the time and the size are compared, since writing the same content again would leave the
  // size as it is and show only in the time.
  const auto before = fs::last_write_time(path);
  const auto size = fs::file_size(path);
  Write();
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(fs::file_size(path), size);
}

// "None" is item 1, so the three records are items 2 to 4 and "SAMPLE" must select item 3. The
// match is placed in the middle so that falling back to the first or last entry would fail. The
// write then puts the store's spelling in the ticket.
TEST_F(Panel, TheTicketsNameSelectsItsEntryWithoutRegardToCase) {
  ASSERT_NO_FATAL_FAILURE(Store({Text("Draft"), Text("Sample"), Text("Final")}));
  ASSERT_EQ(Settings().setString(kClient, kWatermarkNameKey, "SAMPLE", false), noErr);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(State().watermarkItem, 3);
  EXPECT_EQ(State().watermarkPopup->value(), 3);
  Write();
  EXPECT_EQ(TicketName(), "Sample");
}

// The read before the first Open has no menu to match the name in; the write that follows
// used to drop the ticket's watermark.
TEST_F(Panel, AWriteBeforeTheFirstOpenKeepsTheTicketsWatermark) {
  ASSERT_EQ(Settings().setString(kClient, kWatermarkNameKey, "Copy", false), noErr);
  // Only Initialize runs here, so state_ is still null and the check after the write goes to the
  // ticket instead of the panel's state.
  ASSERT_NO_FATAL_FAILURE(Initialize());
  Write();
  EXPECT_EQ(TicketName(), "Copy");
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Menu().itemText(static_cast<std::uint16_t>(State().watermarkItem)), "Copy");
}

// The first half picks options and looks at the ticket; the second changes the ticket and looks at
// the state and the check marks.
TEST_F(Panel, FirstPageOnlyBothWays) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("Draft"));
  ASSERT_NO_FATAL_FAILURE(PickOption("Print on Page 1 Only"));
  ASSERT_NO_FATAL_FAILURE(PickOption("Foreground"));
  EXPECT_EQ(Menu().itemText(static_cast<std::uint16_t>(State().watermarkPopup->value())), "Draft")
      << "the popup keeps showing the watermark";
  Write();
  EXPECT_EQ(Int(kWatermarkFirstPageOnlyKey), 1);
  EXPECT_EQ(Int(kWatermarkOptionKey), 3);
  EXPECT_EQ(TicketName(), "Draft");

  // The value 7 shows that a nonzero flag other than 1 also means the first page only. The ticket
  // changes behind the panel's back, so Read must run before the state is checked.
  ASSERT_EQ(Settings().setSInt32(kClient, kWatermarkFirstPageOnlyKey, 7, false), noErr);
  ASSERT_EQ(Settings().releaseItem(kWatermarkOptionKey), noErr);
  Read();
  EXPECT_EQ(State().watermarkPages, 5);
  EXPECT_EQ(State().watermarkOption, 2) << "a missing Option reads as blend";
  toolkit::Menu* options = Menu().submenu(Menu().findItemByText("Options"));
  EXPECT_TRUE(options->isItemChecked(options->findItemByText("Print on Page 1 Only")));
  EXPECT_FALSE(options->isItemChecked(options->findItemByText("Print on All Pages")));
  EXPECT_TRUE(options->isItemChecked(options->findItemByText("Blend")));
}

TEST_F(Panel, BookletRules) {
  struct Case {
    const char* name;
    bool booklet;
    const char* fold;        // OBFold choice in the ticket
    std::int32_t finishing;  // FinishingOptions before, or -1 for none
    bool stock;              // a job-level stock in the ticket
    const char* picture;
    std::int32_t finishingWritten;
  };
  // The finishing value written follows the fold alone: both folds give 24 and "None" gives 0,
  // with booklet on or off. In the second case a 24 already in the ticket must be overwritten with
  // 0, not just left alone.
  const Case cases[] = {
      {"fold with booklet off", false, "BiFold", -1, false, "BookletCreation_Fold.gif", 24},
      {"no fold leaves 24 behind", false, "None", 24, false, "BookletCreation_None.gif", 0},
      {"booklet with fold and staple", true, "BiFoldStaple", -1, true,
       "BookletCreation_Booklet-Fold-Staple.gif", 24},
      {"booklet with a stock", true, "None", -1, true, "BookletCreation_Booklet.gif", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    // The key is set only for booklet cases, so the others also cover a ticket that lacks it.
    // Later the write must store an explicit false for them.
    if (c.booklet)
      ASSERT_EQ(Settings().setBoolean(kClient, "com.ombrel.print.BookletLayout", true, false),
                noErr);
    ASSERT_NO_FATAL_FAILURE(PutChoice("OBFold", c.fold));
    if (c.finishing >= 0)
      ASSERT_EQ(
          Settings().setSInt32(kClient, "com.ombrel.print.FinishingOptions", c.finishing, false),
          noErr);
    if (c.stock) {
      // The stock is given a Size so that the check after the write can see it being removed.
      auto stock = cf::MutableDictionary::Create();
      long size = 5;
      stock->set("Size", cf::Number::Create(cf::kCFNumberCFIndexType, &size).get());
      ASSERT_EQ(Settings().setValue(kClient, "com.ombrel.print.JobLevelStock", stock.get(), false),
                noErr);
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(State().pageBordersPopup->isLatentlyEnabled(), c.booklet);
    // The parameters are filled from the panel's state, so the picture name also proves that fold
    // and layout were read correctly from the ticket.
    BookletCreationParams p;
    p.fold = State().fold;
    p.bookletLayout = State().bookletLayout;
    p.drawOutlines = State().drawOutlines;
    EXPECT_EQ(BookletPictureName(p), c.picture);
    Write();
    EXPECT_EQ(Int("com.ombrel.print.FinishingOptions"), c.finishingWritten);
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails the
    // comparison.
    bool on = !c.booklet;
    EXPECT_EQ(Settings().getBoolean("com.ombrel.print.BookletLayout", &on), noErr);
    EXPECT_EQ(on, c.booklet);
    const cf::Dictionary* stock = nullptr;
    if (c.booklet) {
      EXPECT_EQ(Int("com.ombrel.print.Gutter"), 24);
      long duplex = 0;
      const cf::Number* n = nullptr;
      ASSERT_EQ(Settings().getNumber("com.apple.print.PrintSettings.PMDuplexing", &n), noErr);
      duplex = static_cast<long>(*n->int64Value());
      // In the print settings 3 is two-sided with tumble. The PPD choice checked next has to say
      // the same, "DuplexTumble", because both places describe the one duplex mode.
      EXPECT_EQ(duplex, 3);
      const cf::Dictionary* ppd = nullptr;
      ASSERT_EQ(Settings().getPPDDict(&ppd), noErr);
      EXPECT_EQ(ppd->get<cf::String>("Duplex")->str(), "DuplexTumble");
      // Without a job-level stock neither its size nor the force flag is written.
      EXPECT_EQ(Settings().containsItem("com.ombrel.print.BookletForceNewSize"), c.stock);
      if (c.stock) {
        ASSERT_EQ(Settings().getDictionary("com.ombrel.print.JobLevelStock", &stock), noErr);
        EXPECT_FALSE(stock->contains("Size")) << "no new size: the stock keeps the job's";
      } else {
        EXPECT_FALSE(Settings().containsItem("com.ombrel.print.JobLevelStock"));
      }
    }
  }
}

TEST_F(Panel, ThePreviewIsTheJobsPaperTurnedAsThePageFormatSays) {
  struct Case {
    std::int32_t orientation;
    double width, height;
  };
  // The values are portrait, landscape, reverse portrait and reverse landscape. Letter paper is
  // 612 by 792 points; the two landscape values swap width and height, and the reverse ones keep
  // the shape of their plain form.
  for (const Case& c :
       {Case{1, 612, 792}, Case{2, 792, 612}, Case{3, 612, 792}, Case{4, 792, 612}}) {
    SCOPED_TRACE(c.orientation);
    Again();
    ASSERT_EQ(session_->ticket(print::kPMPageFormatTicketName)
                  ->setSInt32("com.apple.print", print::kPMOrientationKey, c.orientation, false),
              noErr);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Pick("Draft"));
    const graphics::Size page = PreviewPage();
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    // Drawn into the window, the page keeps its shape.
    auto picture = graphics::Context::CreateBitmap(
        static_cast<int>(toolkit::WindowImageSize(*window_).width),
        static_cast<int>(toolkit::WindowImageSize(*window_).height));
    toolkit::DrawWindow(*window_, *picture);
    // previewPage is where the page lies in the drawn window, so it is read after DrawWindow. The
    // height is checked before it is used as a divisor.
    const graphics::Rect drawn = State().previewPage;
    ASSERT_GT(drawn.height, 0);
    EXPECT_NEAR(drawn.width / drawn.height, c.width / c.height, 0.01);
    // The media box is stroked in black, the watermark drawn inside it.
    const graphics::Color edge =
        picture->pixel(static_cast<int>(drawn.x), static_cast<int>(drawn.y + drawn.height / 2));
    // The sample is taken on the left edge at half height. The channels run from 0 to 1, so white
    // adds up to 3 and black to 0; 0.3 leaves room for a softened line.
    EXPECT_LT(edge.r + edge.g + edge.b, 0.3);
  }
}

// The same watermark is rendered twice with "None" in between. If the second document were added
// after the first, the length would grow and a second "%PDF" header would be found beyond the
// first byte.
TEST_F(Panel, TwoRenderingsLeaveOnlyTheSecondDocument) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("Confidential"));
  const std::size_t first = State().previewBuffer.written;
  ASSERT_NO_FATAL_FAILURE(Pick("None"));
  ASSERT_NO_FATAL_FAILURE(Pick("Confidential"));
  EXPECT_EQ(State().previewBuffer.written, first);
  const std::string bytes(reinterpret_cast<const char*>(State().previewBuffer.bytes.get()),
                          State().previewBuffer.written);
  EXPECT_EQ(bytes.find("%PDF"), 0u);
  EXPECT_EQ(bytes.find("%PDF", 1), std::string::npos);
}

TEST_F(Panel, DeleteAsksThenSelectsNoWatermarkAndTheNextWriteDropsTheName) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("Confidential"));
  // The answer is set before the pick because the alert waits inside it. With "No", the store
  // keeps its three names and item 3, "Confidential", stays selected.
  AnswerAlertWith("No");
  ASSERT_NO_FATAL_FAILURE(Pick("Delete"));
  EXPECT_EQ(StoredNames().size(), 3u);
  EXPECT_EQ(State().watermarkItem, 3);

  AnswerAlertWith("Yes");
  ASSERT_NO_FATAL_FAILURE(Pick("Delete"));
  const auto& alert = toolkit::Application::Get().alerts().back();
  EXPECT_EQ(alert.title, "Delete Watermark");
  EXPECT_NE(alert.message.find("“Confidential”"), std::string::npos) << alert.message;
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Draft", "Copy"}));
  EXPECT_EQ(State().watermarkItem, 1);
  EXPECT_EQ(State().watermarkPopup->value(), 1);
  EXPECT_EQ(MenuTexts()[2], "Copy");
  // With "Confidential" gone, "Copy" moves up to item 3 and must carry list index 1 in place of 2;
  // an old index would point past the shortened list.
  EXPECT_EQ(Menu().itemRefCon(3), 1u);
  // The name is put into the ticket again so that the write has something to remove. Otherwise a
  // write that did nothing would pass as well.
  ASSERT_EQ(Settings().setString(kClient, kWatermarkNameKey, "Confidential", false), noErr);
  Write();
  EXPECT_EQ(TicketName(), "<none>");
}

// The panel used to save its own list over the store, losing what others added meanwhile,
// and Edit reloaded the list without rebuilding the menu.
TEST_F(Panel, WatermarksAnotherProcessAddsMeanwhileAreKept) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("Copy"));
  // The child inherits the environment, so it opens the same store. It leaves through _exit, which
  // skips the test framework and the destructors it shares with the parent, and it reports its
  // result as the exit status because assertions made in it would be lost.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(AddWatermark(Str(kWatermarkStoreFile).get(), Text("Urgent"), nullptr) == noErr ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);

  // Edit reads the list again and builds the menu from it; the editor cancelled changes
  // nothing.
  Play("in \"Editor\": click \"Cancel\"\n");
  ASSERT_NO_FATAL_FAILURE(Pick("Edit..."));
  EXPECT_TRUE(user_->done());
  EXPECT_EQ(user_->failure(), "");
  EXPECT_EQ(MenuTexts(),
            (std::vector<std::string>{"None", "Draft", "Confidential", "Copy", "Urgent", "-",
                                      "Options", "New...", "Edit...", "Delete"}));
  // "Urgent" is item 5 and so has list index 3. "Copy" stays selected through the rebuild, which
  // matters because the Delete that follows acts on the selection.
  EXPECT_EQ(Menu().itemRefCon(5), 3u);
  EXPECT_EQ(Menu().itemText(static_cast<std::uint16_t>(State().watermarkItem)), "Copy");

  AnswerAlertWith("Yes");
  ASSERT_NO_FATAL_FAILURE(Pick("Delete"));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Draft", "Confidential", "Urgent"}));
  // New with the editor of this build leaves the store as it was.
  ASSERT_NO_FATAL_FAILURE(Pick("New..."));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Draft", "Confidential", "Urgent"}));
}

TEST_F(Panel, AFirstRecordThatIsGoneIsLeftOutOfTheMenu) {
  ASSERT_NO_FATAL_FAILURE(Store({Text("Sample")}));
  auto list = cf::MutableArray::Create();
  // No record is ever saved under "Vanished"; only the list names it. The menu leaves it out,
  // while the list on disk keeps both names.
  list->append(Str("Vanished").get());
  list->append(Str("Sample").get());
  ASSERT_EQ(saveWatermarkList(Str(kWatermarkStoreFile).get(), list.get()), noErr);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(MenuTexts()[1], "Sample");
  EXPECT_EQ(StoredNames().size(), 2u) << "the store is not changed";
}

// Screenshots for a person: the panel with a text and with a picture watermark, in the
// build folder.
TEST_F(Panel, ScreenshotsOfTheTextAndPictureWatermarks) {
  WatermarkData pic = Picture(kPicture);
  // At scale 100 a pixel covers one point, so 400 makes the 64 pixel picture 256 points wide,
  // large enough to see on the page.
  pic.scale = 400;
  WatermarkData text = Text("Internal Use");
  text.angle = 45;
  text.fontSize = 60;
  ASSERT_NO_FATAL_FAILURE(Store({text, pic}));
  ASSERT_NO_FATAL_FAILURE(Open());
  window_->show();
  for (const char* name : {"Internal Use", "BookletCreation_Booklet-Fold-Staple.gif"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(Pick(name));
    const std::string shot = std::string(OMBREL_BUILD_DIR) + "/layout-watermark-" +
                             (std::string(name) == "Internal Use" ? "text" : "picture") + ".png";
    ASSERT_EQ(toolkit::WriteWindowPNG(window_, shot), noErr);
    auto bitmap = graphics::Context::CreateBitmap(
        static_cast<int>(toolkit::WindowImageSize(*window_).width),
        static_cast<int>(toolkit::WindowImageSize(*window_).height));
    toolkit::DrawWindow(*window_, *bitmap);
    // Something other than white and black inside the page: the watermark.
    const graphics::Rect page = State().previewPage;
    int coloured = 0;
    // The margin of 6 pixels keeps the black line around the page out of the count.
    for (int y = static_cast<int>(page.y) + 6; y < static_cast<int>(page.bottom()) - 6; ++y)
      for (int x = static_cast<int>(page.x) + 6; x < static_cast<int>(page.right()) - 6; ++x) {
        const graphics::Color c = bitmap->pixel(x, y);
        // White adds up to 3, so anything a little darker counts, grey and black included.
        if (c.r + c.g + c.b < 2.9) ++coloured;
      }
    EXPECT_GT(coloured, 50);
  }
}

}  // namespace

namespace {

// New and Edit run the editor; OK saves through the store by name, Cancel changes nothing,
// and a name another watermark has already is refused.
TEST_F(Panel, NewAndEditSaveWhatTheEditorConfirms) {
  // Each script line is one user action in the editor. Typing adds to what a field holds: " 2"
  // turns "Copy" into "Copy 2", which is why a field is cleared first when its text is to be
  // replaced. "DRAFT" is refused beside "Draft", so names are compared without regard to case.
  struct Case {
    const char* name;
    const char* command;
    const char* select;  // the item chosen before the command, or null
    const char* script;
    std::vector<std::string> stored;
    const char* selected;
  } cases[] = {
      {"new",
       "New...",
       nullptr,
       "in \"Editor\": type \"Urgent\" into 'OWed'/3\nin \"Editor\": clear \"Angle:\"\n"
       "in \"Editor\": type \"10\" into \"Angle:\"\nin \"Editor\": click \"OK\"\n",
       {"Draft", "Confidential", "Copy", "Urgent"},
       "Urgent"},
      {"new, cancelled",
       "New...",
       nullptr,
       "in \"Editor\": type \"Urgent\" into 'OWed'/3\nin \"Editor\": click \"Cancel\"\n",
       {"Draft", "Confidential", "Copy"},
       "None"},
      {"new with a name that is taken",
       "New...",
       nullptr,
       "in \"Editor\": type \"DRAFT\" into 'OWed'/3\nin \"Editor\": click \"OK\"\n"
       "answer \"OK\"\n",  // the notice that the name is taken
       {"Draft", "Confidential", "Copy"},
       "None"},
      {"edit renames in place",
       "Edit...",
       "Copy",
       "in \"Editor\": type \" 2\" into 'OWed'/3\nin \"Editor\": click \"OK\"\n",
       {"Draft", "Confidential", "Copy 2"},
       "Copy 2"},
      {"edit to another's name",
       "Edit...",
       "Copy",
       "in \"Editor\": clear 'OWed'/3\nin \"Editor\": type \"Draft\" into 'OWed'/3\n"
       "in \"Editor\": click \"OK\"\nanswer \"OK\"\n",
       {"Draft", "Confidential", "Copy"},
       "Copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Again();
    // This must happen between SetUp and Open, because the panel fills an absent store with the
    // built-in three when it opens.
    fs::remove_all(fs::path(support_) / "Ombrel");  // the built-in three again
    ASSERT_NO_FATAL_FAILURE(Open());
    if (c.select) ASSERT_NO_FATAL_FAILURE(Pick(c.select));
    Play(c.script);
    ASSERT_NO_FATAL_FAILURE(Pick(c.command));
    // An unused action would leave the script unfinished, so this also proves that the notice
    // about a taken name appeared in the cases that answer it.
    EXPECT_TRUE(user_->done());
    EXPECT_EQ(user_->failure(), "");
    EXPECT_EQ(StoredNames(), c.stored);
    EXPECT_EQ(Menu().itemText(static_cast<std::uint16_t>(State().watermarkItem)), c.selected);
  }
  // The new record went into the store as the editor left it.
  Again();
  fs::remove_all(fs::path(support_) / "Ombrel");
  ASSERT_NO_FATAL_FAILURE(Open());
  Play(cases[0].script);
  ASSERT_NO_FATAL_FAILURE(Pick("New..."));
  WatermarkData stored{};
  ASSERT_TRUE(loadWatermarkData(Str(kWatermarkStoreFile).get(), Str("Urgent").get(), &stored));
  // The script sets only the name and the angle. The font and density checked next are therefore
  // the editor's own defaults for a new watermark.
  EXPECT_EQ(stored.angle, 10);
  EXPECT_EQ(WatermarkField(stored.fontName), "ArialMT");
  EXPECT_EQ(stored.density, 25);
}

// The shipped layout, strings, pictures and help page agree with what the panel looks up.
TEST(PanelResources, EveryViewKeyPictureAndPageThePanelNamesIsShipped) {
  std::string error;
  auto bundle =
      cf::Bundle::Create(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
  ASSERT_TRUE(bundle) << error;
  toolkit::LayoutRef layout;
  ASSERT_EQ(
      toolkit::CreateLayoutReferenceWithBundle(bundle.get(), kBookletWatermarkLayout, &layout),
      noErr);
  toolkit::Window* window = nullptr;
  // The test owns this window and disposes of it after the loop. The loop uses EXPECT, so one
  // absent view neither hides the others nor skips the disposal.
  ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, kBookletWatermarkWindow, &window), noErr);
  for (std::int32_t id :
       {kBookletWatermarkPaneID, kBookletLayoutLabelID, kBookletLayoutPopupID, kPageBordersPopupID,
        kBookletOptionsButtonID, kBookletPictureViewID, kWatermarkLabelID, kWatermarkPopupID,
        kWatermarkPreviewID, kBackgroundFormsLabelID, kBackgroundFormsPopupID}) {
    toolkit::View* view = nullptr;
    EXPECT_EQ(toolkit::FindViewByID(window, {kBookletWatermarkSignature, id}, &view), noErr) << id;
  }
  toolkit::DisposeWindow(window);

  // Keys are looked up letter for letter, so each one here has to be spelled exactly as in the
  // strings table.
  for (const char* key : {"BookletWatermarkPanelTitle",
                          "Booklet Layout:",
                          "Booklet Options... Title",
                          "Watermark Title",
                          "Background Forms Title",
                          "Delete Watermark Header",
                          "Delete Watermark Message",
                          "Yes Command",
                          "No Command",
                          "Watermark Editor",
                          "DraftWatermark",
                          "ConfidentialWatermark",
                          "CopyWatermark",
                          "Enabled",
                          "Disabled",
                          "No Page Borders",
                          "Draw Page Borders",
                          "NoWatermark",
                          "Options",
                          "New...",
                          "Edit...",
                          "Delete",
                          "WatermarkBackground",
                          "WatermarkBlend",
                          "WatermarkForeground",
                          "WatermarkPrintOnAllPages",
                          "WatermarmPrintOnPage1Only"}) {
    // The default "<missing>" is what an absent key returns, which keeps it apart from a key whose
    // text is merely unusual.
    const auto text = bundle->copyLocalizedString(key, "<missing>", "");
    EXPECT_NE(text ? text->str() : "<missing>", "<missing>") << key;
  }
  // "%@" is the place where the watermark's name goes into the question. Without it the alert
  // could not say what is about to be deleted.
  EXPECT_NE(bundle->copyLocalizedString("Delete Watermark Message", "", "")->str().find("%@"),
            std::string::npos);

  const std::string resources = bundle->resourcesPath();
  // Outlines appear only in names that also contain "Booklet"; a plain fold has no such variant.
  for (const char* picture :
       {"BookletCreation_Booklet-Fold-Outlines.gif", "BookletCreation_Booklet-Fold.gif",
        "BookletCreation_Booklet-Fold-Staple-Outlines.gif",
        "BookletCreation_Booklet-Fold-Staple.gif", "BookletCreation_Booklet-Outlines.gif",
        "BookletCreation_Booklet.gif", "BookletCreation_Fold.gif",
        "BookletCreation_Fold-Staple.gif", "BookletCreation_None.gif"})
    EXPECT_TRUE(fs::is_regular_file(resources + "/" + picture)) << picture;
  EXPECT_TRUE(fs::is_regular_file(resources + "/Help/Layout_Watermark/m_layout_watermark.htm"));
  // The page must be linked from the help index as well as present on disk.
  EXPECT_NE(testing_support::ReadText(resources + "/Help/index.html")
                .find("Layout_Watermark/m_layout_watermark.htm"),
            std::string::npos);
}

}  // namespace
