// A print-settings ticket as a CUPS job: the PPD choices as job options checked against
// the queue's PPD, the IPP attributes that standardise a setting, and the maker's own
// entries in one form the printer's filter reads. Nothing here talks to a scheduler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/print/ticket.h"

namespace host {

// The job attribute that carries the maker's entries to the printer's filter: a 1setOf
// text whose values, joined, are the base64 of an XML property list.
inline constexpr char kFeaturesAttribute[] = "ombrel-features";
// Octets of base64 in each value: a multiple of 4 within IPP's 1023 for a text value.
inline constexpr std::size_t kFeaturesPieceOctets = 1020;
// The whole form at most: the scheduler hands it to each filter inside one argument,
// and Linux takes no argument longer than 128 KiB.
inline constexpr std::size_t kMaxFeaturesOctets = 96 * 1024;

// What the queue says it takes (its media-col-supported, media-type-supported,
// output-bin-supported and sides-supported). A setting the queue does not list is not
// sent as an IPP attribute; its PPD option still is.
struct QueueSupport {
  std::vector<std::string> mediaColMembers, mediaTypes, outputBins, sides;
};

struct PrintJob {
  // PPD main keyword and choice, in the order of the queue's PPD.
  std::vector<std::pair<std::string, std::string>> options;
  // One line for each PPD entry of the ticket that the queue's PPD does not have.
  std::vector<std::string> leftOut;
  int copies = 0;     // 0: not set
  std::string sides;  // IPP keywords; empty: not set
  std::string outputBin;
  std::string jobName;         // never empty
  std::string holdUntil;       // "HH:MM:SS" of the universal clock; empty: not held
  std::string holdUntilLocal;  // the same time on the local clock, for messages
  std::string accountID, accountingUserID;
  std::string password;  // the secure print passcode: for the scheduler's request only
  bool saveJob = false;  // job-save-disposition save-only, under saveName
  std::string saveName;
  bool mediaCol = false;                // media-col with the members below that are set
  int mediaWidth = 0, mediaLength = 0;  // hundredths of a millimetre; 0: no media-size
  std::string mediaType, mediaColor;
  std::vector<std::string> features;  // the pieces of kFeaturesAttribute; empty: none
  // The same without the accounting codes (user, account and billing IDs), for the lp
  // command line; equal to features when the ticket has none.
  std::vector<std::string> featuresWithoutCodes;
};

// Makes the job for a ticket on the queue whose PPD is at ppdPath; documentName names
// the job when the ticket does not. The ticket's PPD dictionary entries become options
// in the PPD's order, those the PPD lacks go to leftOut; the maker's entries
// ("com.ombrel.") go into features without the passcodes (secure print, accounting).
// False with *error when the PPD cannot be read or the maker's entries are larger than
// kMaxFeaturesOctets in their form.
[[nodiscard]] bool MakePrintJob(const print::Ticket& settings, const std::string& ppdPath,
                                const QueueSupport& queue, const std::string& documentName,
                                PrintJob* job, std::string* error);

// The time of day at which a delayed job prints, for job-hold-until: "HH:MM:SS" of the
// universal clock for a count of seconds since 1904-01-01 00:00 on the local clock, and
// in *local the same time on the local clock. Empty for a count no calendar holds.
std::string HoldUntilForDelayedTime(std::int64_t secondsSince1904, std::string* local);

// The lp command line that asks for the same job ("lp -d QUEUE -n 2 -o Duplex=... FILE"),
// each argument quoted for a POSIX shell where it needs it. No passcode and no accounting
// code is on it, in attributes or in the maker's entries: the line is printed, and lp
// would show it to everyone who lists the machine's processes. A job asked for with it
// is therefore billed to no account. An empty document leaves lp to read standard input.
std::string LpCommandLine(const std::string& queue, const PrintJob& job,
                          const std::string& document);

// The maker's entries back from the values of kFeaturesAttribute, as the printer's filter
// reads them. Null with *error for values that are not the form's.
cf::Ref<const cf::Dictionary> FeaturesFromPieces(const std::vector<std::string>& pieces,
                                                 std::string* error);

}  // namespace host
