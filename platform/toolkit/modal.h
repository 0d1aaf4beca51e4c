// Application-modal loops, alerts, beeps and help requests, and who plays the user.
//
// Nothing here waits for a person: a modal loop asks the application's event source for
// the next user action until a handler ends the loop, and an alert asks it which button
// to press. A source with nothing left ends the loop (or the alert) with an error, so a
// run can never hang. Alerts, beeps and help requests are recorded on the application.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/toolkit/view.h"

namespace toolkit {

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Acts once as the user while window runs modally (clicks, types, closes ...). noErr
  // when it acted; any error ends the loop with that error.
  virtual OSStatus nextAction(Window& window) = 0;
  // Says which button of the alert the user presses (a button number in *button). Any
  // error ends the alert with it.
  virtual OSStatus answerAlert(const AlertRecord& alert, int* button) = 0;
};

// Shows window (if hidden) and takes user actions from the event source until a handler
// calls QuitAppModalLoopForWindow. errInvalidWindowRef for a window that is not one;
// kScriptExhaustedErr without a source; otherwise the source's error, or noErr.
[[nodiscard]] OSStatus RunAppModalLoopForWindow(Window* window);
// Ends the innermost modal loop of window once the current action is done.
// errInvalidWindowRef when window runs no modal loop.
[[nodiscard]] OSStatus QuitAppModalLoopForWindow(Window* window);

// Shows an alert window with the message and the buttons (an empty text leaves a button
// out; the default button's empty text becomes "OK") and waits for the event source's
// answer, which *itemHit (may be null) receives. The alert is recorded first, then its
// answer. Returns noErr or the source's error (then *itemHit is 0).
[[nodiscard]] OSStatus RunStandardAlert(AlertType type, std::string_view title,
                                        std::string_view message, std::string_view defaultButton,
                                        std::string_view cancelButton, std::string_view otherButton,
                                        int* itemHit);
// A caution notice: title, message and an OK button.
[[nodiscard]] OSStatus ShowCautionNotice(std::string_view title, std::string_view message);

// The system beep: counted, never heard.
void SysBeep();

// Waits ticks sixtieths of a second, so a held control repeats at a steady pace; through
// the waiter when one is set (tests count the ticks rather than sleep).
void WaitTicks(std::uint32_t ticks);
using TickWaiter = std::function<void(std::uint32_t ticks)>;
// Replaces the waiting; an empty waiter goes back to sleeping.
void SetTickWaiter(TickWaiter waiter);

// Registers the bundle's help book: the name in its "CFBundleHelpBookName", the pages in
// its resources' Help folder. paramErr for a null bundle or no string name.
[[nodiscard]] OSStatus RegisterHelpBook(const cf::Bundle* bundle);
// Opens a page of a book (an empty page: the start page) at the anchor, if any.
// Recorded always; kHelpBookNotRegisteredErr for a book not registered, else the
// viewer's result (noErr without a viewer).
[[nodiscard]] OSStatus GotoHelpPage(std::string_view book, std::string_view page,
                                    std::string_view anchor);
// Looks the anchor up in the whole book; recorded and answered as GotoHelpPage.
[[nodiscard]] OSStatus LookupHelpAnchor(std::string_view book, std::string_view anchor);
// Opens the help book of a bundle (its "CFBundleHelpBookName"): the page at the anchor
// when there is a page, else the anchor looked up in the book, else the start page. An
// empty text counts as none. paramErr without a bundle or a book name that is a string;
// otherwise GotoHelpPage's or LookupHelpAnchor's result.
[[nodiscard]] OSStatus DisplayBundleHelp(const cf::Bundle* bundle, std::string_view page,
                                         std::string_view anchor);
// Who shows help pages (pdehost opens them in a browser). Empty: requests are only recorded.
using HelpViewer = std::function<OSStatus(const HelpRequest&)>;
void SetHelpViewer(HelpViewer viewer);

}  // namespace toolkit
