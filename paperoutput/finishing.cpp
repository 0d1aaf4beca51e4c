// Finishing in the Paper/Output panel: the controls built from the installed finisher,
// the commands and their exclusivity, the ticket entries, the summary and the pictures.
#include "paperoutput/finishing.h"

#include <cstring>
#include <initializer_list>

#include "controls/text_view.h"
#include "paperoutput/paper_output_private.h"
#include "shell/view_utilities.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "watermark/booklet_dialog.h"

namespace {

constexpr char kFinishingOffsetKey[] = "com.ombrel.print.FinishingOffset";
constexpr char kOffsetEnableSubsetKey[] = "com.ombrel.print.FinishingOffsetEnableSubset";
constexpr char kOffsetPagesPerSubsetKey[] = "com.ombrel.print.FinishingOffsetPagesPerSubset";
constexpr char kSlipSheetKey[] = "com.ombrel.print.FinishingSlipSheet";
constexpr char kBindValueKey[] = "com.ombrel.print.FinishingBindValue";
constexpr char kFinishingCustomKey[] = "com.ombrel.print.FinishingCustom";
constexpr char kFoldKeyword[] = "OBFold";
constexpr char kPunchKeyword[] = "OBPunch";
constexpr char kStapleKeyword[] = "StapleLocation";

// None is 1 for staples and for punches, not 0. A staple field left at 0 would count as a staple
// in use, since StapleValue looks for the first value other than 1.
constexpr std::int32_t kNoStaple = 1;
// The three staple values are the ones the menu items carry. Each is the first of a range accepted
// from a ticket: 5 to 8, 10 to 13 and 54 to 57.
constexpr std::int32_t kSingleStaple = 5;
constexpr std::int32_t kDualStaple = 10;
constexpr std::int32_t kMultipleStaples = 54;
constexpr std::int32_t kNoPunch = 1;
constexpr std::int32_t kGenericPunch = 2;
// The punch value is one more than the number of holes. These three must stay consecutive, because
// WriteFinishingState uses the distance from kDualPunch as an array index.
constexpr std::int32_t kDualPunch = 3;
constexpr std::int32_t kTriplePunch = 4;
constexpr std::int32_t kQuadruplePunch = 5;

// An orientation outside 1 to 4 is neither landscape nor portrait. WriteFinishingState then writes
// no choice for a two, three or four hole punch and keeps the staple name as looked up.
bool IsLandscape(std::int32_t orientation) {
  return orientation == 2 || orientation == 4;
}

bool IsPortrait(std::int32_t orientation) {
  return orientation == 1 || orientation == 3;
}

// Either half is enough: a booklet fold without the layout, or the layout with no fold at all.
bool InBookletMode(const PaperOutputContext* context) {
  return context->finishingOptions == kFinishingBookletFold || context->bookletLayout == 1;
}

// The one staple value in use: the first of the three that is not "none".
std::int32_t StapleValue(const PaperOutputContext* context) {
  // Code here that sets one of the three fields clears all of them first, so normally at most one
  // differs from none and the order of the search does not matter.
  for (std::int32_t v : {context->singleStaple, context->dualStaple, context->multipleStaple})
    if (v != kNoStaple) return v;
  return kNoStaple;
}

void ClearStaples(PaperOutputContext* context) {
  context->singleStaple = context->dualStaple = context->multipleStaple = kNoStaple;
}

bool AnyInstalled(std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (getInstalledFeature(key)) return true;
  return false;
}

// A separator only between items: never first, never two in a row.
void AppendSeparator(toolkit::Menu* menu) {
  // Items are numbered from 1, so the count is also the number of the last item. The test for an
  // empty menu has to come first, as there is no item 0 to look at.
  const std::uint16_t n = menu->count();
  if (n > 0 && !menu->item(n)->separator) menu->appendSeparator();
}

// The value travels with the item as an unsigned number. MarkFinishingMenu and
// HandleFinishingCommand cast it back to compare it with the state or store it there.
void AppendItem(toolkit::Menu* menu, const std::string& text, FourCharCode command,
                std::int32_t value) {
  menu->appendItem(text, command, static_cast<std::uint32_t>(value));
}

std::string FeatureName(const PaperOutputContext* context, const char* key) {
  const cf::Ref<cf::String> name =
      CopyLocalizedStringForInstalledFeatureFromPlugin(key, context->bundle);
  return name ? name->str() : LocalizedText(context->bundle, key);
}

// Staple items: "none" first, then the installed ones.
void AppendStapleItems(PaperOutputContext* context, toolkit::Menu* menu, bool menuForm) {
  // In the menu form staples and punches share one menu, so the item has to say which kind of none
  // it means; a popup of its own needs just "None".
  AppendItem(menu, LocalizedText(context->bundle, menuForm ? "No Staple Value" : "None"),
             kStapleNoneCommand, kNoStaple);
  static const struct {
    const char* key;
    FourCharCode command;
    std::int32_t value;
  } kStaples[] = {{"SingleStapleKey", kSingleStapleCommand, kSingleStaple},
                  {"DualStapleKey", kDualStapleCommand, kDualStaple},
                  {"MultipleStapleKey", kMultipleStapleCommand, kMultipleStaples}};
  for (const auto& staple : kStaples)
    if (getInstalledFeature(staple.key)) {
      AppendItem(menu, FeatureName(context, staple.key), staple.command, staple.value);
      // CreateFinishingString gives the summary a staple line only when this is set.
      context->hasStapler = 1;
    }
}

// Punch items: a generic punch stands for every hole count; "none" goes before them.
void AppendPunchItems(PaperOutputContext* context, toolkit::Menu* menu, bool menuForm) {
  // Remembers where the punch items start, because the "none" item is put in only once a punch is
  // known to exist. With three items already present, a dual punch is appended as item 4; "none"
  // then goes in at 4 and moves it to 5.
  const std::uint16_t before = menu->count();
  bool any = false;
  if (getInstalledFeature("GenericPunchKey")) {
    AppendItem(menu, FeatureName(context, "GenericPunchKey"), kGenericPunchCommand, kGenericPunch);
    any = true;
  } else {
    static const struct {
      const char* key;
      FourCharCode command;
      std::int32_t value;
    } kPunches[] = {{"DualPunchKey", kDualPunchCommand, kDualPunch},
                    {"TriplePunchKey", kTriplePunchCommand, kTriplePunch},
                    {"QuadruplePunchKey", kQuadruplePunchCommand, kQuadruplePunch}};
    for (const auto& punch : kPunches)
      if (getInstalledFeature(punch.key)) {
        AppendItem(menu, FeatureName(context, punch.key), punch.command, punch.value);
        any = true;
      }
  }
  // With no punch installed nothing is added, not even "none", and hasPuncher is left alone. A
  // separator placed before the call may then end the menu; AppendFoldItems does not double it, as
  // AppendSeparator checks the last item.
  if (!any) return;
  context->hasPuncher = 1;
  (void)menu->insertItem(static_cast<std::uint16_t>(before + 1),
                         LocalizedText(context->bundle, menuForm ? "NoHolePunch" : "None"),
                         kPunchNoneCommand, kNoPunch);
}

void AppendFoldItems(PaperOutputContext* context, toolkit::Menu* menu) {
  // Any one of the three folds brings in "No Fold" and the bi-fold as well; the three themselves
  // appear only when installed.
  if (AnyInstalled({"CFoldKey", "ZFoldKey", "ZFoldHalfSheetKey"})) {
    AppendSeparator(menu);
    AppendItem(menu, LocalizedText(context->bundle, "No Fold"), kNoFoldCommand, kFoldNone);
    AppendItem(menu, LocalizedText(context->bundle, "BiFoldNoStaple"), kBiFoldCommand, kFoldBiFold);
    if (getInstalledFeature("CFoldKey"))
      AppendItem(menu, LocalizedText(context->bundle, "FoldCFold"), kCFoldCommand, kFoldC);
    if (getInstalledFeature("ZFoldKey"))
      AppendItem(menu, LocalizedText(context->bundle, "FoldZFold"), kZFoldCommand, kFoldZ);
    if (getInstalledFeature("ZFoldHalfSheetKey"))
      AppendItem(menu, LocalizedText(context->bundle, "Z Fold Half Sheet"), kZFoldHalfSheetCommand,
                 kFoldZHalfSheet);
  }
  AppendSeparator(menu);
  // This item carries no value of its own: ApplyFinishingCommand ignores the value for it and
  // opens the dialog.
  menu->appendItem(LocalizedText(context->bundle, "Booklet Creation..."), kBookletCreationCommand);
}

// Reuses the view's menu or gives it a new one, and empties it either way, so building the
// controls twice does not duplicate items. The view keeps ownership of the menu returned.
toolkit::Menu* EmptyMenuOf(toolkit::View* view) {
  if (!view) return nullptr;
  if (!view->menu()) view->setMenu(std::make_unique<toolkit::Menu>());
  view->menu()->removeAllItems();
  return view->menu();
}

// The popups show the state (popup form).
void ShowFinishingPopups(PaperOutputContext* context) {
  PaperOutputControls& c = context->controls;
  if (c.staplePopup) {
    SetPopupButtonToTicketValue(c.staplePopup, StapleValue(context));
    c.staplePopup->redraw();
    if (c.staplePicture) c.staplePicture->redraw();
  }
  // Without a puncher AppendPunchItems leaves the popup empty, so there is no item to select.
  if (c.punchPopup && context->hasPuncher) {
    SetPopupButtonToTicketValue(c.punchPopup, context->punch);
    c.punchPopup->redraw();
    if (c.punchPicture) c.punchPicture->redraw();
  }
}

// A number entry of any width; false (and *value kept) when it is missing or no number
// that fits 32 bits.
bool ReadNumber(const print::Ticket* ticket, const char* key, std::int32_t* value) {
  const cf::Number* number = nullptr;
  if (ticket->getNumber(key, &number) != noErr || !number) return false;
  // Reading at 64 bits lets an entry stored as a long, as WriteFinishingState stores the finishing
  // options, be range-checked before it is narrowed. An entry of 3000000000 is refused, and the
  // caller falls back to its default.
  const auto read = number->int64Value();
  if (!read || *read < INT32_MIN || *read > INT32_MAX) return false;
  *value = static_cast<std::int32_t>(*read);
  return true;
}

// The pointer handed over must match the type: a long number is read from a long, so the 32-bit
// value is widened into a variable of its own first. Passing the address of value with the long
// type would read beyond it.
void WriteNumber(print::Ticket* ticket, const char* key, std::int32_t value, cf::NumberType type) {
  const long wide = value;
  const cf::Ref<cf::Number> number = type == cf::kCFNumberLongType
                                         ? cf::Number::Create(type, &wide)
                                         : cf::Number::Create(type, &value);
  // Errors are dropped, so one entry that cannot be written does not keep the following ones from
  // being tried.
  if (number) (void)ticket->setValue(kPaperOutputClient, key, number.get(), false);
}

// The ticket's choice for keyword, or empty.
std::string CurrentChoice(const print::Ticket* ticket, const char* keyword) {
  const cf::Ref<cf::String> choice = PPDCopyCurrentChoice(ticket, keyword);
  return choice ? choice->str() : std::string();
}

// Shared by the three staple commands; field points at the one of the context's staple fields to
// set. The punch is left as it is, so a single or dual staple can join a punch already chosen.
void StapleCommand(PaperOutputContext* context, std::int32_t options, std::int32_t* field,
                   std::int32_t value) {
  LeaveBookletMode(context);
  context->finishingOptions = options;
  // Must come before the store through field, which points into the same three values and would
  // otherwise be wiped again.
  ClearStaples(context);
  *field = value;
  context->fold = kFoldNone;
}

void Line(const PaperOutputContext* context, std::string* text, const char* key) {
  *text += "- ";
  *text += LocalizedText(context->bundle, key);
  *text += "\n";
}

}  // namespace

// Loads the finishing part of the context from the ticket, giving a default to most entries that
// are missing, then refreshes the controls if the panel is open. Fold, punch and staple come from
// the printer description's choices, the rest from entries of their own.
void ReadFinishingState(PaperOutputContext* context, const print::Ticket* ticket) {
  if (!context || !ticket) return;
  ppd_file_t* ppd = PPDGetCurrent();
  if (!ReadNumber(ticket, kFinishingOptionsKey, &context->finishingOptions))
    context->finishingOptions = kFinishingNone;
  if (ticket->getSInt32(kFinishingOffsetKey, &context->finishingOffset) != noErr)
    context->finishingOffset = 1;
  if (ticket->getSInt32(kOffsetEnableSubsetKey, &context->offsetEnableSubset) != noErr)
    context->offsetEnableSubset = 0;
  // The page count matters only while subsets are on. When they are off the field keeps its
  // earlier value, and WriteFinishingState skips the entry under the same condition.
  if (context->offsetEnableSubset != 0 &&
      ticket->getSInt32(kOffsetPagesPerSubsetKey, &context->offsetPagesPerSubset) != noErr)
    context->offsetPagesPerSubset = 1;
  if (ticket->getSInt32(kSlipSheetKey, &context->slipSheet) != noErr) context->slipSheet = 0;

  // The lookup's result is not checked, so "none" goes in first; otherwise the fold from an
  // earlier ticket could stay in place. Punch and staple are prepared the same way.
  context->fold = kFoldNone;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, kFoldKeyword, &context->fold);
  context->punch = kNoPunch;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, kPunchKeyword, &context->punch);
  if (context->punch == kPPDNoValue) {
    // The landscape punches have no rows of their own; they read as their hole count.
    const std::string choice = CurrentChoice(ticket, kPunchKeyword);
    if (choice == "2HolePunchLandscape")
      context->punch = kDualPunch;
    else if (choice == "3HolePunchLandscape")
      context->punch = kTriplePunch;
    else if (choice == "4HolePunchLandscape")
      context->punch = kQuadruplePunch;
  }

  ClearStaples(context);
  std::int32_t staple = kNoStaple;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, kStapleKeyword, &staple);
  // WriteFinishingState can put these two names in place of SinglePortrait and DualLandscape to
  // suit the orientation. They are turned back by name here, into 5 and 10, so that the staple is
  // not lost on the next read.
  if (staple == kPPDNoValue) {
    const std::string choice = CurrentChoice(ticket, kStapleKeyword);
    if (choice == "SingleLandscape")
      staple = kSingleStaple;
    else if (choice == "DualPortrait")
      staple = kDualStaple;
  }
  // The range decides which field takes the value, and the value itself is kept: 11 goes into
  // dualStaple as 11, so StapleValue later hands 11 to the writer. A value outside the ranges,
  // such as 9, leaves all three at none.
  if (staple >= 5 && staple <= 8)
    context->singleStaple = staple;
  else if (staple >= 10 && staple <= 13)
    context->dualStaple = staple;
  else if (staple >= 54 && staple <= 57)
    context->multipleStaple = staple;

  const cf::String* custom = nullptr;
  // The string belongs to the ticket, so the context takes a reference of its own. A missing entry
  // becomes an empty string, which keeps the field non-null.
  context->finishingCustom = ticket->getString(kFinishingCustomKey, &custom) == noErr && custom
                                 ? cf::Ref<const cf::String>::Retained(custom)
                                 : cf::Ref<const cf::String>(cf::String::Create(""));

  // Before the panel is open only the state is loaded; BuildFinishingControls shows it later.
  if (context->opened) {
    MarkFinishingMenu(context);
    ShowFinishingPopups(context);
    FillFinishingSummary(context);
  }
}

// The counterpart of ReadFinishingState. A fold, punch or staple value for which no choice name is
// found leaves the ticket's present choice untouched instead of resetting it.
void WriteFinishingState(PaperOutputContext* context, print::Ticket* ticket) {
  if (!context || !ticket) return;
  WriteNumber(ticket, kFinishingOptionsKey, context->finishingOptions, cf::kCFNumberLongType);
  WriteNumber(ticket, kFinishingOffsetKey, context->finishingOffset, cf::kCFNumberSInt32Type);
  WriteNumber(ticket, kOffsetEnableSubsetKey, context->offsetEnableSubset, cf::kCFNumberSInt32Type);
  if (context->offsetEnableSubset != 0)
    WriteNumber(ticket, kOffsetPagesPerSubsetKey, context->offsetPagesPerSubset,
                cf::kCFNumberSInt32Type);
  WriteNumber(ticket, kSlipSheetKey, context->slipSheet, cf::kCFNumberSInt32Type);

  if (const char* fold = PPDChoiceForTicketValue(kFoldKeyword, context->fold))
    PPDSetCurrentChoice(ticket, kFoldKeyword, fold);

  const char* punch = nullptr;
  switch (context->punch) {
    // No punch and the generic punch have one name for both orientations, so the general lookup
    // serves; the hole counts below need a name that depends on the orientation.
    case kNoPunch:
    case kGenericPunch:
      punch = PPDChoiceForTicketValue(kPunchKeyword, context->punch);
      break;
    case kDualPunch:
    case kTriplePunch:
    case kQuadruplePunch: {
      static const char* const kPortrait[] = {"2HolePunch", "3HolePunch", "4HolePunch"};
      static const char* const kLandscape[] = {"2HolePunchLandscape", "3HolePunchLandscape",
                                               "4HolePunchLandscape"};
      // Turns punch values 3, 4 and 5 into 0, 1 and 2. A triple punch (4) with orientation 2 gives
      // index 1 in the landscape row, "3HolePunchLandscape", which ReadFinishingState reads back
      // as 4.
      const int at = context->punch - kDualPunch;
      if (IsPortrait(context->orientation))
        punch = kPortrait[at];
      else if (IsLandscape(context->orientation))
        punch = kLandscape[at];
      break;
    }
    // An unknown punch value leaves the name null, so nothing is written for it.
    default:
      break;
  }
  if (punch) PPDSetCurrentChoice(ticket, kPunchKeyword, punch);

  if (const char* staple = PPDChoiceForTicketValue(kStapleKeyword, StapleValue(context))) {
    // The lookup knows one name per value, so the name is swapped when the paper lies the other
    // way. Only these two names are affected; others are written as found.
    if (std::strcmp(staple, "SinglePortrait") == 0 && IsLandscape(context->orientation))
      staple = "SingleLandscape";
    else if (std::strcmp(staple, "DualLandscape") == 0 && IsPortrait(context->orientation))
      staple = "DualPortrait";
    PPDSetCurrentChoice(ticket, kStapleKeyword, staple);
  }

  WriteNumber(ticket, kBindValueKey, context->bindValue, cf::kCFNumberSInt32Type);
  if (context->finishingCustom)
    (void)ticket->setValue(kPaperOutputClient, kFinishingCustomKey, context->finishingCustom.get(),
                           false);
}

// Undoes the booklet layout and the booklet fold separately, since either can be on alone. It
// changes nothing outside booklet mode, so commands can call it without testing first.
void LeaveBookletMode(PaperOutputContext* context) {
  if (context->bookletLayout == 1) {
    // The layout goes to 2, not 0: FinishingStatePictureName knows 1 as layout on and 2 as layout
    // off, and gives an empty name for other values where the layout decides the picture. Duplex
    // drops from the booklet's 3 to plain two-sided, 2.
    context->bookletLayout = 2;
    context->duplex = 2;
    ShowTwoSided(context);
    if (context->controls.twoSidedPicture) context->controls.twoSidedPicture->redraw();
  }
  if (context->finishingOptions == kFinishingBookletFold) {
    context->finishingOptions = kFinishingNone;
    context->fold = kFoldNone;
  }
}

// Makes the rest of the state agree with the layout and fold already stored in the context. The
// two parts are independent: the layout governs two-sided printing and covers, the fold governs
// staples, punch and binding.
void ApplyBookletCreation(PaperOutputContext* context) {
  if (context->bookletLayout == 1) {
    // Booklet sheets turn on their short edge; the popup, which cannot say so, shows
    // two-sided and is locked.
    context->duplex = 3;
    if (toolkit::View* popup = context->controls.twoSidedPopup) {
      SetPopupButtonToTicketValue(popup, 2);
      popup->disable();
      popup->redraw();
    }
    if (context->controls.twoSidedPicture) context->controls.twoSidedPicture->redraw();
    // The back cover becomes a separate Cover object copied from the front one. With no front
    // cover, the back cover stays as it was.
    if (context->frontCover) context->backCover = std::make_unique<Cover>(*context->frontCover);
  }
  if (context->fold == kFoldBiFold || context->fold == kFoldBiFoldStaple) {
    // This value is what makes a bi-fold a booklet. The menu's own bi-fold command stores the same
    // fold under kFinishingFold, and InBookletMode does not take that for a booklet.
    context->finishingOptions = kFinishingBookletFold;
    ClearStaples(context);
    context->bindValue = 1;
    context->punch = kNoPunch;
  }
}

// Applies one command to the state and keeps choices that exclude each other from standing
// together. It does not refresh the finishing menu, summary or pictures, so the caller has to.
// False means the command is not a finishing command and nothing has changed.
bool ApplyFinishingCommand(PaperOutputContext* context, FourCharCode command, std::int32_t value) {
  switch (command) {
    case kStapleNoneCommand:
      LeaveBookletMode(context);
      ClearStaples(context);
      return true;
    case kSingleStapleCommand:
      StapleCommand(context, kFinishingSingleStaple, &context->singleStaple, value);
      return true;
    case kDualStapleCommand:
      StapleCommand(context, kFinishingDualStaple, &context->dualStaple, value);
      return true;
    case kMultipleStapleCommand:
      // Ignores the item's value and stores 54. The punch is cleared separately because
      // StapleCommand leaves it in place for the other two staple kinds.
      StapleCommand(context, kFinishingMultipleStaples, &context->multipleStaple, kMultipleStaples);
      context->punch = kNoPunch;
      return true;
    case kGenericPunchCommand:
    case kDualPunchCommand:
    case kTriplePunchCommand:
    case kQuadruplePunchCommand:
      // A punch goes with a single or dual staple, not with multiple staples.
      LeaveBookletMode(context);
      context->finishingOptions = kFinishingHolePunch;
      context->fold = kFoldNone;
      // Clears just the multiple staples, so a single staple of 5 stays when a punch is added;
      // choosing the staple after the punch gives the same pair.
      context->multipleStaple = kNoStaple;
      context->punch = value;
      return true;
    case kPunchNoneCommand:
      LeaveBookletMode(context);
      // Removing the punch leaves staples as they are, and also the fold unless it belonged to a
      // booklet.
      context->punch = value;
      return true;
    case kBiFoldCommand:
    case kCFoldCommand:
    case kZFoldCommand:
    case kZFoldHalfSheetCommand:
      context->finishingOptions = kFinishingFold;
      // A fold stands alone: staples and punch both go back to none.
      ClearStaples(context);
      context->punch = kNoPunch;
      LeaveBookletMode(context);
      // Stored after LeaveBookletMode, which can set the fold back to none.
      context->fold = value;
      return true;
    case kNoFoldCommand:
      LeaveBookletMode(context);
      context->fold = value;
      return true;
    case kBookletCreationCommand:
      RunBookletCreation(context);
      // The command counts as handled whatever the outcome of the dialog.
      return true;
    default:
      return false;
  }
}

// Builds one of two forms. With a booklet folder everything goes into a single menu button;
// without one, staples and punches get a popup each and no fold is offered. The append helpers
// also set hasStapler and hasPuncher, so the items must be built before the summary is made.
void BuildFinishingControls(PaperOutputContext* context) {
  PaperOutputControls& c = context->controls;
  if (context->hasBookletFolder) {
    toolkit::Menu* menu = EmptyMenuOf(c.finishingMenuButton);
    if (!menu) return;
    AppendStapleItems(context, menu, true);
    AppendSeparator(menu);
    AppendPunchItems(context, menu, true);
    AppendFoldItems(context, menu);
  } else {
    if (toolkit::Menu* staples = EmptyMenuOf(c.staplePopup)) {
      AppendStapleItems(context, staples, false);
      // Tells the popup about its new items before ShowFinishingPopups selects one of them.
      c.staplePopup->menuChanged();
    }
    if (toolkit::Menu* punches = EmptyMenuOf(c.punchPopup)) {
      AppendPunchItems(context, punches, false);
      c.punchPopup->menuChanged();
    }
    ShowFinishingPopups(context);
  }
  // Does nothing in the popup form, as MarkFinishingMenu returns early without a booklet folder.
  MarkFinishingMenu(context);
}

void MarkFinishingMenu(PaperOutputContext* context) {
  toolkit::View* button = context->controls.finishingMenuButton;
  toolkit::Menu* menu = button ? button->menu() : nullptr;
  if (!menu || !context->hasBookletFolder) return;
  const bool booklet = InBookletMode(context);
  for (std::uint16_t n = 1; n <= menu->count(); ++n) {
    const auto value = static_cast<std::int32_t>(menu->itemRefCon(n));
    bool checked = false;
    // The command picks the field to compare with, because the values alone are ambiguous: 1 is
    // both "no staple" and "no punch".
    switch (menu->itemCommand(n)) {
      case kNoFoldCommand:
      case kBiFoldCommand:
      case kCFoldCommand:
      case kZFoldCommand:
      case kZFoldHalfSheetCommand:
        checked = context->fold == value;
        break;
      case kGenericPunchCommand:
      case kPunchNoneCommand:
      case kDualPunchCommand:
      case kTriplePunchCommand:
      case kQuadruplePunchCommand:
        checked = context->punch == value;
        break;
      case kStapleNoneCommand:
        // Looks at all three staple fields, so "none" is ticked only when no kind of staple is
        // set.
        checked = StapleValue(context) == kNoStaple;
        break;
      case kSingleStapleCommand:
        checked = context->singleStaple == value;
        break;
      case kDualStapleCommand:
        checked = context->dualStaple == value;
        break;
      case kMultipleStapleCommand:
        checked = context->multipleStaple == value;
        break;
      case kBookletCreationCommand:
        checked = booklet;
        break;
      default:
        break;
    }
    // In booklet mode the booklet item alone is ticked, even where a fold or "none" item matches
    // the state. Each item is set on every pass, so ticks from an earlier state disappear.
    if (booklet && menu->itemCommand(n) != kBookletCreationCommand) checked = false;
    (void)menu->setItemChecked(n, checked);
  }
}

// Builds one line per kind of finishing, each starting with "- " and ending with a newline.
// Booklet mode replaces the whole list, since staple and punch lines do not apply there; otherwise
// a line appears only for equipment that the has flags report. With neither, the text is empty.
cf::Ref<cf::String> CreateFinishingString(const PaperOutputContext* context) {
  std::string text;
  if (InBookletMode(context)) {
    Line(context, &text,
         context->fold == kFoldBiFold         ? "Booklet Fold"
         : context->fold == kFoldBiFoldStaple ? "Booklet FoldStaple"
                                              : "No Fold");
    // Reached with "No Fold" above when the layout is on without a fold, which gives two lines.
    if (context->bookletLayout == 1) Line(context, &text, "Booklet Layout");
    return cf::String::Create(text);
  }
  if (context->hasStapler)
    Line(context, &text,
         context->singleStaple != kNoStaple     ? "1 Staple"
         : context->dualStaple != kNoStaple     ? "2 Staples"
         : context->multipleStaple != kNoStaple ? "Multiple Staples"
                                                : "No Staple Value");
  if (context->hasPuncher) {
    const char* key = "NoHolePunch";
    switch (context->punch) {
      case kGenericPunch:
        key = "HolePunch";
        break;
      case kDualPunch:
        key = "2 Hole Punch";
        break;
      case kTriplePunch:
        key = "3 Hole Punch";
        break;
      case kQuadruplePunch:
        key = "4 Hole Punch";
        break;
      // No punch and unknown values both keep the "no hole punch" text set above.
      default:
        break;
    }
    Line(context, &text, key);
  }
  if (context->hasBookletFolder) {
    const char* key = "No Fold";
    switch (context->fold) {
      case kFoldC:
        key = "FoldCFold";
        break;
      case kFoldZ:
        key = "FoldZFold";
        break;
      case kFoldZHalfSheet:
        key = "Z Fold Half Sheet";
        break;
      case kFoldBiFold:
        key = "BiFoldNoStaple";
        break;
      default:
        break;
    }
    Line(context, &text, key);
  }
  return cf::String::Create(text);
}

void FillFinishingSummary(PaperOutputContext* context) {
  toolkit::View* view = context->controls.finishingSummary;
  if (!view) return;
  const cf::Ref<cf::String> text = CreateFinishingString(context);
  // A view with text-view data of its own is updated through that; another kind of view takes the
  // plain text.
  if (YASTControlGetVars(view))
    (void)UpdateSummaryTextView(view, text.get());
  else
    view->setText(text->str());
  view->redraw();
}

// Covers 1 for none and the staple values that HandleFinishingControlHit accepts from the popup.
// Other values give an empty name.
std::string StaplePictureName(std::int32_t value) {
  switch (value) {
    case 1:
      return "OfficeFinishing_None.gif";
    case 5:
    case 6:
      return "OfficeFinishing_1St.gif";
    case 10:
    case 12:
      return "OfficeFinishing_2St.gif";
    case 54:
      return "OfficeFinishing_4St.gif";
    default:
      return {};
  }
}

// The cases are ticket values, not hole counts: 3 shows two holes, 4 three and 5 four. The generic
// punch, 2, shares the three-hole picture.
std::string PunchPictureName(std::int32_t value) {
  switch (value) {
    case 1:
      return "OfficeFinishing_None.gif";
    case 2:
    case 4:
      return "OfficeFinishing_3Hp.gif";
    case 3:
      return "OfficeFinishing_2Hp.gif";
    case 5:
      return "OfficeFinishing_4Hp.gif";
    default:
      return {};
  }
}

// Picks one picture for the whole state, in order of precedence: a fold first, then staples with
// or without holes, then holes alone, then the booklet layout. So a fold hides a staple or punch
// that is still set.
std::string FinishingStatePictureName(const PaperOutputContext* context) {
  switch (context->fold) {
    case kFoldNone:
      break;
    case kFoldC:
      return "OfficeFinishing_CFold.gif";
    case kFoldZ:
      return "OfficeFinishing_ZFold.gif";
    case kFoldZHalfSheet:
      return "ProductionFinishing_ZFold_Half_Left.gif";
    case kFoldBiFold:
      // The picture for a bi-fold depends on the layout, and a layout other than 1 or 2 gives an
      // empty name.
      return context->bookletLayout == 1   ? "OfficeFinishing_Bklt_Fold_Layout.gif"
             : context->bookletLayout == 2 ? "OfficeFinishing_Bklt_Fold.gif"
                                           : "";
    case kFoldBiFoldStaple:
      return context->bookletLayout == 1   ? "OfficeFinishing_Bklt_Fold&Stpl_Layout.gif"
             : context->bookletLayout == 2 ? "OfficeFinishing_BKlt_Fold&Stple.gif"
                                           : "";
    default:
      return {};
  }
  const char* staple = context->singleStaple == kSingleStaple        ? "1St"
                       : context->dualStaple == kDualStaple          ? "2St"
                       : context->multipleStaple == kMultipleStaples ? "4St"
                                                                     : nullptr;
  const char* holes = context->punch == kGenericPunch || context->punch == kTriplePunch ? "3Hp"
                      : context->punch == kDualPunch                                    ? "2Hp"
                      : context->punch == kQuadruplePunch                               ? "4Hp"
                                                                                        : nullptr;
  // The name is put together from its parts: a single staple of 5 with a dual punch of 3 gives
  // "OfficeFinishing_1St&2Hp.gif", and without the punch "OfficeFinishing_1St.gif".
  if (staple)
    return std::string("OfficeFinishing_") + staple + (holes ? std::string("&") + holes : "") +
           ".gif";
  if (holes) return std::string("OfficeFinishing_") + holes + ".gif";
  // Nothing is folded, stapled or punched at this point, so the layout alone decides. An unknown
  // punch value skips this and shows the "none" picture.
  if (context->punch == kNoPunch)
    return context->bookletLayout == 1   ? "OfficeFinishing_Bklt_Layout.gif"
           : context->bookletLayout == 2 ? "OfficeFinishing_None.gif"
                                         : "";
  return "OfficeFinishing_None.gif";
}

std::string FinishingPictureName(const PaperOutputContext* context, const toolkit::View* picture) {
  const PaperOutputControls& c = context->controls;
  // Has to come first: a null picture would otherwise match the slot of a control that the layout
  // lacks.
  if (!picture) return {};
  // The staple and punch pictures follow what their popup shows, while the finishing picture is
  // worked out from the context.
  if (picture == c.staplePicture)
    return c.staplePopup ? StaplePictureName(GetPopupButtonTicketValue(c.staplePopup)) : "";
  if (picture == c.punchPicture)
    return c.punchPopup ? PunchPictureName(GetPopupButtonTicketValue(c.punchPopup)) : "";
  if (picture == c.finishingPicture) return FinishingStatePictureName(context);
  return {};
}

// Takes popup choices straight into the context. Unlike ApplyFinishingCommand it touches neither
// finishingOptions nor the fold nor booklet mode. False means the control is not one of these.
bool HandleFinishingControlHit(PaperOutputContext* context, toolkit::View* control) {
  PaperOutputControls& c = context->controls;
  // The second test stops a null control from matching an absent popup, whose slot is null as
  // well.
  if (control == c.staplePopup && control) {
    // Clearing first makes the "none" item work without a case of its own: its value, 1, matches
    // no branch below and the fields stay at none.
    ClearStaples(context);
    const std::int32_t value = GetPopupButtonTicketValue(control);
    if (value == 5 || value == 6)
      context->singleStaple = value;
    else if (value == 10 || value == 12)
      context->dualStaple = value;
    else if (value == kMultipleStaples)
      context->multipleStaple = value;
    if (c.staplePicture) c.staplePicture->redraw();
    return true;
  }
  if (control == c.punchPopup && control) {
    context->punch = GetPopupButtonTicketValue(control);
    if (c.punchPicture) c.punchPicture->redraw();
    return true;
  }
  // The state changes through the menu command, in HandleFinishingCommand; a hit on the button
  // needs just the picture redrawn.
  if (control == c.finishingMenuButton && control) {
    if (c.finishingPicture) c.finishingPicture->redraw();
    return true;
  }
  return false;
}

bool HandleFinishingCommand(PaperOutputContext* context, FourCharCode command,
                            const toolkit::Menu* menu, std::uint32_t item) {
  // The chosen item carries the value; a command sent from elsewhere stands for its
  // own item's.
  std::int32_t value = 0;
  // Items count from 1, so item 0, a number past the end or a null menu all lead to the table
  // below.
  if (menu && item >= 1 && item <= menu->count()) {
    value = static_cast<std::int32_t>(menu->itemRefCon(static_cast<std::uint16_t>(item)));
  } else {
    static const struct {
      FourCharCode command;
      std::int32_t value;
    } kValues[] = {{kStapleNoneCommand, kNoStaple},
                   {kSingleStapleCommand, kSingleStaple},
                   {kDualStapleCommand, kDualStaple},
                   {kMultipleStapleCommand, kMultipleStaples},
                   {kPunchNoneCommand, kNoPunch},
                   {kGenericPunchCommand, kGenericPunch},
                   {kDualPunchCommand, kDualPunch},
                   {kTriplePunchCommand, kTriplePunch},
                   {kQuadruplePunchCommand, kQuadruplePunch},
                   {kNoFoldCommand, kFoldNone},
                   {kBiFoldCommand, kFoldBiFold},
                   {kCFoldCommand, kFoldC},
                   {kZFoldCommand, kFoldZ},
                   {kZFoldHalfSheetCommand, kFoldZHalfSheet}};
    // A command not in the table keeps the value 0. That does no harm to booklet creation, which
    // ignores the value, and commands that are not finishing commands are refused by
    // ApplyFinishingCommand.
    for (const auto& v : kValues)
      if (v.command == command) value = v.value;
  }
  return ApplyFinishingCommand(context, command, value);
}

// The dialog works on params, filled from the context, and the context takes the result only
// afterwards. ApplyBookletCreation has to come last, because it reads the layout and fold from the
// context.
void RunBookletCreation(PaperOutputContext* context) {
  BookletCreationParams params = BookletParamsFrom(context->bundle, *context);
  const OSStatus err = RunModalBookletCreationDialog(&params);
  if (err != noErr && err != kBookletDialogCancelled) return;
  TakeBookletParams(params, context);
  ApplyBookletCreation(context);
}
