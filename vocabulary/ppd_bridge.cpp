/*
 * Translates between the choice keywords of a PPD and the numbers the print ticket uses, and fills
 * menus with a PPD's choices. Reading takes the ticket's own choice, else the PPD's default, and
 * looks it up in the keyword's choice map; writing searches the same map by number and stores the
 * keyword in the ticket. One PPD is opened on first use for the whole process and kept until
 * PPDCloseCurrent. Most functions work on whatever PPD they are handed, while GetMediaLimits
 * fetches the process's own.
 */
#include "vocabulary/ppd_bridge.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/cf/diagnostics.h"
#include "shell/plugin_frame.h"
#include "vocabulary/ppd_text.h"

namespace {

// The one PPD of the process, from first use to PPDCloseCurrent.
PPDFilePtr gCurrentPPD;

// The custom page-size limits without a PPD, in points.
constexpr double kDefaultMinMedia = 432;
// At 72 points to the inch, the two defaults allow 6 to 12 inches, for width and height alike.
constexpr double kDefaultMaxMedia = 864;

// The map's first row with this choice, or null.
const PPDChoiceMap* RowForChoice(const PPDChoiceMap* map, std::string_view choice) {
  if (!map) return nullptr;
  for (const PPDChoiceMap* row = map; row->choice; ++row)
    if (choice == row->choice) return row;
  return nullptr;
}

// The PPD dictionary's choice for mainKeyword, as a string; null when it has none.
const cf::String* CurrentChoice(const print::Ticket* ticket, const char* mainKeyword) {
  if (!ticket || !mainKeyword) return nullptr;
  const cf::Dictionary* dict = nullptr;
  // A ticket without a PPD dictionary counts as one without a choice, so readers go on to the
  // PPD's default.
  if (ticket->getPPDDict(&dict) != noErr || !dict) return nullptr;
  return dict->get<cf::String>(mainKeyword);
}

// The display text of a choice: libcups' UTF-8, leniently decoded, else the keyword.
cf::Ref<cf::String> ChoiceText(const ppd_choice_t& choice) {
  // Ends in an empty string, not null, because the menu code dereferences the result at once.
  if (auto text = PPDCopyString(choice.text); text && !text->empty()) return text;
  if (auto keyword = PPDCopyString(choice.choice)) return keyword;
  return cf::String::Create("");
}

}  // namespace

ppd_file_t* PPDGetCurrent() {
  // Once open, the PPD is returned without looking at the session again, so a change of printer
  // shows only after PPDCloseCurrent. A failed open leaves nothing stored and the next call tries
  // afresh.
  if (gCurrentPPD) return gCurrentPPD.get();
  print::PMPrintSession session = GetCurrentPrintSession();
  const print::Printer* printer = session ? session->currentPrinter() : nullptr;
  if (!printer) return nullptr;
  // The search for a NUL matters because c_str() would otherwise end at it and name a different,
  // shorter path.
  const std::string& path = printer->ppdPath;
  // A path that does not fit is refused whole, never opened cut short.
  if (path.empty() || path.size() > kPPDMaxPathBytes || path.find('\0') != std::string::npos)
    return nullptr;
  gCurrentPPD.reset(ppdOpenFile(path.c_str()));
  return gCurrentPPD.get();
}

// Pointers from PPDGetCurrent, and the options and choices reached through them, are dead after
// this.
void PPDCloseCurrent() {
  gCurrentPPD.reset();
}

TextEncoding PPDGetEncoding(const ppd_file_t* ppd) {
  if (!ppd) return kTextEncodingMacRoman;
  // libcups rewrites lang_encoding to "UTF-8" once it has converted the texts; the file's
  // own line stays available as an attribute.
  const ppd_attr_t* attr = ppdFindAttr(const_cast<ppd_file_t*>(ppd), "LanguageEncoding", nullptr);
  // A missing attribute gives an empty name, which matches no row and falls through to MacRoman.
  const std::string_view name = attr ? PPDStringView(attr->value) : std::string_view();
  struct Row {
    const char* name;
    TextEncoding encoding;
  };
  static constexpr Row kEncodings[] = {
      {"ISOLatin1", kTextEncodingISOLatin1}, {"ISOLatin2", kTextEncodingISOLatin2},
      {"ISOLatin5", kTextEncodingISOLatin5}, {"JIS83-RKSJ", kTextEncodingShiftJIS},
      {"UTF-8", kTextEncodingUTF8},          {"UTF8", kTextEncodingUTF8},
  };
  for (const Row& row : kEncodings)
    if (name == row.name) return row.encoding;
  return kTextEncodingMacRoman;
}

cf::Ref<cf::String> PPDCopyCurrentChoice(const print::Ticket* ticket, const char* mainKeyword) {
  const cf::String* choice = CurrentChoice(ticket, mainKeyword);
  return choice ? cf::String::Create(choice->view()) : nullptr;
}

void PPDSetCurrentChoice(print::Ticket* ticket, const char* mainKeyword, const char* choice) {
  if (!ticket || !mainKeyword || !choice || !*mainKeyword) return;
  // In place: a panel sets its choices one by one into a dictionary that may hold many.
  // Without a PPD dictionary nothing changes.
  (void)ticket->setPPDChoice(kPPDClientID, mainKeyword, choice);
}

// When several rows share a value the first one wins, so the row order in the map decides which
// choice gets written.
const char* PPDChoiceForTicketValue(const char* mainKeyword, std::int32_t value) {
  const PPDChoiceMap* map = PPDChoiceMapForKeyword(mainKeyword);
  if (!map) return nullptr;
  for (const PPDChoiceMap* row = map; row->choice; ++row)
    if (row->value == value) return row->choice;
  return nullptr;
}

void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* ppd, const print::Ticket* ticket,
                                         const char* mainKeyword, std::int32_t* value) {
  if (!value) return;
  // The lookup result decides what happens, not the number, because a known row may carry a
  // negative value too. Without a choice *value is left alone, so a caller can preset its own
  // default.
  std::int32_t found = kPPDNoValue;
  PPDChoiceLookup lookup = PPDChoiceLookup::kNoChoice;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, mainKeyword, &found, &lookup);
  switch (lookup) {
    case PPDChoiceLookup::kNoChoice:
      return;
    case PPDChoiceLookup::kUnknownChoice:
      *value = kPPDNoValue;
      return;
    case PPDChoiceLookup::kKnownChoice:
      *value = found;
      return;
  }
}

void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* ppd, const print::Ticket* ticket,
                                         const char* mainKeyword, std::int32_t* value,
                                         PPDChoiceLookup* lookup) {
  if (!lookup) return;
  *lookup = PPDChoiceLookup::kNoChoice;
  if (!mainKeyword || !value) return;
  cf::Ref<cf::String> choice = PPDCopyCurrentChoice(ticket, mainKeyword);
  // Also reached with a null ticket, which simply has no choice of its own.
  if (!choice) choice = PPDCopyDefaultChoice(ppd, mainKeyword);
  if (!choice) return;
  const PPDChoiceMap* row = RowForChoice(PPDChoiceMapForKeyword(mainKeyword), choice->view());
  // The choice exists but the map has no row for it; *value stays untouched and only *lookup
  // tells.
  if (!row) {
    *lookup = PPDChoiceLookup::kUnknownChoice;
    return;
  }
  *value = row->value;
  *lookup = PPDChoiceLookup::kKnownChoice;
}

bool PPDSetCurrentChoiceForTicketValue(ppd_file_t* ppd, print::Ticket* ticket,
                                       const char* mainKeyword, std::int32_t value) {
  // A choice for an option the printer lacks would reach its job as a stray option.
  if (!ppd || !ticket || !mainKeyword || !ppdFindOption(ppd, mainKeyword)) return false;
  const char* choice = PPDChoiceForTicketValue(mainKeyword, value);
  if (!choice) return false;
  // True means the choice was handed over: a ticket without a PPD dictionary stays unchanged all
  // the same.
  PPDSetCurrentChoice(ticket, mainKeyword, choice);
  return true;
}

cf::Ref<cf::String> PPDCopyDefaultChoice(ppd_file_t* ppd, const char* mainKeyword) {
  if (!ppd || !mainKeyword) return nullptr;
  const ppd_option_t* option = ppdFindOption(ppd, mainKeyword);
  return option ? PPDCopyString(option->defchoice) : nullptr;
}

cf::Ref<cf::String> PPDCopyChoiceText(ppd_file_t* ppd, const char* mainKeyword,
                                      const char* choice) {
  if (!ppd || !mainKeyword || !choice) return nullptr;
  ppd_option_t* option = ppdFindOption(ppd, mainKeyword);
  const ppd_choice_t* found = option ? ppdFindChoice(option, choice) : nullptr;
  return found ? ChoiceText(*found) : nullptr;
}

int PPDPopulateMenuWithChoices(toolkit::Menu* menu, ppd_file_t* ppd, const char* mainKeyword,
                               FourCharCode command, bool checkConstraints) {
  if (!menu || !ppd || !mainKeyword) return 0;
  // Puts the other options at their defaults, so conflicts are judged against those and not
  // against the ticket's choices. Marks made earlier in this PPD are lost.
  if (checkConstraints) ppdMarkDefaults(ppd);
  // Emptied before the option is looked up, so a missing option leaves an empty menu and not the
  // previous one's items.
  menu->removeAllItems();
  const ppd_option_t* option = ppdFindOption(ppd, mainKeyword);
  if (!option) {
    cf::Diagnose(std::string("Expected PPD option not found: ") + mainKeyword + "\n");
    return 0;
  }
  const PPDChoiceMap* map = PPDChoiceMapForKeyword(mainKeyword);
  for (int i = 0; option->choices && i < option->num_choices; ++i) {
    // With checking on, each choice is marked in turn, and the last one tried stays marked
    // afterwards. Code that relies on the marks later has to set them again.
    const ppd_choice_t& choice = option->choices[i];
    // Marking reports the conflicts of the whole marked set.
    if (checkConstraints && ppdMarkOption(ppd, mainKeyword, choice.choice) > 0) continue;
    // Known choices are offered by their row, not by their value: "Lighten1" carries -1.
    const PPDChoiceMap* row = RowForChoice(map, PPDStringView(choice.choice));
    if (!row) {
      cf::Diagnose("Skipped unrecognized choice in PPD: " +
                   PPDLenientUTF8(PPDStringView(choice.choice)) + "\n");
      continue;
    }
    // The value travels as unsigned: -1 is stored as 0xFFFFFFFF, and a reader has to convert it
    // back to a signed 32-bit number.
    menu->appendItem(ChoiceText(choice)->view(), command, static_cast<std::uint32_t>(row->value));
  }
  // Counts the items offered, which can be fewer than the PPD's choices after the skips above.
  return menu->count();
}

int PPDPopulatePopupWithChoices(toolkit::View* popup, ppd_file_t* ppd, const char* mainKeyword,
                                bool checkConstraints) {
  if (!popup || !ppd || !mainKeyword || !popup->menu()) return 0;
  const int count =
      PPDPopulateMenuWithChoices(popup->menu(), ppd, mainKeyword, 0, checkConstraints);
  // Keeps the control's range in step with the menu, since its value is the number of the chosen
  // item.
  popup->setMaximum(count);
  return count;
}

int PPDFillPopupWithChoices(toolkit::View* popup, ppd_file_t* ppd, const char* mainKeyword,
                            bool checkConstraints) {
  if (!popup) return 0;
  // An existing menu is kept and refilled; only a popup without one gets a new menu, which the
  // populate call requires.
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  return PPDPopulatePopupWithChoices(popup, ppd, mainKeyword, checkConstraints);
}

void GetMediaLimits(double* minWidth, double* minHeight, double* maxWidth, double* maxHeight) {
  // May open the PPD file on this call if nothing has done so yet.
  const ppd_file_t* ppd = PPDGetCurrent();
  // Lets a caller pass null for limits it doesn't need.
  auto put = [](double* out, double value) {
    if (out) *out = value;
  };
  // Index 0 holds the width and index 1 the height, in points like the defaults.
  put(minWidth, ppd ? ppd->custom_min[0] : kDefaultMinMedia);
  put(minHeight, ppd ? ppd->custom_min[1] : kDefaultMinMedia);
  put(maxWidth, ppd ? ppd->custom_max[0] : kDefaultMaxMedia);
  put(maxHeight, ppd ? ppd->custom_max[1] : kDefaultMaxMedia);
}
