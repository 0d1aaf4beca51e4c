// The cover sheet setup dialog played by a scripted user on the shipped bundle: what OK
// stores, what Cancel gives back, and the picture library that changes whatever the
// result, also while another process changes it.
#include "fax/cover_sheet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fax/cover_sheet_library.h"
#include "fax/fax_setup.h"
#include "platform/cf/plist.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/script.h"
#include "test_support.h"
#include "tests/stock/features_bundle.h"
#include "toolkit_fixture.h"
#include "vocabulary/setting_maps.h"

namespace {

// The returned reference owns the string. A pointer taken with S(...).get() is therefore good only
// until the end of the full expression that calls it.
cf::Ref<cf::String> S(std::string_view text) {
  return cf::String::Create(text);
}

// The record is zeroed first, so fields not set here hold no stray values. The tests create no
// file at the path, so they cover the library's records and names and not the drawing of an image.
WatermarkData Picture(std::string_view name) {
  WatermarkData w{};
  SetWatermarkField(w.filename, name);
  SetWatermarkField(w.filePath, "/nowhere/" + std::string(name));
  w.scale = 100;
  w.density = 40;
  return w;
}

// Reads the library afresh on every call, so a test sees what is stored at that moment and not a
// list the dialog still holds.
std::vector<std::string> LibraryNames() {
  std::vector<std::string> names;
  const auto list = CopyCoverSheetLibrary();
  for (cf::CFIndex i = 0; i < list->count(); ++i) names.push_back(list->at<cf::String>(i)->str());
  return names;
}

// Turns a whole property list into text so that two states of a dictionary can be compared in one
// check, with every key included. If serialising fails, the error text is returned and shows up in
// the failed comparison.
std::string Xml(const cf::Object* object) {
  std::string error;
  const auto xml = cf::PropertyListCreateXMLData(object, &error);
  return xml ? *xml : error;
}

// "(none)" stands for a key without a string, so the case tables can use the same word for a value
// that must be absent.
std::string Text(const cf::Dictionary* d, const char* key) {
  const cf::String* s = d->get<cf::String>(key);
  return s ? s->str() : "(none)";
}

// -1 marks a missing or unconvertible number. The tests here store 1, 2 or 3 under these keys, so
// it cannot be mistaken for a stored value.
long Number(const cf::Dictionary* d, const char* key) {
  const cf::Number* n = d->get<cf::Number>(key);
  return n && n->int64Value() ? static_cast<long>(*n->int64Value()) : -1;
}

FaxRecipientList ThreeRecipients() {
  FaxRecipientList list;
  for (const char* name : {"Ada", "Grace", "Edsger"}) {
    FaxRecipientRef r(new FaxRecipient(S(name).get(), S("").get(), S("5550100").get()));
    list.append(r.get());
  }
  return list;
}

// Each test gets a support folder and an address book path of its own, handed to the code under
// test through environment variables. The contacts file does not exist until WriteOwnCard makes
// it, so a test that skips that call runs without an own card.
class CoverSheetDialog : public ToolkitTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FeaturesBundle());
    std::filesystem::create_directories(dir_ / "support");
    // The last argument makes setenv replace a value inherited from the shell. A forked child
    // inherits the variable as well and so works on this same library.
    setenv("OMBREL_SUPPORT_DIR", (dir_ / "support").c_str(), 1);
    setenv("OMBREL_ADDRESS_BOOK", (dir_ / "contacts.vcf").c_str(), 1);
  }
  // Runs before the member dir_ is destroyed, so the variables are gone before the folder they
  // point to.
  void TearDown() override {
    unsetenv("OMBREL_SUPPORT_DIR");
    unsetenv("OMBREL_ADDRESS_BOOK");
    ToolkitTest::TearDown();
  }
  // Plays script into the dialog on options; every action must be used.
  std::int16_t Play(const std::string& script, cf::MutableDictionary* options,
                    std::int16_t* item = nullptr) {
    // The application object is shared by all runs, so its records are cleared first. What a test
    // reads from them after Play, such as the alerts, then belongs to this run.
    auto& app = toolkit::Application::Get();
    app.clearRecords();
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    // EXPECT is used throughout this method because the ASSERT macros return without a value,
    // which does not compile in a function that returns a result.
    EXPECT_EQ(toolkit::ParseScript(script, "cover.txt", {}, &actions, &error), noErr) << error;
    toolkit::ScriptedUser user("cover.txt", std::move(actions));
    app.setEventSource(&user);
    const FaxRecipientList recipients = ThreeRecipients();
    const auto notes = S("Please call back.");
    // Blocks until the script closes the dialog, then gives the number of the button: 1 for OK and
    // 2 for Cancel, as the tests below expect.
    const std::int16_t result =
        RunModalCoverSheetSetupDialog(FeaturesBundle(), &recipients, options, notes.get(), item);
    // Leftover actions mean the dialog closed earlier than the script expected. The failure text
    // covers the opposite case, an action that could not be carried out.
    EXPECT_TRUE(user.done()) << "actions left over";
    EXPECT_EQ(user.failure(), "");
    // The user is a local object while the application lives on, so the pointer must be taken back
    // before this method returns.
    app.setEventSource(nullptr);
    EXPECT_TRUE(app.windows().empty());
    return result;
  }

  // The user's own card: all of the sender but the fax number.
  void WriteOwnCard() {
    // The card has two numbers: 555 0101 is the preferred work number and 555 0102 the fax. A test
    // that types 555 0199 can thus tell whether the fax number came from the user or from the
    // card.
    testing_support::WriteText(dir_ / "contacts.vcf",
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mia Berg\r\nN:Berg;Mia;;;\r\n"
                               "ORG:Berg Design\r\nTEL;TYPE=work;PREF=1:555 0101\r\n"
                               "TEL;TYPE=work,fax:555 0102\r\nEMAIL:mia@berg.example\r\n"
                               "X-OMBREL-ME:TRUE\r\nEND:VCARD\r\n");
  }

  testing_support::TempDir dir_;
};

// Cancel must undo two kinds of change: what the user picked, and the sender fields the dialog
// filled in by itself when it opened. The library is outside that promise, so the deletion and the
// new picture remain.
TEST_F(CoverSheetDialog, CancelRestoresTheDictionaryWhileLibraryChangesStay) {
  WriteOwnCard();
  ASSERT_EQ(NewCoverSheetPicture(Picture("logo.png"), nullptr), noErr);
  // No sender yet: the dialog takes it from the own card as it opens.
  auto options = cf::MutableDictionary::Create();
  // Each starting value differs from what the script picks later: custom text (3) becomes all
  // recipients, and A4 (2) becomes US Letter. A setting that Cancel failed to restore would
  // therefore show in the comparison.
  options->set(kFaxCoverShowRecipientsProperty,
               cf::Number::CreateInteger(3, cf::kCFNumberLongType).get());
  options->set(kFaxCustomRecipientTextProperty, S("All branches").get());
  options->set(kFaxCoverShowWatermarkProperty, cf::kCFBooleanTrue);
  options->set(kFaxCoverWatermarkNameProperty, S("logo.png").get());
  options->set(kFaxCoverSizeProperty, cf::Number::CreateInteger(2, cf::kCFNumberLongType).get());
  // Taken after the last set and before the dialog opens, so it holds no sender keys. Any that
  // remained from the own card would make the texts differ.
  const std::string before = Xml(options.get());

  // Everything changed, a picture deleted and a new one made, then Cancel.
  const std::int16_t result = Play(
      "pick \"Hide Sender's Information\"\n"
      "pick \"Show All Recipients\"\n"
      "pick \"US Letter\"\n"
      "pick \"Delete\"\n"
      "answer \"Yes\"\n"
      "pick \"New…\"\n"
      "in \"Editor\": type \"URGENT\" into \"Text:\"\n"
      "in \"Editor\": click \"OK\"\n"
      "click \"Cancel\"\n",
      options.get());
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Xml(options.get()), before);
  // logo.png was deleted and stays deleted, although the restored dictionary still names it. The
  // new picture has no file name and is listed under its text.
  EXPECT_EQ(LibraryNames(), std::vector<std::string>{"URGENT"});
  const auto& alerts = toolkit::Application::Get().alerts();
  // Must stop the test on failure, because the next check indexes the first alert. The count also
  // shows that neither the new picture nor Cancel raised an alert.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message,
            "The image \"logo.png\" will be removed from the cover sheet images of this computer.");
}

TEST_F(CoverSheetDialog, OKStoresWhatTheControlsShowAndTheSenderFromTheOwnCard) {
  WriteOwnCard();
  ASSERT_EQ(NewCoverSheetPicture(Picture("logo.png"), nullptr), noErr);
  ASSERT_EQ(NewCoverSheetPicture(Picture("stamp.png"), nullptr), noErr);
  // The recipients are expected as the stored number: 1 hidden, 2 all, 3 custom text. The item is
  // the picture menu's position counted from 1, and the size is 1 for Letter and 2 for A4.
  struct Case {
    const char* name;
    const char* script;
    long showRecipients;
    const char* toLabel;
    const char* picture;
    std::int16_t item;
    long size;
  };
  // The "No Image" row is item 1, so with two pictures in the library logo.png is item 2 and
  // stamp.png item 3. The last case picks a picture and then takes it back, which must leave
  // neither its name nor its item number behind.
  const Case cases[] = {
      {"hidden recipients, the second picture, A4",
       "pick \"Hide Recipient's Information\"\npick \"stamp.png\"\npick \"A4\"\n"
       "type \"555 0199\" into \"Fax Number:\"\nclick \"OK\"\n",
       1, "(none)", "stamp.png", 3, 2},
      // New... is a command row: the picture stays the one chosen before it.
      {"custom text, a picture, then New... cancelled",
       "pick \"Show Custom Text\"\ntype \"Sales\" into 'LFcs'/3\npick \"logo.png\"\n"
       "pick \"New…\"\nin \"Editor\": click \"Cancel\"\n"
       "type \"555 0199\" into \"Fax Number:\"\nclick \"OK\"\n",
       3, "To:", "logo.png", 2, 1},
      {"no picture",
       "pick \"logo.png\"\npick \"No Image\"\ntype \"555 0199\" into \"Fax Number:\"\n"
       "click \"OK\"\n",
       2, "To:", "(none)", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dictionary for every case means there is no sender in it, so the dialog takes the own
    // card each time. Reusing one would carry the sender and the picture over from the case
    // before.
    auto options = cf::MutableDictionary::Create();
    // No case expects -1, so a dialog that leaves the item unwritten fails the check below.
    std::int16_t item = -1;
    ASSERT_EQ(Play(c.script, options.get(), &item), 1);
    EXPECT_EQ(Number(options.get(), kFaxCoverShowRecipientsProperty), c.showRecipients);
    EXPECT_EQ(Text(options.get(), kFaxLocalizedToLabelProperty), c.toLabel);
    EXPECT_EQ(Text(options.get(), kFaxCoverWatermarkNameProperty), c.picture);
    // The flag and the name have to agree: a stored name comes with true, and a missing name with
    // false.
    EXPECT_EQ(cf::IsTrue(options->get(kFaxCoverShowWatermarkProperty)),
              std::string(c.picture) != "(none)");
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(Number(options.get(), kFaxCoverSizeProperty), c.size);
    // The own card gives all but the fax number, which the user typed.
    EXPECT_EQ(Text(options.get(), kFaxSenderNameProperty), "Mia Berg");
    EXPECT_EQ(Text(options.get(), kFaxSenderOrganizationProperty), "Berg Design");
    EXPECT_EQ(Text(options.get(), kFaxSenderPhoneNumberProperty), "555 0101");
    EXPECT_EQ(Text(options.get(), kFaxSenderEmailAddressProperty), "mia@berg.example");
    EXPECT_EQ(Text(options.get(), kFaxSenderFaxNumberProperty), "555 0199");
    EXPECT_EQ(Text(options.get(), kFaxLocalizedFromLabelProperty), "From:");
  }
}

// The dialog holds a list that is out of date by the time the user deletes from it. Deleting must
// work on the library as stored, since writing the old list back would drop c.png.
TEST_F(CoverSheetDialog, APictureAnotherProcessAddsWhileOpenIsKeptWhenThisOneDeletesAnother) {
  ASSERT_EQ(NewCoverSheetPicture(Picture("a.png"), nullptr), noErr);
  ASSERT_EQ(NewCoverSheetPicture(Picture("b.png"), nullptr), noErr);
  auto& app = toolkit::Application::Get();
  bool added = false;
  app.setWindowObserver([&](toolkit::Window& window) {
    // The observer also sees windows other than the cover sheet's, and could see that one again.
    // The flag limits the outside change to a single time.
    if (added || window.name() != kCoverSheetWindow) return;
    added = true;
    // The dialog has read the library; another process adds to it now.
    const pid_t pid = fork();
    // _exit leaves the child at once, without destructors or exit handlers, so it neither removes
    // the temporary folder nor goes on running tests. Its exit code carries the result to the
    // parent.
    if (pid == 0) _exit(NewCoverSheetPicture(Picture("c.png"), nullptr) == noErr ? 0 : 1);
    int status = 0;
    // Waiting here ensures that c.png is stored before the dialog goes on to the script's delete.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
  auto options = cf::MutableDictionary::Create();
  // After the delete the menu shows the library as stored, c.png with it.
  ASSERT_EQ(Play("pick \"a.png\"\npick \"Delete\"\nanswer \"Yes\"\npick \"c.png\"\nclick \"OK\"\n",
                 options.get()),
            1);
  // Separates an observer that never ran from a real loss of the picture in the checks that
  // follow.
  ASSERT_TRUE(added);
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"b.png", "c.png"}));
  EXPECT_EQ(Text(options.get(), kFaxCoverWatermarkNameProperty), "c.png");
  WatermarkData c{};
  // Being listed is not enough: the record must load too. The 1 asks for it on Letter paper.
  EXPECT_TRUE(LoadCoverSheetPicture(S("c.png").get(), 1, &c));
}

// The inner dialog is closed with OK in both cases, so its choices reach the options. Only the way
// the outer setup closes decides whether they stay.
TEST_F(CoverSheetDialog, TheFaxSetupOpensItAndItsCancelGivesBackWhatItWrote) {
  struct Case {
    const char* name;
    const char* close;
    bool kept;
  };
  for (const Case& c :
       {Case{"OK", "click \"OK\"\n", true}, Case{"Cancel", "click \"Cancel\"\n", false}}) {
    SCOPED_TRACE(c.name);
    auto& app = toolkit::Application::Get();
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(
        toolkit::ParseScript(std::string("tab \"Cover Sheet\"\n"
                                         "pick \"Print a Cover Sheet…\" in \"Cover Sheet:\"\n"
                                         "click \"Cover Sheet Setup…\"\n"
                                         "in \"Cover\": pick \"Hide Recipient's Information\"\n"
                                         "in \"Cover\": pick \"A4\"\n"
                                         "in \"Cover\": click \"OK\"\n") +
                                 "in \"Setup\": " + c.close,
                             "setup.txt", {}, &actions, &error),
        noErr)
        << error;
    toolkit::ScriptedUser user("setup.txt", std::move(actions));
    app.setEventSource(&user);
    // Starts empty, so after the outer Cancel both keys must be missing again, which Number
    // reports as -1.
    auto options = cf::MutableDictionary::Create();
    FaxRecipientList recipients = ThreeRecipients();
    const std::int16_t result = RunModalLANFaxSetup(FeaturesBundle(), options.get(), &recipients);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(user.failure(), "");
    app.setEventSource(nullptr);
    // With OK the result is 1 and the stored values are 1 (hidden recipients) and 2 (A4). With
    // Cancel the result is 2 and nothing is stored.
    EXPECT_EQ(result, c.kept ? 1 : 2);
    EXPECT_EQ(Number(options.get(), kFaxCoverShowRecipientsProperty), c.kept ? 1 : -1);
    EXPECT_EQ(Number(options.get(), kFaxCoverSizeProperty), c.kept ? 2 : -1);
  }
}

// The window the dialog loads holds every view it looks up, each text it shows is in the
// "LANFax" table, and its help page is in the book.
TEST(CoverSheetResources, TheLayoutStringsAndHelpPageAgreeWithTheDialog) {
  ASSERT_TRUE(FeaturesBundle());
  toolkit::LayoutRef layout;
  ASSERT_EQ(toolkit::CreateLayoutReferenceWithBundle(FeaturesBundle(), "LANFAX", &layout), noErr);
  toolkit::Window* window = nullptr;
  ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, kCoverSheetWindow, &window), noErr);
  // Walks every number from the first label to the help button, so the identifiers must stay
  // consecutive. A view numbered outside this range would not be checked here.
  for (std::int32_t id = kCoverRecipientLabelID; id <= kCoverHelpID; ++id) {
    toolkit::View* view = nullptr;
    EXPECT_EQ(toolkit::FindViewByID(window, {kCoverSheetSignature, id}, &view), noErr) << id;
  }
  toolkit::DisposeWindow(window);
  toolkit::DisposeLayoutReference(&layout);

  std::vector<std::string> keys = {"Cover Sheet",
                                   "Recipient's Information:",
                                   "Sender's Information:",
                                   "Cover Sheet Image:",
                                   "Name:",
                                   "Fax Number:",
                                   "Organization:",
                                   "Telephone Number:",
                                   "E-mail Address:",
                                   "From Label",
                                   "Phone Label",
                                   "Fax Label",
                                   "To Label",
                                   "Notes Label",
                                   "Image Editor Title",
                                   "Delete Cover Sheet Header",
                                   "Delete Cover Sheet Message",
                                   "Cover Picture Name Taken Header",
                                   "Cover Picture Name Taken Message",
                                   "Cover Picture Not Saved Header",
                                   "Cover Picture Not Saved Message",
                                   "Yes Command",
                                   "No Command",
                                   "OK Command",
                                   "Cancel Command"};
  // Each map ends with a row whose key is null. A "-" row has no text to look up, so it is left
  // out.
  for (const SettingMap* map :
       {CoverSheetRecipientMap, CoverSheetSenderMap, CoverSheetImageMap, FaxCoverSizeMap})
    for (const SettingMap* row = map; row->key; ++row)
      if (std::string_view(row->key) != "-") keys.push_back(row->key);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // The second argument is what comes back when the table has no such key, so getting it means
    // the text is missing.
    EXPECT_NE(FeaturesBundle()->copyLocalizedString(key, "<missing>", "LANFax")->str(),
              "<missing>");
  }
  EXPECT_TRUE(std::filesystem::exists(std::string(OMBREL_PLUGIN_DIR) +
                                      "/ombrelfeatures.plugin/Contents/Resources/Help/" +
                                      kCoverSheetHelpPage));
}

}  // namespace
