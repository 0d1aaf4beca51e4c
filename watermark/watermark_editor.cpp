/*
 * Runs a modal dialog that edits one WatermarkData record in place and shows the result on a page
 * preview. Initialization fills the controls from the record; after that
 * renderWatermarkIfNecessary carries control values back into it and has RenderDocument write a
 * one-page PDF into a memory buffer, which PreviewDrawHandler reads when the preview is drawn.
 * Offsets are inches in the record but whole tenths of an inch or whole millimetres in the spin
 * controls, so currentUnits must always match what those controls hold. Result 1 means OK and 2
 * means Cancel.
 */
#include "watermark/watermark_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "controls/color_swatch.h"
#include "controls/input_limit.h"
#include "controls/spin_control.h"
#include "platform/cf/locale.h"
#include "platform/graphics/pdf_document.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/standard_dialogs.h"
#include "platform/toolkit/text_view.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "watermark/font_panel.h"

namespace {

using toolkit::View;

// Even at four UTF-8 bytes each, 100 code points take 400 bytes and fit the 512 of textString with
// its NUL.
constexpr std::int32_t kTextLimit = 100;
constexpr std::size_t kPreviewBufferSize = 32768;

// A control's ID is also its index in views, with kWEdDensityLabelID as the highest. An ID outside
// that range gives null, and a control the layout lacks may do so too, so test the result.
View* V(WatermarkEditor& e, std::int32_t id) {
  return id >= 0 && id <= kWEdDensityLabelID ? e.views[id] : nullptr;
}

void SetEnabled(View* v, bool on) {
  if (!v) return;
  if (on)
    v->enable();
  else
    v->disable();
  v->redraw();
}

void SetShown(View* v, bool on) {
  if (v) v->setVisible(on);
}

// Sets a spin control, clamped into its range (the control would beep and keep its text).
void SetSpin(View* arrows, std::int32_t value) {
  if (!arrows) return;
  (void)SetSpinControlValue(arrows, std::clamp(value, arrows->minimum(), arrows->maximum()));
}

// Maps 0..1 to 0..65535, rounding to the nearest: 0.5 gives 32768. The negated test also sends NaN
// to 0.
std::uint16_t Component(float c) {
  if (!(c > 0)) return 0;
  if (c >= 1) return 65535;
  return static_cast<std::uint16_t>(std::lround(c * 65535.0));
}

// Asks the radio button, not the record's isText, which ApplyMode sets only after the radios have
// changed. Without a picture radio the mode is text.
bool IsTextMode(WatermarkEditor& e) {
  View* picture = V(e, kWEdPictureRadioID);
  return !(picture && picture->value() == 1);
}

std::string FieldText(View* v) {
  return v ? v->text() : std::string();
}

void UpdateFontLabel(WatermarkEditor& e) {
  if (View* label = V(e, kWEdFontLabelID)) {
    label->setText(std::string(WatermarkField(e.record->fontName)) + " " +
                   std::to_string(e.record->fontSize) + " pt");
    label->redraw();
  }
}

// OK needs a name: a text in text mode, a file in picture mode.
void UpdateOK(WatermarkEditor& e) {
  const bool text = IsTextMode(e);
  SetEnabled(V(e, kWEdOKID), !FieldText(V(e, text ? kWEdTextFieldID : kWEdFileFieldID)).empty());
}

void RedrawPreview(WatermarkEditor& e) {
  if (View* p = V(e, kWEdPreviewID)) p->redraw();
}

// Adapts the ranges, decimals and unit radios only. It neither converts the values held by the
// arrows nor sets currentUnits; callers do both.
void SetOffsetUnits(WatermarkEditor& e, std::int32_t units) {
  const WatermarkData& r = *e.record;
  const std::int32_t h = WatermarkOffsetRange(r.pageWidth, units);
  const std::int32_t v = WatermarkOffsetRange(r.pageHeight, units);
  for (auto [id, range] : {std::pair{kWEdHorizontalArrowsID, h}, {kWEdVerticalArrowsID, v}})
    if (View* arrows = V(e, id)) {
      arrows->setMinimum(-range);
      arrows->setMaximum(range);
      // Inches are held as tenths and need one decimal; millimetres are whole numbers.
      arrows->setPropertyValue(kSpinCreator, kSpinDecimalsTag,
                               std::int32_t{units == kUnitsInches ? 1 : 0});
    }
  if (View* in = V(e, kWEdInchesRadioID)) in->setValue(units == kUnitsInches ? 1 : 0);
  if (View* mm = V(e, kWEdMillimetersRadioID)) mm->setValue(units == kUnitsMillimeters ? 1 : 0);
}

// Keeps the watermark in place while the unit changes: 10 tenths of an inch become 25 millimetres.
void SwitchUnits(WatermarkEditor& e, std::int32_t units) {
  if (units == e.currentUnits) return;
  View* h = V(e, kWEdHorizontalArrowsID);
  View* v = V(e, kWEdVerticalArrowsID);
  // Both values are read and converted under the old unit, before the new ranges can affect them.
  const std::int32_t hv = h ? ConvertShownOffset(h->value(), e.currentUnits, units) : 0;
  const std::int32_t vv = v ? ConvertShownOffset(v->value(), e.currentUnits, units) : 0;
  // The new ranges must be in place before SetSpin, which clamps to them. With the old inch range
  // of 42, a converted 107 millimetres would be cut to 42. currentUnits follows before the values
  // do, so that reading the controls interprets them in the new unit.
  SetOffsetUnits(e, units);
  e.currentUnits = units;
  SetSpin(h, hv);
  SetSpin(v, vv);
}

// Makes the window and record agree on the kind of watermark, then renders. The radios are set
// first because UpdateOK and renderWatermarkIfNecessary find the mode through them.
void ApplyMode(WatermarkEditor& e, bool text) {
  WatermarkData& r = *e.record;
  if (View* t = V(e, kWEdTextRadioID)) t->setValue(text ? 1 : 0);
  if (View* p = V(e, kWEdPictureRadioID)) p->setValue(text ? 0 : 1);
  for (std::int32_t id : {kWEdTextFieldID, kWEdShowFontsID, kWEdSwatchID, kWEdTextLabelID,
                          kWEdFontLabelID, kWEdColorLabelID})
    SetEnabled(V(e, id), text);
  for (std::int32_t id : {kWEdFileFieldID, kWEdChoosePictureID, kWEdFileLabelID})
    SetEnabled(V(e, id), !text);
  // Text has an angle and a picture has a scale, so one group of controls is shown while the other
  // is hidden.
  for (std::int32_t id : {kWEdAngleLabelID, kWEdAngleFieldID, kWEdAngleArrowsID, kWEdAngleSliderID})
    SetShown(V(e, id), text);
  for (std::int32_t id : {kWEdScaleLabelID, kWEdScaleFieldID, kWEdScaleArrowsID, kWEdScaleSliderID})
    SetShown(V(e, id), !text);
  // Only the record loses the name of the other kind. The window's field keeps its text, so
  // switching back takes the name from there again.
  if (text) {
    r.filename[0] = '\0';
    SetWatermarkField(r.textString, FieldText(V(e, kWEdTextFieldID)));
    r.isText = 1;
  } else {
    r.textString[0] = '\0';
    SetWatermarkField(r.filename, FieldText(V(e, kWEdFileFieldID)));
    r.isText = 0;
  }
  UpdateOK(e);
  renderWatermarkIfNecessary(&e, true);
  RedrawPreview(e);
}

// Fills the window from the record. The mode is worked out from the names, not from isText.
void RecordToControls(WatermarkEditor& e) {
  WatermarkData& r = *e.record;
  // Text wins when both names are present, and also when both are empty; only a filename on its
  // own selects picture mode.
  const bool text = !WatermarkField(r.textString).empty() || WatermarkField(r.filename).empty();
  if (View* t = V(e, kWEdTextFieldID)) t->setText(text ? WatermarkField(r.textString) : "");
  if (View* f = V(e, kWEdFileFieldID)) f->setText(text ? "" : WatermarkField(r.filename));
  if (View* s = V(e, kWEdSwatchID))
    (void)HIColorSwatchSetColor(
        s, {Component(r.wellColorRed), Component(r.wellColorGreen), Component(r.wellColorBlue)});
  // A stored unit other than millimetres counts as inches. It is settled here because the ranges
  // and both offset values below depend on it.
  e.currentUnits = r.units == kUnitsMillimeters ? kUnitsMillimeters : kUnitsInches;
  SetOffsetUnits(e, e.currentUnits);
  SetSpin(V(e, kWEdHorizontalArrowsID), WatermarkOffsetToShown(r.xOffset, e.currentUnits));
  SetSpin(V(e, kWEdVerticalArrowsID), WatermarkOffsetToShown(r.yOffset, e.currentUnits));
  SetSpin(V(e, kWEdAngleArrowsID), r.angle);
  SetSpin(V(e, kWEdScaleArrowsID), r.scale);
  SetSpin(V(e, kWEdDensityArrowsID), r.density);
  UpdateFontLabel(e);
  // This comes last because it copies the controls back into the record. Run earlier, it would
  // overwrite record values that the controls do not show yet.
  ApplyMode(e, text);
}

// Draws page 1 of the preview document fitted into the preview, clipped to its media box,
// with the media box framed. The controls are taken into the record first, so the picture
// is always of what they show.
OSStatus PreviewDrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* e = static_cast<WatermarkEditor*>(userData);
  if (!event->context || !event->control) return toolkit::eventNotHandledErr;
  // Renders only if a control differs from the record, so an ordinary redraw reuses the document
  // in the buffer.
  renderWatermarkIfNecessary(e, false);
  graphics::Context& c = *event->context;
  const toolkit::Rect area = toolkit::ViewDrawingBounds(*event->control);
  c.fillRect(area, {0.85, 0.85, 0.87});
  const MemoryBuffer& buffer = e->previewBuffer;
  // With no document there is only the grey background.
  if (!buffer.bytes || buffer.written == 0) return noErr;
  const auto document = graphics::PDFDocument::Create({buffer.bytes.get(), buffer.written});
  // An unreadable document shows the page white, as a picture that does not decode does.
  graphics::DrawPreviewPage(c, document.get(), area, 5,
                            {e->record->pageWidth, e->record->pageHeight});
  return noErr;
}

// Rebuilds the preview document from the record alone; the controls must have been taken over
// before.
void RenderDocument(WatermarkEditor& e) {
  WatermarkData& r = *e.record;
  ++e.documentsRendered;
  // The reset precedes the checks, so an early return does not leave an earlier document to be
  // shown. The checks are negated comparisons, which refuse NaN as well as zero and negative page
  // sizes.
  ResetMemoryConsumer(&e.previewConsumer);
  if (!(r.pageWidth > 0) || !(r.pageHeight > 0) || !e.previewConsumer.buffer) return;
  MemoryConsumerState* consumer = &e.previewConsumer;
  auto pdf = graphics::Context::CreatePDF(
      r.pageWidth, r.pageHeight, [consumer](const unsigned char* bytes, std::size_t count) {
        // A piece counts as written only when the consumer took all of it; a short count is passed
        // on as failure.
        return MemoryConsumerPutBytes(consumer, bytes, count) == count;
      });
  if (!pdf) return;
  // The white page is painted before the alpha is set, so it stays opaque. Density then applies to
  // text only: 25 percent becomes 0.25, while a picture is drawn with alpha 1.
  pdf->fillRect({0, 0, r.pageWidth, r.pageHeight}, {1, 1, 1});
  pdf->setAlpha(r.isText ? r.density / 100.0 : 1.0);
  DrawWatermark(*pdf, {0, 0, r.pageWidth, r.pageHeight}, r);
  (void)pdf->finish();
}

// Cancelling the file dialog, or choosing a path that is too long, leaves the record as it was.
// Rendering is left to the caller.
void ChoosePicture(WatermarkEditor& e) {
  toolkit::FileOpenOptions options;
  options.title = LocalizedText(e.bundle, "ChoosePicture");
  options.types.assign(std::begin(toolkit::kPictureTypes), std::end(toolkit::kPictureTypes));
  toolkit::FileOpenReply reply;
  if (toolkit::RunFileOpenDialog(options, &reply) != noErr || !reply.chosen) return;
  if (SetWatermarkPictureFile(e.record, reply.displayName, reply.path) != noErr) {
    (void)toolkit::ShowCautionNotice(LocalizedText(e.bundle, "Picture Path Too Long"),
                                     LocalizedText(e.bundle, "Picture Path Too Long Message"));
    return;
  }
  // The field must show the record's own, possibly shortened, filename. renderWatermarkIfNecessary
  // copies a differing field back into the record, so an old name left here would replace the new
  // one.
  if (View* f = V(e, kWEdFileFieldID)) {
    f->setText(WatermarkField(e.record->filename));
    f->redraw();
  }
  UpdateOK(e);
}

// Handles three classes of event. Input and radio events are only observed and returned as not
// handled, so that their normal processing goes on; commands do the actual work.
OSStatus EditorEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* e = static_cast<WatermarkEditor*>(userData);
  if (event->eventClass == kEventClassInputLimit) {
    // The text field changed.
    UpdateOK(*e);
    renderWatermarkIfNecessary(e, false);
    RedrawPreview(*e);
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass == toolkit::kEventClassControl) {
    // A radio of a pair turns the other off before its command arrives.
    View* c = event->control;
    for (auto [a, b] : {std::pair{kWEdTextRadioID, kWEdPictureRadioID},
                        {kWEdInchesRadioID, kWEdMillimetersRadioID}})
      if (c && (c == V(*e, a) || c == V(*e, b))) {
        if (View* other = V(*e, c == V(*e, a) ? b : a)) other->setValue(0);
      }
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kWEdSwatchCommand: {
      toolkit::RGBColor colour;
      if (HIColorSwatchGetColor(V(*e, kWEdSwatchID), &colour) == noErr) {
        WatermarkData& r = *e->record;
        // The 16-bit components are scaled to 0..1, so 65535 becomes 1.0. The well and font
        // colours are set together to stay equal.
        r.wellColorRed = r.fontColorRed = colour.red / 65535.0f;
        r.wellColorGreen = r.fontColorGreen = colour.green / 65535.0f;
        r.wellColorBlue = r.fontColorBlue = colour.blue / 65535.0f;
        r.wellColorAlpha = r.fontColorAlpha = 1.0f;
      }
      // Must be unconditional: colours are not among the fields compared in
      // renderWatermarkIfNecessary, so a new colour alone would not be noticed.
      renderWatermarkIfNecessary(e, true);
      RedrawPreview(*e);
      return noErr;
    }
    case kWEdChoosePictureCommand:
      ChoosePicture(*e);
      // ChoosePicture has already written the filename to both record and field, so a comparison
      // would find no change. The path is not compared at all.
      renderWatermarkIfNecessary(e, true);
      RedrawPreview(*e);
      return noErr;
    case kWEdCenterCommand:
      SetSpin(V(*e, kWEdHorizontalArrowsID), 0);
      SetSpin(V(*e, kWEdVerticalArrowsID), 0);
      // No forcing is needed, since the offsets come from the arrows and a move to 0 shows up in
      // the comparison.
      renderWatermarkIfNecessary(e, false);
      RedrawPreview(*e);
      return noErr;
    case kWEdFontCommand:
      (void)RunModalFontPanelDialog(e->bundle, e->record);
      UpdateFontLabel(*e);
      // Font name and size are not compared either, so the render is forced.
      renderWatermarkIfNecessary(e, true);
      RedrawPreview(*e);
      return noErr;
    case kWEdTextCommand:
    case kWEdPictureCommand:
      ApplyMode(*e, event->command == kWEdTextCommand);
      return noErr;
    case kWEdUnitsCommand: {
      View* mm = V(*e, kWEdMillimetersRadioID);
      SwitchUnits(*e, mm && mm->value() == 1 ? kUnitsMillimeters : kUnitsInches);
      renderWatermarkIfNecessary(e, false);
      RedrawPreview(*e);
      return noErr;
    }
    case kWEdHelpCommand:
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(e->bundle, kWatermarkEditorHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK: {
      // Takes the latest control values into the record before its name is tested below.
      renderWatermarkIfNecessary(e, false);
      // OK is disabled without a name; a name typed past the limits by other means is
      // refused too.
      if (WatermarkName(*e->record).empty() || !FieldTextWithinLimits(V(*e, kWEdTextFieldID))) {
        toolkit::SysBeep();
        return noErr;
      }
      // The result is stored before the loop is told to quit, because
      // RunModalWatermarkEditorDialog reads it once the loop returns.
      e->result = 1;
      return toolkit::QuitAppModalLoopForWindow(e->window);
    }
    case toolkit::kHICommandCancel:
      renderWatermarkIfNecessary(e, false);
      e->result = 2;
      return toolkit::QuitAppModalLoopForWindow(e->window);
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Builds the window and stops at the first error. Whatever was made by then stays in e for
// FinalizeWatermarkEditor, which the caller runs on failure too.
OSStatus InitializeWatermarkEditor(WatermarkEditor& e, toolkit::Window* parent,
                                   std::string_view title) {
  toolkit::LayoutRef layout;
  if (OSStatus err =
          toolkit::CreateLayoutReferenceWithBundle(e.bundle, kWatermarkEditorNib, &layout))
    return err;
  OSStatus err = toolkit::CreateWindowFromLayout(*layout, kWatermarkEditorWindow, &e.window);
  // Disposed before the error test, so the layout is released whether or not the window was
  // created.
  toolkit::DisposeLayoutReference(&layout);
  if (err) return err;
  toolkit::Window* w = e.window;
  w->setTitle(title);
  // Centres the dialog across a parent the application still owns and puts a third of the spare
  // height above it: 600 high in a parent of 900 starts 100 from p.y. A dialog taller than its
  // parent starts level with it.
  if (parent && toolkit::Application::Get().owns(parent)) {
    const toolkit::Rect p = parent->bounds(), b = w->bounds();
    w->setBounds({p.x + (p.width - b.width) / 2, p.y + std::max(0.0, (p.height - b.height) / 3),
                  b.width, b.height});
  }
  for (std::int32_t id = 1; id <= kWEdDensityLabelID; ++id)
    (void)toolkit::FindViewByID(w, {kWatermarkEditorSignature, id}, &e.views[id]);
  const struct {
    std::int32_t id;
    const char* key;
    bool label;
  } titles[] = {
      {kWEdTextRadioID, "Text", false},         {kWEdPictureRadioID, "Picture", false},
      {kWEdShowFontsID, "ShowFonts", false},    {kWEdChoosePictureID, "ChoosePicture", false},
      {kWEdPositionGroupID, "Position", false}, {kWEdCenterID, "Center", false},
      {kWEdInchesRadioID, "Inches", false},     {kWEdMillimetersRadioID, "Millimeters", false},
      {kWEdOKID, "OK Command", false},          {kWEdCancelID, "Cancel Command", false},
      {kWEdAngleLabelID, "Angle", true},        {kWEdScaleLabelID, "Scale", true},
      {kWEdDensityLabelID, "Density", true},    {kWEdHorizontalLabelID, "Horizontal", true},
      {kWEdVerticalLabelID, "Vertical", true}};
  for (const auto& t : titles) {
    if (t.label)
      SetLocalizedStaticText(e.bundle, t.key, V(e, t.id));
    else
      SetLocalizedControlTitle(e.bundle, t.key, V(e, t.id));
  }
  e.localeUnits = LocaleWatermarkUnits();

  // The colour well takes the place the layout keeps for it.
  if (View* place = V(e, kWEdSwatchID)) {
    View* swatch = nullptr;
    // The frame is copied before the placeholder is disposed of, as the swatch needs it.
    const toolkit::Rect frame = place->bounds();
    (void)toolkit::DisposeView(place);
    // Cleared at once, so a failure to create the swatch does not leave a pointer to the disposed
    // view in views.
    e.views[kWEdSwatchID] = nullptr;
    if ((err = HIColorSwatchCreate(w, frame, {0, 0, 65535}, &swatch))) return err;
    // The swatch takes over the placeholder's ID and sends the command that EditorEventHandler
    // handles as a colour change.
    swatch->setControlID({kWatermarkEditorSignature, kWEdSwatchID});
    swatch->setCommand(kWEdSwatchCommand);
    e.views[kWEdSwatchID] = swatch;
  }
  View* preview = V(e, kWEdPreviewID);
  for (std::int32_t id : {kWEdAngleArrowsID, kWEdScaleArrowsID, kWEdDensityArrowsID,
                          kWEdHorizontalArrowsID, kWEdVerticalArrowsID})
    if (View* arrows = V(e, id)) {
      if (preview) arrows->setPropertyValue(kSpinCreator, kSpinRedrawTag, preview);
      // The offset arrows get neither mark; SetOffsetUnits gives them their decimals and range.
      if (id == kWEdAngleArrowsID)
        arrows->setProperty(kSpinCreator, kSpinAngleTag, {});
      else if (id == kWEdScaleArrowsID || id == kWEdDensityArrowsID)
        arrows->setProperty(kSpinCreator, kSpinPercentTag, {});
      if ((err = CreateSpinControl(arrows))) return err;
    }
  for (std::int32_t id : {kWEdAngleSliderID, kWEdScaleSliderID, kWEdDensitySliderID})
    if (View* slider = V(e, id)) slider->setActionProc(SpinSliderActionProc);
  if (View* text = V(e, kWEdTextFieldID))
    LimitInputLengthAndCharacters(text, 1, kTextLimit, nullptr);
  // The buffer must exist before the controls are filled below, because filling them ends in a
  // render.
  if ((err = CreateMemoryConsumer(kPreviewBufferSize, &e.previewBuffer, &e.previewConsumer)))
    return err;
  if (preview)
    if ((err = toolkit::InstallEventHandler(
             preview, PreviewDrawHandler,
             {{toolkit::kEventClassControl, toolkit::kEventControlDraw}}, &e, &e.previewHandler)))
      return err;
  if ((err = toolkit::InstallEventHandler(
           w, EditorEventHandler,
           {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
            {toolkit::kEventClassControl, toolkit::kEventControlHit},
            {kEventClassInputLimit, kEventInputEmpty},
            {kEventClassInputLimit, kEventInputTooShort},
            {kEventClassInputLimit, kEventInputLongEnough}},
           &e, &e.handler)))
    return err;

  // A record without either name is treated as new. setDefaultValues then fills the controls
  // itself by calling RecordToControls, so both branches leave the window filled.
  if (WatermarkField(e.record->textString).empty() && WatermarkField(e.record->filename).empty())
    setDefaultValues(&e, e.record);
  else
    RecordToControls(e);
  if (View* text = V(e, kWEdTextFieldID); text && IsTextMode(e)) (void)w->setFocus(text);
  return noErr;
}

// Handlers are removed first because they hold a pointer to e and use its buffer and views. The
// buffer and window can then go without a late event reaching them.
void FinalizeWatermarkEditor(WatermarkEditor& e) {
  if (e.handler) (void)toolkit::RemoveEventHandler(e.handler);
  if (e.previewHandler) (void)toolkit::RemoveEventHandler(e.previewHandler);
  MemoryConsumerReleaseInfo(&e.previewConsumer);
  toolkit::DisposeWindow(e.window);
  e.window = nullptr;
}

}  // namespace

std::int32_t LocaleWatermarkUnits() {
  return cf::CurrentLocale().measurementSystem == "U.S." ? kUnitsInches : kUnitsMillimeters;
}

// Converts record inches to the whole number a spin control holds: 1.5 inches is 15 tenths or,
// from 38.1, 38 millimetres. Infinity and NaN become 0.
std::int32_t WatermarkOffsetToShown(float inches, std::int32_t units) {
  if (!std::isfinite(inches)) return 0;
  // Straight from inches, to the nearest: a millimetre value taken through tenths of an
  // inch first would move on every opening.
  const double shown = units == kUnitsMillimeters ? inches * 25.4 : inches * 10.0;
  // The clamp to a million either way keeps the rounded number within 32 bits.
  return static_cast<std::int32_t>(std::lround(std::clamp(shown, -1e6, 1e6)));
}

// Inverse of WatermarkOffsetToShown. 38 millimetres become about 1.496 inches and convert back to
// 38, so opening and saving does not shift the watermark.
float WatermarkShownToOffset(std::int32_t shown, std::int32_t units) {
  return units == kUnitsMillimeters ? static_cast<float>(shown / 25.4)
                                    : static_cast<float>(shown / 10.0);
}

std::int32_t WatermarkOffsetRange(double points, std::int32_t units) {
  if (!(points > 0) || points > 1e6) return 0;
  const double half =
      units == kUnitsMillimeters ? points / 72 * 25.4 * 0.5 : points / 72 * 0.5 * 10;
  return static_cast<std::int32_t>(half);
}

std::int32_t ConvertShownOffset(std::int32_t shown, std::int32_t from, std::int32_t to) {
  if (from == to) return shown;
  // The inch side counts tenths, so the factors are 10/25.4 and 25.4/10. Rounding can lose detail:
  // 1 millimetre becomes 0 tenths and returns as 0.
  const double factor = to == kUnitsInches ? 0.39370078740157477 : 2.54;
  return static_cast<std::int32_t>(std::lround(shown * factor));
}

OSStatus SetWatermarkPictureFile(WatermarkData* record, std::string_view displayName,
                                 std::string_view path) {
  // The path has to fit whole with its NUL, since a shortened one would name another file. An
  // embedded NUL would cut it as well. Both are refused before anything is written, whereas an
  // overlong display name is merely shortened.
  if (!record || path.size() >= sizeof record->filePath ||
      path.find('\0') != std::string_view::npos)
    return paramErr;
  SetWatermarkField(record->filename, displayName);
  SetWatermarkField(record->filePath, path);
  return noErr;
}

// Resets the record for a new text watermark but keeps the page size, which the caller supplied
// and the reset below would zero.
void setDefaultValues(WatermarkEditor* editor, WatermarkData* record) {
  if (!record) return;
  const double width = record->pageWidth, height = record->pageHeight;
  *record = WatermarkData{};
  record->pageWidth = width;
  record->pageHeight = height;
  SetWatermarkField(record->fontName, "ArialMT");
  record->fontSize = 72;
  record->wellColorBlue = record->wellColorAlpha = 1;
  record->fontColorBlue = record->fontColorAlpha = 1;
  record->angle = 45;
  record->scale = 100;
  record->density = 25;
  record->isText = 1;
  record->units = editor ? editor->localeUnits : LocaleWatermarkUnits();
  // The controls are refilled only if this record is the one being edited and its window exists.
  // This comes last so that they show the finished defaults.
  if (editor && editor->window && editor->record == record) RecordToControls(*editor);
}

// Reads the controls into the record and renders if that changed something or unconditional is
// set. Controls that are absent leave their fields alone.
void renderWatermarkIfNecessary(WatermarkEditor* editor, bool unconditional) {
  if (!editor || !editor->record) return;
  WatermarkEditor& e = *editor;
  WatermarkData& r = *e.record;
  // A copy from before the controls are read, to compare against below.
  const WatermarkData before = r;
  if (View* a = V(e, kWEdAngleArrowsID)) r.angle = a->value();
  if (View* s = V(e, kWEdScaleArrowsID)) r.scale = s->value();
  if (View* d = V(e, kWEdDensityArrowsID)) r.density = d->value();
  if (View* h = V(e, kWEdHorizontalArrowsID))
    r.xOffset = WatermarkShownToOffset(h->value(), e.currentUnits);
  if (View* v = V(e, kWEdVerticalArrowsID))
    r.yOffset = WatermarkShownToOffset(v->value(), e.currentUnits);
  r.units = e.currentUnits;
  // Only the name of the current mode is read, so text still standing in the disabled field does
  // not return to the record.
  if (IsTextMode(e)) {
    if (View* t = V(e, kWEdTextFieldID)) SetWatermarkField(r.textString, t->text());
  } else if (View* f = V(e, kWEdFileFieldID); f && f->text() != WatermarkField(r.filename)) {
    SetWatermarkField(r.filename, f->text());
  }
  // Colours, font and picture path are left out, so code that changes those has to pass
  // unconditional. Comparing whole text buffers works because SetWatermarkField zero-fills the
  // tail, giving equal texts equal bytes.
  const bool changed = r.angle != before.angle || r.scale != before.scale ||
                       r.density != before.density || r.xOffset != before.xOffset ||
                       r.yOffset != before.yOffset || r.units != before.units ||
                       std::memcmp(r.textString, before.textString, sizeof r.textString) != 0 ||
                       std::memcmp(r.filename, before.filename, sizeof r.filename) != 0;
  if (changed || unconditional) RenderDocument(e);
}

OSStatus RunModalWatermarkEditorDialog(const cf::Bundle* bundle, WatermarkData* record,
                                       toolkit::Window* parent, std::string_view title,
                                       std::int16_t* result) {
  if (!result || !record) return paramErr;
  WatermarkEditor e;
  e.bundle = bundle;
  e.record = record;
  OSStatus err = InitializeWatermarkEditor(e, parent, title);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(e.window);
  // Runs after a failed initialization as well as after the loop, and before e goes out of scope,
  // since the handlers point to it. On error, result is left unwritten.
  FinalizeWatermarkEditor(e);
  if (err != noErr) return err;
  *result = e.result;
  return noErr;
}
