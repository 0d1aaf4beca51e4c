// The Image Options panel's operations, its ticket reading and writing, and its controls.
#include "imageoptions/image_options.h"

#include <new>

#include "controls/image_import.h"
#include "controls/spin_control.h"
#include "platform/cf/format.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"

namespace {

// Keeps one context per panel instance, holding the settings as ticket values, and moves them
// between the print ticket, that state and the controls. Prologue creates the context, Initialize
// stores the pane and PPD and reads the ticket, Open builds the controls, and Terminate frees it
// all. TakeState copies controls into the state and ShowState copies the state back out; the two
// sync functions wrap them with ticket reads and writes. Before Open there are no controls, so
// syncing then works on the state alone. The pictures hold no state of their own: the draw handler
// picks a file name from the context at each draw.
constexpr OSType kImageOptionsCreator = FourCC("Oshl");
// The names cross over here: this keyword feeds the context's imageQuality field and the
// lighten/darken controls, while the "Image Quality" popup and its picture work on outputMode
// through the next keyword.
constexpr char kLightenDarkenKeyword[] = "OBImageQuality";
constexpr char kOutputModeKeyword[] = "OBOutputMode";
constexpr char kEconomodeKeyword[] = "OBEconomode";
constexpr char kCMYKKeyword[] = "OBCMYKColorSpace";
constexpr char kCorrectionKeyword[] = "OBColorCorrection";
// Ticket values of the economode option, not booleans. The checkbox's 1 and 0 must be mapped to 1
// and 2 and back; 0, the field's initial value, is neither of them.
constexpr std::int32_t kEconomodeOn = 1;
constexpr std::int32_t kEconomodeOff = 2;

// Only casts, so the pointer must be one that Prologue handed out. Null stays null, which is what
// the operations test for.
ImageOptionsContext* Context(print::PMPDEContext context) {
  return static_cast<ImageOptionsContext*>(context);
}

// A null pane or an ID missing from the layout gives null, so callers check the result or pass it
// to helpers that accept null.
toolkit::View* Find(toolkit::View* pane, std::int32_t id) {
  return pane ? pane->findByID({kImageOptionsSignature, id}) : nullptr;
}

// ---- The state and the controls

void TakeState(ImageOptionsContext* context) {
  // A control that is null leaves its field alone, so a setting the layout lacks keeps the value
  // read from the ticket and is written back unchanged.
  const ImageOptionsControls& c = context->controls;
  // While the lighten/darken group is off the field holds no choice of the user's; taking
  // it would turn "no choice" into "Normal".
  if (c.lightenDarkenArrows && c.lightenDarkenArrows->isLatentlyEnabled())
    context->imageQuality = c.lightenDarkenArrows->value();
  if (c.imageQualityPopup) context->outputMode = GetPopupButtonTicketValue(c.imageQualityPopup);
  // An unticked box stores 2, never 0, so after this call an economode of 0 has become an explicit
  // off.
  if (c.tonerSaverBox) context->economode = c.tonerSaverBox->value() ? kEconomodeOn : kEconomodeOff;
  if (c.cmykPopup) context->cmykSourceColor = GetPopupButtonTicketValue(c.cmykPopup);
  if (c.correctionPopup) context->colorCorrection = GetPopupButtonTicketValue(c.correctionPopup);
  if (c.mirrorBox) context->invertOptions.mirror = c.mirrorBox->value() ? 1 : 0;
}

// The counterpart of TakeState. It also redraws the pictures, because their files are chosen from
// the state at draw time and would otherwise stay on the old setting.
void ShowState(ImageOptionsContext* context) {
  if (!context->opened) return;
  const ImageOptionsControls& c = context->controls;
  // With no known lighten/darken choice the whole group is switched off and the number in it is
  // left as it was. That disabled state is what later stops TakeState from reading the arrows.
  const bool set = context->imageQuality != kUnsetValue;
  if (set && c.lightenDarkenArrows)
    (void)SetSpinControlValue(c.lightenDarkenArrows, context->imageQuality);
  for (toolkit::View* view :
       {c.lightenDarkenLabel, c.lightenDarkenSlider, c.lightenDarkenField, c.lightenDarkenArrows,
        c.lightenDarkenMinLabel, c.lightenDarkenMaxLabel})
    SetViewEnabled(view, set, /*redraw=*/false);
  SetPopupButtonToTicketValue(c.imageQualityPopup, context->outputMode);
  if (c.tonerSaverBox) c.tonerSaverBox->setValue(context->economode == kEconomodeOn ? 1 : 0);
  SetPopupButtonToTicketValue(c.cmykPopup, context->cmykSourceColor);
  SetPopupButtonToTicketValue(c.correctionPopup, context->colorCorrection);
  if (c.mirrorBox) c.mirrorBox->setValue(context->invertOptions.mirror);
  for (toolkit::View* picture : {c.imageQualityPicture, c.tonerSaverPicture, c.cmykPicture,
                                 c.correctionPicture, c.invertImagePicture})
    if (picture) picture->redraw();
}

// ---- Sync

void WriteChoice(const ImageOptionsContext* context, print::Ticket* ticket, const char* keyword,
                 std::int32_t value) {
  (void)PPDSetCurrentChoiceForTicketValue(context->ppd, ticket, keyword, value);
}

// These three options are written on both sync directions. Lighten/darken and economode are kept
// out because they are written only when syncing to the ticket. A failed write is ignored, so one
// keyword the PPD lacks does not block the others.
void WritePopupChoices(const ImageOptionsContext* context, print::Ticket* ticket) {
  WriteChoice(context, ticket, kOutputModeKeyword, context->outputMode);
  WriteChoice(context, ticket, kCMYKKeyword, context->cmykSourceColor);
  WriteChoice(context, ticket, kCorrectionKeyword, context->colorCorrection);
}

// Reads the options through the PPD maps, which fall back to the PPD's default choice when the
// ticket has none, then refreshes the controls if they exist. Needs context->ppd to be set
// already.
OSStatus SyncFromTicket(ImageOptionsContext* context, print::PMPrintSession session) {
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(session, &err);
  if (!ticket) return err;
  // Lighten/darken has a value for every choice ("Lighten1" is -1), so a choice the map
  // lacks must not read as one: it leaves the setting unset, and so unwritten.
  std::int32_t lightenDarken = 0;
  // Starts as "no choice", so the setting counts as known only if the lookup says so. For example,
  // "Lighten1" gives -1 with kKnownChoice and is stored as -1; with another lookup result the
  // number is dropped and kUnsetValue is stored.
  PPDChoiceLookup lookup = PPDChoiceLookup::kNoChoice;
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kLightenDarkenKeyword, &lightenDarken,
                                      &lookup);
  context->imageQuality = lookup == PPDChoiceLookup::kKnownChoice
                              ? lightenDarken
                              : static_cast<std::int32_t>(kUnsetValue);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kEconomodeKeyword, &context->economode);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kOutputModeKeyword,
                                      &context->outputMode);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kCMYKKeyword,
                                      &context->cmykSourceColor);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kCorrectionKeyword,
                                      &context->colorCorrection);
  // Runs before the invert-image options are read, so the mirror box gets its value again below.
  ShowState(context);
  (void)InvertImageSync(&context->invertImage, &context->invertOptions, 1, ticket);
  // InvertImageSync may just have changed the mirror option, after ShowState had set the box from
  // the earlier value. Without this the box would show the old setting, and the next TakeState
  // would write that back over the new one.
  if (context->opened && context->controls.mirrorBox)
    context->controls.mirrorBox->setValue(context->invertOptions.mirror);
  // Puts the values just read into the ticket as explicit choices, including those that came from
  // the PPD's defaults.
  WritePopupChoices(context, ticket);
  return noErr;
}

// Takes the latest control values first, then writes the state. If the panel was never opened, it
// writes what the last read left in the context.
OSStatus SyncToTicket(ImageOptionsContext* context, print::PMPrintSession session) {
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(session, &err);
  if (!ticket) return err;
  // Lighten/darken is written only from an opened panel and only when set; otherwise the ticket's
  // own entry stays untouched. The options below are written in either case.
  if (context->opened) {
    TakeState(context);
    if (context->imageQuality != kUnsetValue)
      WriteChoice(context, ticket, kLightenDarkenKeyword, context->imageQuality);
  }
  WriteChoice(context, ticket, kEconomodeKeyword, context->economode);
  (void)InvertImageSync(&context->invertImage, &context->invertOptions, 0, ticket);
  WritePopupChoices(context, ticket);
  return noErr;
}

// ---- Events

const char* PictureName(const ImageOptionsContext* context, const toolkit::View* picture) {
  // Matches by pointer against the cached controls, so it relies on FindControls having run. A
  // view that is none of the five gets no picture.
  const ImageOptionsControls& c = context->controls;
  if (picture == c.imageQualityPicture) return ImageQualityPictureName(context->outputMode);
  if (picture == c.tonerSaverPicture) return TonerSaverPictureName(context->economode);
  if (picture == c.cmykPicture) return CMYKSourceColorPictureName(context->cmykSourceColor);
  if (picture == c.correctionPicture) return ColorCorrectionPictureName(context->colorCorrection);
  if (picture == c.invertImagePicture) return InvertImagePictureName(context->invertOptions);
  return "";
}

// Draws the picture for the current state and still answers "not handled", so other handlers of
// the draw event get their turn. An empty name or a hidden view draws nothing.
OSStatus DrawPictureEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                 void* userData) {
  auto* context = static_cast<ImageOptionsContext*>(userData);
  if (!context || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  const char* name = PictureName(context, event->control);
  if (*name && event->control->isVisible())
    (void)DrawImage(name, event->control, false, event->context);
  return toolkit::eventNotHandledErr;
}

// Every hit goes on to the dialog as well.
OSStatus PanelEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<ImageOptionsContext*>(userData);
  if (!context || !event || event->eventClass != toolkit::kEventClassControl ||
      event->kind != toolkit::kEventControlHit)
    return toolkit::eventNotHandledErr;
  const ImageOptionsControls& c = context->controls;
  toolkit::View* hit = event->control;
  // The slider and the spin field wait for the next of these.
  if (hit && (hit == c.imageQualityPopup || hit == c.tonerSaverBox || hit == c.cmykPopup ||
              hit == c.correctionPopup || hit == c.mirrorBox)) {
    // Taking first records the new choice, and showing then redraws the pictures from it. Picking
    // output mode 3, for instance, sets outputMode to 3, and the redraw asks for the "Enhanced"
    // picture. In the reverse order ShowState would put the old value back over the user's choice.
    TakeState(context);
    ShowState(context);
  }
  return toolkit::eventNotHandledErr;
}

// ---- Open

void FindControls(ImageOptionsContext* context) {
  // Must run after the groups have been moved into the pane, since it searches there and not in
  // the template window. The default box and the placeholder are not cached, because both are
  // disposed of while the panel is built.
  toolkit::View* pane = context->pane;
  ImageOptionsControls& c = context->controls;
  c.lightenDarkenLabel = Find(pane, kLightenDarkenLabelID);
  c.lightenDarkenSlider = Find(pane, kLightenDarkenSliderID);
  c.lightenDarkenField = Find(pane, kLightenDarkenFieldID);
  c.lightenDarkenArrows = Find(pane, kLightenDarkenArrowsID);
  c.lightenDarkenPicture = Find(pane, kLightenDarkenPictureID);
  c.lightenDarkenMinLabel = Find(pane, kLightenDarkenMinLabelID);
  c.lightenDarkenMaxLabel = Find(pane, kLightenDarkenMaxLabelID);
  c.imageQualityLabel = Find(pane, kImageQualityLabelID);
  c.imageQualityPopup = Find(pane, kImageQualityPopupID);
  c.imageQualityPicture = Find(pane, kImageQualityPictureID);
  c.tonerSaverLabel = Find(pane, kTonerSaverLabelID);
  c.tonerSaverBox = Find(pane, kTonerSaverBoxID);
  c.tonerSaverPicture = Find(pane, kTonerSaverPictureID);
  c.cmykLabel = Find(pane, kCMYKLabelID);
  c.cmykPopup = Find(pane, kCMYKPopupID);
  c.cmykPicture = Find(pane, kCMYKPictureID);
  c.correctionLabel = Find(pane, kCorrectionLabelID);
  c.correctionPopup = Find(pane, kCorrectionPopupID);
  c.correctionPicture = Find(pane, kCorrectionPictureID);
  c.invertImageLabel = Find(pane, kInvertImageGroupLabelID);
  c.mirrorBox = Find(pane, kMirrorImageBoxID);
  c.invertImagePicture = Find(pane, kInvertImagePictureID);
}

void BuildLightenDarken(ImageOptionsContext* context) {
  ImageOptionsControls& c = context->controls;
  SetLocalizedStaticText(context->bundle, "Lighten/Darken:", c.lightenDarkenLabel);
  // The sign is forced by the format, so the ends of the range read "-5" and "+5".
  if (c.lightenDarkenMinLabel)
    c.lightenDarkenMinLabel->setText(cf::FormatString("%+d", {int{kLightenDarkenMin}}));
  if (c.lightenDarkenMaxLabel)
    c.lightenDarkenMaxLabel->setText(cf::FormatString("%+d", {int{kLightenDarkenMax}}));
  // Slider and arrows get the same limits, since they stand for the same number. This happens
  // before FirstOpen's closing ShowState sets a value.
  for (toolkit::View* ranged : {c.lightenDarkenSlider, c.lightenDarkenArrows}) {
    if (!ranged) continue;
    ranged->setMinimum(kLightenDarkenMin);
    ranged->setMaximum(kLightenDarkenMax);
  }
  if (c.lightenDarkenSlider) c.lightenDarkenSlider->setActionProc(SpinSliderActionProc);
  if (c.lightenDarkenArrows) (void)CreateSpinControl(c.lightenDarkenArrows);
  if (c.lightenDarkenPicture) (void)InitializeIcon(c.lightenDarkenPicture);
  // The printer's default is a row of the lighten/darken range here, not a box of its own.
  DisposeViewAndContents(Find(context->pane, kLightenDarkenDefaultBoxID));
}

// Needs the template window still open, as InvertImageOpen is given it along with the pane.
void BuildInvertImage(ImageOptionsContext* context, toolkit::Window* templateWindow) {
  ImageOptionsControls& c = context->controls;
  (void)InvertImageOpen(context->bundle, templateWindow, context->pane, &context->invertImage);
  SetLocalizedStaticText(context->bundle, "Invert Image Label", c.invertImageLabel);
  if (toolkit::View* placeholder = Find(context->pane, kInvertImagePlaceholderID)) {
    if (c.mirrorBox) {
      // Only the position is taken over: a box moved to a placeholder at (20, 40) lands there with
      // its own width and height. The placeholder's bounds must be read before it is disposed of.
      toolkit::Rect bounds = c.mirrorBox->bounds();
      bounds.x = placeholder->bounds().x;
      bounds.y = placeholder->bounds().y;
      c.mirrorBox->setBounds(bounds);
    }
    DisposeViewAndContents(placeholder);
  }
  SetLocalizedControlTitle(context->bundle, "Mirror Image Title", c.mirrorBox);
}

void InstallHandlers(ImageOptionsContext* context) {
  const ImageOptionsControls& c = context->controls;
  // The handlers receive the context as a raw pointer, so their references are kept for Terminate
  // to remove. A picture missing from the layout is skipped, and only handlers that were installed
  // are recorded.
  for (toolkit::View* picture : {c.imageQualityPicture, c.tonerSaverPicture, c.cmykPicture,
                                 c.correctionPicture, c.invertImagePicture}) {
    toolkit::EventHandlerRef ref = 0;
    if (picture &&
        toolkit::InstallEventHandler(picture, DrawPictureEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlDraw}},
                                     context, &ref) == noErr)
      context->pictureHandlers.push_back(ref);
  }
  (void)toolkit::InstallEventHandler(context->pane, PanelEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlHit},
                                      {toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
                                     context, &context->eventHandler);
}

OSStatus FirstOpen(ImageOptionsContext* context) {
  // ShowState returns at once while this is 0, so it has to be set before the call at the end.
  context->opened = 1;
  toolkit::Window* templateWindow = nullptr;
  if (OSStatus err = LoadWindowFromLayout(context->bundle, kImageOptionsLayout, kImageOptionsWindow,
                                          &templateWindow))
    return err;
  // Carried from one call to the next so that the groups stack below one another. The first group
  // that fails ends the loop; the later ones are then absent and their controls stay null.
  float offset = 0;
  for (std::int32_t group : {kLightenDarkenGroupID, kImageQualityGroupID, kTonerSaverGroupID,
                             kCMYKGroupID, kCorrectionGroupID, kInvertImageGroupID})
    if (AppendViewFromWindowAndUnpack(context->pane, templateWindow,
                                      {kImageOptionsSignature, group}, &offset) != noErr)
      break;
  FindControls(context);
  ImageOptionsControls& c = context->controls;
  BuildLightenDarken(context);
  SetLocalizedStaticText(context->bundle, "Image Quality:", c.imageQualityLabel);
  (void)PPDFillPopupWithChoices(c.imageQualityPopup, context->ppd, kOutputModeKeyword, false);
  SetLocalizedStaticText(context->bundle, "Toner Saver:", c.tonerSaverLabel);
  SetLocalizedControlTitle(context->bundle, "Conserve Dry Ink", c.tonerSaverBox);
  SetLocalizedStaticText(context->bundle, "CMYK Source Color:", c.cmykLabel);
  (void)PPDFillPopupWithChoices(c.cmykPopup, context->ppd, kCMYKKeyword, false);
  SetLocalizedStaticText(context->bundle, "Output Color Correction:", c.correctionLabel);
  (void)PPDFillPopupWithChoices(c.correctionPopup, context->ppd, kCorrectionKeyword, false);
  BuildInvertImage(context, templateWindow);
  // Comes after BuildInvertImage, the last step that uses the template window.
  toolkit::DisposeWindow(templateWindow);
  InstallHandlers(context);
  // Last, because the popups must have been filled with the PPD's choices before a ticket value
  // can be selected in them.
  ShowState(context);
  return noErr;
}

// ---- The seven operations

OSStatus ImageOptionsPrologue(print::PMPDEContext* out, OSType* creator, const cf::String** kind,
                              const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  // Without somewhere to return the context it could never be freed, so this is checked before
  // allocating. A failed allocation gives the same error.
  if (!out) return kPMInvalidPDEContext;
  auto* context = new (std::nothrow) ImageOptionsContext;
  if (!context) return kPMInvalidPDEContext;
  context->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  context->title = CopyPanelTitle(context->bundle, "ImageOptions");
  *out = context;
  AnswerPanelPrologue(kImageOptionsCreator, context->title.get(), creator, kind, title, maxH, maxV);
  return noErr;
}

OSStatus ImageOptionsInitialize(print::PMPDEContext panel, print::PMPDEFlags*, print::PMPDERef,
                                print::ControlRef pane, print::PMPrintSession session) {
  ImageOptionsContext* context = Context(panel);
  if (!context || !session) return kPMInvalidPDEContext;
  // The pane is only stored here; Open fills it. The invert-image state and the PPD must be ready
  // before the sync, which uses both. As the panel is not open yet, the values read stay in the
  // context until then.
  context->pane = pane;
  InvertImageInitialize(&context->invertImage, &context->invertOptions);
  context->ppd = PPDGetCurrent();
  return SyncFromTicket(context, session);
}

OSStatus ImageOptionsSync(print::PMPDEContext panel, print::PMPrintSession session,
                          std::uint8_t reinitialize) {
  ImageOptionsContext* context = Context(panel);
  if (!context || !session) return print::kPMInvalidPrintSession;
  // Nonzero reloads the panel from the ticket; zero stores the panel's settings in it.
  return reinitialize ? SyncFromTicket(context, session) : SyncToTicket(context, session);
}

OSStatus ImageOptionsGetSummaryText(print::PMPDEContext panel, const cf::Array**,
                                    const cf::Array**) {
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus ImageOptionsOpen(print::PMPDEContext panel) {
  ImageOptionsContext* context = Context(panel);
  // The controls are built once per context, so a second call is refused. Without a pane the call
  // succeeds but leaves the panel unopened, and a later call can still build it.
  if (!context || context->opened) return kPMInvalidPDEContext;
  if (!context->pane) return noErr;
  return FirstOpen(context);
}

// Keeps the controls, handlers and state; they are released in Terminate.
OSStatus ImageOptionsClose(print::PMPDEContext panel) {
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

// The handlers hold the context as their user data, so they are removed before it is deleted. The
// context must not be used after this call.
OSStatus ImageOptionsTerminate(print::PMPDEContext panel, OSStatus) {
  ImageOptionsContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  context->title.reset();
  if (context->controls.lightenDarkenArrows)
    (void)DisposeSpinControl(context->controls.lightenDarkenArrows);
  InvertImageTerminate(&context->invertImage, &context->invertOptions);
  (void)toolkit::RemoveEventHandler(context->eventHandler);
  for (toolkit::EventHandlerRef ref : context->pictureHandlers)
    (void)toolkit::RemoveEventHandler(ref);
  delete context;
  return noErr;
}

}  // namespace

const char* ImageQualityPictureName(std::int32_t outputMode) {
  // Values three apart share a picture: 2 and 5 both give the "Standard" one.
  switch (outputMode) {
    case 1:
    case 4:
      return "ImageOptions_ImgQual_TonerSaver.gif";
    case 2:
    case 5:
      return "ImageOptions_ImgQual_Standard.gif";
    case 3:
    case 6:
      return "ImageOptions_ImgQual_Enhanced.gif";
    default:
      return "";
  }
}

const char* TonerSaverPictureName(std::int32_t economode) {
  // Everything other than 1 counts as off, including an economode still at 0.
  return economode == kEconomodeOn ? "ImageOptions_TonerSaver_On.gif"
                                   : "ImageOptions_TonerSaver_Off.gif";
}

const char* CMYKSourceColorPictureName(std::int32_t cmykSourceColor) {
  // One picture serves all five source colours; values outside 1 to 5, such as 0, have none.
  return cmykSourceColor >= 1 && cmykSourceColor <= 5
             ? "ImageOptions_ColorCorrection_CMYKSourceColor.gif"
             : "";
}

const char* ColorCorrectionPictureName(std::int32_t colorCorrection) {
  // "Standard" (6) corrects nothing the picture could show.
  return colorCorrection >= 1 && colorCorrection <= 5
             ? "ImageOptions_ColorCorrection_OutputColor.gif"
             : "";
}

const char* InvertImagePictureName(const II_Options& options) {
  return options.mirror && !options.negative ? "ImageOptions_InvertImage_Mirror.gif"
                                             : "ImageOptions_InvertImage_Off.gif";
}

OSStatus GetImageOptionsPanelInterface(PanelInterface*** holder) {
  // Value-initialised so that an entry not assigned below does not hold an indeterminate pointer.
  PanelInterface operations{};
  operations.Prologue = ImageOptionsPrologue;
  operations.Initialize = ImageOptionsInitialize;
  operations.Sync = ImageOptionsSync;
  operations.GetSummaryText = ImageOptionsGetSummaryText;
  operations.Open = ImageOptionsOpen;
  operations.Close = ImageOptionsClose;
  operations.Terminate = ImageOptionsTerminate;
  return MakePanelInterface(operations, holder);
}
