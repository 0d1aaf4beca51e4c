#include "stock/stock_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "controls/spin_control.h"
#include "platform/cf/locale.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/text_view.h"
#include "platform/toolkit/view.h"
#include "shell/view_utilities.h"
#include "stock/stock_menus.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

using toolkit::Event;
using toolkit::EventHandlerCallRef;
using toolkit::View;
using toolkit::Window;

namespace {

constexpr char kUSMeasurement[] = "U.S.";

// The locale's defaults: 8.5 by 11 inches, or A4.
constexpr std::int32_t kLetterWidth = 21590;
constexpr std::int32_t kLetterLength = 27940;
constexpr std::int32_t kA4Width = 21000;
constexpr std::int32_t kA4Length = 29700;

constexpr double kInchesPerMillimeter = 0.3937007874015748;  // per 10 tenths of a mm
constexpr double kMillimetersPerInch = 2.54;                 // tenths of a mm per 1/100 in
constexpr double kHundredthsOfInchPerPoint = 1.3888888888888888;
constexpr double kTenthsOfMillimeterPerPoint = 3.5277777777777777;

// The unit every custom size dialog of the process shows; kNone until first use.
SizeUnit gCustomSizeUnit = SizeUnit::kNone;

bool IsUSLocale() {
  return cf::CurrentLocale().measurementSystem == kUSMeasurement;
}

SizeUnit LocaleUnit() {
  return IsUSLocale() ? SizeUnit::kInches : SizeUnit::kMillimeters;
}

// The nearest integer, kept within 32 bits.
std::int32_t Nearest(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(std::clamp(value, kLow, kHigh)));
}

std::int32_t Clamp64(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The key's text, or the key itself when the strings table lacks it.
std::string TextOrKey(const cf::Bundle* bundle, const char* key) {
  std::string text = LocalizedText(bundle, key);
  return text == kStringNotFound ? std::string(key) : text;
}

void SetHelpTag(View* view, const std::string& text) {
  if (!view) return;
  view->setProperty(kHelpTagCreator, kHelpTagTag,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Shows value in the popup, or no selection when no item carries it.
void ShowValue(View* popup, std::int32_t value) {
  if (!popup) return;
  if (!SetPopupButtonToTicketValue(popup, value)) {
    popup->setMinimum(0);
    popup->setValue(0);
  }
  popup->redraw();
}

// Gives the popup a menu filled for context.
void FillPopup(View* popup, const cf::Bundle* bundle, JobContext context,
               int (*fill)(toolkit::Menu*, const cf::Bundle*, JobContext)) {
  if (!popup) return;
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  fill(popup->menu(), bundle, context);
  popup->menuChanged();
}

// OK and Cancel of a dialog's context: the result the run reports, and the end of its loop.
template <typename Context>
OSStatus EndDialog(Context& c, std::int16_t result) {
  c.result = result;
  return toolkit::QuitAppModalLoopForWindow(c.window);
}

// The modal run of a dialog that initialized (or failed to, err) and its letting go; the
// dialog's result on success, which leaves the caller to take what it edited on OK.
template <typename Context>
OSStatus RunAndFinalize(Context& c, OSStatus err, void (*finalize)(Context&),
                        std::int16_t* result) {
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(c.window);
  finalize(c);
  if (err == noErr) *result = c.result;
  return err;
}

// ---- Advanced stock selection

bool IsSpecialPage(JobContext context) {
  return context == kJobContextCover || context == kJobContextInsert ||
         context == kJobContextException;
}

// One dialog run: the caller's stock (assigned only on OK), the copy the controls edit
// through the stock menus' handler, and the views.
struct AdvancedStockContext {
  const cf::Bundle* bundle = nullptr;
  JobContext context = kJobContextJob;
  Stock* caller = nullptr;
  Stock copy;
  Window* window = nullptr;
  View* size = nullptr;
  View* color = nullptr;
  View* type = nullptr;
  StockMenuBinding binding;
  toolkit::EventHandlerRef handler = 0;
  std::int16_t result = kStockSetupCancel;
};

// The popups follow the copy: a transparency type changes the colour, Defaults all
// three, and a custom size that was cancelled leaves the size as it was.
void ShowCopy(AdvancedStockContext& c) {
  if (IsSpecialPage(c.context)) ShowValue(c.size, c.copy.size());
  ShowValue(c.color, c.copy.color());
  ShowValue(c.type, c.copy.type());
}

OSStatus AdvancedStockEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* c = static_cast<AdvancedStockContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !c) return toolkit::eventNotHandledErr;
  switch (event->command) {
    // The stock menus' handler, which runs first, has changed the copy already.
    case kStockSizeCommand:
    case kStockColorCommand:
    case kStockTypeCommand:
    case kStockDefaultsCommand:
      ShowCopy(*c);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(c->bundle, kAdvancedStockHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      return EndDialog(*c, kStockSetupOK);
    case toolkit::kHICommandCancel:
      return EndDialog(*c, kStockSetupCancel);
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeAdvancedStockSelection(AdvancedStockContext& c, std::int32_t dialogMode,
                                          std::int32_t namedPaperContext) {
  const char* name =
      namedPaperContext ? kAdvancedStockSelectionWindow : kStockLibraryStockSelectionWindow;
  if (OSStatus err = LoadWindowFromLayout(c.bundle, kAdvancedStockSelectionNib, name, &c.window))
    return err;
  Window* w = c.window;
  const cf::Bundle* bundle = c.bundle;
  auto find = [w](std::int32_t id) { return FindViewInWindow(w, {kAdvancedStockSignature, id}); };
  SetLocalizedWindowTitle(bundle, "Advanced Paper Selection Title", w);
  SetLocalizedStaticText(bundle, "Paper Size Label", find(kAdvancedSizeLabelID));
  SetLocalizedStaticText(bundle, "Paper Color Label", find(kAdvancedColorLabelID));
  SetLocalizedStaticText(bundle, "Paper Type Label", find(kAdvancedTypeLabelID));
  SetLocalizedControlTitle(bundle, "OK Command", find(kAdvancedOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel Command", find(kAdvancedCancelButtonID));
  SetLocalizedControlTitle(bundle, "Defaults", find(kAdvancedDefaultsButtonID));

  c.size = find(kAdvancedSizePopupID);
  c.color = find(kAdvancedColorPopupID);
  c.type = find(kAdvancedTypePopupID);
  if (IsSpecialPage(c.context)) {
    FillPopup(c.size, bundle, c.context, PopulateStockSizeMenu);
  } else if (c.size) {
    // The job's size is the page setup's; it is not chosen here.
    c.size->setMinimum(0);
    c.size->setValue(0);
    SetViewEnabled(c.size, false);
    SetViewEnabled(find(kAdvancedSizeLabelID), false);
  }
  FillPopup(c.color, bundle, c.context, PopulateStockColorMenu);
  FillPopup(c.type, bundle, c.context, PopulateStockTypeMenu);
  ShowCopy(c);

  // A library stock may carry attributes this dialog cannot edit: outside the library
  // they are not shown at all; for a library stock they are shown disabled and marked.
  const std::string unsupported = TextOrKey(bundle, "Unsupported Attributes");
  const struct {
    std::int32_t label, mark;
    const char* key;
  } attributes[] = {
      {kAdvancedPunchedLabelID, kAdvancedPunchedMarkID, "Punched Paper Label"},
      {kAdvancedDescriptionLabelID, kAdvancedDescriptionMarkID, "Description Label"},
      {kAdvancedWeightLabelID, kAdvancedWeightMarkID, "Paper Weight Label"},
  };
  for (const auto& a : attributes) {
    View* label = find(a.label);
    View* mark = find(a.mark);
    SetLocalizedStaticText(bundle, a.key, label);
    if (namedPaperContext) {
      if (label) label->hide();
      if (mark) mark->hide();
      continue;
    }
    SetViewEnabled(label, false);
    SetHelpTag(label, unsupported);
    if (mark) {
      SetIconName(mark, kNamedPaperInfoPicture);
      if (OSStatus err = InitializeIcon(mark)) return err;
      SetViewEnabled(mark, false);
      SetHelpTag(mark, unsupported);
    }
  }

  if (OSStatus err = toolkit::InstallEventHandler(
          w, AdvancedStockEventHandler,
          {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &c, &c.handler))
    return err;
  // The stock menus' handler edits the copy exactly as a stock button would; installed
  // last, it sees each command before the dialog's own handler shows the result.
  StockMenuBinding& b = c.binding;
  b.bundle = bundle;
  b.stock = &c.copy;
  b.dialogMode = dialogMode;
  b.context = c.context;
  b.pictureControl = find(kAdvancedPictureID);
  if (OSStatus err = InitializeStockMenuButton(nullptr, &b)) return err;
  toolkit::EventHandlerRef ref = 0;
  if (OSStatus err = toolkit::InstallEventHandler(
          w, StockMenuCommandEventHandler,
          {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &b, &ref))
    return err;
  b.handlers.push_back(ref);
  return noErr;
}

void FinalizeAdvancedStockSelection(AdvancedStockContext& c) {
  FinalizeStockMenuButton(&c.binding);
  if (c.handler) (void)toolkit::RemoveEventHandler(c.handler);
  c.handler = 0;
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

// ---- Custom stock size

struct CustomSizeContext {
  const cf::Bundle* bundle = nullptr;
  Window* window = nullptr;
  View* width = nullptr;  // the arrows; the fields are theirs
  View* length = nullptr;
  View* widthUnit = nullptr;
  View* lengthUnit = nullptr;
  View* inches = nullptr;
  View* millimeters = nullptr;
  View* preview = nullptr;
  SizeUnit unit = SizeUnit::kMillimeters;
  // The printer's limits in points.
  double minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  std::int32_t acceptedWidth = 0, acceptedLength = 0;  // hundredths of a mm, after OK
  toolkit::EventHandlerRef handler = 0;
  toolkit::EventHandlerRef previewHandler = 0;
  std::int16_t result = kStockSetupCancel;
};

// The unit's radio button on, the other off.
void ShowUnitButtons(View* inches, View* millimeters, SizeUnit unit) {
  SetControlOn(inches, unit == SizeUnit::kInches);
  SetControlOn(millimeters, unit == SizeUnit::kMillimeters);
}

// The unit a click on one of the two radio buttons asks for: the button clicked is on,
// and while the other is still on too, the clicked one is the one that is not the unit
// shown.
SizeUnit ClickedUnit(SizeUnit shown, const View* inches, const View* millimeters) {
  const SizeUnit other = shown == SizeUnit::kInches ? SizeUnit::kMillimeters : SizeUnit::kInches;
  return IsControlOn(other == SizeUnit::kInches ? inches : millimeters) ? other : shown;
}

int Decimals(SizeUnit unit) {
  return unit == SizeUnit::kInches ? 2 : 1;
}

// Gives the arrows the unit's range and digits and shows value, brought into range.
void ShowField(View* arrows, SizeUnit unit, double minPoints, double maxPoints,
               std::int32_t value) {
  if (!arrows) return;
  const std::int32_t low = CustomSizeLimitFromPoints(minPoints, unit);
  const std::int32_t high = CustomSizeLimitFromPoints(maxPoints, unit);
  // Widen the range before narrowing it, so the bounds never cross on the way.
  arrows->setMinimum(std::min(low, arrows->minimum()));
  arrows->setMaximum(high);
  arrows->setMinimum(std::min(low, high));
  arrows->setPropertyValue(kSpinCreator, kSpinDecimalsTag, std::int32_t{Decimals(unit)});
  (void)SetSpinControlValue(arrows, std::clamp(value, arrows->minimum(), arrows->maximum()));
}

// Shows the unit: its buttons, its name beside the fields, the fields in it.
void ShowUnit(CustomSizeContext& c, SizeUnit unit, std::int32_t width, std::int32_t length) {
  c.unit = unit;
  gCustomSizeUnit = unit;
  ShowUnitButtons(c.inches, c.millimeters, unit);
  const char* name = unit == SizeUnit::kInches ? "Inches" : "Millimeters";
  SetLocalizedStaticText(c.bundle, name, c.widthUnit);
  SetLocalizedStaticText(c.bundle, name, c.lengthUnit);
  ShowField(c.width, unit, c.minWidth, c.maxWidth, width);
  ShowField(c.length, unit, c.minLength, c.maxLength, length);
  if (c.preview) c.preview->redraw();
}

void ShowDefaults(CustomSizeContext& c) {
  const SizeUnit unit = LocaleUnit();
  const bool us = unit == SizeUnit::kInches;
  ShowUnit(c, unit, CustomSizeFieldFromStored(us ? kLetterWidth : kA4Width, unit),
           CustomSizeFieldFromStored(us ? kLetterLength : kA4Length, unit));
}

void ChangeUnit(CustomSizeContext& c, SizeUnit to) {
  if (to == c.unit) return;
  const std::int32_t width = c.width ? CustomSizeFieldToUnit(c.width->value(), to) : 0;
  const std::int32_t length = c.length ? CustomSizeFieldToUnit(c.length->value(), to) : 0;
  ShowUnit(c, to, width, length);
}

bool Acceptable(const View* arrows) {
  return arrows && SpinControlIsInputValid(arrows) && arrows->value() > 0;
}

void AcceptOrRefuse(CustomSizeContext& c) {
  if (Acceptable(c.width) && Acceptable(c.length)) {
    c.acceptedWidth = CustomSizeStoredFromField(c.width->value(), c.unit);
    c.acceptedLength = CustomSizeStoredFromField(c.length->value(), c.unit);
    (void)EndDialog(c, kStockSetupOK);
    return;
  }
  (void)toolkit::ShowCautionNotice(LocalizedText(c.bundle, "Invalid Paper Size Header"),
                                   LocalizedText(c.bundle, "Invalid Paper Size Message"));
  // Writing each field again brings what was typed back into range.
  for (View* arrows : {c.width, c.length})
    if (arrows) (void)SetSpinControlValue(arrows, arrows->value());
}

OSStatus CustomSizeEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* c = static_cast<CustomSizeContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !c) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kCustomUnitCommand:
      ChangeUnit(*c, ClickedUnit(c->unit, c->inches, c->millimeters));
      // The shown unit's button stays on whichever was clicked.
      ShowUnitButtons(c->inches, c->millimeters, c->unit);
      return noErr;
    case kCustomDefaultsCommand:
      ShowDefaults(*c);
      return noErr;
    case toolkit::kHICommandOK:
      AcceptOrRefuse(*c);
      return noErr;
    case toolkit::kHICommandCancel:
      return EndDialog(*c, kStockSetupCancel);
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus CustomSizePreviewEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* c = static_cast<CustomSizeContext*>(userData);
  if (!c || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  // Erased as a picture view is, then the sheet drawn on the window's background.
  (void)DrawImage(nullptr, event->control, false, event->context);
  const graphics::Rect area = toolkit::ViewDrawingBounds(*event->control);
  graphics::Rect sheet;
  if (c->width && c->length &&
      CustomSizePreviewSheet(area, c->width->value(), c->length->value(), c->width->maximum(),
                             c->length->maximum(), &sheet)) {
    event->context->fillRect(sheet, {1, 1, 1});
    event->context->strokeRect(sheet, {0, 0, 0});
  }
  return noErr;
}

OSStatus InitializeCustomSize(CustomSizeContext& c, std::int32_t width, std::int32_t length) {
  if (OSStatus err =
          LoadWindowFromLayout(c.bundle, kCustomStockSizeNib, kCustomStockSizeWindow, &c.window))
    return err;
  Window* w = c.window;
  const cf::Bundle* bundle = c.bundle;
  auto find = [w](std::int32_t id) { return FindViewInWindow(w, {kCustomSizeSignature, id}); };
  SetLocalizedWindowTitle(bundle, "Custom Size Setup", w);
  SetLocalizedStaticText(bundle, "Width:", find(kCustomWidthLabelID));
  SetLocalizedStaticText(bundle, "Length:", find(kCustomLengthLabelID));
  SetLocalizedStaticText(bundle, "Units Label", find(kCustomUnitsLabelID));
  SetLocalizedControlTitle(bundle, "Inches", find(kCustomInchesRadioID));
  SetLocalizedControlTitle(bundle, "Millimeters", find(kCustomMillimetersRadioID));
  SetLocalizedControlTitle(bundle, "OK Command", find(kCustomOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel Command", find(kCustomCancelButtonID));
  SetLocalizedControlTitle(bundle, "Defaults", find(kCustomDefaultsButtonID));
  c.width = find(kCustomWidthArrowsID);
  c.length = find(kCustomLengthArrowsID);
  c.widthUnit = find(kCustomWidthUnitID);
  c.lengthUnit = find(kCustomLengthUnitID);
  c.inches = find(kCustomInchesRadioID);
  c.millimeters = find(kCustomMillimetersRadioID);
  c.preview = find(kCustomPreviewID);
  GetMediaLimits(&c.minWidth, &c.minLength, &c.maxWidth, &c.maxLength);

  for (View* arrows : {c.width, c.length}) {
    if (!arrows) continue;
    if (OSStatus err = CreateSpinControl(arrows)) return err;
    if (c.preview) arrows->setPropertyValue(kSpinCreator, kSpinRedrawTag, c.preview);
  }
  const SizeUnit unit = CustomStockSizeUnit();
  const bool us = IsUSLocale();
  if (width == kUnsetValue) width = us ? kLetterWidth : kA4Width;
  if (length == kUnsetValue) length = us ? kLetterLength : kA4Length;
  ShowUnit(c, unit, CustomSizeFieldFromStored(width, unit),
           CustomSizeFieldFromStored(length, unit));

  if (c.preview)
    if (OSStatus err = toolkit::InstallEventHandler(
            c.preview, CustomSizePreviewEventHandler,
            {{toolkit::kEventClassControl, toolkit::kEventControlDraw}}, &c, &c.previewHandler))
      return err;
  return toolkit::InstallEventHandler(
      w, CustomSizeEventHandler, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &c,
      &c.handler);
}

void FinalizeCustomSize(CustomSizeContext& c) {
  for (toolkit::EventHandlerRef* ref : {&c.handler, &c.previewHandler})
    if (*ref) (void)toolkit::RemoveEventHandler(*ref);
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

// ---- Tab stock setup

// What the tab stock setup writes, and how the image-shift record reads it. The record
// keeps a shift in one of two forms chosen by its inch flag: set, hundredths of an inch;
// cleared, tenths of a millimetre. The tab margin shift is written differently from
// both: whole millimetres, with the inch flag cleared. The printer driver reads a tab
// range's shift in that form, so it is kept as it is; read through the image-shift
// record's own rule, 13 would be 1.3 mm rather than the 13 mm the templates mean.
constexpr std::int32_t kTabShiftOption = 1;
constexpr std::int32_t kTabShiftMetric = 0;

struct TabStockContext {
  const cf::Bundle* bundle = nullptr;
  IS_Options* options = nullptr;
  Window* window = nullptr;
  View* popup = nullptr;
  View* field = nullptr;
  View* arrows = nullptr;
  View* inches = nullptr;
  View* millimeters = nullptr;
  SizeUnit unit = SizeUnit::kMillimeters;
  toolkit::EventHandlerRef handler = 0;
  std::int16_t result = kStockSetupCancel;
};

// Inch fields are tenths of an inch up to 2.0 inches; millimetre fields whole
// millimetres up to 50. A shift may go either way.
void SetTabUnit(TabStockContext& c, SizeUnit unit, std::int32_t value) {
  c.unit = unit;
  ShowUnitButtons(c.inches, c.millimeters, unit);
  if (!c.arrows) return;
  const std::int32_t high = unit == SizeUnit::kInches ? 20 : 50;
  c.arrows->setMinimum(std::min(-high, c.arrows->minimum()));
  c.arrows->setMaximum(high);
  c.arrows->setMinimum(-high);
  c.arrows->setPropertyValue(kSpinCreator, kSpinDecimalsTag,
                             std::int32_t{unit == SizeUnit::kInches ? 1 : 0});
  (void)SetSpinControlValue(c.arrows, std::clamp(value, -high, high));
}

std::int32_t ShiftInUnit(std::int32_t millimeters, SizeUnit unit) {
  return unit == SizeUnit::kInches ? TabShiftTenthsOfInchFromMillimeters(millimeters) : millimeters;
}

// The custom value and its unit are offered only for a custom shift.
void ShowTabChoice(TabStockContext& c) {
  const bool custom = GetPopupButtonTicketValue(c.popup) == kTabShiftCustom;
  for (View* v : {c.field, c.arrows, c.inches, c.millimeters}) SetViewEnabled(v, custom);
}

void AcceptTabShift(TabStockContext& c) {
  IS_Options& o = *c.options;
  const std::int32_t choice = GetPopupButtonTicketValue(c.popup);
  o.valid = 1;
  if (choice == kTabShiftNone) {
    o.shiftOption = kUnsetValue;
    return;
  }
  o.shiftOption = kTabShiftOption;
  o.inches = kTabShiftMetric;
  if (choice == kTabShiftCustom && c.arrows) {
    const std::int32_t value = c.arrows->value();
    o.x1 = c.unit == SizeUnit::kInches ? TabShiftMillimetersFromTenthsOfInch(value) : value;
  } else {
    o.x1 = kTabTemplateShift;
  }
}

OSStatus TabStockEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* c = static_cast<TabStockContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !c) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kTabShiftCommand:
      ShowTabChoice(*c);
      return noErr;
    case kTabUnitCommand: {
      const SizeUnit to = ClickedUnit(c->unit, c->inches, c->millimeters);
      const std::int32_t value = c->arrows ? c->arrows->value() : 0;
      if (to == c->unit) {
        SetTabUnit(*c, c->unit, value);
      } else if (to == SizeUnit::kMillimeters) {
        SetTabUnit(*c, to, TabShiftMillimetersFromTenthsOfInch(value));
      } else {
        SetTabUnit(*c, to, TabShiftTenthsOfInchFromMillimeters(value));
      }
      return noErr;
    }
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(c->bundle, kTabStockHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      if (GetPopupButtonTicketValue(c->popup) == kTabShiftCustom && c->arrows &&
          !SpinControlIsInputValid(c->arrows)) {
        // What was typed is out of range: show it brought back, and let the user look.
        toolkit::SysBeep();
        (void)SetSpinControlValue(c->arrows, c->arrows->value());
        return noErr;
      }
      AcceptTabShift(*c);
      return EndDialog(*c, kStockSetupOK);
    case toolkit::kHICommandCancel:
      return EndDialog(*c, kStockSetupCancel);
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeTabStockSetup(TabStockContext& c) {
  if (OSStatus err =
          LoadWindowFromLayout(c.bundle, kStockTypeSetupNib, kTabStockSetupWindow, &c.window))
    return err;
  Window* w = c.window;
  const cf::Bundle* bundle = c.bundle;
  auto find = [w](std::int32_t id) { return FindViewInWindow(w, {kTabStockSignature, id}); };
  SetLocalizedWindowTitle(bundle, "Tab Stock Setup", w);
  SetLocalizedStaticText(bundle, "Tab Margin Shift:", find(kTabShiftLabelID));
  SetLocalizedControlTitle(bundle, "OK", find(kTabOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel", find(kTabCancelButtonID));
  c.popup = find(kTabShiftPopupID);
  c.field = find(kTabCustomFieldID);
  c.arrows = find(kTabCustomArrowsID);
  c.inches = find(kTabInchesRadioID);
  c.millimeters = find(kTabMillimetersRadioID);
  SetLocalizedControlTitle(bundle, TabStockRadioMap[0].key, c.inches);
  SetLocalizedControlTitle(bundle, TabStockRadioMap[1].key, c.millimeters);
  if (c.popup)
    (void)PopulatePopupButtonFromMap(bundle, c.popup, TabStockSetupMap, kJobContextException,
                                     kTabShiftCommand);
  if (View* picture = find(kTabPictureID)) {
    SetIconName(picture, kTabMarginShiftPicture);
    if (OSStatus err = InitializeIcon(picture)) return err;
  }
  if (c.arrows)
    if (OSStatus err = CreateSpinControl(c.arrows)) return err;

  const IS_Options& o = *c.options;
  // The platform's systems are U.S. and metric; a British locale measures the tabs in
  // millimetres, as the layout itself does.
  const SizeUnit unit = LocaleUnit();
  std::int32_t choice = kTabShiftNone;
  std::int32_t shift = 0;
  if (o.valid && o.shiftOption != kUnsetValue) {
    shift = o.x1;
    choice = shift != kTabTemplateShift  ? kTabShiftCustom
             : unit == SizeUnit::kInches ? kTabShiftLetterTemplate
                                         : kTabShiftA4Template;
  }
  SetPopupButtonToTicketValue(c.popup, choice);
  SetTabUnit(c, unit, ShiftInUnit(shift, unit));
  ShowTabChoice(c);
  return toolkit::InstallEventHandler(
      w, TabStockEventHandler, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &c,
      &c.handler);
}

void FinalizeTabStockSetup(TabStockContext& c) {
  if (c.handler) (void)toolkit::RemoveEventHandler(c.handler);
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

}  // namespace

OSStatus RunModalAdvancedStockSelection(const cf::Bundle* bundle, std::int32_t dialogMode,
                                        JobContext context, std::int32_t namedPaperContext,
                                        Stock* stock, std::int16_t* result) {
  if (!bundle || !stock || !result) return paramErr;
  *result = kStockSetupCancel;
  AdvancedStockContext c;
  c.bundle = bundle;
  c.context = context;
  c.caller = stock;
  c.copy = *stock;
  if (OSStatus err =
          RunAndFinalize(c, InitializeAdvancedStockSelection(c, dialogMode, namedPaperContext),
                         FinalizeAdvancedStockSelection, result))
    return err;
  if (c.result == kStockSetupOK) *stock = c.copy;
  return noErr;
}

SizeUnit CustomStockSizeUnit() {
  return gCustomSizeUnit == SizeUnit::kNone ? LocaleUnit() : gCustomSizeUnit;
}

void ResetCustomStockSizeUnit() {
  gCustomSizeUnit = SizeUnit::kNone;
}

std::int32_t CustomSizeFieldFromStored(std::int32_t stored, SizeUnit unit) {
  if (unit == SizeUnit::kInches) return Nearest(stored * kInchesPerMillimeter) / 10;
  return stored / 10;
}

std::int32_t CustomSizeStoredFromField(std::int32_t field, SizeUnit unit) {
  if (unit == SizeUnit::kInches) return Nearest(field * kMillimetersPerInch * 10);
  return Clamp64(std::int64_t{field} * 10);
}

std::int32_t CustomSizeFieldToUnit(std::int32_t field, SizeUnit to) {
  return Nearest(field * (to == SizeUnit::kInches ? kInchesPerMillimeter : kMillimetersPerInch));
}

std::int32_t CustomSizeLimitFromPoints(double points, SizeUnit unit) {
  return Nearest(points * (unit == SizeUnit::kInches ? kHundredthsOfInchPerPoint
                                                     : kTenthsOfMillimeterPerPoint));
}

bool CustomSizePreviewSheet(const graphics::Rect& preview, std::int32_t width, std::int32_t length,
                            std::int32_t maxWidth, std::int32_t maxLength, graphics::Rect* sheet) {
  // A printer that names no largest size gives nothing to scale by.
  if (!sheet || maxWidth <= 0 || maxLength <= 0 || width < 0 || length < 0) return false;
  const double scale = std::min(preview.width / maxWidth, preview.height / maxLength);
  const double w = std::min<double>(width, maxWidth) * scale;
  const double h = std::min<double>(length, maxLength) * scale;
  *sheet = {preview.x + (preview.width - w) / 2, preview.y + (preview.height - h) / 2, w, h};
  return true;
}

OSStatus RunModalCustomStockSizeDialog(const cf::Bundle* bundle, std::int16_t* result,
                                       std::int32_t* width, std::int32_t* length) {
  if (!bundle || !result || !width || !length) return paramErr;
  *result = kStockSetupCancel;
  CustomSizeContext c;
  c.bundle = bundle;
  if (OSStatus err =
          RunAndFinalize(c, InitializeCustomSize(c, *width, *length), FinalizeCustomSize, result))
    return err;
  if (c.result == kStockSetupOK) {
    *width = c.acceptedWidth;
    *length = c.acceptedLength;
  }
  return noErr;
}

std::int32_t TabShiftTenthsOfInchFromMillimeters(std::int32_t millimeters) {
  const std::int64_t mm = millimeters;
  return Clamp64((mm * 10 + (mm < 0 ? -13 : 13)) / 25);
}

std::int32_t TabShiftMillimetersFromTenthsOfInch(std::int32_t tenths) {
  const std::int64_t t = tenths;
  return Clamp64((t * 25 + (t < 0 ? -5 : 5)) / 10);
}

OSStatus RunModalTabStockSetupDialog(const cf::Bundle* bundle, const Stock*, IS_Options* options,
                                     std::int16_t* result) {
  if (!bundle || !options || !result) return paramErr;
  *result = kStockSetupCancel;
  TabStockContext c;
  c.bundle = bundle;
  // The dialog writes into its own copy; the caller's options change only on OK.
  IS_Options copy = *options;
  c.options = &copy;
  if (OSStatus err = RunAndFinalize(c, InitializeTabStockSetup(c), FinalizeTabStockSetup, result))
    return err;
  if (c.result == kStockSetupOK) *options = copy;
  return noErr;
}
