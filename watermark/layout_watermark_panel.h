// The Layout/Watermark panel: booklet layout with its page borders and options, and the
// watermark of the job chosen from the shared watermark store, with a preview of it on
// the job's paper. The third of the shell's built-in panels, reached through its entry
// point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/graphics/context.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"
#include "watermark/watermark_data.h"
#include "watermark/watermark_render.h"

// The panel's layout, its template window and the signature of its views.
inline constexpr char kBookletWatermarkLayout[] = "BookletWatermarkPanel";
inline constexpr char kBookletWatermarkWindow[] = "Panel";
inline constexpr OSType kBookletWatermarkSignature = FourCC("Obwm");

// The views of the layout; the content pane holds all the others.
inline constexpr std::int32_t kBookletWatermarkPaneID = 100;
inline constexpr std::int32_t kBookletLayoutLabelID = 1;
inline constexpr std::int32_t kBookletLayoutPopupID = 2;
inline constexpr std::int32_t kPageBordersPopupID = 3;
inline constexpr std::int32_t kBookletOptionsButtonID = 4;
inline constexpr std::int32_t kBookletPictureViewID = 5;
inline constexpr std::int32_t kWatermarkLabelID = 6;
inline constexpr std::int32_t kWatermarkPopupID = 7;
inline constexpr std::int32_t kWatermarkPreviewID = 8;
inline constexpr std::int32_t kBackgroundFormsLabelID = 9;
inline constexpr std::int32_t kBackgroundFormsPopupID = 10;

// The preview view's property (creator kBookletWatermarkSignature) holding the address of
// the panel's BookletWatermarkContext, from the first Open to Terminate.
inline constexpr OSType kBookletWatermarkStateTag = FourCC("Bwst");

// Commands of the watermark menu and its Options submenu.
inline constexpr FourCharCode kWatermarkChooseCommand = FourCC("OWmW");
inline constexpr FourCharCode kWatermarkNoneCommand = FourCC("OWmX");
inline constexpr FourCharCode kWatermarkBackgroundCommand = FourCC("OWmB");
inline constexpr FourCharCode kWatermarkBlendCommand = FourCC("OWmL");
inline constexpr FourCharCode kWatermarkForegroundCommand = FourCC("OWmF");
inline constexpr FourCharCode kWatermarkAllPagesCommand = FourCC("OWmA");
inline constexpr FourCharCode kWatermarkFirstPageCommand = FourCC("OWm1");
inline constexpr FourCharCode kWatermarkNewCommand = FourCC("OWmN");
inline constexpr FourCharCode kWatermarkEditCommand = FourCC("OWmE");
inline constexpr FourCharCode kWatermarkDeleteCommand = FourCC("OWmD");

// The print-settings entries of the panel.
inline constexpr char kWatermarkNameKey[] = "com.ombrel.print.watermark.Watermark";
inline constexpr char kWatermarkOptionKey[] = "com.ombrel.print.watermark.Option";
inline constexpr char kWatermarkFirstPageOnlyKey[] = "com.ombrel.print.watermark.FirstPageOnly";

// What the watermark editor answers in *result.
inline constexpr std::int16_t kWatermarkEditorOK = 1;
inline constexpr std::int16_t kWatermarkEditorCancel = 2;

// The panel's state, from its Prologue to its Terminate. Controls are null until the
// first Open builds them (or when the layout lacks them).
struct BookletWatermarkContext {
  std::uint8_t opened = 0;
  const cf::Bundle* bundle = nullptr;  // not owned
  cf::Ref<const cf::String> title;
  print::PMPrintSession session = nullptr;  // not owned
  toolkit::View* container = nullptr;
  toolkit::View* pane = nullptr;
  toolkit::View* bookletLayoutPopup = nullptr;
  toolkit::View* pageBordersPopup = nullptr;
  toolkit::View* bookletPicture = nullptr;
  toolkit::View* bookletOptionsButton = nullptr;
  toolkit::View* watermarkPopup = nullptr;
  toolkit::View* watermarkPreview = nullptr;
  std::int32_t bookletLayout = 2;  // 1 on, 2 off
  std::int32_t drawOutlines = 1;   // 1 none, 2 page borders
  std::int32_t newPageSize = INT32_MIN;
  std::int32_t gutter = 24;
  std::int32_t creep = 0;
  std::int32_t fold = 0;             // ticket value of OBFold
  std::int32_t watermarkItem = 1;    // menu item; 1 none
  std::int32_t watermarkOption = 2;  // 1 background, 2 blend, 3 foreground
  std::int32_t watermarkPages = 4;   // 4 all pages, 5 first page only
  // A name read from the ticket before the menu existed, written back unchanged until
  // the menu can show it; empty for none.
  std::string pendingName;
  double pageHeight = 0, pageWidth = 0;  // points
  // The names the menu shows: item n + 2 carries list index n as its reference value.
  cf::Ref<cf::MutableArray> list;
  // The preview document: written into the buffer at each rendering, read back to draw.
  MemoryBuffer previewBuffer;
  MemoryConsumerState previewWriter;
  MemoryProviderState previewReader;
  bool previewReady = false;  // buffer created
  // Where the preview last drew the page (window picture coordinates), for a look.
  graphics::Rect previewPage;
  std::vector<toolkit::EventHandlerRef> handlers;
};

// The panel's entry point: *holder receives a new holder of the panel's table (see
// MakePanelInterface).
OMBREL_EXPORT OSStatus GetBookletWatermarkPanelInterface(PanelInterface*** holder);

// Runs the watermark editor on *record (a new all-zero record, or the one being edited,
// with the page size set) over parent, titled title. *result is kWatermarkEditorOK with
// *record changed, or kWatermarkEditorCancel with it as it was. paramErr for a null
// record or result; the editor's error (its layout missing, a script run dry), with
// kWatermarkEditorCancel. The one place the editor is called from.
[[nodiscard]] OSStatus RunWatermarkEditorForPanel(const cf::Bundle* bundle, WatermarkData* record,
                                                  toolkit::Window* parent, const std::string& title,
                                                  std::int16_t* result);

// Renders the panel's preview document: page 1 the job's paper, white, with the selected
// watermark (none for item 1 or a record that is missing). The buffer is emptied first,
// so it holds only this document. noErr, or the writer's error.
[[nodiscard]] OSStatus renderWatermark(BookletWatermarkContext* context);

// Stores the Type 42 program of the selected text watermark's font in the watermark
// store, unless the same font file (path, size, modification time) was stored already
// and the store has it. Picture watermarks and fonts that cannot be converted store
// nothing (a line on standard error says why). noErr, or the reason nothing was stored.
OSStatus convertFont(BookletWatermarkContext* context);

// Forgets which fonts were stored, so the next convertFont converts again.
void ForgetConvertedFonts();
