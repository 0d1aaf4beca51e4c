/*
 * Lists the installed fonts through fontconfig and runs a modal panel that sets the font and size
 * of a watermark record. The list is freed of duplicates, sorted by name with numbers in numeric
 * order, and put into a popup whose items carry the font's index plus one. On OK the handler uses
 * that number to find the font and writes straight into the caller's record; Cancel leaves the
 * record alone. The handler's context lives on the dialog routine's stack, so the handler is
 * removed before that routine returns.
 */
#include "watermark/font_panel.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>

#include "controls/spin_control.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "vocabulary/localization.h"

namespace {

// Lets unique_ptr release each of the three fontconfig objects with its own destroy function, on
// early returns too.
struct FcDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Gives the first value of a property, or an empty string when there is none. The characters
// belong to the pattern, so they are copied before the font set is freed.
std::string Text(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// One pass over the fonts; false when the set of fonts changed meanwhile.
bool ListFonts(std::vector<InstalledFont>* fonts) {
  fonts->clear();
  // Fetched again on each pass, because bringing fontconfig up to date between passes can replace
  // the current configuration.
  FcConfig* config = FcConfigGetCurrent();
  std::unique_ptr<FcPattern, FcDeleter> all(FcPatternCreate());
  std::unique_ptr<FcObjectSet, FcDeleter> objects(
      FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, nullptr));
  // Returning true with an empty list tells the caller not to try again; the same holds for a
  // failed listing below.
  if (!all || !objects) return true;
  std::unique_ptr<FcFontSet, FcDeleter> set(FcFontList(config, all.get(), objects.get()));
  if (!set) return true;
  std::set<std::string> seen;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    InstalledFont f;
    f.postScriptName = Text(p, FC_POSTSCRIPT_NAME);
    f.name = Text(p, FC_FULLNAME);
    // The display name falls back from the full name to family plus style, such as "Foo" and
    // "Bold" giving "Foo Bold", then to the PostScript name. A font with none of these is skipped.
    if (f.name.empty()) {
      f.name = Text(p, FC_FAMILY);
      const std::string style = Text(p, FC_STYLE);
      if (!style.empty()) f.name += (f.name.empty() ? "" : " ") + style;
    }
    if (f.name.empty()) f.name = f.postScriptName;
    if (f.name.empty()) continue;
    // Duplicates are recognised by PostScript name, or by display name where that is missing. The
    // newline prefix keeps the two kinds apart, so a nameless "Foo" does not hide a font whose
    // PostScript name is "Foo".
    const std::string key = f.postScriptName.empty() ? "\n" + f.name : f.postScriptName;
    if (seen.insert(key).second) fonts->push_back(std::move(f));
  }
  return FcConfigUptoDate(config) == FcTrue;
}

// Plain range test: independent of the locale and valid for negative char values, which bytes of
// UTF-8 names can be.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

struct FontPanelContext {
  const cf::Bundle* bundle = nullptr;
  WatermarkData* record = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* popup = nullptr;
  toolkit::View* size = nullptr;
  // Menu items refer to this list by position, so it must not change once the popup is filled.
  std::vector<InstalledFont> fonts;
  // 1 after OK, 2 otherwise.
  std::int16_t result = 2;
};

OSStatus FontPanelEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                               void* userData) {
  auto* c = static_cast<FontPanelContext*>(userData);
  if (event->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  if (event->command == toolkit::kHICommandCancel) {
    c->result = 2;
    return toolkit::QuitAppModalLoopForWindow(c->window);
  }
  if (event->command != toolkit::kHICommandOK) return toolkit::eventNotHandledErr;
  // Checked before anything is written, so a bad size leaves the record untouched and the panel
  // open.
  if (c->size && !SpinControlIsInputValid(c->size)) {
    toolkit::SysBeep();
    return noErr;
  }
  const std::uint32_t ref =
      c->popup && c->popup->menu()
          ? c->popup->menu()->itemRefCon(static_cast<std::uint16_t>(c->popup->value()))
          : 0;
  // 0 stands for no popup or for the item added for a font that is not installed, and keeps the
  // record's font. Otherwise 3, for example, means fonts[2]. A font without a PostScript name also
  // leaves the record's font as it was.
  if (ref >= 1 && ref <= c->fonts.size()) {
    const std::string& ps = c->fonts[ref - 1].postScriptName;
    if (!ps.empty()) SetWatermarkField(c->record->fontName, ps);
  }
  if (c->size) c->record->fontSize = c->size->value();
  c->result = 1;
  return toolkit::QuitAppModalLoopForWindow(c->window);
}

}  // namespace

// Returns -1, 0 or 1. "Font 9" comes before "Font 10" because the digit runs have lengths 1 and 2.
// "Font 07" and "Font 7" compare equal, so 0 does not mean identical text.
int CompareFontNames(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Digit runs compare as numbers: leading zeros aside, the longer run is larger.
      std::size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      std::size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Comparing lengths and then digits avoids converting to an integer, so a long run of digits
      // cannot overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      if (const int d = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); d != 0)
        return d < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    // Compared as unsigned bytes, which puts non-ASCII UTF-8 characters after ASCII ones. Case
    // counts: "Z" sorts before "a".
    if (a[i] != b[j])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name is the beginning of the other, the shorter comes first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::vector<InstalledFont> CopyInstalledFonts() {
  std::vector<InstalledFont> fonts;
  // Fonts added or removed while the list is made make it start again, a few times at most.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // After four unsuccessful passes the last list is used as it is.
    if (ListFonts(&fonts)) break;
    (void)FcInitBringUptoDate();
  }
  std::stable_sort(fonts.begin(), fonts.end(), [](const InstalledFont& x, const InstalledFont& y) {
    return CompareFontNames(x.name, y.name) < 0;
  });
  return fonts;
}

OSStatus RunModalFontPanelDialog(const cf::Bundle* bundle, WatermarkData* record,
                                 std::int16_t* result) {
  if (!record) return paramErr;
  FontPanelContext c;
  c.bundle = bundle;
  c.record = record;
  toolkit::LayoutRef layout;
  if (OSStatus err = toolkit::CreateLayoutReferenceWithBundle(bundle, kFontPanelNib, &layout))
    return err;
  OSStatus err = toolkit::CreateWindowFromLayout(*layout, kFontPanelWindow, &c.window);
  // The layout is needed only to create the window, so it is released before the error check, on
  // success and failure alike.
  toolkit::DisposeLayoutReference(&layout);
  if (err) return err;
  toolkit::Window* w = c.window;
  auto find = [w](std::int32_t id) -> toolkit::View* {
    toolkit::View* v = nullptr;
    return toolkit::FindViewByID(w, {kFontPanelSignature, id}, &v) == noErr ? v : nullptr;
  };
  SetLocalizedWindowTitle(bundle, "Font Panel Title", w);
  SetLocalizedStaticText(bundle, "Font:", find(1));
  SetLocalizedStaticText(bundle, "Size:", find(3));
  SetLocalizedControlTitle(bundle, "OK Command", find(6));
  SetLocalizedControlTitle(bundle, "Cancel Command", find(7));
  c.popup = find(kFontPanelFontPopupID);
  c.size = find(kFontPanelSizeArrowsID);
  c.fonts = CopyInstalledFonts();
  const std::string_view current = WatermarkField(record->fontName);
  if (c.popup) {
    auto menu = std::make_unique<toolkit::Menu>();
    // Menu items count from 1, so 0 means that no item matched.
    std::uint16_t selected = 0;
    for (std::size_t i = 0; i < c.fonts.size(); ++i) {
      const std::uint16_t item =
          menu->appendItem(c.fonts[i].name, 0, static_cast<std::uint32_t>(i + 1));
      if (!selected && !current.empty() && c.fonts[i].postScriptName == current) selected = item;
    }
    // A font the system lacks stays the record's until the user picks another.
    if (!selected && !current.empty()) {
      (void)menu->insertItem(1, std::string(current), 0, 0);
      // The added item is now first and pushes the others down, but their reference values still
      // lead to the right fonts.
      selected = 1;
    }
    c.popup->setMenu(std::move(menu));
    // With no current font the first item is preselected, and pressing OK then stores it.
    c.popup->setValue(selected ? selected : 1);
  }
  if (c.size) {
    err = CreateSpinControl(c.size);
    if (err == noErr) {
      // A size outside the arrows' range is brought to the nearest limit; OK stores the control's
      // value, not the original one.
      const std::int32_t size = std::clamp(record->fontSize, c.size->minimum(), c.size->maximum());
      (void)SetSpinControlValue(c.size, size);
    }
  }
  toolkit::EventHandlerRef handler = 0;
  // An error from the spin control skips both the handler and the loop but still reaches the
  // window's disposal below.
  if (err == noErr)
    err = toolkit::InstallEventHandler(
        w, FontPanelEventHandler, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
        &c, &handler);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(w);
  if (handler) (void)toolkit::RemoveEventHandler(handler);
  toolkit::DisposeWindow(w);
  // On an error the caller's result is not written.
  if (err != noErr) return err;
  if (result) *result = c.result;
  return noErr;
}
