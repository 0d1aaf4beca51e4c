// Registered view classes (registration, making, tracking, destruction), the mouse button
// on plain controls, and the colour picker and file-open dialog as a scripted user answers
// them.
#include "platform/toolkit/custom_view.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/drag.h"
#include "platform/toolkit/script.h"
#include "platform/toolkit/standard_dialogs.h"
#include "platform/toolkit/tracking.h"
#include "toolkit_fixture.h"

namespace {

using toolkit::ControlPartCode;

// What the probe views of the tests saw.
struct Seen {
  int made = 0, destroyed = 0;
  std::vector<ControlPartCode> hits;
  bool viewWholeWhenDestroyed = false;
};
// Global because the factory receives nothing but the view, which leaves no way to hand a probe
// the test's own record. SetUp clears it before each test.
Seen gSeen;

// A view class that reports into gSeen. Its constructor and destructor count objects, initialize
// can refuse, hitTest offers one part, and hit notes the part and lets the view go on to its
// command.
class Probe : public toolkit::CustomView {
 public:
  // Counted before initialize runs, so a probe that refuses its data still counts as made.
  explicit Probe(toolkit::View* view) : CustomView(view) { ++gSeen.made; }
  ~Probe() override {
    ++gSeen.destroyed;
    // Reading the control ID here needs a view that still exists and still has its data. The
    // disposal test sets 7; any other ID leaves the flag false.
    gSeen.viewWholeWhenDestroyed = view()->controlID().id == 7;
  }
  OSStatus initialize(std::span<const std::uint8_t> init) override {
    // The size is tested first because indexing an empty span is undefined. A first byte of 0xEE
    // is the tests' own signal to refuse.
    return !init.empty() && init[0] == 0xEE ? paramErr : noErr;
  }
  // The left half is part 3, the right half no part.
  ControlPartCode hitTest(double x, double y) override {
    const toolkit::Rect b = view()->bounds();
    // The left and top edges belong to the part, the middle line and the bottom edge do not.
    return x >= b.x && x < b.x + b.width / 2 && y >= b.y && y < b.bottom() ? 3 : 0;
  }
  OSStatus hit(ControlPartCode part) override {
    gSeen.hits.push_back(part);
    return toolkit::eventNotHandledErr;  // the view's command follows
  }
};

std::unique_ptr<toolkit::CustomView> MakeProbe(toolkit::View* view) {
  return std::make_unique<Probe>(view);
}

constexpr char kProbeClass[] = "com.example.probe";

class CustomViews : public ToolkitTest {
 protected:
  void SetUp() override {
    gSeen = Seen{};
    // A registration outlasts the test that made it, and a second one under the same name is an
    // error, so only the first SetUp in the process registers.
    if (!toolkit::IsViewClassRegistered(kProbeClass))
      ASSERT_EQ(toolkit::RegisterViewClass(kProbeClass, toolkit::kHIViewClassID, MakeProbe), noErr);
    window =
        toolkit::CreateNewWindow("W", "W", toolkit::WindowClass::kMovableModal, {0, 0, 200, 100});
    window->show();
  }
  toolkit::Window* window = nullptr;
};

TEST_F(CustomViews, RegistrationCodes) {
  struct Case {
    const char* name;
    const char* id;
    const char* base;
    toolkit::CustomViewFactory factory;
    OSStatus expected;
  } cases[] = {
      {"no identifier", "", toolkit::kHIViewClassID, MakeProbe, paramErr},
      {"no factory", "com.example.none", toolkit::kHIViewClassID, nullptr, paramErr},
      {"twice", kProbeClass, toolkit::kHIViewClassID, MakeProbe, toolkit::hiObjectClassExistsErr},
      {"the base class itself", toolkit::kHIViewClassID, toolkit::kHIViewClassID, MakeProbe,
       toolkit::hiObjectClassExistsErr},
      {"an unknown base", "com.example.orphan", "com.example.nobody", MakeProbe,
       toolkit::hiObjectCannotSubclassErr},
  };
  // A refused registration must change nothing, which is why the orphan class is looked up again
  // after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolkit::RegisterViewClass(c.id, c.base, c.factory), c.expected);
  }
  EXPECT_FALSE(toolkit::IsViewClassRegistered("com.example.orphan"));
  // A registered custom class may serve as a base in its turn. The guard lets the test run more
  // than once in one process, where the name is already taken.
  if (!toolkit::IsViewClassRegistered("com.example.probe.sub"))
    EXPECT_EQ(toolkit::RegisterViewClass("com.example.probe.sub", kProbeClass, MakeProbe), noErr);
  toolkit::View* v = nullptr;
  EXPECT_EQ(
      toolkit::CreateCustomView(window, nullptr, "com.example.unknown", {0, 0, 10, 10}, {}, &v),
      toolkit::hiObjectClassNotFoundErr);
  EXPECT_EQ(v, nullptr);
}

// Follows the object through both ends of its life: made and destroyed at once when initialize
// refuses, and made to last until its window goes when it accepts.
TEST_F(CustomViews, AFailedInitialisationLeavesNoViewAndDisposalDestroysTheObject) {
  const std::uint8_t refuse[] = {0xEE};
  toolkit::View* v = nullptr;
  EXPECT_EQ(toolkit::CreateCustomView(window, nullptr, kProbeClass, {0, 0, 10, 10}, refuse, &v),
            paramErr);
  EXPECT_EQ(v, nullptr);
  // The view must also be gone from the window's content, not merely withheld from the caller.
  EXPECT_TRUE(window->content()->subviews().empty());
  EXPECT_EQ(gSeen.made, 1);
  EXPECT_EQ(gSeen.destroyed, 1);

  ASSERT_EQ(toolkit::CreateCustomView(window, nullptr, kProbeClass, {0, 0, 10, 10}, {}, &v), noErr);
  // The probe's destructor looks for this 7.
  v->setControlID({FourCC("Test"), 7});
  EXPECT_EQ(toolkit::GetViewClassID(v), kProbeClass);
  EXPECT_NE(toolkit::GetCustomView(v), nullptr);
  toolkit::DisposeWindow(window);
  // One for the refused object above and one for this.
  EXPECT_EQ(gSeen.destroyed, 2);
  // Shows the order of destruction: the custom object goes while its view is still intact.
  EXPECT_TRUE(gSeen.viewWholeWhenDestroyed);
}

TEST_F(CustomViews, APressIsTrackedByItsPartAndAReleaseOnItHits) {
  toolkit::View* v = nullptr;
  ASSERT_EQ(toolkit::CreateCustomView(window, nullptr, kProbeClass, {20, 20, 100, 40}, {}, &v),
            noErr);
  v->setCommand(FourCC("Tcmd"));
  int commands = 0;
  ASSERT_EQ(toolkit::InstallEventHandler(
                window,
                [](toolkit::EventHandlerCallRef, toolkit::Event* e, void* n) {
                  // The pointer n is the address of commands, passed when the handler is
                  // installed.
                  if (e->command == FourCC("Tcmd")) ++*static_cast<int*>(n);
                  // The handler just counts, and leaves the event to whatever else may want it.
                  return toolkit::eventNotHandledErr;
                },
                {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &commands, nullptr),
            noErr);
  // The view starts at x 20 and is 100 wide, so its part covers x from 20 up to but not including
  // 70. Positions 30 and 40 are on it and 100 is on the right half, still inside the view but on
  // no part. The y of 30 is inside the view throughout.
  struct Case {
    const char* name;
    double pressX, releaseX;
    std::size_t hits;
  } cases[] = {
      {"press and release on the part", 30, 40, 1},
      {"released off the part", 30, 100, 0},
      {"pressed where the view has no part", 100, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSeen.hits.clear();
    commands = 0;
    ASSERT_EQ(toolkit::PressMouse(window, c.pressX, 30), noErr);
    // The button counts as down even when the press found no part, as in the third case, so each
    // press needs its release.
    EXPECT_TRUE(toolkit::IsMouseButtonDown());
    // The refused second press must not disturb the tracking of the first, which the checks below
    // go on to follow.
    EXPECT_EQ(toolkit::PressMouse(window, c.pressX, 30), paramErr) << "the button is down already";
    ASSERT_EQ(toolkit::DragMouse(window, c.releaseX, 30), noErr);
    ASSERT_EQ(toolkit::ReleaseMouse(window, c.releaseX, 30), noErr);
    EXPECT_FALSE(toolkit::IsMouseButtonDown());
    EXPECT_EQ(gSeen.hits.size(), c.hits);
    if (c.hits) EXPECT_EQ(gSeen.hits[0], 3);
    // The command follows a hit and nothing else, so both counts agree in each case.
    EXPECT_EQ(commands, static_cast<int>(c.hits));
  }
  // Dragging and releasing need a press before them, and here none is open.
  EXPECT_EQ(toolkit::ReleaseMouse(window, 0, 0), paramErr);
  EXPECT_EQ(toolkit::DragMouse(window, 0, 0), paramErr);
  // A view that is disabled refuses the press.
  v->disable();
  // The refused press leaves the button up, so no release is owed.
  EXPECT_EQ(toolkit::PressMouse(window, 30, 30), toolkit::errControlDisabled);
  EXPECT_FALSE(toolkit::IsMouseButtonDown());
}

TEST_F(CustomViews, PlainControlsClickOnAReleaseInsideThem) {
  toolkit::View* button = nullptr;
  toolkit::View* field = nullptr;
  ASSERT_EQ(
      toolkit::CreateView(window, nullptr, toolkit::ViewKind::kCheckBox, {10, 10, 80, 20}, &button),
      noErr);
  ASSERT_EQ(
      toolkit::CreateView(window, nullptr, toolkit::ViewKind::kEditText, {10, 50, 80, 20}, &field),
      noErr);
  // The check box covers x 10 to 90 and y 10 to 30. A release at 150, 20 is outside it, while 30,
  // 22 is inside though not where the press was.
  ASSERT_EQ(toolkit::PressMouse(window, 20, 20), noErr);
  ASSERT_EQ(toolkit::ReleaseMouse(window, 150, 20), noErr);
  EXPECT_EQ(button->value(), 0) << "let go outside: no click";
  ASSERT_EQ(toolkit::PressMouse(window, 20, 20), noErr);
  ASSERT_EQ(toolkit::ReleaseMouse(window, 30, 22), noErr);
  EXPECT_EQ(button->value(), 1);
  ASSERT_EQ(toolkit::PressMouse(window, 20, 60), noErr);
  ASSERT_EQ(toolkit::ReleaseMouse(window, 20, 60), noErr);
  EXPECT_EQ(window->focus(), field) << "a press in a field gives it the focus";
}

TEST(FileTypes, PictureTypesByTheirNames) {
  const std::vector<std::string> pictures = {"public.image"};
  const std::vector<std::string> jpeg = {"public.jpeg"};
  struct Case {
    const char* name;
    const std::vector<std::string>* types;
    bool expected;
  } cases[] = {
      {"logo.PNG", &pictures, true}, {"scan.tiff", &pictures, true},  {"old.pct", &pictures, true},
      {"a.jp2", &pictures, true},    {"notes.txt", &pictures, false}, {"png", &pictures, false},
      {"dot.", &pictures, false},    {"photo.jpeg", &jpeg, true},     {"logo.png", &jpeg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolkit::FileNameHasType(c.name, *c.types), c.expected);
  }
  // An empty list of types sets no limit, so even a name without an extension passes.
  EXPECT_TRUE(toolkit::FileNameHasType("anything", {}));
}

class StandardDialogs : public ToolkitTest {
 protected:
  // Has to run before the dialog does, since the dialog takes its actions from the event source
  // set here. The fixture keeps the user alive for as long as the application points at it.
  void Script(const std::string& text) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(text, "s", {}, &actions, &error), noErr) << error;
    user = std::make_unique<toolkit::ScriptedUser>("s", std::move(actions));
    toolkit::Application::Get().setEventSource(user.get());
  }
  // Call it after the dialog returns. It checks that the script ran to its end without a failure,
  // then detaches the user before another Script replaces it.
  void Done() {
    EXPECT_TRUE(user->done());
    EXPECT_EQ(user->failure(), "");
    toolkit::Application::Get().setEventSource(nullptr);
  }
  std::unique_ptr<toolkit::ScriptedUser> user;
};

TEST_F(StandardDialogs, TheColourPickerShowsAndAnswersEightBitComponents) {
  std::vector<std::string> shown;
  // The observer reads the three component fields, and the expected list has three entries, so
  // they are seen once, with their starting values.
  toolkit::Application::Get().setWindowObserver([&](toolkit::Window& w) {
    for (int id = 1; id <= 3; ++id) {
      toolkit::View* f = ViewOf(&w, "stdd", id);
      if (f) shown.push_back(f->text());
    }
  });
  // The first OK meets "x" in the blue field, so the dialog beeps and stays open; the second try
  // enters 7 and confirms with the return key.
  Script(
      "clear \"Blue:\"\ntype \"x\" into \"Blue:\"\nclick \"OK\"\nclear \"Blue:\"\ntype \"7\" into "
      "\"Blue:\"\nkey return\n");
  toolkit::RGBColor out{9, 9, 9};
  bool picked = false;
  // The count runs on over the life of the application, so the tests compare differences.
  const int beeps = toolkit::Application::Get().beepCount();
  // Components have 16 bits but are shown in 8, dividing by 257: 0x8080 is 32896 and shows 128,
  // 0x7F7F is 32639 and shows 127.
  ASSERT_EQ(toolkit::GetColor("Pick", {65535, 0x8080, 0x7F7F}, &out, &picked), noErr);
  Done();
  EXPECT_EQ(shown, (std::vector<std::string>{"255", "128", "127"}));
  EXPECT_EQ(toolkit::Application::Get().beepCount(), beeps + 1) << "a field that is no number";
  EXPECT_TRUE(picked);
  // Going back multiplies by 257, so 255 returns to the full 65535 and the typed 7 becomes 1799.
  EXPECT_EQ(out, (toolkit::RGBColor{65535, 128 * 257, 7 * 257}));
  EXPECT_EQ(toolkit::GetColor("", {}, nullptr, &picked), paramErr);
}

TEST_F(StandardDialogs, TheFileOpenDialogTakesOnlyExistingFilesOfItsTypes) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("open-" + std::to_string(::getpid()));
  // A folder with a picture's name, to show that the name alone is not enough.
  std::filesystem::create_directories(folder / "sub.png");
  // The files are empty, so their type can come only from their names. They are made out of order
  // to show that the list is sorted.
  for (const char* name : {"b.png", "a.gif", "notes.txt"}) {
    std::FILE* f = std::fopen((folder / name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  toolkit::FileOpenOptions options;
  options.title = "Choose a Picture";
  options.folder = folder.string();
  options.types = {"public.image"};
  std::string list;
  toolkit::Application::Get().setWindowObserver([&](toolkit::Window& w) {
    if (toolkit::View* v = ViewOf(&w, "stdd", toolkit::kFileOpenListID)) list = v->text();
    EXPECT_EQ(w.title(), "Choose a Picture");
  });
  struct Case {
    const char* name;
    const char* script;
    bool chosen;
    const char* display;
    int beeps;
  } cases[] = {
      {"cancel", "click \"Cancel\"\n", false, "", 0},
      {"a name in the folder", "type \"b.png\" into \"File:\"\nclick \"Open\"\n", true, "b.png", 0},
      {"not a picture, then a missing one, then a folder, then escape",
       "type \"notes.txt\" into \"File:\"\nclick \"Open\"\nclear \"File:\"\n"
       "type \"gone.png\" into \"File:\"\nclick \"Open\"\nclear \"File:\"\n"
       "type \"sub.png\" into \"File:\"\nclick \"Open\"\nkey escape\n",
       false, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    const int beeps = toolkit::Application::Get().beepCount();
    toolkit::FileOpenReply reply;
    ASSERT_EQ(toolkit::RunFileOpenDialog(options, &reply), noErr);
    Done();
    EXPECT_EQ(reply.chosen, c.chosen);
    EXPECT_EQ(reply.displayName, c.display);
    if (c.chosen) EXPECT_EQ(reply.path, (folder / c.display).string());
    EXPECT_EQ(toolkit::Application::Get().beepCount(), beeps + c.beeps);
  }
  // Holds the text seen in the last run. The folder heads the list, and notes.txt and sub.png are
  // left out of it.
  EXPECT_EQ(list, folder.string() + ":\n  a.gif\n  b.png") << "only the files it may open";
  std::filesystem::remove_all(folder);
}

}  // namespace
