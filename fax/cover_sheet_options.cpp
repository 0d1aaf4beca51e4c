/*
 * Translates the cover-sheet entries of a fax options dictionary into plain settings and back, and
 * builds the cover page's texts from such settings. Reading turns the stored picture name into an
 * index of the library list and writing turns the index back into a name, so both need the same
 * list, unchanged in between. FillSenderFromOwnCard changes the dictionary and not the settings,
 * so it shows only in a read made after it. No state is kept between calls.
 */
#include "fax/cover_sheet_options.h"

#include <string_view>

#include "fax/cover_sheet_render.h"

namespace {

constexpr char kLANFaxTable[] = "LANFax";

// The eight entries that exist only while the sender block is shown.
constexpr const char* kSenderKeys[] = {
    kFaxSenderNameProperty,          kFaxSenderOrganizationProperty, kFaxSenderEmailAddressProperty,
    kFaxSenderFaxNumberProperty,     kFaxSenderPhoneNumberProperty,  kFaxLocalizedFromLabelProperty,
    kFaxLocalizedPhoneLabelProperty, kFaxLocalizedFaxLabelProperty,
};

// A missing entry and one of another type both read as empty, so this cannot tell absent from
// blank; HasString makes that distinction.
std::string StringOf(const cf::Dictionary* options, std::string_view key) {
  const cf::String* value = options ? options->get<cf::String>(key) : nullptr;
  return value ? value->str() : std::string();
}

bool HasString(const cf::Dictionary* options, std::string_view key) {
  return options && options->get<cf::String>(key) != nullptr;
}

// The key is passed as the fallback value too, and is used again when there is no bundle or no
// text, so a label is never lost.
std::string Localized(const cf::Bundle* bundle, std::string_view key) {
  auto text = bundle ? bundle->copyLocalizedString(key, key, kLANFaxTable) : nullptr;
  return text ? text->str() : std::string(key);
}

// Null for an empty text, so the page leaves the piece out.
cf::Ref<cf::String> TextOrNull(std::string_view text) {
  return text.empty() ? nullptr : cf::String::Create(text);
}

}  // namespace

CoverSheetLabels LoadCoverSheetLabels(const cf::Bundle* bundle) {
  return {Localized(bundle, "From Label"), Localized(bundle, "Phone Label"),
          Localized(bundle, "Fax Label"), Localized(bundle, "To Label")};
}

long StoredShowRecipients(int recipientPopup) {
  switch (recipientPopup) {
    case kCoverRecipientsHidden:
      return kShowRecipientsNone;
    case kCoverRecipientsCustom:
      return kShowRecipientsCustom;
    default:
      return kShowRecipientsAll;
  }
}

// An entry that is no number, or has no integer value, leaves value without a content; that equals
// neither constant and ends at the default, all recipients.
int RecipientPopupForStored(const cf::Object* stored) {
  const cf::Number* number = cf::Cast<cf::Number>(stored);
  const auto value = number ? number->int64Value() : std::nullopt;
  if (value == kShowRecipientsNone) return kCoverRecipientsHidden;
  if (value == kShowRecipientsCustom) return kCoverRecipientsCustom;
  return kCoverRecipientsAll;
}

int CoverSizeForCommand(FourCharCode command) {
  if (command == FourCC("FwmL")) return kCoverSizeLetter;
  if (command == FourCC("FwmA")) return kCoverSizeA4;
  return 0;
}

// Test a result of CoverSizeForCommand for 0 before passing it here, since 0 would quietly give
// the A4 page.
graphics::Rect CoverPageForSize(int coverSize) {
  return coverSize == kCoverSizeLetter ? kFaxCoverLetterPage : kFaxCoverA4Page;
}

CoverSheetSettings ReadCoverSheetOptions(const cf::Dictionary* options, const cf::Array* library) {
  CoverSheetSettings settings;
  // Compared by identity with the false object, so a missing entry, or a number 0, still shows the
  // sender.
  const cf::Object* showSender = options ? options->get(kFaxCoverShowSenderProperty) : nullptr;
  settings.senderPopup = showSender == cf::kCFBooleanFalse ? kCoverSenderHidden : kCoverSenderShown;
  settings.senderName = StringOf(options, kFaxSenderNameProperty);
  settings.senderOrganization = StringOf(options, kFaxSenderOrganizationProperty);
  settings.senderEmailAddress = StringOf(options, kFaxSenderEmailAddressProperty);
  settings.senderFaxNumber = StringOf(options, kFaxSenderFaxNumberProperty);
  settings.senderPhoneNumber = StringOf(options, kFaxSenderPhoneNumberProperty);

  settings.recipientPopup =
      RecipientPopupForStored(options ? options->get(kFaxCoverShowRecipientsProperty) : nullptr);
  settings.customRecipientText = StringOf(options, kFaxCustomRecipientTextProperty);

  if (options && cf::IsTrue(options->get(kFaxCoverShowWatermarkProperty))) {
    const std::string name = StringOf(options, kFaxCoverWatermarkNameProperty);
    // The first entry with the name wins if the list holds duplicates. A name no longer in the
    // library leaves pictureIndex at -1, as does an empty one.
    for (cf::CFIndex i = 0; library && !name.empty() && i < library->count(); ++i) {
      if (CoverPictureName(library, i) == name) {
        settings.pictureIndex = i;
        break;
      }
    }
  }

  // The pointer and the value are tested apart: no number at all means Letter, while a number
  // other than 1, or one without an integer value, means A4.
  const cf::Number* size = options ? options->get<cf::Number>(kFaxCoverSizeProperty) : nullptr;
  const auto sizeValue = size ? size->int64Value() : std::nullopt;
  // Whatever is not Letter prints on A4, so the dialog shows what the page will be.
  settings.coverSize = !size || sizeValue == kCoverSizeLetter ? kCoverSizeLetter : kCoverSizeA4;
  return settings;
}

bool FillSenderFromOwnCard(const sys::ABAddressBook* book, int senderPopup,
                           cf::MutableDictionary* options) {
  if (!book || !options || senderPopup != kCoverSenderShown) return false;
  // Presence counts here, not content. WriteCoverSheetOptions stores even blank fields while the
  // sender is shown, so a name the user cleared is not filled in again from the card.
  if (HasString(options, kFaxSenderNameProperty) ||
      HasString(options, kFaxSenderOrganizationProperty))
    return false;
  cf::Ref<sys::ABPerson> me = book->me();
  if (!me) return false;
  bool filled = false;
  const auto put = [&](std::string_view key, const std::string& value) {
    if (value.empty()) return;
    // The set call stands left of the "or" so that it runs for every value; with filled first, the
    // first success would skip all later fields.
    if (auto s = cf::String::Create(value)) filled = options->set(key, s.get()) || filled;
  };
  const std::string first = me->firstName().value_or("");
  const std::string last = me->lastName().value_or("");
  // The space goes in only between two names: "Ann" and "Lee" give "Ann Lee", while "Ann" and an
  // empty last name give "Ann" with no trailing space.
  put(kFaxSenderNameProperty, first.empty() || last.empty() ? first + last : first + " " + last);
  put(kFaxSenderOrganizationProperty, me->organization().value_or(""));
  put(kFaxSenderPhoneNumberProperty, me->phones().primaryValue());
  put(kFaxSenderEmailAddressProperty, me->emails().primaryValue());
  return filled;
}

OSStatus WriteCoverSheetOptions(const CoverSheetSettings& settings, const CoverSheetLabels& labels,
                                const cf::Array* library, cf::MutableDictionary* options) {
  if (!options) return paramErr;
  // Every text is made before anything is changed, so a refusal leaves options as it was.
  const std::string values[] = {
      settings.senderName,
      settings.senderOrganization,
      settings.senderEmailAddress,
      settings.senderFaxNumber,
      settings.senderPhoneNumber,
      labels.from,
      labels.phone,
      labels.fax,
  };
  // Pairs values with kSenderKeys by position: sender[3] is the fax number and goes under
  // kSenderKeys[3]. A key added or moved in one array needs the same change in the other.
  cf::Ref<cf::String> sender[std::size(kSenderKeys)];
  for (std::size_t i = 0; i < std::size(kSenderKeys); ++i)
    if (!(sender[i] = cf::String::Create(values[i]))) return paramErr;
  auto toLabel = cf::String::Create(labels.to);
  auto custom = cf::String::Create(settings.customRecipientText);
  if (!toLabel || !custom) return paramErr;
  // An index of -1, or one past the end of the library, gives an empty name, which below means no
  // picture.
  const std::string pictureName = CoverPictureName(library, settings.pictureIndex);
  auto picture = cf::String::Create(pictureName);

  const bool showSender = settings.senderPopup == kCoverSenderShown;
  options->set(kFaxCoverShowSenderProperty, cf::Boolean::Get(showSender));
  for (std::size_t i = 0; i < std::size(kSenderKeys); ++i) {
    if (showSender)
      options->set(kSenderKeys[i], sender[i].get());
    else
      options->remove(kSenderKeys[i]);
  }

  // The popup and the dictionary number the choices differently: popup 2 (hidden) is stored as 1,
  // and popup 1 (all) as 2. The tests below use the stored numbering.
  const long shown = StoredShowRecipients(settings.recipientPopup);
  options->set(kFaxCoverShowRecipientsProperty,
               cf::Number::CreateInteger(shown, cf::kCFNumberLongType).get());
  if (shown == kShowRecipientsNone)
    options->remove(kFaxLocalizedToLabelProperty);
  else
    options->set(kFaxLocalizedToLabelProperty, toLabel.get());
  // For the other choices an earlier custom text stays in the dictionary, so ReadCoverSheetOptions
  // still returns it and the user finds it again on switching back.
  if (shown == kShowRecipientsCustom) options->set(kFaxCustomRecipientTextProperty, custom.get());

  // The flag and the name are both derived from pictureName, so the flag is never true without a
  // name beside it.
  options->set(kFaxCoverShowWatermarkProperty, cf::Boolean::Get(!pictureName.empty()));
  if (pictureName.empty())
    options->remove(kFaxCoverWatermarkNameProperty);
  else
    options->set(kFaxCoverWatermarkNameProperty, picture.get());

  const int size = settings.coverSize == kCoverSizeLetter ? kCoverSizeLetter : kCoverSizeA4;
  options->set(kFaxCoverSizeProperty, cf::Number::CreateInteger(size, cf::kCFNumberLongType).get());
  return noErr;
}

long CoverPictureIndexForItem(const toolkit::Menu* menu, long pictureItem,
                              const cf::Array* library) {
  // Menu items count from 1 and the library from 0, so this range check on the item says nothing
  // yet about the index; CoverPictureName checks that below.
  if (!menu || pictureItem <= kNoCoverPictureItem || pictureItem > menu->count()) return -1;
  const auto item = static_cast<std::uint16_t>(pictureItem);
  if (menu->itemCommand(item) != kCoverPictureCommand) return -1;
  // The index comes from the item's reference value and not its position, so separators or command
  // items between the pictures do not shift it.
  const long index = static_cast<long>(menu->itemRefCon(item));
  // An entry whose name is empty or not a string also counts as no picture.
  return CoverPictureName(library, index).empty() ? -1 : index;
}

std::string CoverPictureName(const cf::Array* library, long index) {
  if (!library || index < 0 || index >= library->count()) return {};
  const cf::String* name = library->at<cf::String>(index);
  return name ? name->str() : std::string();
}

CoverSheetTexts CreateCoverSheetTexts(const CoverSheetSettings& settings,
                                      const CoverSheetLabels& labels,
                                      const FaxRecipientList* recipients,
                                      const cf::String* notesLabel, const cf::String* notes) {
  CoverSheetTexts texts;
  texts.page = CoverPageForSize(settings.coverSize);
  if (settings.senderPopup == kCoverSenderShown) {
    auto s = [](const std::string& text) { return cf::String::Create(text); };
    texts.fromLabel = TextOrNull(labels.from);
    // The phone and fax labels go in with the numbers they introduce, each label just before its
    // number; the arguments are alike in type, so a swap would compile unnoticed.
    texts.sender = CreateLANFaxSenderInformation(
        s(settings.senderName).get(), s(settings.senderOrganization).get(),
        s(settings.senderEmailAddress).get(), s(labels.phone).get(),
        s(settings.senderPhoneNumber).get(), s(labels.fax).get(),
        s(settings.senderFaxNumber).get());
  }
  // Stays empty when the recipients are hidden, when the custom text is blank or when no recipient
  // has a name; the label is then dropped as well, so it never stands alone.
  std::string shown;
  if (settings.recipientPopup == kCoverRecipientsCustom) {
    shown = settings.customRecipientText;
  } else if (settings.recipientPopup == kCoverRecipientsAll && recipients) {
    // A recipient without a name (a number alone) adds no empty entry between commas.
    for (long i = 0; i < recipients->count(); ++i) {
      auto name = DisplayNameFromRecipient(recipients->recipientAtIndex(i));
      if (!name || name->empty()) continue;
      // The comma is added only once a name is in place: "Ann", a nameless number and "Bob" give
      // "Ann, Bob".
      if (!shown.empty()) shown += ", ";
      shown += name->str();
    }
  }
  if (!shown.empty()) {
    texts.toLabel = TextOrNull(labels.to);
    texts.recipients = TextOrNull(shown);
  }
  if (notes && !notes->empty()) {
    // A missing label does not hold back the notes, which are then set without one.
    texts.notesLabel = notesLabel ? cf::String::Create(notesLabel->view()) : nullptr;
    texts.notes = cf::String::Create(notes->view());
  }
  return texts;
}
