// The invert-image options and the optional group of controls that shows them, on a
// layout of the test's own.
#include <gtest/gtest.h>

#include "imageoptions/invert_image.h"
#include "platform/toolkit/layout.h"

namespace {

// Tests how the invert-image options travel between the ticket, the options record and the check
// boxes. The fixture builds a template window from this layout and a second window with an empty
// pane. Initialize comes first, then Open looks for the group in the window it is given and moves
// the controls it finds into the pane. Sync with direction 1 reads the ticket, and with direction
// 0 it writes it.
constexpr char kLayout[] = R"({"windows": {"Group": {"title": "", "bounds": [0, 0, 300, 100],
  "views": [
    {"class": "StaticText", "signature": "Oshl", "id": 910, "bounds": [10, 10, 80, 20], "text": "Invert:"},
    {"class": "CheckBox", "signature": "Oshl", "id": 911, "bounds": [100, 10, 150, 20], "title": "Negative"},
    {"class": "CheckBox", "signature": "Oshl", "id": 912, "bounds": [100, 40, 150, 20], "title": "Mirror"}
  ]}}})";

cf::Ref<cf::Number> Index(long value) {
  return cf::Number::Create(cf::kCFNumberCFIndexType, &value);
}

// Returns -999, which no test here writes, when the dictionary or the key is missing or the value
// does not read as an integer.
long Entry(const print::Ticket& ticket, const char* key) {
  const cf::Dictionary* d = nullptr;
  if (ticket.getDictionary(kInvertImageOptionsKey, &d) != noErr) return -999;
  const cf::Number* n = d->get<cf::Number>(key);
  return n && n->int64Value() ? static_cast<long>(*n->int64Value()) : -999;
}

class InvertImage : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit::LayoutRef layout;
    ASSERT_EQ(toolkit::CreateLayoutReferenceFromText(kLayout, "group.json", "", &layout), noErr);
    ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, "Group", &templateWindow_), noErr);
    window_ = toolkit::CreateNewWindow("W", "W", toolkit::WindowClass::kDocument, {0, 0, 300, 100});
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {0, 0, 300, 100}, &pane_), noErr);
  }
  void TearDown() override {
    // Terminate runs while both windows still exist, because the context points at views that live
    // in them.
    InvertImageTerminate(&context_, &options_);
    toolkit::DisposeWindow(templateWindow_);
    toolkit::DisposeWindow(window_);
  }
  toolkit::Window* templateWindow_ = nullptr;
  toolkit::Window* window_ = nullptr;
  toolkit::View* pane_ = nullptr;
  InvertImageContext context_;
  II_Options options_;
  print::Ticket ticket_{print::kPMPrintSettingsTicketType};
};

TEST_F(InvertImage, TheGroupsBoxesShowAndGiveTheOptions) {
  InvertImageInitialize(&context_, &options_);
  ASSERT_EQ(InvertImageOpen(nullptr, templateWindow_, pane_, &context_), noErr);
  ASSERT_TRUE(context_.label && context_.negative && context_.mirror);
  // The box was created in the template window, so having the pane as its parent proves that Open
  // moved it.
  EXPECT_EQ(context_.mirror->parent(), pane_);
  EXPECT_TRUE(context_.mirror->isVisible());

  auto dict = cf::MutableDictionary::Create();
  dict->set(kNegativeImageKey, Index(1).get());
  dict->set(kMirrorImageKey, Index(0).get());
  ASSERT_EQ(ticket_.setValue("test", kInvertImageOptionsKey, dict.get(), false), noErr);
  ASSERT_EQ(InvertImageSync(&context_, &options_, 1, &ticket_), noErr);
  EXPECT_EQ(context_.negative->value(), 1);
  EXPECT_EQ(context_.mirror->value(), 0);

  // Both boxes are flipped from what was just read, so a write that used the old options instead
  // of the boxes would fail.
  context_.negative->setValue(0);
  context_.mirror->setValue(1);
  ASSERT_EQ(InvertImageSync(&context_, &options_, 0, &ticket_), noErr);
  EXPECT_EQ(options_.negative, 0);
  EXPECT_EQ(options_.mirror, 1);
  EXPECT_EQ(Entry(ticket_, kNegativeImageKey), 0);
  EXPECT_EQ(Entry(ticket_, kMirrorImageKey), 1);
  // The dictionary was put in by client "test"; after the write the entry belongs to the panel's
  // own client.
  EXPECT_EQ(ticket_.clientOf(kInvertImageOptionsKey), "B");

  // Other directions do nothing.
  context_.mirror->setValue(0);
  ASSERT_EQ(InvertImageSync(&context_, &options_, 2, &ticket_), noErr);
  // The box now says 0 while the ticket still holds the 1 of the last write.
  EXPECT_EQ(Entry(ticket_, kMirrorImageKey), 1);
  EXPECT_EQ(InvertImageSync(&context_, &options_, 0, nullptr), paramErr);
}

TEST_F(InvertImage, WithoutTheGroupTheOptionsGoThroughAsRead) {
  InvertImageInitialize(&context_, &options_);
  // This window has only the pane and none of the layout's views. Open still succeeds and leaves
  // the three pointers null.
  ASSERT_EQ(InvertImageOpen(nullptr, window_, pane_, &context_), noErr);
  EXPECT_FALSE(context_.label || context_.negative || context_.mirror);
  auto dict = cf::MutableDictionary::Create();
  dict->set(kNegativeImageKey, cf::Number::CreateReal(0.5).get());
  ASSERT_EQ(ticket_.setValue("test", kInvertImageOptionsKey, dict.get(), false), noErr);
  ASSERT_EQ(InvertImageSync(&context_, &options_, 1, &ticket_), noErr);
  EXPECT_EQ(options_.negative, 1) << "a number other than 0, not only integers";
  // With no boxes to ask, the options record is the source: the 0.5 that was read as 1 is written
  // as 1, and the mirror entry that was missing is written as 0.
  ASSERT_EQ(InvertImageSync(&context_, &options_, 0, &ticket_), noErr);
  EXPECT_EQ(Entry(ticket_, kNegativeImageKey), 1);
  EXPECT_EQ(Entry(ticket_, kMirrorImageKey), 0);
}

}  // namespace
