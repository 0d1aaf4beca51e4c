/*
 * Builds and drives a modal print window whose panes are one of its own, at index 0, followed by
 * one for each plug-in that passes Prologue. build runs Prologue, lays out the controls, then runs
 * Initialize and a reading Sync; showPane pairs Close and Open as the user switches panes; finish
 * closes the shown pane, optionally writes the settings, and terminates the plug-ins. The event
 * handlers only change state or end the modal loop, so nothing reaches the print settings ticket
 * from this code until finish(true). Pane index, popup item minus one and shown_ must stay in
 * step, and a null plugin in a pane means there is nothing to call.
 */
#include "host/print_dialog.h"

#include <algorithm>
#include <charconv>

#include "platform/toolkit/modal.h"

namespace host {

namespace {

using toolkit::ControlID;
using toolkit::Rect;
using toolkit::View;
using toolkit::ViewKind;

// Control IDs pair a signature with a number. The host signature marks the dialog's own controls,
// and the pane signature marks plug-in panes, numbered by their index in panes_.
constexpr OSType kHostSignature = FourCC("pdeh");
constexpr OSType kPaneSignature = FourCC("pdeP");
constexpr char kDialogName[] = "Print";
constexpr char kHostPaneTitle[] = "Copies & Pages";
// The copies field holds at most this many digits.
constexpr std::size_t kCopiesDigits = 4;

// The copies a field's text stands for, or 0 when it is not a whole number the printer
// takes.
int CopiesFromText(std::string_view text) {
  // The whole text must be consumed: "12" gives 12, while "12a" stops early and gives 0. "+5" and
  // " 5" give 0 because from_chars accepts neither a plus sign nor leading space, "-3" parses but
  // fails the range test, and a number too big for int sets ec.
  int copies = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), copies);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  return copies >= 1 && copies <= kMaxCopies ? copies : 0;
}

}  // namespace

// Both arguments are kept, not copied, and must outlive the dialog, since the destructor can still
// call plug-ins with the session and append to the log. The log must not be null.
PrintDialog::PrintDialog(print::Session& session, std::vector<std::string>* log)
    : session_(session), log_(log) {}

PrintDialog::~PrintDialog() {
  // Plug-ins are terminated before the window goes, while the pane views they were given still
  // exist. After an earlier finish the plugin pointers are already null, so no plug-in is ended
  // twice.
  finish(false);
  toolkit::DisposeWindow(window_);
}

// Passes the status through so that callers can wrap a plug-in call and test it in one expression.
// The call is an argument, so its line is logged after it returns, behind anything logged during
// it. firstError_ keeps the earliest failure; later ones appear only in the log.
OSStatus PrintDialog::note(const Pane& pane, const char* step, OSStatus err) {
  log_->push_back(pane.title + ": " + step + ": " + std::to_string(err));
  if (err != noErr && firstError_ == noErr) firstError_ = err;
  return err;
}

View* PrintDialog::make(ViewKind kind, const Rect& r, ControlID id, View* in) {
  View* v = nullptr;
  if (toolkit::CreateView(window_, in, kind, r, &v) != noErr) return nullptr;
  v->setControlID(id);
  return v;
}

std::string PrintDialog::paneTitles() const {
  std::string names;
  for (const Pane& pane : panes_) names += (names.empty() ? "" : ", ") + pane.title;
  return names;
}

// Runs the window's command events; data is the dialog given to InstallEventHandler. Cancel
// records its outcome before ending the loop, and unknown commands are reported as not handled so
// that other handlers can take them.
OSStatus PrintDialog::Commands(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
  auto* d = static_cast<PrintDialog*>(data);
  switch (e->command) {
    case toolkit::kHICommandOK:
      return d->print();
    case toolkit::kHICommandCancel:
      d->outcome_ = Outcome::kCancelled;
      return toolkit::QuitAppModalLoopForWindow(d->window_);
    case toolkit::kHICommandHelp:
      return d->help();
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus PrintDialog::PopupHit(toolkit::EventHandlerCallRef, toolkit::Event*, void* data) {
  auto* d = static_cast<PrintDialog*>(data);
  const std::int32_t item = d->popup_->value();
  // Menu items count from 1, so item 3 is panes_[2]. The lower bound is tested first because 0 or
  // a negative value would become a huge index once cast.
  if (item < 1 || static_cast<std::size_t>(item) > d->panes_.size()) return noErr;
  return d->showPane(static_cast<std::size_t>(item - 1));
}

// The copies field takes digits only, and no more than it can show; anything else is
// refused with a beep and leaves the field as it was.
OSStatus PrintDialog::CopiesInput(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
  const View* field = static_cast<PrintDialog*>(data)->copies_;
  // Backspace and Delete come as text input too; editing keys are never refused.
  if (e->text.size() == 1 &&
      (e->text[0] == toolkit::kBackspaceCharCode || e->text[0] == toolkit::kDeleteCharCode))
    return toolkit::eventNotHandledErr;
  const bool digits = !e->text.empty() && std::all_of(e->text.begin(), e->text.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  // The selection is about to be replaced, so its length does not count. With "1234" and two
  // digits selected, length is 2: typing "56" makes 4 and is let through, while "567" would make 5
  // and is refused. Returning eventNotHandledErr lets the field insert the text itself; noErr
  // swallows the input.
  const auto [start, end] = field->selection();
  const std::size_t length = field->text().size() - static_cast<std::size_t>(end - start);
  if (digits && length + e->text.size() <= kCopiesDigits) return toolkit::eventNotHandledErr;
  toolkit::SysBeep();
  return noErr;
}

// Only accepts the dialog; the settings are written by finish(true). With an invalid count the
// alert is shown and the modal loop goes on with outcome_ untouched, so the user can correct the
// field.
OSStatus PrintDialog::print() {
  if (CopiesFromText(copies_->text()) == 0) {
    int item = 0;
    const std::string message =
        "Type a whole number of copies from 1 to " + std::to_string(kMaxCopies) + ".";
    if (OSStatus err = toolkit::RunStandardAlert(toolkit::AlertType::kCaution,
                                                 "The number of copies is not valid.", message,
                                                 "OK", "", "", &item))
      return err;
    return noErr;
  }
  outcome_ = Outcome::kPrinted;
  return toolkit::QuitAppModalLoopForWindow(window_);
}

// "?" opens the help book of the pane shown; the dialog's own pane has none of its own
// and opens the first book a plug-in brings.
OSStatus PrintDialog::help() {
  // With pane 2 shown and plug-ins in panes 1 and 2, the order is 2, 1, 2. The repeat does no harm
  // because the loop returns at the first book that registers. A pane whose plug-in was ended
  // falls back to the others like the dialog's own.
  std::vector<const Pane*> order;
  if (panes_[shown_].plugin) order.push_back(&panes_[shown_]);
  for (const Pane& pane : panes_)
    if (pane.plugin) order.push_back(&pane);
  for (const Pane* pane : order) {
    const cf::Bundle* bundle = &pane->plugin->bundle();
    if (toolkit::RegisterHelpBook(bundle) == noErr)
      return toolkit::DisplayBundleHelp(bundle, {}, {});
  }
  toolkit::SysBeep();
  return noErr;
}

// Prologue has to come first, because its titles fill the popup and its sizes fix the window.
// Views must exist before Initialize, which receives one. A plug-in's failure is logged and does
// not fail build; an error installing a handler does.
OSStatus PrintDialog::build(const std::vector<LoadedPlugIn*>& plugins) {
  double paneWidth = 480, paneHeight = 300;
  panes_.push_back({nullptr, nullptr, kHostPaneTitle, nullptr});
  for (LoadedPlugIn* plugin : plugins) {
    const print::PlugInIntfVTable& ops = *plugin->interface()->vtable;
    // The bundle identifier stands in as the title until Prologue supplies one that is not empty.
    // The title is set before the status is noted, so a failing plug-in is also logged under its
    // own name.
    Pane pane{plugin, nullptr, plugin->bundle().identifier(), nullptr};
    if (!ops.Prologue) continue;
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    const OSStatus err = ops.Prologue(&pane.context, &creator, &kind, &title, &maxH, &maxV);
    // The title is the dialog's copy to release; the kind stays the extension's.
    cf::Ref<const cf::String> ownedTitle = cf::Ref<const cf::String>::Adopt(title);
    if (title && !title->empty()) pane.title = title->str();
    // A plug-in that fails here gets no pane, so no later step, Terminate included, is called on
    // it.
    if (note(pane, "Prologue", err) != noErr) continue;
    // Each pane gets the largest size asked for, from a floor of 480 by 300 up to a cap of 1200 by
    // 900. A request of 1500 by 200 gives 1200 by 300, and so a window 1240 wide.
    paneWidth = std::max(paneWidth, std::min(1200.0, static_cast<double>(maxH)));
    paneHeight = std::max(paneHeight, std::min(900.0, static_cast<double>(maxV)));
    panes_.push_back(std::move(pane));
  }

  const double width = paneWidth + 40;
  const double buttons = 80 + paneHeight + 16;
  window_ = toolkit::CreateNewWindow(kDialogName, kDialogName, toolkit::WindowClass::kMovableModal,
                                     {0, 0, width, buttons + 38});
  if (View* label = make(ViewKind::kStaticText, {20, 14, 64, 20}, {kHostSignature, 10}))
    label->setText("Printer:");
  if (View* name = make(ViewKind::kStaticText, {88, 14, width - 108, 20}, {kHostSignature, 11}))
    name->setText(session_.currentPrinter() ? session_.currentPrinter()->name : "");
  popup_ = make(ViewKind::kPopupButton, {20, 44, 260, 22}, {kHostSignature, 1});
  auto menu = std::make_unique<toolkit::Menu>();
  for (const Pane& pane : panes_) menu->appendItem(pane.title);
  popup_->setMenu(std::move(menu));
  popup_->setValue(1);
  // The panes lie on top of each other in one rectangle and only the first stays visible, which
  // agrees with popup value 1 and a shown_ of 0.
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const ControlID id = i == 0 ? ControlID{kHostSignature, 100}
                                : ControlID{kPaneSignature, static_cast<std::int32_t>(i)};
    panes_[i].view = make(ViewKind::kUserPane, {20, 80, paneWidth, paneHeight}, id);
    if (i > 0) panes_[i].view->hide();
  }
  if (View* label =
          make(ViewKind::kStaticText, {30, 92, 60, 20}, {kHostSignature, 101}, panes_[0].view))
    label->setText("Copies:");
  copies_ = make(ViewKind::kEditText, {94, 90, 60, 22}, {kHostSignature, 102}, panes_[0].view);
  std::int32_t copies = 1;
  // A ticket value out of range, such as 0, is shown as 1. The ticket itself keeps its value until
  // finish(true).
  if (const print::Ticket* settings = session_.ticket(print::kPMPrintSettingsTicketName);
      settings && settings->getSInt32(kPMCopiesKey, &copies) == noErr &&
      (copies < 1 || copies > kMaxCopies))
    copies = 1;
  copies_->setText(std::to_string(copies));
  if (View* help = make(ViewKind::kPushButton, {20, buttons, 28, 22}, {kHostSignature, 4})) {
    help->setTitle("?");
    help->setCommand(toolkit::kHICommandHelp);
  }
  cancel_ = make(ViewKind::kPushButton, {width - 200, buttons, 84, 22}, {kHostSignature, 3});
  cancel_->setTitle("Cancel");
  cancel_->setCommand(toolkit::kHICommandCancel);
  print_ = make(ViewKind::kPushButton, {width - 104, buttons, 84, 22}, {kHostSignature, 2});
  print_->setTitle("Print");
  print_->setCommand(toolkit::kHICommandOK);
  window_->setDefaultButton(print_);
  window_->setCancelButton(cancel_);
  // The handlers receive this as their data, so the dialog must stay at one address while the
  // window lives. A failure here returns after Prologue but before Initialize; finish, which the
  // destructor calls, still terminates those plug-ins.
  if (OSStatus err = toolkit::InstallEventHandler(
          window_, Commands, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, this,
          nullptr))
    return err;
  if (OSStatus err = toolkit::InstallEventHandler(
          popup_, PopupHit, {{toolkit::kEventClassControl, toolkit::kEventControlHit}}, this,
          nullptr))
    return err;
  if (OSStatus err = toolkit::InstallEventHandler(
          copies_, CopiesInput,
          {{toolkit::kEventClassTextInput, toolkit::kEventTextInputUnicodeForKeyEvent}}, this,
          nullptr))
    return err;

  // A plug-in whose Initialize fails is ended at once and its pane stays empty.
  for (std::size_t i = 1; i < panes_.size(); ++i) {
    Pane& pane = panes_[i];
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    print::PMPDEFlags flags = 0;
    // A plug-in without an Initialize function skips this test and goes straight to Sync.
    if (ops.Initialize &&
        note(pane, "Initialize",
             ops.Initialize(pane.context, &flags, nullptr, pane.view, &session_)) != noErr) {
      if (ops.Terminate) note(pane, "Terminate", ops.Terminate(pane.context, noErr));
      // The pane stays in panes_ so that popup items and indexes still line up; the null plugin
      // makes showPane and finish pass it by.
      pane.plugin = nullptr;
      continue;
    }
    // The last argument gives the direction: 1 reads from the session into the pane, 0 in finish
    // writes back. A failed read is logged, but the plug-in stays in use.
    if (ops.Sync) note(pane, "Sync(read)", ops.Sync(pane.context, &session_, 1));
  }
  return noErr;
}

// Closes and hides the old pane before showing and opening the new one, so at most one plug-in is
// open at a time. Choosing the pane already shown does nothing, which avoids a second Open without
// a Close. A failing Close is logged and does not stop the switch; the result is Open's status.
OSStatus PrintDialog::showPane(std::size_t index) {
  if (index >= panes_.size() || index == shown_) return noErr;
  Pane& old = panes_[shown_];
  if (old.plugin && old.plugin->interface()->vtable->Close)
    note(old, "Close", old.plugin->interface()->vtable->Close(old.context));
  old.view->hide();
  shown_ = index;
  // A hit on the popup has already set this value; other callers rely on it to keep the menu in
  // step.
  popup_->setValue(static_cast<std::int32_t>(index + 1));
  Pane& pane = panes_[index];
  pane.view->show();
  if (pane.plugin && pane.plugin->interface()->vtable->Open)
    return note(pane, "Open", pane.plugin->interface()->vtable->Open(pane.context));
  return noErr;
}

// Exercises the shown plug-in's summary call for the log. The two arrays are released here without
// being read.
void PrintDialog::summarize() {
  const Pane& pane = panes_[shown_];
  if (!pane.plugin || !pane.plugin->interface()->vtable->GetSummaryText) return;
  const cf::Array* titles = nullptr;
  const cf::Array* values = nullptr;
  note(pane, "GetSummaryText",
       pane.plugin->interface()->vtable->GetSummaryText(pane.context, &titles, &values));
  cf::Release(titles);
  cf::Release(values);
}

// The order matters: the shown plug-in is closed, then settings are written, then plug-ins are
// terminated. With write false nothing is saved, but Close and Terminate still run. Before build
// has added a pane there is nothing to end.
void PrintDialog::finish(bool write) {
  if (panes_.empty()) return;
  Pane& current = panes_[shown_];
  if (current.plugin && current.plugin->interface()->vtable->Close)
    note(current, "Close", current.plugin->interface()->vtable->Close(current.context));
  if (write) {
    // What the dialog's own pane shows, before the plug-ins, which may read it.
    print::Ticket* settings = session_.ticket(print::kPMPrintSettingsTicketName);
    // The text is not checked again here: print() lets kPrinted be set only when it reads as a
    // valid count. A missing ticket is noted as kPMInvalidTicket and the plug-ins are still
    // synced.
    const OSStatus err = settings ? settings->setSInt32(kPrintDialogClient, kPMCopiesKey,
                                                        CopiesFromText(copies_->text()), false)
                                  : print::kPMInvalidTicket;
    if (err != noErr) note(panes_.front(), "writing the copies", err);
  }
  for (Pane& pane : panes_) {
    if (!pane.plugin) continue;
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    if (write && ops.Sync) note(pane, "Sync(write)", ops.Sync(pane.context, &session_, 0));
  }
  // A separate loop, so that each plug-in has written its settings before the first is terminated.
  // Clearing plugin makes a second finish skip these calls.
  for (Pane& pane : panes_) {
    if (!pane.plugin) continue;
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    if (ops.Terminate) note(pane, "Terminate", ops.Terminate(pane.context, noErr));
    pane.plugin = nullptr;
  }
}

}  // namespace host
