// The served page's form of the toolkit: every kind of control has a role and can be
// reached by a click or a key, through the same user actions as the scripted user; what
// the page is shown keeps passcodes out; strangers' requests are refused.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/serve.h"
#include "host/serve_page.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/custom_view.h"
#include "platform/toolkit/list_view.h"

namespace {

using nlohmann::json;
using toolkit::View;
using toolkit::ViewKind;
using toolkit::Window;

// Kinds that hold or show other things and take no action of their own.
bool TakesNoAction(ViewKind kind) {
  // The test that walks the kinds wants a verb mask of 0 in the page's role row for these four,
  // and a case of its own for each other kind.
  return kind == ViewKind::kContent || kind == ViewKind::kUserPane ||
         kind == ViewKind::kStaticText || kind == ViewKind::kGroupBox;
}

// Every kind the toolkit knows: they are numbered from 0 and each has a name.
std::vector<ViewKind> AllKinds() {
  std::vector<ViewKind> kinds;
  // Counting stops at the first number whose name is "?", so a kind added at the end joins the
  // tests by itself, while a number without a name in the middle would hide the kinds after it.
  for (int k = 0; std::string(toolkit::ViewKindName(static_cast<ViewKind>(k))) != "?"; ++k)
    kinds.push_back(static_cast<ViewKind>(k));
  return kinds;
}

// Gives each test a shown window named "Kinds", the name by which Views() finds it again, and a
// count of hits for each view. SetUp is also called in the middle of a test, so it must leave
// nothing behind from an earlier window.
class ServePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // When SetUp runs a second time, a new view may get the address of a disposed one, and would
    // start with its hits if the map were kept.
    hits_.clear();
    window_ = toolkit::CreateNewWindow("Kinds", "Kinds", toolkit::WindowClass::kMovableModal,
                                       {0, 0, 400, 300});
    window_->show();
    // Both events lead to the same counter: a choice from a combo box's list adds one to its view
    // just as a hit on a plain control does.
    ASSERT_EQ(toolkit::InstallEventHandler(
                  window_, Count,
                  {{toolkit::kEventClassControl, toolkit::kEventControlHit},
                   {toolkit::kEventClassHIComboBox, toolkit::kEventComboBoxListItemSelected}},
                  this, nullptr),
              noErr);
  }
  void TearDown() override { toolkit::DisposeWindow(window_); }

  // The handler answers that it has not handled the event, so it counts without taking the event
  // away from whoever handles it next.
  static OSStatus Count(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
    auto* self = static_cast<ServePageTest*>(data);
    // An event that carries no control is passed over; it would otherwise be counted under a null
    // view.
    if (e->control) ++self->hits_[e->control];
    return toolkit::eventNotHandledErr;
  }

  // The default place suits tests that make one view of a kind. Describe() tells views apart by
  // kind and corner, so two of the same kind in one window need places of their own.
  View* Make(ViewKind kind, const toolkit::Rect& r = {10, 10, 120, 22}) {
    View* v = nullptr;
    EXPECT_EQ(toolkit::CreateView(window_, nullptr, kind, r, &v), noErr);
    return v;
  }
  // The page's description of the window's views, by id.
  json Views() {
    std::string text;
    std::vector<std::vector<std::uint8_t>> pictures;
    EXPECT_EQ(host::DescribeWindows(window_, &text, &pictures), noErr);
    const json doc = json::parse(text);
    // A window that is not found adds a failure and yields an empty array, so callers can loop
    // over the result without a check; Describe() then returns a null value.
    for (const json& w : doc["windows"])
      if (w["name"] == "Kinds") {
        EXPECT_TRUE(w["front"].get<bool>());
        return w["views"];
      }
    ADD_FAILURE() << "the window is not described";
    return json::array();
  }
  json Describe(const View* v) {
    // The match is on the kind's name and the top left corner; the size is not compared. The id is
    // read from the page's own text, so the tests address a view as the page would.
    for (const json& d : Views())
      if (d["kind"] == toolkit::ViewKindName(v->kind()) && d["x"] == v->bounds().x &&
          d["y"] == v->bounds().y)
        return d;
    return json();
  }
  // Plays a page action written as JSON, with the view's id put in.
  OSStatus Act(const View* v, json action, host::PageOutcome* outcome = nullptr) {
    // The id is looked up afresh for each action. With a null view none is put in, and the action
    // goes to the window, as keys and typed text do.
    if (v) action["view"] = Describe(v)["id"];
    host::PageAction parsed;
    std::string error;
    // The action is turned into text and parsed again, so each action played here tests the parser
    // together with the performing.
    EXPECT_TRUE(host::ParsePageAction(action.dump(), &parsed, &error)) << error;
    return host::PerformPageAction(window_, parsed, outcome);
  }

  Window* window_ = nullptr;
  // Reading a view that was never hit gives 0, since the map makes a missing entry with that
  // count.
  std::map<const View*, int> hits_;
};

// Takes each kind from AllKinds() through the same path: find its role, make a view, prepare it,
// compare its description, play the actions, then ask the case whether the view changed. A kind
// with neither a case nor a place in TakesNoAction() fails the test.
TEST_F(ServePageTest, EveryKindHasARowAndEveryControlKindIsReachable) {
  // How a person reaches each control kind in the page, and what the model shows after.
  struct Case {
    ViewKind kind;
    const char* role;
    // Null where a new view can be used as it is; otherwise it gives the view the items, tabs or
    // range its action needs.
    std::function<void(View*)> prepare;
    std::vector<json> actions;
    // Gets the view after the last action along with its hits, so a case can ask for a change of
    // state, a number of hits, or both.
    std::function<bool(const View*, int hits)> done;
  };
  // Menu items are numbered from 1, so the path {2} used with this menu picks "Two" and leaves the
  // value at 2.
  auto menu = [](View* v) {
    auto m = std::make_unique<toolkit::Menu>();
    m->appendItem("One");
    m->appendItem("Two");
    v->setMenu(std::move(m));
  };
  // In the edit text case the typed bytes C3 A9 are one character in UTF-8. One backspace has to
  // remove both and leave "ab"; removing a single byte would leave a broken character behind.
  const std::vector<Case> cases = {
      {ViewKind::kPushButton,
       "button",
       nullptr,
       {{{"do", "click"}}},
       [](const View*, int hits) { return hits == 1; }},
      {ViewKind::kBevelButton,
       "button",
       menu,
       {{{"do", "pick"}, {"path", {2}}}},
       [](const View* v, int hits) { return v->menuValue() == 2 && hits == 1; }},
      {ViewKind::kPopupButton,
       "combobox",
       menu,
       {{{"do", "pick"}, {"path", {2}}}},
       [](const View* v, int) { return v->value() == 2; }},
      {ViewKind::kCheckBox,
       "checkbox",
       nullptr,
       {{{"do", "click"}}},
       [](const View* v, int) { return v->value() == 1; }},
      {ViewKind::kRadioButton,
       "radio",
       nullptr,
       {{{"do", "click"}}},
       [](const View* v, int) { return v->value() == 1; }},
      {ViewKind::kEditText,
       "textbox",
       nullptr,
       {{{"do", "focus"}},
        {{"do", "type"}, {"text", "ab\xC3\xA9"}},
        {{"do", "key"}, {"key", "backspace"}}},
       [](const View* v, int) { return v->text() == "ab"; }},
      {ViewKind::kTabControl,
       "tablist",
       [](View* v) {
         // Tabs are numbered from 1 as menu items are, so tab 2 is "B" and the control's value
         // becomes 2.
         v->setTabs({"A", "B"});
       },
       {{{"do", "tab"}, {"tab", 2}}},
       [](const View* v, int) { return v->value() == 2; }},
      {ViewKind::kImageView,
       "img",
       nullptr,
       {{{"do", "click"}}},
       [](const View*, int hits) { return hits == 1; }},
      {ViewKind::kLittleArrows,
       "spinbutton",
       [](View* v) { v->setMaximum(5); },
       {{{"do", "arrow"}, {"part", "up"}}, {{"do", "arrow"}, {"part", "up"}}},
       [](const View* v, int hits) { return v->value() == 2 && hits == 2; }},
      {ViewKind::kSlider,
       "slider",
       [](View* v) { v->setMaximum(10); },
       {{{"do", "slide"}, {"value", 7}}},
       [](const View* v, int) { return v->value() == 7; }},
      {ViewKind::kComboBox,
       "combobox",
       [](View* v) {
         // Here the item is a place counted from 0, unlike a menu path: item 1 is "second". The
         // pick adds the one hit; the "!" typed afterwards goes to the end of the text and adds
         // none.
         ASSERT_EQ(v->appendItem("first"), noErr);
         ASSERT_EQ(v->appendItem("second"), noErr);
       },
       {{{"do", "pick"}, {"item", 1}}, {{"do", "focus"}}, {{"do", "type"}, {"text", "!"}}},
       [](const View* v, int hits) { return v->text() == "second!" && hits == 1; }},
      {ViewKind::kClock,
       "spinbutton",
       nullptr,
       {{{"do", "time"}, {"time", "10:20:30"}}},
       [](const View* v, int) {
         // The text "10:20:30" must arrive as hour 10, minute 20 and second 30.
         return v->time() == View::TimeOfDay{10, 20, 30};
       }},
      // Rows 1 and 3 of four: a click, a shift-click to 3, a command-click taking 2 out;
      // then a click on the header sorts by the page column, descending (items 4 3 2 1).
      {ViewKind::kDataBrowser,
       "grid",
       [](View* v) {
         toolkit::ListView* list = toolkit::ListViewOf(v);
         // A failed assertion in a preparing function leaves just that function, not the test; the
         // actions that follow then fail as well.
         ASSERT_NE(list, nullptr);
         ASSERT_EQ(list->addColumn({'PAGE', "Page", 80, toolkit::ListTruncation::kEnd, true}),
                   noErr);
         list->setItemDataProc([](toolkit::ListItemID item, FourCharCode, std::string* text) {
           *text = std::to_string(item);
           return noErr;
         });
         const toolkit::ListItemID items[] = {1, 2, 3, 4};
         list->addItems(items);
         // The list starts out sorted by this column, so a single click on its header turns the
         // order round, from 1 2 3 4 to 4 3 2 1.
         ASSERT_EQ(list->setSort('PAGE', true), noErr);
       },
       {{{"do", "row"}, {"item", 0}},
        {{"do", "row"}, {"item", 2}, {"with", "shift"}},
        {{"do", "row"}, {"item", 1}, {"with", "command"}},
        {{"do", "header"}, {"item", 0}}},
       [](const View* v, int) {
         const toolkit::ListView* list = toolkit::ListViewOf(v);
         // The selection is held by item and not by place: items 1 and 3 stay selected although
         // the header click has moved them to other rows.
         return list->selection() == std::vector<toolkit::ListItemID>{1, 3} &&
                list->rows() == std::vector<toolkit::ListItemID>{4, 3, 2, 1};
       }},
  };
  for (const ViewKind kind : AllKinds()) {
    SCOPED_TRACE(toolkit::ViewKindName(kind));
    const host::PageRole* row = host::FindPageRole(kind);
    // This ends the whole test and not just this kind's turn, because the lines below read through
    // the pointer.
    ASSERT_NE(row, nullptr) << "the page has no role for this kind";
    if (TakesNoAction(kind)) {
      EXPECT_EQ(row->verbs, 0u);
      continue;
    }
    const Case* c = nullptr;
    for (const Case& each : cases)
      if (each.kind == kind) c = &each;
    ASSERT_NE(c, nullptr) << "no case shows how a person reaches this kind";
    // The role is compared twice: here in the page's table, and below in the description of a real
    // view, so the two cannot drift apart.
    EXPECT_STREQ(row->role, c->role);
    View* v = Make(kind);
    if (c->prepare) c->prepare(v);
    // The view is described after it was prepared, so the page's text shows it with its items,
    // tabs or range in place.
    const json d = Describe(v);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["role"], c->role);
    EXPECT_FALSE(d["verbs"].empty());
    for (const json& action : c->actions) {
      host::PageOutcome outcome;
      // Typed text names no view and goes to the one that has the focus, which is why the cases
      // play "focus" before "type". The other actions carry the id of the view.
      EXPECT_EQ(
          Act(action.contains("text") && action["do"] == "type" ? nullptr : v, action, &outcome),
          noErr)
          << action.dump() << ": " << outcome.why;
    }
    EXPECT_TRUE(c->done(v, hits_[v])) << "the actions did not reach the view";
    // Each control kind gets a window to itself, so focus and hits do not carry over to the next.
    // The SetUp after the last kind leaves a window for TearDown to dispose of.
    toolkit::DisposeWindow(window_);
    SetUp();
  }
}

// After the first focus, none of the actions here names a view: the window alone decides where
// each key goes.
TEST_F(ServePageTest, KeysGoThroughTheWindowAsTheScriptedUsersDo) {
  View* first = Make(ViewKind::kEditText, {10, 10, 100, 22});
  View* second = Make(ViewKind::kEditText, {10, 40, 100, 22});
  View* ok = Make(ViewKind::kPushButton, {10, 70, 80, 22});
  View* cancel = Make(ViewKind::kPushButton, {100, 70, 80, 22});
  window_->setDefaultButton(ok);
  window_->setCancelButton(cancel);
  ASSERT_EQ(Act(first, {{"do", "focus"}}), noErr);
  ASSERT_EQ(Act(nullptr, {{"do", "key"}, {"key", "tab"}}), noErr);
  EXPECT_EQ(window_->focus(), second);
  // The text lands in the second field because the tab moved the focus there.
  ASSERT_EQ(Act(nullptr, {{"do", "type"}, {"text", "x"}}), noErr);
  EXPECT_EQ(second->text(), "x");
  ASSERT_EQ(Act(nullptr, {{"do", "key"}, {"key", "backtab"}}), noErr);
  EXPECT_EQ(window_->focus(), first);
  // The focus is in a text field for both keys, yet return has to reach the default button and
  // escape the cancel button, each of them once.
  ASSERT_EQ(Act(nullptr, {{"do", "key"}, {"key", "return"}}), noErr);
  ASSERT_EQ(Act(nullptr, {{"do", "key"}, {"key", "escape"}}), noErr);
  EXPECT_EQ(hits_[ok], 1);
  EXPECT_EQ(hits_[cancel], 1);
}

TEST_F(ServePageTest, LabelsNameViewsAndPasscodesStayInTheModel) {
  // The label ends at x 90 and the field starts at x 100 on the same line, which makes it the
  // field's name.
  View* label = Make(ViewKind::kStaticText, {10, 10, 80, 20});
  label->setText("Passcode:");
  View* field = Make(ViewKind::kEditText, {100, 10, 100, 22});
  field->setPassword(true);
  field->setText("4711");
  // A value shown above a popup is no label of it.
  View* value = Make(ViewKind::kStaticText, {10, 50, 200, 20});
  value->setText("Printer 4711");
  View* popup = Make(ViewKind::kPopupButton, {10, 76, 200, 22});
  const json d = Describe(field);
  EXPECT_EQ(d["name"], "Passcode:");
  // The page learns how many characters the passcode has, 4 for "4711", and gets no "text" entry
  // for the field.
  EXPECT_EQ(d["secret"], 4);
  EXPECT_FALSE(d.contains("text"));
  // The value ends at y 70, just 6 above the popup, and even so must not become its name.
  EXPECT_EQ(Describe(popup)["name"], "");
  std::string text;
  std::vector<std::vector<std::uint8_t>> pictures;
  ASSERT_EQ(host::DescribeWindows(window_, &text, &pictures), noErr);
  // The search includes the quotation marks, so it finds the passcode as a whole JSON string but
  // not the text "Printer 4711", which the page may show.
  EXPECT_EQ(text.find("\"4711\""), std::string::npos) << "the passcode reached the page";
}

TEST_F(ServePageTest, ActionsThePersonCannotDoAreRefusedInWords) {
  View* hidden = Make(ViewKind::kPushButton);
  hidden->hide();
  View* disabled = Make(ViewKind::kCheckBox, {10, 40, 100, 22});
  disabled->disable();
  View* text = Make(ViewKind::kStaticText, {10, 70, 100, 22});
  // Built by hand because Act() takes its ids from the page's description, while this test needs
  // ids of its own choosing.
  host::PageAction a;
  a.verb = "click";
  a.view = 1;  // the hidden button
  host::PageOutcome outcome;
  // A hidden view gets the same answer as the id 999 below, which belongs to no view.
  EXPECT_EQ(host::PerformPageAction(window_, a, &outcome), toolkit::errUnknownControl);
  // A refusal must come with a reason in words and leave the view alone: the box's value stays 0.
  EXPECT_EQ(Act(disabled, {{"do", "click"}}, &outcome), toolkit::errControlDisabled);
  EXPECT_NE(outcome.why.find("disabled"), std::string::npos);
  EXPECT_EQ(disabled->value(), 0);
  // Static text is described and has an id but offers no verbs, so the click is a wrong parameter
  // and not an unknown view.
  EXPECT_EQ(Act(text, {{"do", "click"}}, &outcome), paramErr);
  a.view = 999;
  EXPECT_EQ(host::PerformPageAction(window_, a, &outcome), toolkit::errUnknownControl);
}

TEST(ServeActionParse, MalformedActionsAreRefused) {
  struct Case {
    const char* name;
    const char* text;
  };
  // Several cases stand just past a limit: 4294967296 is one more than 32 bits can hold, item 0 is
  // one below the first menu item, and the deep path has nine steps.
  const Case cases[] = {
      {"not JSON", "{"},
      {"not an object", "[1]"},
      {"no verb", "{\"view\":1}"},
      {"unknown verb", "{\"do\":\"explode\"}"},
      {"a negative view", "{\"do\":\"click\",\"view\":-1}"},
      {"a view past 32 bits", "{\"do\":\"click\",\"view\":4294967296}"},
      {"a fractional tab", "{\"do\":\"tab\",\"view\":1,\"tab\":1.5}"},
      {"an empty path", "{\"do\":\"pick\",\"view\":1,\"path\":[]}"},
      {"item 0 in a path", "{\"do\":\"pick\",\"view\":1,\"path\":[0]}"},
      {"a path too deep", "{\"do\":\"pick\",\"view\":1,\"path\":[1,1,1,1,1,1,1,1,1]}"},
      {"text that is a number", "{\"do\":\"type\",\"text\":5}"},
      {"a generation below 0", "{\"do\":\"click\",\"generation\":-3}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::PageAction a;
    std::string error;
    EXPECT_FALSE(host::ParsePageAction(c.text, &a, &error));
    // Being refused is not enough: the parser must also say why.
    EXPECT_FALSE(error.empty());
  }
  host::PageAction a;
  std::string error;
  // A well-formed action shows that the parser does not refuse everything. Its path 2, 5 has to
  // keep its order, since each number picks an item one menu deeper.
  ASSERT_TRUE(host::ParsePageAction("{\"do\":\"pick\",\"view\":3,\"path\":[2,5],\"generation\":7}",
                                    &a, &error))
      << error;
  EXPECT_EQ(a.view, 3);
  EXPECT_EQ(a.generation, 7u);
  EXPECT_EQ(a.path, (std::vector<std::uint16_t>{2, 5}));
}

TEST(ServeRequests, OnlyThePagesOwnRequestsAreAnswered) {
  const std::string token(64, 'a');
  struct Case {
    const char* name;
    // The facts are given in the order peer address, host with port, origin and token. A request
    // that sends no origin leaves it empty, and that alone is no reason to refuse it.
    host::RequestFacts facts;
    host::Refusal want;
  };
  // Each refused case differs from the accepted first one in a single fact, so the refusal shows
  // which check caught it. The token that is one off has the full 64 characters, so its length
  // cannot give it away.
  const Case cases[] = {
      {"the page", {"127.0.0.1", "127.0.0.1:8123", "", token}, host::Refusal::kNone},
      {"by the name localhost",
       {"127.0.0.1", "localhost:8123", "http://localhost:8123", token},
       host::Refusal::kNone},
      {"its own origin",
       {"127.0.0.1", "127.0.0.1:8123", "http://127.0.0.1:8123", token},
       host::Refusal::kNone},
      {"another machine", {"192.0.2.7", "127.0.0.1:8123", "", token}, host::Refusal::kNotLoopback},
      {"a rebound host name",
       {"127.0.0.1", "example.com:8123", "", token},
       host::Refusal::kForeignHost},
      {"another port", {"127.0.0.1", "127.0.0.1:8124", "", token}, host::Refusal::kForeignHost},
      {"another site's page",
       {"127.0.0.1", "127.0.0.1:8123", "http://example.com", token},
       host::Refusal::kForeignOrigin},
      {"an opaque origin",
       {"127.0.0.1", "127.0.0.1:8123", "null", token},
       host::Refusal::kForeignOrigin},
      {"https of the same place",
       {"127.0.0.1", "127.0.0.1:8123", "https://127.0.0.1:8123", token},
       host::Refusal::kForeignOrigin},
      {"no token", {"127.0.0.1", "127.0.0.1:8123", "", ""}, host::Refusal::kNoToken},
      {"a token one off",
       {"127.0.0.1", "127.0.0.1:8123", "", std::string(63, 'a') + "b"},
       host::Refusal::kNoToken},
      {"a token's prefix",
       {"127.0.0.1", "127.0.0.1:8123", "", std::string(32, 'a')},
       host::Refusal::kNoToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server's port is 8123 here, so a host with port 8124 counts as foreign although the
    // address is the same.
    EXPECT_EQ(host::CheckRequest(c.facts, token, 8123), c.want);
  }
  EXPECT_EQ(host::CheckRequest(cases[0].facts, "", 8123), host::Refusal::kNoToken)
      << "a server without a token answers no one";
}

}  // namespace

// A view of one of the system's own classes (a colour well) is a button the mouse
// presses: the page's press is tracked by the class and hits the part it ends on.
int pressedHits = 0;
struct Pressed : toolkit::CustomView {
  using CustomView::CustomView;
  // The whole view is one button part, so a press that starts and ends anywhere in it gives a hit.
  toolkit::ControlPartCode hitTest(double, double) override { return toolkit::kControlButtonPart; }
  OSStatus hit(toolkit::ControlPartCode part) override {
    // The comparison adds 1 for the button part and 0 for another, so a press that ends on no part
    // would not be counted.
    pressedHits += part == toolkit::kControlButtonPart;
    return noErr;
  }
};

TEST_F(ServePageTest, AViewOfARegisteredClassIsPressedAsTheMouseDoes) {
  const OSStatus registered = toolkit::RegisterViewClass(
      "com.ombrel.test.pressed", toolkit::kHIViewClassID,
      [](View* v) -> std::unique_ptr<toolkit::CustomView> { return std::make_unique<Pressed>(v); });
  // Registration outlasts a single test, so when the test is run again in the same process the
  // class is already there, and that answer is accepted too.
  ASSERT_TRUE(registered == noErr || registered == toolkit::hiObjectClassExistsErr);
  View* well = nullptr;
  ASSERT_EQ(toolkit::CreateCustomView(window_, nullptr, "com.ombrel.test.pressed", {40, 40, 30, 20},
                                      {}, &well),
            noErr);
  const json d = Describe(well);
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["role"], "button");
  // The list must hold "press" and nothing else: this view is offered the tracked press instead of
  // the "click" of the toolkit's own buttons.
  EXPECT_EQ(d["verbs"], json::array({"press"}));
  // The counter is global and SetUp does not clear it, so it is reset before the presses are
  // counted.
  pressedHits = 0;
  EXPECT_EQ(Act(well, {{"do", "press"}, {"x", 5}, {"y", 5}}), noErr);
  EXPECT_EQ(Act(well, {{"do", "press"}}), noErr) << "the centre";
  // One hit from the press with a point and one from the press without.
  EXPECT_EQ(pressedHits, 2);
  host::PageAction bad;
  // A negative coordinate is refused while parsing, before a view is looked up; the caller may
  // pass null when it does not want the error text.
  EXPECT_FALSE(host::ParsePageAction(R"({"do":"press","view":1,"x":-3})", &bad, nullptr));
}
