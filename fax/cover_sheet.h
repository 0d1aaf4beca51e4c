// The cover sheet setup dialog of a LAN fax (who the sheet names, who sends it, which
// picture of the cover-sheet library lies over it, on which paper) and the preview of
// the cover page that it and the fax setup dialog show, drawn from the rendered page.
#pragma once

#include <cstdint>

#include "fax/cover_sheet_options.h"
#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"
#include "watermark/watermark_data.h"
#include "watermark/watermark_render.h"

inline constexpr char kCoverSheetWindow[] = "Cover";
inline constexpr OSType kCoverSheetSignature = FourCC("LFcs");
inline constexpr char kCoverSheetHelpPage[] = "Paper_Ouput/JobType/Fax/M_Cover_Sheet_Setup.htm";

// The views of the window "Cover".
enum CoverSheetViewID : std::int32_t {
  kCoverRecipientLabelID = 1,
  kCoverRecipientPopupID = 2,
  kCoverCustomTextID = 3,
  kCoverSenderLabelID = 4,
  kCoverSenderPopupID = 5,
  kCoverNameLabelID = 6,
  kCoverNameID = 7,
  kCoverFaxLabelID = 8,
  kCoverFaxID = 9,
  kCoverOrganizationLabelID = 10,
  kCoverOrganizationID = 11,
  kCoverPhoneLabelID = 12,
  kCoverPhoneID = 13,
  kCoverEmailLabelID = 14,
  kCoverEmailID = 15,
  kCoverImageLabelID = 16,
  kCoverPicturePopupID = 17,
  kCoverPreviewID = 18,
  kCoverOKID = 19,
  kCoverCancelID = 20,
  kCoverHelpID = 21,
};

// The commands of the dialog and its picture menu.
inline constexpr FourCharCode kCoverNoPictureCommand = FourCC("OWmX");
inline constexpr FourCharCode kCoverNewPictureCommand = FourCC("LFin");
inline constexpr FourCharCode kCoverEditPictureCommand = FourCC("LFie");
inline constexpr FourCharCode kCoverDeletePictureCommand = FourCC("LFid");
inline constexpr FourCharCode kCoverRecipientCommand = FourCC("LFri");
inline constexpr FourCharCode kCoverCustomTextCommand = FourCC("LFci");
inline constexpr FourCharCode kCoverSenderCommand = FourCC("LFsi");

// A preview of a cover page in a view: the page is rendered into a memory buffer as a PDF
// document and drawn from it, read back, fitted into the view with its media box stroked.
class CoverSheetPreview {
 public:
  // strokeWidth: the media box's line width in points (5 in the fax setup, 1 in the cover
  // sheet setup).
  explicit CoverSheetPreview(double strokeWidth) : strokeWidth_(strokeWidth) {}
  ~CoverSheetPreview();
  CoverSheetPreview(const CoverSheetPreview&) = delete;
  CoverSheetPreview& operator=(const CoverSheetPreview&) = delete;

  // Draws into view (borrowed; it must outlive this preview or be detached first) from
  // now on. noErr; paramErr for a null view; memFullErr without a buffer.
  [[nodiscard]] OSStatus attach(toolkit::View* view);
  void detach();
  // Renders the page of texts with picture (null for none) and redraws the view. The
  // error of DrawFaxCover, with the buffer emptied.
  [[nodiscard]] OSStatus render(const CoverSheetTexts& texts, WatermarkData* picture);
  // Where the page was drawn last, in window picture coordinates; empty before.
  graphics::Rect drawnPage() const { return drawn_; }
  // The bytes of the document rendered last; borrowed until the next render.
  const MemoryBuffer& document() const { return buffer_; }

 private:
  static OSStatus DrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* self);
  double strokeWidth_;
  toolkit::View* view_ = nullptr;
  toolkit::EventHandlerRef handler_ = 0;
  MemoryBuffer buffer_;
  MemoryConsumerState writer_;
  bool ready_ = false;
  graphics::Rect drawn_;
};

// Runs the cover sheet setup dialog over the caller's options (edited in place) for the
// job's recipients and notes (both borrowed; either may be null). 1 after OK, with the
// cover-sheet entries of options written and *pictureItem (optional) the picture menu's
// selected item (1 for no picture); 2 after Cancel or a user who broke off, with options
// exactly as it was; 0, with nothing changed, when the window cannot be loaded or an
// argument other than recipients, notes and pictureItem is null. Pictures made, changed
// or deleted in the library stay so whatever the result.
std::int16_t RunModalCoverSheetSetupDialog(const cf::Bundle* bundle,
                                           const FaxRecipientList* recipients,
                                           cf::MutableDictionary* options, const cf::String* notes,
                                           std::int16_t* pictureItem);

// The fax setup's preview: the cover page options stands for, the sender only while
// "ShowSender" is true, the recipients only while "ShowRecipients" asks for them, the
// notes given, and the picture named by "WatermarkName" only when withPicture is true
// (the cover sheet setup chose one during this fax setup). paramErr for a null preview;
// else as CoverSheetPreview::render.
[[nodiscard]] OSStatus DrawFaxCoverPreview(const cf::Bundle* bundle, const cf::Dictionary* options,
                                           const FaxRecipientList* recipients,
                                           const cf::String* notes, bool withPicture,
                                           CoverSheetPreview* preview);
