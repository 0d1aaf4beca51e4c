// The Layout/Watermark panel's operations, its ticket entries, its menu and its pictures.
#include "watermark/layout_watermark_panel.h"

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "controls/image_import.h"
#include "platform/cf/diagnostics.h"
#include "platform/graphics/pdf_document.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/render.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "stock/cover_sync.h"
#include "stock/page_lists.h"
#include "stock/stock.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"
#include "watermark/booklet_dialog.h"
#include "watermark/type42_convert.h"
#include "watermark/watermark_editor.h"
#include "watermark/watermark_font.h"
#include "watermark/watermark_list.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"

namespace {

constexpr OSType kPanelCreator = FourCC("Oshl");
// Ticket writes in this code go out under this client name.
constexpr char kClient[] = "com.ombrel.printingmanager";
constexpr std::size_t kPreviewBufferSize = 32768;

// Written to three places when a booklet is on: the PPD's Duplex choice, the print manager's
// duplexing entry and the finishing model's duplex entry. They must agree, so WriteBooklet uses
// this one value for all three.
constexpr std::int32_t kDuplexShortEdge = 3;
// The finishing model's value of a booklet fold.
constexpr std::int32_t kFinishingBookletFold = 24;
// Menu items are counted from 1. Item 1 is the "no watermark" row, so the names of the list start
// at item 2, and watermarkItem holds this value whenever nothing is selected.
constexpr std::int32_t kNoWatermarkItem = 1;
// The panel's own values for watermarkPages. The ticket holds a 0 or 1 flag instead, and the two
// Sync directions translate: a ticket flag of 1 becomes 5 here and is written back as 1, while 0
// or no entry becomes 4.
constexpr std::int32_t kAllPages = 4;
constexpr std::int32_t kFirstPageOnly = 5;
// Reference values of the watermark menu's fixed rows.
constexpr std::uint32_t kOptionsRow = static_cast<std::uint32_t>(-6);

// A null context stays null through the cast, so the panel operations test the result before they
// use it.
BookletWatermarkContext* Context(print::PMPDEContext context) {
  return static_cast<BookletWatermarkContext*>(context);
}

// The string is made at the first call and kept for the life of the process, so callers may hold
// the plain pointer from get() without owning it.
const cf::Ref<cf::String>& StoreFile() {
  static const cf::Ref<cf::String> file = cf::String::Create(kWatermarkStoreFile);
  return file;
}

void Say(const std::string& line) {
  cf::Diagnose(line + "\n");
}

// ---- The list of names and the menu that shows it

cf::Ref<cf::MutableArray> LoadStoredList() {
  // A store that can't be read gives an empty list and not null, so the caller can rebuild its
  // menu from the result without a test.
  cf::Ref<cf::MutableArray> list;
  if (!loadWatermarkList(StoreFile().get(), &list) || !list) list = cf::MutableArray::Create();
  return list;
}

// The list as Initialize finds it: the built-in watermarks on a computer without any,
// and without a first name whose record is gone.
void LoadListForInitialize(BookletWatermarkContext* context) {
  cf::Ref<cf::MutableArray> list;
  // A failed first load is taken as a computer without watermarks: the built-in ones are made and
  // the store is read once more. If that fails too, whatever the load left in list is dropped and
  // the panel starts with an empty list.
  if (!loadWatermarkList(StoreFile().get(), &list)) {
    (void)CreateDefaultWatermarks(context->bundle);
    if (!loadWatermarkList(StoreFile().get(), &list)) list.reset();
  }
  if (!list) list = cf::MutableArray::Create();
  // Just the first entry is checked. The record starts zeroed, so an entry that isn't a string
  // leaves both the text and the file name empty and is removed like one whose record has neither.
  // The removal is made in this list; nothing is written to the store here.
  if (list->count() > 0) {
    WatermarkData first{};
    const cf::String* name = list->at<cf::String>(0);
    if (name) (void)loadWatermarkData(StoreFile().get(), name, &first);
    if (first.textString[0] == '\0' && first.filename[0] == '\0') list->remove(0);
  }
  context->list = list;
}

// Null until FirstOpen has found the popup and built its menu. SyncFromTicket and SyncToTicket use
// that null to tell that there is no selection to read yet and work with pendingName instead.
toolkit::Menu* WatermarkMenu(const BookletWatermarkContext* context) {
  return context->watermarkPopup ? context->watermarkPopup->menu() : nullptr;
}

// The name of the selected item; empty for "no watermark", an item that names no
// watermark, or a reference value outside the list.
std::string SelectedName(const BookletWatermarkContext* context) {
  // The way to a name is item number, then reference value, then list entry. With two names
  // stored, item 3 has reference value 1 and so gives entry 1 of the list. This holds only while
  // the menu was built from the same context->list, which is why a new list is followed by
  // RebuildMenu.
  const toolkit::Menu* menu = WatermarkMenu(context);
  if (!menu || context->watermarkItem <= kNoWatermarkItem || context->watermarkItem > menu->count())
    return {};
  const auto item = static_cast<std::uint16_t>(context->watermarkItem);
  // Command rows such as New or Edit are items of the same menu. Their reference values aren't
  // list positions, so the command is checked before the value is used.
  if (menu->itemCommand(item) != kWatermarkChooseCommand) return {};
  return std::string(WatermarkNameAt(context->list.get(), menu->itemRefCon(item)));
}

// The item showing list entry index; 0 for none.
std::uint16_t ItemOfIndex(const toolkit::Menu* menu, cf::CFIndex index) {
  // The search starts after the "no watermark" row. A negative index is refused before the cast,
  // because -1 would turn into 4294967295, and the fixed rows use such large values too.
  for (std::uint16_t n = 2; menu && index >= 0 && n <= menu->count(); ++n)
    if (menu->itemCommand(n) == kWatermarkChooseCommand &&
        menu->itemRefCon(n) == static_cast<std::uint32_t>(index))
      return n;
  return 0;
}

// watermarkItem is the selection that counts and the popup merely shows it. Calling this after a
// command row was picked puts the popup back on the watermark.
void ShowWatermarkItem(BookletWatermarkContext* context) {
  if (context->watermarkPopup) {
    context->watermarkPopup->setValue(context->watermarkItem);
    context->watermarkPopup->redraw();
  }
}

// Selects the item of the first list name matching name without regard to case; item 1
// when none does or there is no menu.
void SelectByName(BookletWatermarkContext* context, std::string_view name) {
  // An empty name skips the search and gives 0, which the next step turns into item 1. Callers
  // pass an empty name on purpose to select no watermark.
  const std::uint16_t item =
      name.empty()
          ? 0
          : ItemOfIndex(WatermarkMenu(context), FindWatermarkName(context->list.get(), name));
  context->watermarkItem = item ? item : kNoWatermarkItem;
  ShowWatermarkItem(context);
}

}  // namespace

// Builds the watermark menu: the map's rows with every name of the list after the first
// row, and the Options row's submenu.
static void PopulateWatermarkMenuFromMapAndHistory(const cf::Bundle* bundle, toolkit::View* popup,
                                                   const cf::Array* list) {
  // The popup is null when the layout has no such view; there is nothing to build then.
  if (!popup) return;
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  toolkit::Menu* menu = popup->menu();
  // The menu is built from nothing each time. Rows left from an earlier list would carry reference
  // values that point at other names.
  menu->removeAllItems();
  (void)PopulateMenuFromMap(bundle, menu, WatermarkMap, kJobContextJob, 0);
  // Entry i goes in at item 2 + i with reference value i: for the names A and B, A is item 2 with
  // value 0 and B is item 3 with value 1. The map's rows after the first move down by the number
  // of names.
  for (cf::CFIndex i = 0; list && i < list->count(); ++i)
    (void)menu->insertItem(static_cast<std::uint16_t>(2 + i), WatermarkNameAt(list, i),
                           kWatermarkChooseCommand, static_cast<std::uint32_t>(i));
  // The Options row is looked for after the names went in, since its position depends on how many
  // there are. Its reference value is what identifies it.
  for (std::uint16_t n = 1; n <= menu->count(); ++n)
    if (menu->itemRefCon(n) == kOptionsRow) {
      auto options = std::make_unique<toolkit::Menu>();
      (void)PopulateMenuFromMap(bundle, options.get(), WatermarkOptionsMap, kJobContextJob, 0);
      (void)menu->setSubmenu(n, std::move(options));
      break;
    }
  popup->menuChanged();
}

namespace {

// Brings the enabled rows and the check marks in line with the context. It has to run after a
// change of watermarkItem, watermarkOption or watermarkPages, and after a rebuild, because new
// rows know nothing of the state.
void MarkWatermarkMenu(BookletWatermarkContext* context) {
  toolkit::Menu* menu = WatermarkMenu(context);
  if (!menu) return;
  // Edit and Delete need a watermark to work on, so both are disabled while item 1 is selected.
  const bool chosen = context->watermarkItem != kNoWatermarkItem;
  for (FourCharCode command : {kWatermarkEditCommand, kWatermarkDeleteCommand})
    if (std::uint16_t n = menu->findItemByCommand(command)) (void)menu->setItemEnabled(n, chosen);
  // The options are found by looking for rows with a submenu, not at a fixed position, because the
  // names above them move the row.
  for (std::uint16_t n = 1; n <= menu->count(); ++n) {
    toolkit::Menu* options = menu->submenu(n);
    if (!options) continue;
    const struct {
      FourCharCode command;
      bool on;
    } marks[] = {
        {kWatermarkBackgroundCommand, context->watermarkOption == 1},
        {kWatermarkBlendCommand, context->watermarkOption == 2},
        {kWatermarkForegroundCommand, context->watermarkOption == 3},
        {kWatermarkAllPagesCommand, context->watermarkPages == kAllPages},
        {kWatermarkFirstPageCommand, context->watermarkPages == kFirstPageOnly},
    };
    // Rows that don't apply are set to unchecked as well, so the mark of an earlier choice goes
    // away. With watermarkOption 2 and watermarkPages 5, Blend and First Page are checked and the
    // other three are cleared.
    for (const auto& mark : marks)
      if (std::uint16_t item = options->findItemByCommand(mark.command))
        (void)options->setItemChecked(item, mark.on);
  }
}

// Rebuilds the menu from the list and selects name there (item 1 when it is gone).
void RebuildMenu(BookletWatermarkContext* context, std::string_view name) {
  // The order matters: SelectByName searches the reference values of the menu just built, and
  // MarkWatermarkMenu needs the watermarkItem that SelectByName stores.
  PopulateWatermarkMenuFromMapAndHistory(context->bundle, context->watermarkPopup,
                                         context->list.get());
  SelectByName(context, name);
  MarkWatermarkMenu(context);
}

void RedrawPreview(BookletWatermarkContext* context) {
  if (context->watermarkPreview) context->watermarkPreview->redraw();
}

// The draw handler doesn't render; it shows what is in the preview buffer. The document must
// therefore be made before the redraw is asked for.
void RenderAndRedraw(BookletWatermarkContext* context) {
  (void)renderWatermark(context);
  RedrawPreview(context);
}

// ---- Font programs for the printing path

struct ConvertedFont {
  // Serves as a stamp of a file. For a font it tells which face of which file was converted; for
  // the store, path, size and times are enough and face stays 0.
  std::string path;
  int face = 0;
  std::int64_t size = 0, mtime = 0, mtimeNanoseconds = 0;
  // Compares all five fields, so a difference in any one counts as a changed file. The nanoseconds
  // catch a file written twice within one second at the same size.
  bool operator==(const ConvertedFont&) const = default;
};

// What this process stored, so a panel switch with the same watermark neither reads the
// store again nor converts the font again: the fonts by PostScript name with the file
// each came from, the store file as it was after the last look, and the font of the
// watermark looked up last.
struct FontCache {
  // A font is entered here only after its program was stored, so a failed attempt is made again at
  // the next Sync.
  std::map<std::string, ConvertedFont, std::less<>> fonts;
  ConvertedFont store;  // the store file's stamp when the entries below were true
  std::map<std::string, bool, std::less<>> storeHas;  // font programs seen in the store
  std::string watermark, fontName;             // the last watermark and its font ("" for a picture)
  std::set<std::string, std::less<>> missing;  // fonts said to be missing
  std::map<std::string, FontLocation, std::less<>> locations;  // fontconfig's answers
};

// One cache serves the whole process and is shared by its panel contexts. It is used without a
// lock, so the functions that reach it belong on one thread.
FontCache& Cache() {
  static FontCache cache;
  return cache;
}

// Fills in size and times only; path and face are left to the caller. When the file can't be
// looked at, font is not changed.
bool Stamp(const std::string& path, ConvertedFont* font) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  font->size = info.st_size;
  font->mtime = info.st_mtim.tv_sec;
  font->mtimeNanoseconds = info.st_mtim.tv_nsec;
  return true;
}

ConvertedFont StoreStamp() {
  // A store file that isn't there gives an empty stamp. Its empty path is what RevalidateStore
  // looks for.
  ConvertedFont stamp;
  const cf::Ref<cf::String> path = CopyPreferenceFileURL(StoreFile().get());
  if (!path || !Stamp(path->str(), &stamp)) return {};
  stamp.path = path->str();
  return stamp;
}

// Forgets what was seen in the store when the store file changed since.
void RevalidateStore(FontCache& cache) {
  const ConvertedFont now = StoreStamp();
  // Two empty stamps are equal, so the path is tested too: without a store file nothing remembered
  // about it may stay. The fonts, locations and missing entries are kept, since they describe font
  // files and not the store.
  if (now == cache.store && !now.path.empty()) return;
  cache.store = now;
  cache.storeHas.clear();
  cache.watermark.clear();
  cache.fontName.clear();
}

// True when the store holds a font program under name; the store is read without
// parsing its entries.
bool StoreHasFont(FontCache& cache, const std::string& name) {
  if (auto it = cache.storeHas.find(name); it != cache.storeHas.end()) return it->second;
  // Both answers are remembered, a "no" as well. ConvertFontNamed has to turn the "no" into a
  // "yes" once it has stored the font, or the font would be converted again.
  StoreRoot root;
  const bool has = CopyWatermarkStoreRoot("convertFont", StoreFile().get(), &root) &&
                   root.kind(name) == cf::TypeID::Data;
  // An entry of another type under the same name doesn't count as a font program.
  cache.storeHas[name] = has;
  return has;
}

// The PostScript name of the watermark's font; empty for a picture. False when the
// watermark is not in the store.
bool FontOfWatermark(FontCache& cache, std::string_view watermark, std::string* fontName) {
  // An empty cache.watermark means that nothing is remembered, so it is never taken for a match.
  // RevalidateStore clears it when the store file has changed.
  if (!cache.watermark.empty() && cache.watermark == watermark) {
    *fontName = cache.fontName;
    return true;
  }
  const cf::Ref<cf::String> name = cf::String::Create(watermark);
  // The caller has to tell two cases apart: a watermark that can't be loaded returns false, while
  // a picture returns true with an empty font name. A record with empty text is taken to be a
  // picture.
  WatermarkData record{};
  if (!name || !loadWatermarkData(StoreFile().get(), name.get(), &record)) return false;
  *fontName =
      record.textString[0] == '\0' ? std::string() : std::string(WatermarkField(record.fontName));
  cache.watermark = std::string(watermark);
  cache.fontName = *fontName;
  return true;
}

// Sync: Type 42 for the selected watermark's font.
OSStatus ConvertFontNamed(std::string_view watermark) {
  FontCache& cache = Cache();
  // Must come before FontOfWatermark and StoreHasFont, because both answer from the cache without
  // looking at the store file again.
  RevalidateStore(cache);
  std::string fontName;
  if (!FontOfWatermark(cache, watermark, &fontName)) return fnfErr;
  if (fontName.empty()) return noErr;  // a picture needs no font
  // Asking fontconfig costs more than the rest of a switch: its answer is kept while the
  // file it named is still there.
  FontLocation location;
  ConvertedFont stamp;
  // The Stamp call does two jobs here: it proves that the remembered file is still there and fills
  // in its size and times for the comparison below. If it fails, fontconfig is asked again.
  if (auto known = cache.locations.find(fontName);
      known != cache.locations.end() && Stamp(known->second.path, &stamp)) {
    location = known->second;
  } else if (OSStatus err = FindFontByPostScriptName(fontName, &location)) {
    // Said once: every panel switch would repeat it.
    if (cache.missing.insert(fontName).second)
      Say("convertFont(): " + Quoted(fontName) + ": " + cf::StatusString(err) + "; not stored");
    return err;
  } else if (!Stamp(location.path, &stamp)) {
    // The file fontconfig named can't be looked at. The location isn't remembered, so the next
    // call asks again.
    return fnfErr;
  } else {
    cache.locations[fontName] = location;
  }
  // Stamp left these two fields empty. Without them the comparison with a remembered font would
  // never match, and the face number tells apart two fonts that live in one file.
  stamp.path = location.path;
  stamp.face = location.face;
  // The conversion is skipped only if this process stored the font before, the font file hasn't
  // changed since and the store still has the program. A new process has no entry here, so it
  // converts a font once even if the store already holds it.
  if (auto it = cache.fonts.find(fontName);
      it != cache.fonts.end() && it->second == stamp && StoreHasFont(cache, fontName))
    return noErr;
  std::vector<std::uint8_t> sfnt;
  if (OSStatus err = ReadTrueTypeFace(location, &sfnt)) {
    Say("convertFont(): " + Quoted(location.path) + " (" + Quoted(fontName) +
        "): " + cf::StatusString(err) + "; not stored");
    return err;
  }
  // The converter checks the whole font first: a rejected one gives no program at all.
  std::vector<std::uint8_t> program;
  // An empty program counts as a failure even without an error code and is answered with paramErr,
  // so no empty entry reaches the store.
  if (OSStatus err = type42::ConvertTrueTypeToType42(sfnt, fontName, program);
      err != noErr || program.empty()) {
    Say("convertFont(): " + Quoted(location.path) + " (" + Quoted(fontName) +
        "): " + cf::StatusString(err ? err : paramErr) + "; not stored");
    return err ? err : paramErr;
  }
  const cf::Ref<cf::Data> data = cf::Data::Create(program);
  const cf::Ref<cf::String> key = cf::String::Create(fontName);
  if (!data || !key) return memFullErr;
  // Returning here leaves cache.fonts without this font, so the next call tries to store it again.
  if (OSStatus err = storeFontData(StoreFile().get(), key.get(), data.get())) return err;
  cache.fonts[fontName] = stamp;
  // The store just written holds what it held before, and this font.
  const std::string watermarkName = cache.watermark, watermarkFont = cache.fontName;
  auto seen = std::move(cache.storeHas);
  // The write changed the store file's size or time. With the new stamp the next RevalidateStore
  // finds the file as expected and keeps the entries; with the old one it would clear them, and
  // the store would be read again at the next switch.
  cache.store = StoreStamp();
  cache.storeHas = std::move(seen);
  // Replaces a "no" that StoreHasFont may have remembered earlier in this call.
  cache.storeHas[fontName] = true;
  cache.watermark = watermarkName;
  cache.fontName = watermarkFont;
  return noErr;
}

// ---- The booklet controls and the preview

BookletCreationParams BookletParams(const BookletWatermarkContext* context) {
  return BookletParamsFrom(context->bundle, *context);
}

// Carries the context's values to the controls, never the other way round. Controls that aren't
// there are skipped, so SyncFromTicket can call this before the panel was ever opened.
void ShowBookletState(BookletWatermarkContext* context) {
  if (context->bookletLayoutPopup)
    SetPopupButtonToTicketValue(context->bookletLayoutPopup, context->bookletLayout);
  if (context->pageBordersPopup) {
    SetPopupButtonToTicketValue(context->pageBordersPopup, context->drawOutlines);
    // Page borders belong to a booklet, so their popup can be used only while the layout is on.
    // The value in drawOutlines is kept while it is off.
    SetViewEnabled(context->pageBordersPopup, context->bookletLayout != kBookletOff,
                   /*redraw=*/false);
  }
  if (context->bookletPicture) context->bookletPicture->redraw();
}

OSStatus BookletPictureDrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                   void* userData) {
  auto* context = static_cast<BookletWatermarkContext*>(userData);
  if (!context || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  // The picture is chosen from the context at each draw, so a changed setting needs no more than a
  // redraw of the view.
  const std::string name = BookletPictureName(BookletParams(context));
  (void)DrawImage(name.c_str(), event->control, false, event->context);
  return noErr;
}

// The media box of the previews is stroked at this width.
constexpr double kPreviewStrokeWidth = 5;

// Page 1 of the preview document fitted into the view, the media box stroked around it.
OSStatus PreviewDrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<BookletWatermarkContext*>(userData);
  if (!context || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  const toolkit::Rect& b = event->control->bounds();
  // The view's position is moved by the window frame and the title bar to get the place to draw
  // at; its width and height stay as they are.
  const graphics::Rect area{b.x + toolkit::kWindowFrame, b.y + toolkit::kTitleBarHeight, b.width,
                            b.height};
  graphics::Context& c = *event->context;
  c.fillRect(area, {1, 1, 1});
  // Cleared before the early returns, so a draw that shows no page doesn't leave the rectangle of
  // an earlier one behind.
  context->previewPage = {};
  if (!context->previewReady) return noErr;
  std::vector<unsigned char> bytes(context->previewBuffer.written);
  // The reader's position stays at the end after a draw. Without the rewind the second draw would
  // get no bytes and show an empty area.
  MemoryProviderRewind(&context->previewReader);
  // The vector is cut to the number of bytes really read, so the PDF parser sees no padding after
  // the document.
  bytes.resize(MemoryProviderGetBytes(&context->previewReader, bytes.data(), bytes.size()));
  const auto document = graphics::PDFDocument::Create(bytes);
  // An empty buffer, as a failed rendering leaves it, isn't an error here: the white area drawn
  // above is the result.
  if (!document) return noErr;
  graphics::DrawPreviewPage(c, document.get(), area, kPreviewStrokeWidth, {},
                            &context->previewPage);
  return noErr;
}

// The Delete command: asks first, then removes the watermark by its name.
void DeleteSelectedWatermark(BookletWatermarkContext* context) {
  const std::string name = SelectedName(context);
  if (name.empty()) return;
  const std::string title = LocalizedText(context->bundle, "Delete Watermark Header");
  const std::string message =
      FormatLocalizedText(context->bundle, "Delete Watermark Message", {name});
  int hit = 0;
  // Only the OK button, which carries the "Yes" text, goes on. An alert that fails counts as a
  // refusal, so nothing is deleted without an answer.
  if (toolkit::RunStandardAlert(toolkit::AlertType::kCaution, title, message,
                                LocalizedText(context->bundle, "Yes Command"), "",
                                LocalizedText(context->bundle, "No Command"), &hit) != noErr ||
      hit != toolkit::kAlertStdAlertOKButton)
    return;
  cf::Ref<cf::MutableArray> list;
  if (DeleteWatermark(StoreFile().get(), name, &list) == noErr && list) context->list = list;
  context->watermarkItem = kNoWatermarkItem;
  RebuildMenu(context, {});
  RenderAndRedraw(context);
}

// A new watermark starts from a zeroed record with the page size that Initialize worked out from
// the paper and its orientation.
WatermarkData EditorRecord(const BookletWatermarkContext* context) {
  WatermarkData record{};
  record.pageHeight = context->pageHeight;
  record.pageWidth = context->pageWidth;
  return record;
}

// Runs the editor; true when it answered OK.
bool RunEditor(BookletWatermarkContext* context, WatermarkData* record) {
  // True comes only from a run without error that ended in OK. On false the record is as the
  // caller passed it, because RunWatermarkEditorForPanel edits a copy.
  std::int16_t result = kWatermarkEditorCancel;
  toolkit::Window* parent = context->pane ? context->pane->window() : nullptr;
  const OSStatus err = RunWatermarkEditorForPanel(
      context->bundle, record, parent, LocalizedText(context->bundle, "Watermark Editor"), &result);
  if (err != noErr) {
    Say("RunWatermarkEditorForPanel() failed (" + std::to_string(err) + ")");
    return false;
  }
  return result == kWatermarkEditorOK;
}

// A watermark the store refused (a name it has already, or one it cannot keep) is said
// so; the store stays as it was.
void SayNotSaved(const BookletWatermarkContext* context, OSStatus err, const std::string& name) {
  const char* message = err == kWatermarkNameTakenErr ? "Watermark Name Taken Message"
                                                      : "Watermark Not Saved Message";
  int hit = 0;
  (void)toolkit::RunStandardAlert(
      toolkit::AlertType::kCaution, LocalizedText(context->bundle, "Watermark Not Saved Header"),
      FormatLocalizedText(context->bundle, message, {name}), "", "", "", &hit);
}

void NewWatermark(BookletWatermarkContext* context) {
  WatermarkData record = EditorRecord(context);
  if (!RunEditor(context, &record)) return;
  // The name is taken after the editor has run, since the record was empty before. It serves both
  // the message about a refused watermark and the selection in the rebuilt menu.
  const std::string name(WatermarkName(record));
  cf::Ref<cf::MutableArray> list;
  // On an error the list, the menu and the selection stay as they were, and what the user entered
  // is dropped after the message.
  if (const OSStatus err = AddWatermark(StoreFile().get(), record, &list)) {
    SayNotSaved(context, err, name);
    return;
  }
  if (!list) return;
  context->list = list;
  RebuildMenu(context, name);
  RenderAndRedraw(context);
}

void EditSelectedWatermark(BookletWatermarkContext* context) {
  // The name has to be read before the list is loaded again: the item's reference value fits only
  // the list the menu was built from.
  const std::string oldName = SelectedName(context);
  if (oldName.empty()) return;
  // Other users may have changed the list: it is read again, and the menu with it, so
  // every item's reference value points at the list it came from.
  context->list = LoadStoredList();
  RebuildMenu(context, oldName);
  const cf::Ref<cf::String> key = cf::String::Create(oldName);
  WatermarkData record{};
  // If the watermark was removed in the meantime, RebuildMenu has already gone to item 1 and the
  // load fails. The panel then shows the new list and no editor opens.
  if (!key || !loadWatermarkData(StoreFile().get(), key.get(), &record)) return;
  // The page size stored with the watermark gives way to the current paper, so the editor works on
  // the page that will be printed.
  record.pageHeight = context->pageHeight;
  record.pageWidth = context->pageWidth;
  if (!RunEditor(context, &record)) return;
  const std::string name(WatermarkName(record));
  cf::Ref<cf::MutableArray> list;
  // The old name is passed along with the record because the user may have renamed the watermark
  // in the editor; the entry to replace is found by the old name.
  if (const OSStatus err = ReplaceWatermark(StoreFile().get(), oldName, record, &list)) {
    SayNotSaved(context, err, name);
    return;
  }
  if (!list) return;
  context->list = list;
  RebuildMenu(context, name);
  RenderAndRedraw(context);
}

OSStatus WatermarkCommandHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                 void* userData) {
  auto* context = static_cast<BookletWatermarkContext*>(userData);
  if (!context || !event || event->eventClass != toolkit::kEventClassCommand)
    return toolkit::eventNotHandledErr;
  // The cases fall into two groups. Choosing a watermark or none changes what the preview shows,
  // so those cases render and return. The others break out of the switch to the common end, which
  // puts the popup back on the watermark and updates the marks.
  switch (event->command) {
    case kWatermarkChooseCommand:
      context->watermarkItem = static_cast<std::int32_t>(event->commandMenuItem);
      MarkWatermarkMenu(context);
      RenderAndRedraw(context);
      return noErr;
    case kWatermarkNoneCommand:
      context->watermarkItem = kNoWatermarkItem;
      MarkWatermarkMenu(context);
      RenderAndRedraw(context);
      return noErr;
    case kWatermarkBackgroundCommand:
    case kWatermarkBlendCommand:
    case kWatermarkForegroundCommand:
      // Background, blend and foreground are 1, 2 and 3. MarkWatermarkMenu compares with the same
      // numbers and SyncToTicket writes them to the ticket, so they must not be renumbered here
      // alone.
      context->watermarkOption = event->command == kWatermarkBackgroundCommand ? 1
                                 : event->command == kWatermarkBlendCommand    ? 2
                                                                               : 3;
      break;
    case kWatermarkAllPagesCommand:
      context->watermarkPages = kAllPages;
      break;
    case kWatermarkFirstPageCommand:
      context->watermarkPages = kFirstPageOnly;
      break;
    case kWatermarkNewCommand:
      NewWatermark(context);
      break;
    case kWatermarkEditCommand:
      // The menu disables this row while nothing is selected; the check also covers a command that
      // arrives by another way than the menu.
      if (context->watermarkItem != kNoWatermarkItem) EditSelectedWatermark(context);
      break;
    case kWatermarkDeleteCommand:
      if (context->watermarkItem != kNoWatermarkItem) DeleteSelectedWatermark(context);
      break;
    default:
      return toolkit::eventNotHandledErr;
  }
  // The popup shows the watermark, never the command row chosen.
  ShowWatermarkItem(context);
  MarkWatermarkMenu(context);
  return noErr;
}

OSStatus ControlHitHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  // One handler on the pane serves its controls, which are told apart by pointer. A control
  // missing from the layout is null in the context and can't match, since event->control was found
  // not null.
  auto* context = static_cast<BookletWatermarkContext*>(userData);
  if (!context || !event || !event->control) return toolkit::eventNotHandledErr;
  toolkit::View* hit = event->control;
  if (hit == context->watermarkPopup) {
    // A command row leaves the watermark selected as it was.
    ShowWatermarkItem(context);
  } else if (hit == context->bookletLayoutPopup) {
    context->bookletLayout = GetPopupButtonTicketValue(hit);
    ShowBookletState(context);
  } else if (hit == context->pageBordersPopup) {
    context->drawOutlines = GetPopupButtonTicketValue(hit);
    ShowBookletState(context);
  } else if (hit == context->bookletOptionsButton) {
    // The dialog works on a copy of the settings. Its answer isn't looked at and the copy is
    // always taken back, so this relies on a cancelled dialog leaving params as it got them.
    BookletCreationParams params = BookletParams(context);
    (void)RunModalBookletOptionsDialog(&params);
    TakeBookletParams(params, context);
    ShowBookletState(context);
    if (context->pane) context->pane->redraw();
  }
  // The hit is reported as not handled even when it was used, so that other handlers for it still
  // run.
  return toolkit::eventNotHandledErr;
}

toolkit::View* Find(toolkit::View* pane, std::int32_t id) {
  return pane ? pane->findByID({kBookletWatermarkSignature, id}) : nullptr;
}

// The reference is kept so that Terminate can remove the handler. That matters because the handler
// gets the context as its user data and must not outlive it. A null target, such as a view the
// layout lacks, is passed over.
void Install(BookletWatermarkContext* context, toolkit::EventTarget* target,
             toolkit::EventHandlerProc proc, std::vector<toolkit::EventTypeSpec> types) {
  toolkit::EventHandlerRef ref = 0;
  if (target && toolkit::InstallEventHandler(target, proc, types, context, &ref) == noErr)
    context->handlers.push_back(ref);
}

void FirstOpen(BookletWatermarkContext* context) {
  // Set before anything can fail, so a layout that can't be loaded is tried once and not at each
  // opening.
  context->opened = 1;
  toolkit::Window* templateWindow = nullptr;
  // Without its layout the panel stays empty; the dialog goes on.
  if (LoadWindowFromLayout(context->bundle, kBookletWatermarkLayout, kBookletWatermarkWindow,
                           &templateWindow) != noErr)
    return;
  toolkit::View* pane = nullptr;
  // The pane is moved out of the template window into the container. The template may be disposed
  // of only after that, because until then the pane is part of it.
  if (toolkit::FindViewByID(templateWindow, {kBookletWatermarkSignature, kBookletWatermarkPaneID},
                            &pane) != noErr ||
      EmbedAndShowControl(pane, context->container) != noErr) {
    toolkit::DisposeWindow(templateWindow);
    return;
  }
  toolkit::DisposeWindow(templateWindow);
  // Centred in the container.
  const toolkit::Rect area = context->container->bounds();
  const toolkit::Rect own = pane->bounds();
  // The pane's own position is subtracted because moveBy takes a distance. In a container at x 0
  // with width 600, a pane of width 500 at x 20 moves by 0 + 50 - 20 = 30 and ends at x 50, with
  // 50 free on both sides.
  pane->moveBy(area.x + (area.width - own.width) / 2 - own.x,
               area.y + (area.height - own.height) / 2 - own.y);
  context->pane = pane;

  // Background forms play no part here.
  for (std::int32_t id : {kBackgroundFormsLabelID, kBackgroundFormsPopupID})
    if (toolkit::View* view = Find(pane, id)) view->hide();

  context->bookletLayoutPopup = Find(pane, kBookletLayoutPopupID);
  context->pageBordersPopup = Find(pane, kPageBordersPopupID);
  context->bookletPicture = Find(pane, kBookletPictureViewID);
  context->bookletOptionsButton = Find(pane, kBookletOptionsButtonID);
  context->watermarkPopup = Find(pane, kWatermarkPopupID);
  context->watermarkPreview = Find(pane, kWatermarkPreviewID);

  SetLocalizedStaticText(context->bundle, "Booklet Layout:", Find(pane, kBookletLayoutLabelID));
  SetLocalizedControlTitle(context->bundle, "Booklet Options... Title",
                           context->bookletOptionsButton);
  SetLocalizedStaticText(context->bundle, "Watermark Title", Find(pane, kWatermarkLabelID));
  if (context->bookletLayoutPopup)
    PopulatePopupButtonFromMap(context->bundle, context->bookletLayoutPopup, EnabledDisabledMap,
                               kJobContextJob, 0);
  if (context->pageBordersPopup)
    PopulatePopupButtonFromMap(context->bundle, context->pageBordersPopup, PageBordersMap,
                               kJobContextJob, 0);
  // Initialize read the ticket before there were any controls. Now that the popups have their
  // rows, the values it stored can be shown.
  ShowBookletState(context);

  // A name the ticket gave before there was a menu is chosen now.
  std::string wanted = std::move(context->pendingName);
  // A string that was moved from may still hold something, so it is emptied explicitly. From here
  // on the menu holds the selection.
  context->pendingName.clear();
  RebuildMenu(context, wanted);

  if (CreateMemoryConsumer(kPreviewBufferSize, &context->previewBuffer, &context->previewWriter) ==
      noErr) {
    // The reader and the writer share one buffer: renderWatermark fills it through the writer and
    // the draw handler reads it from here. previewReady is set only when the buffer was made;
    // without it rendering is refused and the preview stays white.
    context->previewReader.buffer = &context->previewBuffer;
    context->previewReader.position = 0;
    context->previewReady = true;
  }

  // Whoever looks at the preview (a test, a host) finds the panel's state through it.
  if (context->watermarkPreview)
    context->watermarkPreview->setPropertyValue(kBookletWatermarkSignature,
                                                kBookletWatermarkStateTag, context);
  Install(context, context->watermarkPopup, WatermarkCommandHandler,
          {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}});
  Install(context, pane, ControlHitHandler,
          {{toolkit::kEventClassControl, toolkit::kEventControlHit}});
  Install(context, context->bookletPicture, BookletPictureDrawHandler,
          {{toolkit::kEventClassControl, toolkit::kEventControlDraw}});
  Install(context, context->watermarkPreview, PreviewDrawHandler,
          {{toolkit::kEventClassControl, toolkit::kEventControlDraw}});
}

// ---- Sync

OSStatus SyncFromTicket(BookletWatermarkContext* context, print::Ticket* ticket) {
  if (getInstalledFeature("BookletFoldKey"))
    PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, "OBFold", &context->fold);
  // With the booklet off, the other booklet settings of the context keep their values. With it on,
  // entries the ticket lacks get defaults: outlines 1, gutter 24, creep 0.
  if (!ReadTicketTrue(ticket, kBookletLayoutKey)) {
    context->bookletLayout = kBookletOff;
  } else {
    context->bookletLayout = kBookletOn;
    if (!ReadTicketInt32(ticket, kBookletDrawOutlinesKey, &context->drawOutlines))
      context->drawOutlines = 1;
    if (!ReadTicketInt32(ticket, kGutterKey, &context->gutter)) context->gutter = 24;
    if (!ReadTicketInt32(ticket, kCreepKey, &context->creep)) context->creep = 0;
    (void)ReadBookletNewPageSize(ticket, &context->newPageSize);
  }
  ShowBookletState(context);

  const cf::String* name = nullptr;
  // Three cases follow. Without a name nothing is selected. With a name but no menu yet, the name
  // waits in pendingName for FirstOpen. With a menu it is selected at once and its preview is
  // rendered.
  if (ticket->getString(kWatermarkNameKey, &name) != noErr || !name) {
    context->watermarkItem = kNoWatermarkItem;
    context->pendingName.clear();
  } else if (!WatermarkMenu(context)) {
    context->watermarkItem = kNoWatermarkItem;
    context->pendingName = name->str();
  } else {
    SelectByName(context, name->view());
    (void)renderWatermark(context);
  }

  std::int32_t firstPageOnly = 0;
  context->watermarkPages =
      ReadTicketInt32(ticket, kWatermarkFirstPageOnlyKey, &firstPageOnly) && firstPageOnly != 0
          ? kFirstPageOnly
          : kAllPages;
  // Without an entry the watermark is blended.
  if (!ReadTicketInt32(ticket, kWatermarkOptionKey, &context->watermarkOption))
    context->watermarkOption = 2;
  if (context->pane) context->pane->redraw();
  if (context->opened) MarkWatermarkMenu(context);
  return noErr;
}

void WriteBooklet(BookletWatermarkContext* context, print::Ticket* ticket) {
  (void)ticket->setBoolean(kClient, kBookletLayoutKey, context->bookletLayout == kBookletOn, false);
  ppd_file_t* ppd = PPDGetCurrent();
  // With the booklet off, the block is skipped: duplexing, stock, gutter and creep stay in the
  // ticket as they were, and just the layout flag written above says that there is no booklet.
  if (context->bookletLayout == kBookletOn) {
    (void)PPDSetCurrentChoiceForTicketValue(ppd, ticket, "Duplex", kDuplexShortEdge);
    WriteTicketIndex(ticket, kClient, kPMDuplexingKey, kDuplexShortEdge);
    WriteTicketIndex(ticket, kClient, kFinishingDuplexKey, kDuplexShortEdge);
    WriteTicketIndex(ticket, kClient, kBookletDrawOutlinesKey, context->drawOutlines);
    const cf::Dictionary* written = nullptr;
    if (ticket->getDictionary(kJobLevelStockKey, &written) == noErr) {
      // The ticket hands out its dictionary as read-only, so a copy is changed and put in its
      // place. The other stock entries are kept that way.
      cf::Ref<cf::MutableDictionary> stock = written->mutableCopy();
      // An unset size means that the booklet forces no new paper size: the size entry is removed
      // and the force flag is written as false. Otherwise the size is stored and the flag is true.
      if (context->newPageSize == kUnsetValue)
        stock->remove(kStockSizeKey);
      else
        WriteTicketValue(stock.get(), kStockSizeKey, context->newPageSize);
      (void)ticket->setValue(kClient, kJobLevelStockKey, stock.get(), false);
      (void)ticket->setBoolean(kClient, kBookletForceNewSizeKey,
                               context->newPageSize != kUnsetValue, false);
    }
    WriteTicketIndex(ticket, kClient, kGutterKey, context->gutter);
    WriteTicketIndex(ticket, kClient, kCreepKey, context->creep);
  }
  (void)PPDSetCurrentChoiceForTicketValue(ppd, ticket, "OBFold", context->fold);

  // A booklet fold is written as 24. Without one, a 24 left from an earlier fold is turned into 0,
  // but another value is the choice of someone else and is written back: 24 becomes 0, while 5
  // stays 5.
  std::int32_t finishing = 0;
  if (context->fold == kBookletFold || context->fold == kBookletFoldStaple) {
    finishing = kFinishingBookletFold;
  } else if (ReadTicketInt32(ticket, kFinishingOptionsKey, &finishing) &&
             finishing == kFinishingBookletFold) {
    finishing = 0;
  }
  (void)ticket->setSInt32(kClient, kFinishingOptionsKey, finishing, false);

  const cf::Dictionary* front = nullptr;
  const cf::Dictionary* back = nullptr;
  // A back cover equal to the front cover needs no entry of its own, so it is released. This is
  // done only when both entries are there.
  if (ticket->getDictionary(kFrontCoverKey, &front) == noErr &&
      ticket->getDictionary(kBackCoverKey, &back) == noErr && Cover(front) == Cover(back))
    (void)ticket->releaseItem(kBackCoverKey);
}

OSStatus SyncToTicket(BookletWatermarkContext* context, print::Ticket* ticket) {
  // The host deactivates the pane of a panel it does not show.
  if (context->bookletPicture && context->bookletPicture->isActive()) WriteBooklet(context, ticket);

  // The menu tells whether a selection exists. Writing item 1 as "no watermark" before the first
  // opening would erase a name the user never saw, so pendingName is written back in that case.
  if (!WatermarkMenu(context)) {
    // Never opened: the ticket's name stays as it was read.
    if (!context->pendingName.empty())
      (void)ticket->setString(kClient, kWatermarkNameKey, context->pendingName, false);
    else
      (void)ticket->releaseItem(kWatermarkNameKey);
  } else if (const std::string name = SelectedName(context); name.empty()) {
    (void)ticket->releaseItem(kWatermarkNameKey);
  } else {
    (void)ticket->setString(kClient, kWatermarkNameKey, name, false);
    (void)ConvertFontNamed(name);
  }
  (void)ticket->setSInt32(kClient, kWatermarkOptionKey, context->watermarkOption, false);
  (void)ticket->setSInt32(kClient, kWatermarkFirstPageOnlyKey,
                          context->watermarkPages == kFirstPageOnly ? 1 : 0, false);
  return noErr;
}

// ---- The seven operations

OSStatus BookletWatermarkPrologue(print::PMPDEContext* out, OSType* creator,
                                  const cf::String** kind, const cf::String** title,
                                  std::uint32_t* maxH, std::uint32_t* maxV) {
  if (!out) return kPMInvalidPDEContext;
  // Allocation failure gives null and an error code, so no exception passes through the operation
  // table to the host. The context then belongs to the host's handle until Terminate deletes it.
  auto* context = new (std::nothrow) BookletWatermarkContext;
  if (!context) return kPMInvalidPDEContext;
  context->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  context->title = CopyPanelTitle(context->bundle, "BookletWatermarkPanelTitle");
  // An empty list stands in until Initialize loads the stored one, so context->list is set from
  // the start.
  context->list = cf::MutableArray::Create();
  *out = context;
  AnswerPanelPrologue(kPanelCreator, context->title.get(), creator, kind, title, maxH, maxV);
  return noErr;
}

OSStatus BookletWatermarkSync(print::PMPDEContext panel, print::PMPrintSession session,
                              std::uint8_t reinitialize) {
  BookletWatermarkContext* context = Context(panel);
  if (!context || !session) return print::kPMInvalidPrintSession;
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(session, &err);
  if (!ticket) return err;
  // A nonzero reinitialize reads the ticket into the panel; zero writes the panel into the ticket.
  return reinitialize ? SyncFromTicket(context, ticket) : SyncToTicket(context, ticket);
}

OSStatus BookletWatermarkInitialize(print::PMPDEContext panel, print::PMPDEFlags*, print::PMPDERef,
                                    print::ControlRef container, print::PMPrintSession session) {
  BookletWatermarkContext* context = Context(panel);
  if (!context || !session) return kPMInvalidPDEContext;
  context->session = session;
  context->container = container;
  // The list and the page size below must both be in place before the Sync at the end, which may
  // look up a name and render it.
  LoadListForInitialize(context);

  print::Ticket* printerInfo = nullptr;
  print::Ticket* pageFormat = nullptr;
  if (OSStatus err = GetTicketFromSession(session, print::kPMPrinterInfoTicketName, &printerInfo))
    return err;
  if (OSStatus err = GetTicketFromSession(session, print::kPMPageFormatTicketName, &pageFormat))
    return err;
  if (!printerInfo || !pageFormat) return print::kPMInvalidTicket;
  print::Ticket* paperInfo = nullptr;
  if (OSStatus err = pageFormat->getTicket(print::kPMPaperInfoTicketKey, &paperInfo)) return err;
  print::PMRect paper;
  if (OSStatus err = paperInfo->getRect(print::kPMUnadjustedPaperRectKey, &paper)) return err;
  // Starts as 1, which leaves the paper upright.
  std::int32_t orientation = 1;
  if (OSStatus err = pageFormat->getSInt32(print::kPMOrientationKey, &orientation)) return err;
  // Landscape (2) and reverse landscape (4) turn the paper on its side.
  const bool sideways = orientation == 2 || orientation == 4;
  const double tall = paper.bottom - paper.top, wide = paper.right - paper.left;
  // Paper of 612 by 792 gives a page 612 wide and 792 high when upright, and 792 wide and 612 high
  // for orientation 2 or 4. The editor and the preview use these turned values.
  context->pageWidth = sideways ? tall : wide;
  context->pageHeight = sideways ? wide : tall;
  // Reads the ticket straight away. The menu isn't built until the panel is opened, so a watermark
  // name found now goes to pendingName.
  return BookletWatermarkSync(panel, session, 1);
}

OSStatus BookletWatermarkGetSummaryText(print::PMPDEContext panel, const cf::Array** titles,
                                        const cf::Array** values) {
  // The panel adds nothing to the summary. Both results are set to null first, so the caller finds
  // defined values even when the context is refused.
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus BookletWatermarkOpen(print::PMPDEContext panel) {
  BookletWatermarkContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  // The controls are built at the first opening that has a container; later openings use them
  // again. The preview is rendered at each opening, so it follows a record that changed in the
  // store.
  if (!context->opened && context->container) FirstOpen(context);
  RenderAndRedraw(context);
  return noErr;
}

OSStatus BookletWatermarkClose(print::PMPDEContext panel) {
  // Nothing is torn down: the controls and the selection stay for the next opening, and Terminate
  // does the clean-up.
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus BookletWatermarkTerminate(print::PMPDEContext panel, OSStatus) {
  BookletWatermarkContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  // The handlers go first, since they hold the context as user data and an event arriving later
  // would reach deleted memory. The buffer's writer and reader are released before the context
  // that contains them.
  for (toolkit::EventHandlerRef ref : context->handlers) (void)toolkit::RemoveEventHandler(ref);
  MemoryConsumerReleaseInfo(&context->previewWriter);
  MemoryProviderReleaseInfo(&context->previewReader);
  delete context;
  return noErr;
}

}  // namespace

OSStatus GetBookletWatermarkPanelInterface(PanelInterface*** holder) {
  // Value-initialised, so an operation that isn't assigned below is null and not a stray pointer.
  PanelInterface operations{};
  operations.Prologue = BookletWatermarkPrologue;
  operations.Initialize = BookletWatermarkInitialize;
  operations.Sync = BookletWatermarkSync;
  operations.GetSummaryText = BookletWatermarkGetSummaryText;
  operations.Open = BookletWatermarkOpen;
  operations.Close = BookletWatermarkClose;
  operations.Terminate = BookletWatermarkTerminate;
  return MakePanelInterface(operations, holder);
}

OSStatus RunWatermarkEditorForPanel(const cf::Bundle* bundle, WatermarkData* record,
                                    toolkit::Window* parent, const std::string& title,
                                    std::int16_t* result) {
  if (!record || !result) return paramErr;
  *result = kWatermarkEditorCancel;
  // The editor changes the record it is given as the user goes; the panel's record
  // changes only on OK.
  WatermarkData edited = *record;
  std::int16_t answer = kWatermarkEditorCancel;
  // On an error the caller's record is unchanged and its result already says Cancel.
  if (OSStatus err = RunModalWatermarkEditorDialog(bundle, &edited, parent, title, &answer))
    return err;
  if (answer == kWatermarkEditorOK) {
    *record = edited;
    *result = kWatermarkEditorOK;
  }
  return noErr;
}

OSStatus renderWatermark(BookletWatermarkContext* context) {
  if (!context || !context->previewReady) return paramErr;
  // The zeroed record is used as it is when nothing is selected. The page is then rendered without
  // a watermark, which clears the preview of the one shown before.
  WatermarkData record{};
  if (const std::string name = SelectedName(context); !name.empty()) {
    const cf::Ref<cf::String> key = cf::String::Create(name);
    if (key && loadWatermarkData(StoreFile().get(), key.get(), &record) &&
        record.textString[0] != '\0')
      record.isText = 1;
  }
  record.pageHeight = context->pageHeight;
  record.pageWidth = context->pageWidth;
  // Each rendering starts an empty buffer, so the reader finds this document alone.
  ResetMemoryConsumer(&context->previewWriter);
  MemoryConsumerState* writer = &context->previewWriter;
  // The PDF is written straight into the preview buffer. Taking fewer bytes than were offered is
  // reported to the PDF context as a failed write.
  auto pdf = graphics::Context::CreatePDF(
      record.pageWidth, record.pageHeight, [writer](const unsigned char* bytes, std::size_t count) {
        return MemoryConsumerPutBytes(writer, bytes, count) == count;
      });
  if (!pdf) return paramErr;
  const graphics::Rect box{0, 0, record.pageWidth, record.pageHeight};
  pdf->fillRect(box, {1, 1, 1});
  // Density is a percentage, so 40 gives an alpha of 0.4. It is applied to text; for anything else
  // the alpha stays 1.
  pdf->setAlpha(record.isText == 1 ? record.density / 100.0 : 1.0);
  DrawWatermark(*pdf, box, record);
  const OSStatus err = pdf->finish();
  // A document that failed part of the way is thrown away, so the draw handler shows a white area
  // and never parses half a file.
  if (err != noErr) ResetMemoryConsumer(&context->previewWriter);
  return err;
}

// Does for the current selection what SyncToTicket does after writing the name. Having no
// watermark selected is a success, not an error.
OSStatus convertFont(BookletWatermarkContext* context) {
  if (!context) return paramErr;
  const std::string name = SelectedName(context);
  return name.empty() ? noErr : ConvertFontNamed(name);
}

void ForgetConvertedFonts() {
  // The next conversion starts as in a new process: fontconfig is asked again, the font is
  // converted again and a missing font is reported again. The store itself is not touched.
  Cache() = FontCache();
}
