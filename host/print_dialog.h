// The print dialog: a window with a popup of panes (the dialog's own "Copies & Pages" and
// one per plug-in, by the title its Prologue gives), the pane area, a "?" button, Cancel
// and Print. Each plug-in gets its own pane, as a print dialog gives it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/plugin_loader.h"
#include "platform/print/session.h"
#include "platform/toolkit/view.h"

namespace host {

// The print settings entry of the number of copies, which the dialog's own pane writes.
inline constexpr char kPMCopiesKey[] = "com.apple.print.PrintSettings.PMCopies";
// The client the dialog's own entries are written under.
inline constexpr char kPrintDialogClient[] = "com.apple.print.PrintingManager";
// The copies a job may ask for.
inline constexpr int kMaxCopies = 9999;

class PrintDialog {
 public:
  enum class Outcome { kNone, kPrinted, kCancelled };

  // *log (borrowed, never null) gets one line per extension operation
  // ("Title: Open: 0").
  PrintDialog(print::Session& session, std::vector<std::string>* log);
  ~PrintDialog();
  PrintDialog(const PrintDialog&) = delete;
  PrintDialog& operator=(const PrintDialog&) = delete;

  // Runs Prologue for each plug-in (those that fail are left out) and builds the window,
  // not shown, with a pane for each; then Initialize with the pane and Sync to read the
  // ticket. The copies field shows the ticket's copies. Returns noErr or the toolkit's
  // error; a plug-in's failure goes to firstError() instead.
  [[nodiscard]] OSStatus build(const std::vector<LoadedPlugIn*>& plugins);
  // Shows pane index (0 is the dialog's own): Close for the pane shown, Open for the new
  // one. Returns Open's result.
  OSStatus showPane(std::size_t index);
  // Asks the shown plug-in for its summary texts, as the dialog's summary pane does.
  void summarize();
  // Closes the shown pane and ends every plug-in; when write is true the dialog writes
  // its copies and every plug-in writes the ticket (Sync) first.
  void finish(bool write);

  toolkit::Window* window() const { return window_; }
  toolkit::View* paneMenu() const { return popup_; }
  // Print is the window's default button and Cancel its cancel button, so a plug-in
  // finds them from its pane (pane->window()->defaultButton()) and can install a
  // control-hit handler on them: a handler that answers noErr stops the print; one that
  // runs a modal dialog of its own runs it inside the dialog's loop.
  toolkit::View* printButton() const { return print_; }
  toolkit::View* cancelButton() const { return cancel_; }
  std::size_t paneCount() const { return panes_.size(); }
  std::size_t shownPane() const { return shown_; }
  const std::string& paneTitle(std::size_t index) const { return panes_[index].title; }
  // The pane's view, which holds what the plug-in builds. Borrowed.
  toolkit::View* paneView(std::size_t index) const { return panes_[index].view; }
  // The pane titles, "A, B, C", for messages.
  std::string paneTitles() const;
  Outcome outcome() const { return outcome_; }
  // The first error an extension operation (or writing the dialog's own entries)
  // answered with, or noErr.
  OSStatus firstError() const { return firstError_; }

 private:
  struct Pane {
    LoadedPlugIn* plugin = nullptr;  // null for the dialog's own pane, or once ended
    print::PMPDEContext context = nullptr;
    std::string title;
    toolkit::View* view = nullptr;
  };
  static OSStatus Commands(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data);
  static OSStatus PopupHit(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data);
  static OSStatus CopiesInput(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data);
  OSStatus note(const Pane& pane, const char* step, OSStatus err);
  toolkit::View* make(toolkit::ViewKind kind, const toolkit::Rect& r, toolkit::ControlID id,
                      toolkit::View* in = nullptr);
  // Print, once the copies are a number the printer takes; otherwise an alert says so
  // and the dialog stays.
  OSStatus print();
  OSStatus help();

  print::Session& session_;
  std::vector<std::string>* log_;
  toolkit::Window* window_ = nullptr;
  toolkit::View* popup_ = nullptr;
  toolkit::View* copies_ = nullptr;
  toolkit::View* print_ = nullptr;
  toolkit::View* cancel_ = nullptr;
  std::vector<Pane> panes_;
  std::size_t shown_ = 0;
  Outcome outcome_ = Outcome::kNone;
  OSStatus firstError_ = noErr;
};

}  // namespace host
