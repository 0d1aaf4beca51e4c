// The shipped resources of the fax dialogs agree with the code: every view the code looks
// up is in its window of the "LANFAX" layout, every text key is in the "LANFax" table,
// every picture is drawn and every help page is in the book.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fax/address_book_picker.h"
#include "fax/fax_preferences.h"
#include "fax/fax_setup.h"
#include "fax/recipient_dialogs.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/layout.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "tools/pictures/pictures.h"
#include "vocabulary/setting_maps.h"

namespace {

// The built plugin, so the tests look at the resources as they are packed and not at their
// sources.
const std::string kBundle = std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin";

// Both ends are included, so Range(3, 5) gives 3, 4 and 5; a first above last gives an empty list.
// It suits ids that run on without gaps.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> ids;
  for (std::int32_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

TEST(FaxResources, EveryViewTheCodeLooksUpIsInItsWindow) {
  struct Case {
    const char* window;
    OSType signature;
    std::vector<std::int32_t> ids;
  };
  // The ids of the setup window lie in four separate blocks plus the one for the tabs, so they are
  // gathered here and not given as one range. A control added inside a block is covered by itself;
  // one added past the end of a block needs the closing constant moved here.
  std::vector<std::int32_t> setup = {kSetupTabsID};
  for (auto ids : {Range(kSetupRecipientsPaneID, kSetupRemoveID),
                   Range(kSetupCoverPaneID, kSetupCoverPreviewID),
                   Range(kSetupOptionsPaneID, kSetupCardID), Range(kSetupHelpID, kSetupOKID)})
    setup.insert(setup.end(), ids.begin(), ids.end());
  // Each window is checked under its own signature, as a view is identified by signature and id
  // together. The ranges name the first and the last id of a window, so the ids between them are
  // required too.
  const Case cases[] = {
      {kFaxSetupWindow, kFaxSetupSignature, setup},
      {kFaxMaxCharactersWindow, kFaxMaxCharactersSignature,
       Range(kMaxCharsMessageID, kMaxCharsOKID)},
      {kFaxABPickerWindow, kFaxPickerSignature, Range(kPickerGroupsID, kPickerAddID)},
      {kFaxRecipientWindow, kFaxRecipientSignature, Range(kRecipientPictureID, kRecipientOKID)},
      {kFaxGroupWindow, kFaxGroupSignature, Range(kGroupNameLabelID, kGroupSaveID)},
      {kFaxPreferencesWindow, kFaxPreferencesSignature, Range(kFaxPrefsGroupID, kFaxPrefsOKID)},
  };
  toolkit::LayoutRef layout;
  std::string error;
  // Fatal, because the loop below dereferences the layout.
  ASSERT_EQ(toolkit::CreateLayoutReferenceFromFile(kBundle + "/Contents/Resources/LANFAX.json",
                                                   &layout, &error),
            noErr)
      << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // A fatal failure inside a helper returns only from the helper; the wrapper makes it end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectWindowHasViews(*layout, c.window, c.signature, c.ids));
  }
}

TEST(FaxResources, EveryTextKeyIsInTheLANFaxTable) {
  std::string error;
  const cf::Ref<cf::Bundle> bundle = cf::Bundle::Create(kBundle, &error);
  // Without the bundle no lookup could succeed, so the test stops here with the reason instead of
  // reporting each key.
  ASSERT_TRUE(bundle) << error;
  // Kept by hand: a key newly used by the dialogs has to be added here to be checked. Keys are
  // compared exactly, so "Name" and "Name:" are two entries, and so are "Add Recipient..." and its
  // button text with other dots.
  std::vector<std::string> keys = {"Add Command",
                                   "Add Fax Recipient Dialog Title",
                                   "Add From Address Book Title",
                                   "Add From Address Book...",
                                   "Add Recipient...",
                                   "Alert Header",
                                   "Cancel Command",
                                   "Confirmation Sheet:",
                                   "Cover Sheet Setup...",
                                   "Cover Sheet",
                                   "Cover Sheet:",
                                   "Credit Card",
                                   "Dialing Prefix",
                                   "Dialing String Too Long Description",
                                   "Duplicate Recipient Header",
                                   "Duplicate Recipient Message",
                                   "E-mail Address",
                                   "E-mail Address:",
                                   "Fax Dialing Options:",
                                   "Fax Number Required Message",
                                   "Fax Number",
                                   "Fax Number:",
                                   "Fax Preferences Dialog Title",
                                   "Fax Recipient Dialog Title",
                                   "Fax Recipients",
                                   "Fax Resolution:",
                                   "Fax Window Title",
                                   "Group Name Required Message",
                                   "Group Name:",
                                   "Group",
                                   "Mailbox",
                                   "Mailbox:",
                                   "Max Recipients Header",
                                   "Max Recipients Message",
                                   "Members:",
                                   "Name Required Message",
                                   "Name",
                                   "Name:",
                                   "No Command",
                                   "Notes Label",
                                   "Notes:",
                                   "OK Command",
                                   "Options",
                                   "Organization",
                                   "Organization:",
                                   "Phone Number",
                                   "Preferences",
                                   "Prompt Duplicate Recipient",
                                   "Prompt Remove Recipient",
                                   "Properties...",
                                   "Recipients",
                                   "Remove Command",
                                   "Remove Multiple Recipients Header",
                                   "Remove Multiple Recipients Message",
                                   "Remove One Recipient Header",
                                   "Remove One Recipient Message",
                                   "Required Field Header",
                                   "Save To Address Book",
                                   "Save as Group...",
                                   "Save",
                                   "Send At:",
                                   "Send Now",
                                   "Send Speed:",
                                   "Send Time:",
                                   "Telephone Number:",
                                   "User Preferences",
                                   "Yes Command",
                                   "(Required)",
                                   "All",
                                   "work fax",
                                   "home fax",
                                   "fax",
                                   "mobile",
                                   "pager",
                                   "work",
                                   "home",
                                   "other"};
  // The menu texts are taken from the setting maps, so a new choice is checked without a change to
  // the list above. The values 1 to 5 are tried on each map; one that the map does not hold gives
  // null and is passed over. A map that goes beyond 5 needs a higher bound here.
  for (const SettingMap* map :
       {ConfirmationSheetMap, FaxSendSpeedMap, FaxResolutionMap, CoverSheetMap})
    for (std::int32_t value = 1; value <= 5; ++value)
      if (const char* key = LocalizedKeyForTicketValue(map, value)) keys.push_back(key);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // The lookup returns the second argument when the key is not in the table, so a marker that is
    // no real text tells an absent key from a translated one.
    EXPECT_NE(bundle->copyLocalizedString(key, "<missing>", "LANFax")->str(), "<missing>");
  }
}

TEST(FaxResources, EveryPictureIsDrawnAndEveryHelpPageIsThere) {
  // The names that the picture generator knows, collected in a set for the lookups below.
  std::set<std::string> drawn;
  for (const auto& picture : pictures::FeaturesPictures()) drawn.insert(picture.name);
  for (const char* name :
       {"ButtonGraphic_AddFaxRecipient.icns", "ButtonGraphic_AddFaxRecipient.gif",
        "ButtonGraphic_AddFromPhonebook.icns", "ButtonGraphic_Edit.icns",
        "ButtonGraphic_SaveAsGroup.icns", "ButtonGraphic_Remove.icns",
        "ButtonGraphic_RemoveAll.icns"}) {
    // Two separate conditions: the generator has the picture, and the file made from it was packed
    // into the bundle. Either can fail without the other, for instance when a picture is drawn but
    // not copied. The checks are not fatal, so one run names each picture that fails.
    EXPECT_TRUE(drawn.count(name)) << name;
    EXPECT_TRUE(std::filesystem::exists(kBundle + "/Contents/Resources/" + name)) << name;
  }
  // The page constants are file names relative to the Help folder, taken from the code itself, so
  // renaming a page in one place alone fails here.
  for (const char* page : {kFaxOptionsHelpPage, kFaxRecipientsHelpPage, kFaxGroupHelpPage})
    EXPECT_TRUE(std::filesystem::exists(kBundle + "/Contents/Resources/Help/" + page)) << page;
}

}  // namespace
