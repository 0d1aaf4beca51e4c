#include "stock/separators.h"

#include <vector>

#include "controls/image_import.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/view.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"

namespace {

// The sheet colour of a separator picture. Clear has no picture of its own here: a
// separator sheet is never a transparency.
const char* SeparatorsColorName(std::int32_t color) {
  switch (color) {
    case 2:
      return "Blue";
    case 3:
      return "Yellow";
    case 4:
      return "Green";
    case 5:
      return "Pink";
    case 7:
      return "Buff";
    case 8:
      return "Goldenrod";
    case 9:
      return "Red";
    case 11:
      return "Ivory";
    case 12:
      return "Gray";
    case 13:
      return "Orange";
    default:
      return "White";
  }
}

// One dialog run: the caller's values (written only on OK) and the controls.
struct SeparatorsContext {
  const cf::Bundle* bundle = nullptr;
  std::int32_t* separatorType = nullptr;
  Stock* separatorStock = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* choicePopup = nullptr;
  toolkit::View* trayPopup = nullptr;
  toolkit::View* picture = nullptr;
  toolkit::EventHandlerRef handler = 0;
  std::int16_t result = kSeparatorsDialogCancel;
};

toolkit::View* FindView(toolkit::Window* window, std::int32_t id) {
  toolkit::View* view = nullptr;
  return toolkit::FindViewByID(window, {kSeparatorsSignature, id}, &view) == noErr ? view : nullptr;
}

// True when the popup offers anything; an empty popup has no value to give.
bool HasChoices(const toolkit::View* popup) {
  return popup && popup->menu() && popup->menu()->count() > 0;
}

// The choice the dialog shows: the choice popup's, or the caller's when it has none.
std::int32_t ShownChoice(const SeparatorsContext& context) {
  return HasChoices(context.choicePopup) ? GetPopupButtonTicketValue(context.choicePopup)
                                         : *context.separatorType;
}

// Names the picture the view draws (its 'SImg' property, as UTF-16 code units) and
// redraws it.
void ShowPicture(toolkit::View* picture, const std::string& name) {
  if (!picture) return;
  SetIconName(picture, name);
  picture->redraw();
}

// The tray is only chosen for separators that are put in; the picture follows the choice.
void ShowChoice(SeparatorsContext& context) {
  const std::int32_t choice = ShownChoice(context);
  if (context.trayPopup) {
    if (choice != kSeparatorsNone)
      context.trayPopup->enable();
    else
      context.trayPopup->disable();
    context.trayPopup->redraw();
  }
  ShowPicture(context.picture, SeparatorsPictureName(choice, *context.separatorStock));
}

void AcceptSeparators(SeparatorsContext& context) {
  const std::int32_t choice = ShownChoice(context);
  *context.separatorType = choice;
  if (choice != kSeparatorsNone && HasChoices(context.trayPopup))
    context.separatorStock->setSource(GetPopupButtonTicketValue(context.trayPopup));
}

OSStatus SeparatorsEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                void* userData) {
  auto* context = static_cast<SeparatorsContext*>(userData);
  if (!event || !context) return toolkit::eventNotHandledErr;
  // Choosing from a popup reports a hit on it; the choice popup's hit is its command.
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    if (!event->control || event->control != context->choicePopup)
      return toolkit::eventNotHandledErr;
    ShowChoice(*context);
    return noErr;
  }
  if (!toolkit::IsCommandProcessEvent(event)) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kSeparatorsChoiceCommand:
      ShowChoice(*context);
      return noErr;
    case kSeparatorsDefaultsCommand:
      // No separators, and the first tray ready for when they are chosen.
      SetPopupButtonToTicketValue(context->choicePopup, kSeparatorsNone);
      if (context->trayPopup) context->trayPopup->setValue(1);
      ShowChoice(*context);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kSeparatorsHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      AcceptSeparators(*context);
      context->result = kSeparatorsDialogOK;
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case toolkit::kHICommandCancel:
      context->result = kSeparatorsDialogCancel;
      return toolkit::QuitAppModalLoopForWindow(context->window);
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Loads the window and fills it from the caller's values. The views are looked up one
// by one; a view the layout lacks leaves its part of the dialog out.
OSStatus InitializeSeparatorsDialog(SeparatorsContext& context) {
  toolkit::LayoutRef layout;
  if (OSStatus err =
          toolkit::CreateLayoutReferenceWithBundle(context.bundle, kSeparatorsLayoutName, &layout))
    return err;
  OSStatus err = toolkit::CreateWindowFromLayout(*layout, kSeparatorsWindowName, &context.window);
  toolkit::DisposeLayoutReference(&layout);
  if (err) return err;

  toolkit::Window* window = context.window;
  const cf::Bundle* bundle = context.bundle;
  SetLocalizedStaticText(bundle, "Transparency Separator Option Label",
                         FindView(window, kSeparatorsChoiceLabelID));
  SetLocalizedStaticText(bundle, "Transparency Separator Source Label",
                         FindView(window, kSeparatorsTrayLabelID));
  SetLocalizedStaticText(bundle, "Transparency Separator Note",
                         FindView(window, kSeparatorsNoteID));
  SetLocalizedControlTitle(bundle, "OK Command", FindView(window, kSeparatorsOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel Command", FindView(window, kSeparatorsCancelButtonID));
  SetLocalizedControlTitle(bundle, "Defaults", FindView(window, kSeparatorsDefaultsButtonID));

  // The choice is offered whole; the trays only as far as the printer's constraints
  // allow them with its other settings.
  ppd_file_t* ppd = PPDGetCurrent();
  context.choicePopup = FindView(window, kSeparatorsChoicePopupID);
  PPDPopulatePopupWithChoices(context.choicePopup, ppd, kSeparatorsPrintKeyword, false);
  SetPopupButtonToTicketValue(context.choicePopup, *context.separatorType);
  context.trayPopup = FindView(window, kSeparatorsTrayPopupID);
  PPDPopulatePopupWithChoices(context.trayPopup, ppd, kSeparatorsSourceKeyword, true);
  SetPopupButtonToTicketValue(context.trayPopup, context.separatorStock->source());

  context.picture = FindView(window, kSeparatorsPictureID);
  if (context.picture) {
    if (OSStatus iconErr = InitializeIcon(context.picture)) return iconErr;
  }
  ShowChoice(context);

  return toolkit::InstallEventHandler(window, SeparatorsEventHandler,
                                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                       {toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                      &context, &context.handler);
}

void FinalizeSeparatorsDialog(SeparatorsContext& context) {
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  toolkit::DisposeWindow(context.window);
  context = SeparatorsContext{};
}

}  // namespace

OSStatus SyncSeparatorsFromTicket(const print::Ticket* ticket, std::int32_t* separatorType,
                                  std::unique_ptr<Stock>* separatorStock) {
  if (!ticket || !separatorType || !separatorStock) return paramErr;
  ppd_file_t* ppd = PPDGetCurrent();
  *separatorType = kSeparatorsNone;
  *separatorStock = std::make_unique<Stock>();
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, kSeparatorsPrintKeyword, separatorType);
  if (*separatorType != kSeparatorsNone) {
    std::int32_t source = kPPDNoValue;
    PPDGetTicketValueForChoiceOrDefault(ppd, ticket, kSeparatorsSourceKeyword, &source);
    (*separatorStock)->setSource(source);
  }
  return noErr;
}

OSStatus SyncSeparatorsToTicket(print::Ticket* ticket, std::int32_t separatorType,
                                const Stock* separatorStock) {
  PPDSetCurrentChoice(ticket, kSeparatorsPrintKeyword,
                      PPDChoiceForTicketValue(kSeparatorsPrintKeyword, separatorType));
  if (separatorType != kSeparatorsNone && separatorStock)
    PPDSetCurrentChoice(
        ticket, kSeparatorsSourceKeyword,
        PPDChoiceForTicketValue(kSeparatorsSourceKeyword, separatorStock->source()));
  return noErr;
}

std::string SeparatorsPictureName(std::int32_t separatorType, const Stock& separatorStock) {
  switch (separatorType) {
    case kSeparatorsNone:
      return "Paper_TransparencySeparators_NoSeps.gif";
    case kSeparatorsBlank:
      return std::string("Paper_TransparencySeparators_BlnkSeps-") +
             SeparatorsColorName(separatorStock.color()) + ".gif";
    case kSeparatorsPrinted:
      return std::string("Paper_TransparencySeparators_PrntdSeps-") +
             SeparatorsColorName(separatorStock.color()) + ".gif";
    default:
      return {};
  }
}

OSStatus RunModalSeparatorsDialog(const cf::Bundle* bundle, std::int32_t* separatorType,
                                  Stock* separatorStock, std::int16_t* result) {
  if (!bundle || !separatorType || !separatorStock || !result) return paramErr;
  *result = kSeparatorsDialogCancel;
  SeparatorsContext context;
  context.bundle = bundle;
  context.separatorType = separatorType;
  context.separatorStock = separatorStock;
  OSStatus err = InitializeSeparatorsDialog(context);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(context.window);
  if (err == noErr) *result = context.result;
  FinalizeSeparatorsDialog(context);
  return err;
}
