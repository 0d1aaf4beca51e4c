// The Paper/Output panel and the tickets: every entry it reads, in the order it reads
// them, and every entry it writes, in the order it writes them. An entry of the wrong
// type reads as absent.
#include "paperoutput/paper_output_private.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "stock/cover_sync.h"
#include "stock/separators.h"
#include "vocabulary/ppd_bridge.h"
#include "watermark/booklet_dialog.h"

namespace {

// This key is looked up in the page format ticket; the keys below it belong to the print settings
// ticket.
constexpr char kPageFormatOrientationKey[] = "com.apple.print.PageFormat.PMOrientation";
constexpr char kJobTypeKey[] = "com.ombrel.print.JobType";
constexpr char kFaxOptionsKey[] = "com.ombrel.print.FaxOptions";
constexpr char kFaxRecipientListKey[] = "com.ombrel.print.FaxRecipientList";

// Entries of the job-type dictionary.
constexpr char kMediaTypeEntry[] = "MediaType";
constexpr char kUseJobNameEntry[] = "UseJobName";
constexpr char kJobTypeEntry[] = "JobType";
constexpr char kSavedJobNameEntry[] = "SavedJobName";
constexpr char kSavedJobLocationEntry[] = "SavedJobLocation";
constexpr char kSecurePrintPasswordEntry[] = "SecurePrintPassword";
constexpr char kDelayedPrintTimeEntry[] = "DelayedPrintTime";
constexpr char kSaveDispositionEntry[] = "SaveDisposition";

// These stand in for entries missing from a ticket with booklet layout on. They equal the initial
// values in PaperOutputContext, so keep both places in step.
constexpr std::int32_t kDefaultGutter = 24;
constexpr std::int32_t kDefaultCreep = 0;

void WriteBoolean(print::Ticket* ticket, const char* client, const char* key, bool value) {
  (void)ticket->setBoolean(client, key, value, false);
}

// Turns a number back into the PPD's choice text. A value without a text writes nothing, so the
// ticket keeps the choice it already had.
void SetPPDChoice(print::Ticket* ticket, const char* keyword, std::int32_t value) {
  if (const char* choice = PPDChoiceForTicketValue(keyword, value))
    PPDSetCurrentChoice(ticket, keyword, choice);
}

// The job fields from the job-type dictionary.
void ReadJobTypeDictionary(PaperOutputContext* context) {
  // jobTypeDictionary must be set by now, which the sync does just before this call.
  const cf::Dictionary* d = context->jobTypeDictionary.get();
  if (!GetCFIndexFromCFDictionary(d, kMediaTypeEntry, &context->jobTypeMediaType))
    context->jobTypeMediaType = 1;
  const cf::Boolean* useJobName = d->get<cf::Boolean>(kUseJobNameEntry);
  context->useJobName = useJobName ? useJobName->value() : 1;
  // Read into a wider type so the range can be checked before narrowing. A stored 3000000000 does
  // not fit 32 bits and gives the normal job type instead of some other number.
  long jobType = 0;
  context->jobType = GetCFIndexFromCFDictionary(d, kJobTypeEntry, &jobType) &&
                             jobType >= INT32_MIN && jobType <= INT32_MAX
                         ? static_cast<std::int32_t>(jobType)
                         : kJobTypeNormal;
  // The panel holds its own references to these strings, so they survive when
  // WriteJobTypeDictionary removes or replaces the entries. A missing entry gives null.
  context->savedJobName =
      cf::Ref<const cf::String>::Retained(d->get<cf::String>(kSavedJobNameEntry));
  context->savedJobLocation =
      cf::Ref<const cf::String>::Retained(d->get<cf::String>(kSavedJobLocationEntry));
  // The flag is not stored in the ticket but derived from the missing entry. A write with the flag
  // at 1 removes the entry, so the next read gives 1 again.
  context->noSavedJobLocation = context->savedJobLocation ? 0 : 1;
  context->securePasscode =
      cf::Ref<const cf::String>::Retained(d->get<cf::String>(kSecurePrintPasswordEntry));
  // Also derived: a stored passcode is the only sign that a saved job is secure.
  context->secureSavedJob = context->securePasscode ? 1 : 0;
  std::int64_t time = 0;
  if (CFDictionaryGetNumber(d, kDelayedPrintTimeEntry, &time, cf::kCFNumberSInt64Type))
    context->delayedPrintTime = time;
  if (!GetCFIndexFromCFDictionary(d, kSaveDispositionEntry, &context->saveDisposition))
    context->saveDisposition = 1;
}

// A passcode is kept in the ticket only while the job type uses it, so none lingers in
// a ticket saved as a preset.
bool JobTypeUsesPasscode(const PaperOutputContext* context) {
  // For job type 3 with secureSavedJob 0 this is false, so the write removes the passcode entry.
  // For type 6 the flag does not matter.
  return context->jobType == kJobTypeSecure ||
         (context->jobType == kJobTypeSaved && context->secureSavedJob == 1);
}

// Updates the dictionary in place instead of building a new one, so entries this code does not
// know are carried through to the ticket.
void WriteJobTypeDictionary(PaperOutputContext* context) {
  cf::MutableDictionary* d = context->jobTypeDictionary.get();
  WriteTicketValue(d, kMediaTypeEntry, context->jobTypeMediaType);
  d->set(kUseJobNameEntry, cf::Boolean::Get(context->useJobName != 0));
  const std::int32_t jobType = context->jobType;
  CFDictionarySetNumber(d, kJobTypeEntry, &jobType, cf::kCFNumberSInt32Type);
  // With the job's own name in use, a stored name is dropped. With useJobName 0 but no name in the
  // state, the existing entry is left alone.
  if (context->useJobName == 1)
    d->remove(kSavedJobNameEntry);
  else if (context->savedJobName)
    d->set(kSavedJobNameEntry, context->savedJobName.get());
  if (context->noSavedJobLocation == 1)
    d->remove(kSavedJobLocationEntry);
  else if (context->savedJobLocation)
    d->set(kSavedJobLocationEntry, context->savedJobLocation.get());
  // Only the dictionary entry goes. The passcode stays in the state until the next read, so going
  // back to a secure job type before then writes it again.
  if (context->securePasscode && JobTypeUsesPasscode(context))
    d->set(kSecurePrintPasswordEntry, context->securePasscode.get());
  else
    d->remove(kSecurePrintPasswordEntry);
  const std::int64_t time = context->delayedPrintTime;
  CFDictionarySetNumber(d, kDelayedPrintTimeEntry, &time, cf::kCFNumberSInt64Type);
  // The save disposition applies to saved jobs only. Other job types drop the entry, and a later
  // read then gives 1.
  if (context->jobType == kJobTypeSaved)
    WriteTicketValue(d, kSaveDispositionEntry, context->saveDisposition);
  else
    d->remove(kSaveDispositionEntry);
}

// The dictionary a ticket without a job type starts with.
cf::Ref<cf::MutableDictionary> NewJobTypeDictionary(PaperOutputContext* context) {
  // ReadJobTypeDictionary runs on the result straight away, so these entries become the panel's
  // state: media type 1, job type 1, the job's own name in use and an empty saved name.
  cf::Ref<cf::MutableDictionary> d = cf::MutableDictionary::Create();
  WriteTicketValue(d.get(), kMediaTypeEntry, 1);
  WriteTicketValue(d.get(), kJobTypeEntry, kJobTypeNormal);
  d->set(kUseJobNameEntry, cf::kCFBooleanTrue);
  context->savedJobName = cf::String::Create("");
  d->set(kSavedJobNameEntry, context->savedJobName.get());
  return d;
}

void ReadBooklet(PaperOutputContext* context, const print::Ticket* ticket) {
  // Without booklet layout the other booklet fields are not read and keep their values; only the
  // layout is set to off.
  if (!ReadTicketTrue(ticket, kBookletLayoutKey)) {
    context->bookletLayout = 2;
    return;
  }
  context->bookletLayout = 1;
  (void)ReadTicketInt32(ticket, kBookletDrawOutlinesKey, &context->drawOutlines);
  (void)ReadBookletNewPageSize(ticket, &context->newPageSize);
  // A missing gutter becomes 24 and a missing creep 0, so values from an earlier ticket do not
  // carry over into this one.
  if (!ReadTicketInt32(ticket, kGutterKey, &context->gutter)) context->gutter = kDefaultGutter;
  if (!ReadTicketInt32(ticket, kCreepKey, &context->creep)) context->creep = kDefaultCreep;
}

void ReadDuplex(PaperOutputContext* context, const print::Ticket* ticket) {
  // The first source that has a value wins: the finishing duplex number, then the print manager's
  // duplexing number, then the PPD's Duplex choice or default. SyncPaperOutputToTicket writes all
  // three alike, so after a write the first one answers.
  if (ReadTicketInt32(ticket, kFinishingDuplexKey, &context->duplex)) return;
  if (ReadTicketInt32(ticket, kPMDuplexingKey, &context->duplex)) return;
  PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, "Duplex", &context->duplex);
}

// Booklet entries: the job-level stock just written loses or takes the booklet's size.
void WriteBooklet(PaperOutputContext* context, print::Ticket* ticket) {
  // The layout flag is written in both cases, so turning the booklet off reaches the ticket. The
  // older outline, gutter and creep entries may then stay, because ReadBooklet ignores them when
  // the flag is not true.
  WriteBoolean(ticket, kPaperOutputClient, kBookletLayoutKey, context->bookletLayout == 1);
  if (context->bookletLayout != 1) return;
  WriteTicketIndex(ticket, kPaperOutputClient, kBookletDrawOutlinesKey, context->drawOutlines);
  // Reads back the stock entry that the sync has just set, so this must come after that write,
  // which would otherwise undo the size change. The edit is made on a copy, which then replaces
  // the entry.
  const cf::Dictionary* written = nullptr;
  if (ticket->getDictionary(kJobLevelStockKey, &written) == noErr) {
    cf::Ref<cf::MutableDictionary> stock = written->mutableCopy();
    // kUnsetValue means the booklet asks for no page size of its own. The stock then loses its
    // size and the force flag is false; any other value sets both the size and the flag.
    if (context->newPageSize == kUnsetValue) {
      stock->remove(kStockSizeKey);
      WriteBoolean(ticket, kBookletClient, kBookletForceNewSizeKey, false);
    } else {
      WriteTicketValue(stock.get(), kStockSizeKey, context->newPageSize);
      WriteBoolean(ticket, kBookletClient, kBookletForceNewSizeKey, true);
    }
    (void)ticket->setValue(kPaperOutputClient, kJobLevelStockKey, stock.get(), false);
    WriteTicketIndex(ticket, kBookletClient, kGutterKey, context->gutter);
    WriteTicketIndex(ticket, kBookletClient, kCreepKey, context->creep);
  }
}

}  // namespace

// Loads the whole state and shows it in the controls that exist. It may run before the first Open,
// when the controls are still null, which is why each use of one is checked here or in the
// function called.
OSStatus SyncPaperOutputFromTicket(PaperOutputContext* context) {
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(context->session, &err);
  if (!ticket) return err;
  PaperOutputControls& c = context->controls;

  // 1 is the orientation when the session has no page format ticket or that ticket has no entry.
  context->orientation = 1;
  print::Ticket* pageFormat = nullptr;
  if (GetTicketFromSession(context->session, print::kPMPageFormatTicketName, &pageFormat) ==
          noErr &&
      pageFormat)
    (void)ReadTicketInt32(pageFormat, kPageFormatOrientationKey, &context->orientation);

  const cf::Dictionary* form = nullptr;
  // Each read replaces the stock object and destroys the previous one. The menu binding holds a
  // plain pointer to it, so it has to be set again before the stock menu is used.
  if (ticket->getDictionary(kJobLevelStockKey, &form) == noErr) {
    context->jobLevelStock = std::make_unique<Stock>(form);
  } else {
    context->jobLevelStock = std::make_unique<Stock>();
    DefaultStock(*context->jobLevelStock, kJobContextJob);
  }
  // The stock menu edits whichever stock the panel holds now.
  context->stockMenuBinding.stock = context->jobLevelStock.get();
  ppd_file_t* ppd = PPDGetCurrent();
  // The colour and type found through the PPD replace those in the stock entry. They have to be
  // set before ShowPaperSummary, which adds the separators line depending on the type.
  std::int32_t color = kUnsetValue, type = kUnsetValue;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, "MediaColor", &color);
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, "MediaType", &type);
  context->jobLevelStock->setColor(color);
  context->jobLevelStock->setType(type);
  ShowPaperSummary(context);

  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, "OutputBin", &context->outputBin);
  if (c.destinationPopup) SetPopupButtonToTicketValue(c.destinationPopup, context->outputBin);
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, "OBColorMode", &context->outputColor);
  if (c.colorPopup) SetPopupButtonToTicketValue(c.colorPopup, context->outputColor);

  (void)SyncSeparatorsFromTicket(ticket, &context->separatorType, &context->separatorStock);

  // The panel edits a copy, so changes stay out of the ticket until SyncPaperOutputToTicket stores
  // the dictionary.
  const cf::Dictionary* jobType = nullptr;
  if (ticket->getDictionary(kJobTypeKey, &jobType) == noErr)
    context->jobTypeDictionary = jobType->mutableCopy();
  else
    context->jobTypeDictionary = NewJobTypeDictionary(context);
  ReadJobTypeDictionary(context);

  const cf::Dictionary* faxOptions = nullptr;
  // A ticket without fax entries clears the fax state, so options and recipients of an earlier
  // ticket do not leak into this one.
  if (ticket->getDictionary(kFaxOptionsKey, &faxOptions) == noErr)
    context->faxOptions = faxOptions->mutableCopy();
  else
    context->faxOptions.reset();
  const cf::Array* recipients = nullptr;
  if (ticket->getArray(kFaxRecipientListKey, &recipients) == noErr)
    context->faxRecipients = std::make_unique<FaxRecipientList>(recipients);
  else
    context->faxRecipients.reset();

  if (context->opened) {
    // The popup is set before the picture is redrawn, because the picture's name is taken from the
    // popup's value.
    if (c.jobTypePopup) SetPopupButtonToTicketValue(c.jobTypePopup, context->jobType);
    UpdateSetupButton(context);
    if (c.jobTypePicture) c.jobTypePicture->redraw();
  }

  // The order matters. ShowTwoSided forces duplex to 2 under booklet layout, so it needs the
  // layout from ReadBooklet and must follow ReadDuplex, which would otherwise overwrite the 2.
  ReadBooklet(context, ticket);
  ReadDuplex(context, ticket);
  ShowTwoSided(context);

  // Both covers are emptied so that SyncCovers below starts without any cover of an earlier
  // ticket.
  context->frontCover.reset();
  context->backCover.reset();
  ReadFinishingState(context, ticket);
  if (c.pane) c.pane->redraw();
  SyncCovers(ticket, kSyncCoversFromTicket, context->frontCover, context->backCover);
  return noErr;
}

// Needs an earlier successful SyncPaperOutputFromTicket, which creates the job-level stock and the
// job-type dictionary; both are used here without a check. Entries already written stay in the
// ticket even if a later step fails.
OSStatus SyncPaperOutputToTicket(PaperOutputContext* context) {
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(context->session, &err);
  if (!ticket) return err;

  if (cf::Ref<cf::MutableDictionary> stock = context->jobLevelStock->asTicket())
    (void)ticket->setValue(kPaperOutputClient, kJobLevelStockKey, stock.get(), false);
  // Colour and type go out as PPD choices besides being part of the stock, because the read takes
  // them from the PPD choices and not from the stock entry.
  SetPPDChoice(ticket, "MediaColor", context->jobLevelStock->color());
  SetPPDChoice(ticket, "MediaType", context->jobLevelStock->type());
  SetPPDChoice(ticket, "OutputBin", context->outputBin);
  SetPPDChoice(ticket, "OBColorMode", context->outputColor);

  // The result is kept until the end, so a failure with the separators does not stop the remaining
  // entries from being written.
  const OSStatus result =
      SyncSeparatorsToTicket(ticket, context->separatorType, context->separatorStock.get());

  WriteJobTypeDictionary(context);
  (void)ticket->setValue(kPaperOutputClient, kJobTypeKey, context->jobTypeDictionary.get(), false);

  // Missing fax options or recipients leave the ticket's entries as they are; nothing is removed
  // here.
  if (context->faxOptions)
    (void)ticket->setValue(kPaperOutputClient, kFaxOptionsKey, context->faxOptions.get(), false);
  if (context->faxRecipients)
    if (cf::Ref<cf::MutableArray> list = context->faxRecipients->toTicket())
      (void)ticket->setValue(kPaperOutputClient, kFaxRecipientListKey, list.get(), false);

  // The host deactivates the pane of a panel it does not show.
  if (context->controls.pane && context->controls.pane->isActive()) WriteBooklet(context, ticket);

  // A Duplex choice the map has no row for (kPPDNoValue) stays in the PPD dictionary as
  // it was read, with no number beside it, until the user chooses.
  if (context->opened && context->duplex != kPPDNoValue) {
    // All three forms get the same value. ReadDuplex asks for the two numbers before the PPD
    // choice, so a number left at its old value would win over the new choice on the next read.
    SetPPDChoice(ticket, "Duplex", context->duplex);
    WriteTicketIndex(ticket, kPaperOutputClient, kFinishingDuplexKey, context->duplex);
    WriteTicketIndex(ticket, kPaperOutputClient, kPMDuplexingKey, context->duplex);
  }

  WriteFinishingState(context, ticket);
  SyncCovers(ticket, kSyncCoversToTicket, context->frontCover, context->backCover);
  return result;
}
