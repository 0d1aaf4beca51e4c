// The cover-sheet entries of the fax options dictionary and the settings of the cover
// sheet setup dialog they stand for: read from the dictionary, written back on OK, and
// turned into the texts and paper of the cover page both previews draw.
//
// The dictionary carries the localised labels with the values, so whatever prints the job
// can draw the same page from the ticket alone.
#pragma once

#include <cstdint>
#include <string>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/cf/fourcc.h"
#include "platform/cf/status.h"
#include "platform/graphics/context.h"
#include "platform/toolkit/menu.h"

// Keys of the fax options dictionary that the cover sheet setup writes.
inline constexpr char kFaxCoverShowSenderProperty[] = "ShowSender";
inline constexpr char kFaxSenderNameProperty[] = "SenderName";
inline constexpr char kFaxSenderOrganizationProperty[] = "SenderOrganization";
inline constexpr char kFaxSenderEmailAddressProperty[] = "SenderEmailAddress";
inline constexpr char kFaxSenderFaxNumberProperty[] = "SenderFaxNumber";
inline constexpr char kFaxSenderPhoneNumberProperty[] = "SenderPhoneNumber";
inline constexpr char kFaxLocalizedFromLabelProperty[] = "LocalizedFromLabel";
inline constexpr char kFaxLocalizedPhoneLabelProperty[] = "LocalizedPhoneLabel";
inline constexpr char kFaxLocalizedFaxLabelProperty[] = "LocalizedFaxLabel";
inline constexpr char kFaxCoverShowRecipientsProperty[] = "ShowRecipients";
inline constexpr char kFaxLocalizedToLabelProperty[] = "LocalizedToLabel";
inline constexpr char kFaxCustomRecipientTextProperty[] = "CustomRecipientText";
inline constexpr char kFaxCoverShowWatermarkProperty[] = "ShowWatermark";
inline constexpr char kFaxCoverWatermarkNameProperty[] = "WatermarkName";
inline constexpr char kFaxCoverSizeProperty[] = "Size";

// Values of the sender popup (CoverSheetSenderMap).
inline constexpr int kCoverSenderShown = 1;
inline constexpr int kCoverSenderHidden = 2;
// Values of the recipient popup (CoverSheetRecipientMap). The dictionary stores them
// otherwise: see StoredShowRecipients.
inline constexpr int kCoverRecipientsAll = 1;
inline constexpr int kCoverRecipientsHidden = 2;
inline constexpr int kCoverRecipientsCustom = 3;
// Stored values of "ShowRecipients".
inline constexpr long kShowRecipientsNone = 1;
inline constexpr long kShowRecipientsAll = 2;
inline constexpr long kShowRecipientsCustom = 3;
// Cover papers as "Size" stores them (not the size submenu's map values).
inline constexpr int kCoverSizeLetter = 1;
inline constexpr int kCoverSizeA4 = 2;
// The picture menu: item 1 is "no picture"; the library's names follow it, each with this
// command and its list index as reference value.
inline constexpr std::uint16_t kNoCoverPictureItem = 1;
inline constexpr FourCharCode kCoverPictureCommand = FourCC("OWmW");

// What the cover sheet setup dialog shows, as plain values.
struct CoverSheetSettings {
  int senderPopup = kCoverSenderShown;
  std::string senderName, senderOrganization, senderEmailAddress, senderFaxNumber,
      senderPhoneNumber;
  int recipientPopup = kCoverRecipientsAll;
  std::string customRecipientText;
  // The list index of the chosen picture in the cover-sheet library; -1 for none.
  long pictureIndex = -1;
  int coverSize = kCoverSizeLetter;
};

// The localised labels the dictionary and the page carry ("From Label", "Phone Label",
// "Fax Label", "To Label" of the LANFax table; a missing entry reads as its key).
struct CoverSheetLabels {
  std::string from, phone, fax, to;
};
CoverSheetLabels LoadCoverSheetLabels(const cf::Bundle* bundle);

// The stored "ShowRecipients" of a recipient popup value (1 to 2, 2 to 1, 3 to 3); the
// popup value of a stored one, 1 for anything else or nothing.
long StoredShowRecipients(int recipientPopup);
int RecipientPopupForStored(const cf::Object* stored);

// The cover paper a size submenu command chooses: 1 for 'FwmL', 2 for 'FwmA', 0 for any
// other command.
int CoverSizeForCommand(FourCharCode command);
// The page of a cover paper: Letter for 1, A4 for any other.
graphics::Rect CoverPageForSize(int coverSize);

// The settings a dictionary stands for: the sender popup hidden only when "ShowSender" is
// false, the sender fields from their keys, the recipient popup from "ShowRecipients",
// the picture when "ShowWatermark" is true and "WatermarkName" names an entry of library
// (the library's list of names; null reads as empty), and the paper from "Size" (Letter
// when missing or 1, else A4). Values of the wrong kind read as missing. A null options
// reads as an empty dictionary.
CoverSheetSettings ReadCoverSheetOptions(const cf::Dictionary* options, const cf::Array* library);

// When the sender is shown and options has neither "SenderName" nor "SenderOrganization",
// fills them in from the user's own card in book: the first and last names joined by one
// space, the organisation, the primary phone number and the primary e-mail address (never
// a fax number), each only when the card has it. True when anything was filled in.
bool FillSenderFromOwnCard(const sys::ABAddressBook* book, int senderPopup,
                           cf::MutableDictionary* options);

// Writes the settings into options as OK does: the sender's five values and three labels
// (all eight removed when the sender is hidden), "ShowRecipients" with "LocalizedToLabel"
// (removed when hidden) and "CustomRecipientText" for the custom choice, "ShowWatermark"
// and "WatermarkName" (removed without a picture) and "Size". "ShowWatermark" is true
// only when pictureIndex names an entry of library. Returns noErr; paramErr for a null
// options or a text that is not UTF-8.
[[nodiscard]] OSStatus WriteCoverSheetOptions(const CoverSheetSettings& settings,
                                              const CoverSheetLabels& labels,
                                              const cf::Array* library,
                                              cf::MutableDictionary* options);

// The list index of the picture that menu item pictureItem stands for: the item's
// reference value when the item exists past item 1, carries kCoverPictureCommand and
// its reference value is an index of library; -1 otherwise (no picture, or an item of
// the menu's commands such as New...).
long CoverPictureIndexForItem(const toolkit::Menu* menu, long pictureItem,
                              const cf::Array* library);
// The name at index of library; empty for an index out of range or an entry that is not
// a string.
std::string CoverPictureName(const cf::Array* library, long index);

// What a cover page shows for the settings: the sender block (from label and the text of
// CreateLANFaxSenderInformation) when the sender is shown; the recipients with the to
// label: every display name of recipients in list order joined by ", " (those without a
// name left out), or the custom text; and the notes with their label when notes is not
// empty. The paper follows coverSize. Null texts are left out of the page.
struct CoverSheetTexts {
  cf::Ref<cf::String> fromLabel, sender, toLabel, recipients, notesLabel, notes;
  graphics::Rect page;
};
CoverSheetTexts CreateCoverSheetTexts(const CoverSheetSettings& settings,
                                      const CoverSheetLabels& labels,
                                      const FaxRecipientList* recipients,
                                      const cf::String* notesLabel, const cf::String* notes);
