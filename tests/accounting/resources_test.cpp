// The shipped accounting bundle's resources agree with its code: every window and
// control the panel looks up is in its layout, every key it shows has a text in its own
// strings table, and its two pictures decode.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/strings_table.h"
#include "platform/graphics/image.h"
#include "platform/toolkit/layout.h"
#include "vocabulary/setting_maps.h"

namespace {

const std::string kResources =
    std::string(OMBREL_PLUGIN_DIR) + "/accounting.plugin/Contents/Resources";

TEST(AccountingResources, EveryWindowHoldsTheControlsOfItsCodes) {
  toolkit::LayoutRef layout;
  std::string error;
  ASSERT_EQ(
      toolkit::CreateLayoutReferenceFromFile(kResources + "/AccountingGR.json", &layout, &error),
      noErr)
      << error;
  // Label and field of each code: user ID, user passcode, account ID, billing ID,
  // billing passcode.
  const std::vector<std::int32_t> user = {401, 402, 403, 404}, account = {405, 406},
                                  billing = {407, 408, 409, 410};
  // Flattens its lists into one: join({{1, 2}, account}) gives 1, 2, 405, 406.
  auto join = [](std::initializer_list<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // The map keeps its names sorted, from Panel and PromptAcct to PromptUserAcct. The list built
  // from it is compared with the layout's names as a whole, so a window added to the layout must
  // be added here too.
  const std::map<std::string, std::vector<std::int32_t>> windows = {
      {"Panel", join({{100, 200, 201, 202, 300, 301, 302, 400, 500, 501}, user, account, billing})},
      {"PromptUserAcct", join({{1, 2}, user, account})},
      {"PromptUser", join({{1, 2}, user})},
      {"PromptAcct", join({{1, 2}, account})},
      {"PromptBill", join({{1, 2}, billing})},
      {"PromptAll", join({{1, 2}, user, account, billing})},
  };
  std::vector<std::string> names;
  for (const auto& [name, ids] : windows) names.push_back(name);
  EXPECT_EQ(toolkit::LayoutWindowNames(*layout), names);
  for (const auto& [name, ids] : windows) {
    SCOPED_TRACE(name);
    toolkit::Window* window = nullptr;
    ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, name, &window), noErr);
    const std::set<std::int32_t> wanted(ids.begin(), ids.end());
    // Goes through every number up to 501, the highest ID in the table, so an unexpected control
    // fails as surely as a missing one: 407 must be in PromptBill and must not be in PromptUser. A
    // control numbered above 501 is seen only if this bound is raised.
    for (std::int32_t id = 1; id <= 501; ++id) {
      toolkit::View* view = window->content()->findByID({FourCC("OPDE"), id});
      EXPECT_EQ(view != nullptr, wanted.count(id) == 1) << id;
      // Passcodes are masked wherever they are typed; IDs only when the user asks.
      if (view && (id == 402 || id == 404 || id == 406 || id == 408 || id == 410))
        EXPECT_EQ(view->isPassword(), id == 404 || id == 410) << id;
    }
    // Each prompt has control 1 as its default button and control 2 as its cancel button. The null
    // checks stop the test before a missing button is dereferenced. The panel has neither ID and
    // is left out.
    if (name != "Panel") {
      ASSERT_NE(window->defaultButton(), nullptr);
      EXPECT_EQ(window->defaultButton()->controlID().id, 1);
      ASSERT_NE(window->cancelButton(), nullptr);
      EXPECT_EQ(window->cancelButton()->controlID().id, 2);
    }
    toolkit::DisposeWindow(window);
  }
}

TEST(AccountingResources, EveryKeyShownHasAText) {
  cf::StringsTable table;
  std::string error;
  ASSERT_EQ(cf::LoadStringsTable(kResources + "/en.lproj/Localizable.strings", &table, &error),
            noErr)
      << error;
  // This list is kept by hand, so a new text shown by the panel needs its key added here.
  std::vector<std::string> keys = {"Accounting",
                                   "Accounting System",
                                   "Prompt for Every Job",
                                   "Mask User ID",
                                   "Mask Account ID",
                                   "Use Default Accounting Codes",
                                   "Default User ID:",
                                   "Default Account ID:",
                                   "Default Billing ID:",
                                   "User ID:",
                                   "Account ID:",
                                   "Billing ID:",
                                   "Passcode:",
                                   "No Accounting Message",
                                   "OK Command",
                                   "Cancel Command",
                                   "Accounting Codes",
                                   "Default Codes Required Header",
                                   "Default Codes Required Message",
                                   "Invalid Passcode Header",
                                   "Invalid Passcode Message",
                                   "Accounting Codes Required Header",
                                   "Accounting Codes Required Message"};
  // The map ends with a row whose key is null. Taking the keys from the map itself means a newly
  // added accounting system is checked without any change here.
  for (const SettingMap* row = AccountingSystemMap; row->key; ++row) keys.push_back(row->key);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    auto it = table.find(key);
    // Stops at the first missing key, because the end iterator must not be dereferenced on the
    // next line.
    ASSERT_NE(it, table.end());
    EXPECT_FALSE(it->second.empty());
  }
  // The alerts' messages take the two limits as numbers.
  for (const char* key : {"Default Codes Required Message", "Invalid Passcode Message"}) {
    // Both keys are in the list above, so the loop has already shown that they exist and this
    // lookup adds no empty entry.
    const std::string& text = table[key];
    const std::size_t first = text.find("%d");
    ASSERT_NE(first, std::string::npos) << key;
    // The second search starts two characters on, past the first %d. With the first at position 10
    // it begins at 12; starting at 10 would find the same one again and accept a text with a
    // single number.
    EXPECT_NE(text.find("%d", first + 2), std::string::npos) << key;
  }
}

TEST(AccountingResources, TheStatusPicturesDecode) {
  for (const char* name : {"Accounting-On.gif", "Accounting-Off.gif"}) {
    SCOPED_TRACE(name);
    OSStatus status = noErr;
    auto decoder = graphics::ImageDecoder::Open(kResources + "/" + name, &status);
    // A null decoder means the file could not be opened as a picture, and the status is printed to
    // say why.
    ASSERT_TRUE(decoder) << status;
    EXPECT_EQ(decoder->format(), graphics::ImageFormat::kGIF);
    EXPECT_EQ(decoder->width(), 32);
    EXPECT_EQ(decoder->height(), 32);
    // Decoding is checked separately, since a file can report the right format and size and still
    // have damaged picture data.
    EXPECT_TRUE(decoder->decode());
  }
}

}  // namespace
