/*
 * Builds a PrintJob from a ticket, renders a job as an lp command line, and decodes the maker's
 * entries from their carried form. MakePrintJob is the path in: it resolves the PPD choices first,
 * because the sides, output bin and media steps read them back from the job's options. It settles
 * the job name before the job type, since a saved job may fall back on that name. The maker's
 * entries come last and are encoded with and without the accounting codes; LpCommandLine takes the
 * form without them. The helpers keep no state between calls and pass results through the PrintJob
 * they are given.
 */
#include "host/print_job.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "host/cups_handles.h"
#include "platform/cf/plist.h"

namespace host {

namespace {

constexpr char kPMCopies[] = "com.apple.print.PrintSettings.PMCopies";
constexpr char kPMDuplexing[] = "com.apple.print.PrintSettings.PMDuplexing";
constexpr char kPMJobName[] = "com.apple.print.JobInfo.PMJobName";
constexpr char kMakerPrefix[] = "com.ombrel.";
// This key starts with kMakerPrefix, so its dictionary is read by AddJobType and is also carried
// in the features, where AddFeatures takes the passcode out.
constexpr char kJobTypeKey[] = "com.ombrel.print.JobType";
constexpr char kJobTypeEntry[] = "JobType";
constexpr char kUseJobNameEntry[] = "UseJobName";
constexpr char kSavedJobNameEntry[] = "SavedJobName";
constexpr char kPasscodeEntry[] = "SecurePrintPassword";
constexpr char kDelayedTimeEntry[] = "DelayedPrintTime";
constexpr char kAccountingSystemKey[] = "com.ombrel.Act.On";
constexpr char kUserIDKey[] = "com.ombrel.Act.UID";
constexpr char kAccountIDKey[] = "com.ombrel.Act.AID";
// The accounting passcodes: IPP has no attribute for them, and a scheduler shows any
// other job attribute to whoever asks for the job's attributes.
constexpr const char* kSecretKeys[] = {"com.ombrel.Act.UP", "com.ombrel.Act.BP"};
// The accounting codes the scheduler is given, but nothing that is printed or shown.
constexpr const char* kCodeKeys[] = {kUserIDKey, kAccountIDKey, "com.ombrel.Act.BC"};

// The job types AddJobType acts on. Another value, or the 0 it uses for a missing entry, sets no
// password, hold or save.
constexpr std::int32_t kJobTypeSaved = 3;
constexpr std::int32_t kJobTypeSecure = 6;
constexpr std::int32_t kJobTypeDelayed = 7;
constexpr int kMaxCopies = 9999;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// The IPP keyword a queue would give a PPD name, and the standard name of some that a
// PPD spells its own way; the first the queue lists wins.
const std::pair<const char*, const char*> kStandardMediaTypes[] = {
    {"Recycled", "stationery-recycled"},
    {"Letterhead", "stationery-letterhead"},
    {"PrePrinted", "stationery-preprinted"},
    {"Punched", "stationery-prepunched"},
    {"Standard", "stationery"},
    {"Plain", "stationery"},
    {"CardStock", "cardstock"},
    {"Envelopes", "envelope"},
    {"Transparency", "transparency"},
    {"Labels", "labels"},
    {"TabStock", "tab-stock"},
    {"HeavyweightLabels", "labels"},
};

// "LightGlossy" -> "light-glossy", "Env10" -> "env10": lower case with a dash where a
// word starts, as a scheduler names the choices of a PPD.
std::string KeywordFromPPDName(const std::string& name) {
  // A dash goes in only where an upper-case letter follows a lower-case one, so "PrePrinted" gives
  // "pre-printed" but "A4Plus" gives "a4plus". A run of other characters becomes one dash, and
  // none is left at either end.
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The ctype functions are undefined for negative values, which a plain char above 127 can be,
    // hence the unsigned type.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])))
      out += '-';
    if (std::isalnum(c))
      out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

bool Lists(const std::vector<std::string>& list, const std::string& value) {
  // The match is exact, case included, so callers must bring the value to the queue's spelling
  // first.
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The keyword of the queue's list that stands for a PPD choice, or empty.
std::string SupportedKeyword(const std::string& ppdName, const std::vector<std::string>& list,
                             bool mediaType) {
  // Candidates are tried from the most literal to the most general: "PrePrinted" as a media type
  // gives "pre-printed", "preprinted" and then "stationery-preprinted". An output bin gets only
  // the first two.
  std::vector<std::string> candidates = {KeywordFromPPDName(ppdName)};
  std::string lower = ppdName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  candidates.push_back(lower);
  if (mediaType)
    for (const auto& [name, keyword] : kStandardMediaTypes)
      if (strcasecmp(name, ppdName.c_str()) == 0) candidates.push_back(keyword);
  // The order of the candidates decides, not the order of the queue's list. The empty answer means
  // that the caller leaves the attribute unset.
  for (const std::string& c : candidates)
    if (!c.empty() && Lists(list, c)) return c;
  return {};
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The PPD dictionary's choices as options in the PPD's order; what the PPD lacks to
// job->leftOut.
void AddPPDOptions(ppd_file_t* ppd, const cf::Dictionary* choices, PrintJob* job) {
  if (!choices) return;
  // Choices are gathered by the option's address inside the PPD, so the walk below can look each
  // option up and emit in the PPD's order rather than the dictionary's. Two keywords that find the
  // same option leave one entry, the later one.
  std::map<const ppd_option_t*, std::string> chosen;
  for (const auto& [keyword, value] : choices->entries()) {
    const auto* choice = cf::Cast<cf::String>(value.get());
    if (!choice) {
      job->leftOut.push_back(keyword + ": not a choice keyword; left out");
      continue;
    }
    ppd_option_t* option = ppdFindOption(ppd, keyword.c_str());
    if (!option) {
      job->leftOut.push_back("the queue's PPD has no option " + keyword + " (choice " +
                             choice->str() + "); left out");
      continue;
    }
    // A text such as "Custom.300x400" finds the PPD's plain "Custom" choice, which is why the
    // found spelling cannot be used for it below.
    const ppd_choice_t* found = ppdFindChoice(option, choice->str().c_str());
    if (!found) {
      std::vector<std::string> names;
      for (int i = 0; i < option->num_choices; ++i)
        names.push_back(CupsText(option->choices[i].choice));
      job->leftOut.push_back("the queue's PPD has no choice " + choice->str() + " for " + keyword +
                             " (its choices: " + Join(names) + "); left out");
      continue;
    }
    // A custom size keeps its dimensions; any other choice takes the PPD's spelling.
    chosen[option] = strcasecmp(CupsText(found->choice).c_str(), "Custom") == 0
                         ? choice->str()
                         : CupsText(found->choice);
  }
  // Options the ticket does not choose are skipped, so the job names no PPD defaults.
  auto addGroup = [&](const ppd_group_t& group) {
    for (int i = 0; i < group.num_options; ++i)
      if (auto it = chosen.find(&group.options[i]); it != chosen.end())
        job->options.emplace_back(CupsText(group.options[i].keyword), it->second);
  };
  for (int g = 0; g < ppd->num_groups; ++g) {
    addGroup(ppd->groups[g]);
    for (int s = 0; s < ppd->groups[g].num_subgroups; ++s) addGroup(ppd->groups[g].subgroups[s]);
  }
}

// Reads what AddPPDOptions put in the job, so it must run after it. The keyword is compared in the
// PPD's exact spelling, and empty means not chosen.
std::string ChosenOption(const PrintJob& job, const char* keyword) {
  for (const auto& [k, v] : job.options)
    if (k == keyword) return v;
  return {};
}

void AddMedia(ppd_file_t* ppd, const QueueSupport& queue, PrintJob* job) {
  if (queue.mediaColMembers.empty()) return;
  if (Lists(queue.mediaColMembers, "media-size")) {
    // Without a PageSize choice the null name asks ppdPageSize for the marked size, so the PPD's
    // defaults have to be marked first for it to find one.
    const std::string size = ChosenOption(*job, "PageSize");
    ppdMarkDefaults(ppd);
    if (const ppd_size_t* s = ppdPageSize(ppd, size.empty() ? nullptr : size.c_str());
        s && s->width > 0 && s->length > 0) {
      // A PPD rounds a size to whole points; the standard's size is the one it stands for.
      const int width = static_cast<int>(std::lround(s->width * 2540.0 / 72.0));
      const int length = static_cast<int>(std::lround(s->length * 2540.0 / 72.0));
      // A4 written as 595 by 842 points comes out as 20990 by 29704 hundredths of a millimetre;
      // the lookup matches it to the standard 21000 by 29700. A null answer keeps the computed
      // numbers.
      const pwg_media_t* standard = pwgMediaForSize(width, length);
      job->mediaWidth = standard ? standard->width : width;
      job->mediaLength = standard ? standard->length : length;
    }
  }
  if (Lists(queue.mediaColMembers, "media-type"))
    if (const std::string type = ChosenOption(*job, "MediaType"); !type.empty())
      job->mediaType = SupportedKeyword(type, queue.mediaTypes, true);
  // Queues made from a PPD name no colours; a queue that takes them gets the PPD's name.
  if (Lists(queue.mediaColMembers, "media-color"))
    if (const std::string color = ChosenOption(*job, "MediaColor");
        !color.empty() && strcasecmp(color.c_str(), "Unspecified") != 0)
      job->mediaColor = KeywordFromPPDName(color);
  // Set only when some member has a value, so that no empty media-col is asked for. The width
  // alone is tested because width and length are set together.
  job->mediaCol = job->mediaWidth > 0 || !job->mediaType.empty() || !job->mediaColor.empty();
}

void AddSides(const print::Ticket& settings, const QueueSupport& queue, PrintJob* job) {
  std::int32_t duplexing = 0;
  std::string keyword;
  // The ticket's own duplex setting takes precedence. When it is present with a value other than
  // 1, 2 or 3, the keyword stays empty and the PPD's Duplex choice is not consulted.
  if (settings.getSInt32(kPMDuplexing, &duplexing) == noErr) {
    keyword = duplexing == 1   ? "one-sided"
              : duplexing == 2 ? "two-sided-long-edge"
              : duplexing == 3 ? "two-sided-short-edge"
                               : "";
  } else {
    const std::string duplex = ChosenOption(*job, "Duplex");
    keyword = duplex == "None"             ? "one-sided"
              : duplex == "DuplexNoTumble" ? "two-sided-long-edge"
              : duplex == "DuplexTumble"   ? "two-sided-short-edge"
                                           : "";
  }
  // A keyword the queue does not list leaves sides unset, while a Duplex option already in the job
  // remains there.
  if (!keyword.empty() && Lists(queue.sides, keyword)) job->sides = keyword;
}

// A null dictionary, an absent or non-number entry and a number with no 64-bit integer value all
// give the caller's missing value.
std::int64_t IntegerEntry(const cf::Dictionary* d, const char* key, std::int64_t missing) {
  const auto* n = d ? d->get<cf::Number>(key) : nullptr;
  const auto value = n ? n->int64Value() : std::nullopt;
  return value ? *value : missing;
}

// An absent entry and an empty string look the same to the caller.
std::string StringEntry(const cf::Dictionary* d, const char* key) {
  const auto* s = d ? d->get<cf::String>(key) : nullptr;
  return s ? s->str() : "";
}

void AddJobType(const print::Ticket& settings, PrintJob* job) {
  const cf::Dictionary* d = nullptr;
  if (settings.getDictionary(kJobTypeKey, &d) != noErr) return;
  const std::int64_t type = IntegerEntry(d, kJobTypeEntry, 0);
  const std::string passcode = StringEntry(d, kPasscodeEntry);
  // The passcode is kept for these two types only; one left in the ticket under another type is
  // ignored.
  if (type == kJobTypeSecure || type == kJobTypeSaved) job->password = passcode;
  if (type == kJobTypeDelayed) {
    const auto* time = d->get<cf::Number>(kDelayedTimeEntry);
    if (const auto seconds = time ? time->int64Value() : std::nullopt)
      job->holdUntil = HoldUntilForDelayedTime(*seconds, &job->holdUntilLocal);
  }
  if (type == kJobTypeSaved) {
    job->saveJob = true;
    const auto* useJobName = d->get<cf::Boolean>(kUseJobNameEntry);
    // The ticket's saved name counts only when UseJobName is present and false. If it is true or
    // absent, or the saved name is empty, the job name serves, which must therefore be set
    // already.
    job->saveName = useJobName && !useJobName->value() ? StringEntry(d, kSavedJobNameEntry) : "";
    if (job->saveName.empty()) job->saveName = job->jobName;
  }
}

void AddAccounting(const print::Ticket& settings, PrintJob* job) {
  std::int32_t system = 1;
  if (settings.getSInt32(kAccountingSystemKey, &system) != noErr) return;
  const cf::String* s = nullptr;
  // Systems 4 and 8 take both IDs, 5 only the user ID and 6 only the account ID. Other values
  // leave both empty even if the ticket holds IDs.
  if ((system == 4 || system == 5 || system == 8) && settings.getString(kUserIDKey, &s) == noErr)
    job->accountingUserID = s->str();
  if ((system == 4 || system == 6 || system == 8) && settings.getString(kAccountIDKey, &s) == noErr)
    job->accountID = s->str();
}

// Base64 of bytes (RFC 4648, with padding).
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits are written for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // A group of n bytes yields n + 1 digits and is filled up with '='. The single byte "M" (0x4D)
    // makes v 0x4D0000, whose first two six-bit parts are 19 and 16, so the text is "TQ==".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// The bytes of base64 text; false for text that is not base64.
bool FromBase64(std::string_view text, std::string* bytes) {
  // Empty text is accepted and gives no bytes. After a false return the output may hold the groups
  // decoded before the bad one.
  if (text.size() % 4 != 0) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int d = 0;
      if (c >= 'A' && c <= 'Z')
        d = c - 'A';
      else if (c >= 'a' && c <= 'z')
        d = c - 'a' + 26;
      else if (c >= '0' && c <= '9')
        d = c - '0' + 52;
      else if (c == '+')
        d = 62;
      else if (c == '/')
        d = 63;
      else if (c == '=' && i + 4 == text.size() && k >= 2)
        ++pad;
      else
        return false;
      // Once padding has begun only '=' may follow, so "TQ=A" is refused. As '=' is taken only in
      // the last two places of the final group, pad never exceeds 2.
      if (pad > 0 && c != '=') return false;
      v = v << 6 | static_cast<std::uint32_t>(d);
    }
    // Each '=' stands for one byte fewer: "TQ==" has pad 2, and only the top byte, 0x4D, is
    // written.
    for (int k = 0; k < 3 - pad; ++k) *bytes += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
  }
  return true;
}

// The maker's entries in the form kFeaturesAttribute carries them: base64 of an XML
// property list, in pieces of kFeaturesPieceOctets; nothing for no entries.
bool Encode(const cf::Dictionary& features, std::vector<std::string>* pieces, std::string* error) {
  pieces->clear();
  if (features.count() == 0) return true;
  std::string xmlError;
  const auto xml = cf::PropertyListCreateXMLData(&features, &xmlError);
  if (!xml) {
    *error = "the maker's entries cannot be written: " + xmlError;
    return false;
  }
  const std::string text = Base64(*xml);
  // The limit applies to the base64 text, a third larger than the XML: 98304 octets of it hold
  // 73728 bytes.
  if (text.size() > kMaxFeaturesOctets) {
    *error = "the maker's entries of the ticket take " + std::to_string(text.size()) +
             " octets as the job carries them; a job carries at most " +
             std::to_string(kMaxFeaturesOctets);
    return false;
  }
  // The last piece takes the remainder, so 2500 octets become pieces of 1020, 1020 and 460.
  for (std::size_t i = 0; i < text.size(); i += kFeaturesPieceOctets)
    pieces->push_back(text.substr(i, kFeaturesPieceOctets));
  return true;
}

bool AddFeatures(const print::Ticket& settings, PrintJob* job, std::string* error) {
  const cf::Ref<cf::MutableDictionary> all = settings.createPropertyList();
  cf::Ref<cf::MutableDictionary> features = cf::MutableDictionary::Create();
  for (const auto& [key, value] : all->entries())
    if (key.rfind(kMakerPrefix, 0) == 0) features->set(key, value.get());
  // The secrets go before the first encoding, so neither of the two forms carries them.
  for (const char* key : kSecretKeys) features->remove(key);
  if (const auto* jobType = features->get<cf::Dictionary>(kJobTypeKey);
      jobType && jobType->contains(kPasscodeEntry)) {
    // The passcode sits one level down, inside the job type's dictionary, and that is reached as
    // const. It is removed from a mutable copy, which then replaces the entry; the job type's
    // other entries stay.
    cf::Ref<cf::MutableDictionary> copy = jobType->mutableCopy();
    copy->remove(kPasscodeEntry);
    features->set(kJobTypeKey, copy.get());
  }
  if (!Encode(*features, &job->features, error)) return false;
  bool codes = false;
  // The removal stands to the left of || so that it runs for each key; the other way round, the
  // first code found would stop the rest from being removed.
  for (const char* key : kCodeKeys) codes = features->remove(key) || codes;
  if (!codes) {
    job->featuresWithoutCodes = job->features;
    return true;
  }
  return Encode(*features, &job->featuresWithoutCodes, error);
}

// An argument as a POSIX shell reads it back.
std::string ShellQuoted(const std::string& s) {
  // An empty argument does not count as plain, because it has to appear as '' or the shell would
  // drop it.
  const bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("_./=:,+-@%", c);
  });
  if (plain) return s;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped one
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A value inside an option's collection, as libcups' option parser reads it back.
std::string OptionQuoted(const std::string& s) {
  // Only the double quote and the backslash are escaped: a"b becomes "a\"b". ShellQuoted later
  // wraps the whole option for the shell, which is a separate layer.
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string HoldUntilForDelayedTime(std::int64_t secondsSince1904, std::string* local) {
  local->clear();
  // The count is of the local clock: its fields are those of the same count taken as
  // universal time, and mktime finds the universal time they stand for.
  if (secondsSince1904 < 0 || secondsSince1904 > INT64_C(1) << 40) return {};
  // A count of 2082891600 leaves 46800, which reads as 13:00:00 on the local clock. Where local
  // time is one hour ahead of universal time, the function returns "12:00:00".
  const std::time_t wall = static_cast<std::time_t>(secondsSince1904 - kSeconds1904To1970);
  std::tm fields{};
  if (!gmtime_r(&wall, &fields)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
  // gmtime_r has set this to 0, which would make mktime take the time as standard time; -1 lets it
  // work out whether daylight saving applies on that date.
  fields.tm_isdst = -1;
  const std::time_t when = std::mktime(&fields);
  std::tm utc{};
  // *local is written only after both conversions succeed, so a failure leaves both texts empty.
  if (when == static_cast<std::time_t>(-1) || !gmtime_r(&when, &utc)) return {};
  *local = text;
  // Only the time of day is kept; the date in the count affects the result just through the local
  // clock's offset on that day.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

bool MakePrintJob(const print::Ticket& settings, const std::string& ppdPath,
                  const QueueSupport& queue, const std::string& documentName, PrintJob* job,
                  std::string* error) {
  *job = PrintJob();
  // The job has been reset by now, so when the PPD cannot be opened the caller gets a blank one
  // along with the error.
  PPDFile ppd = OpenPPD(ppdPath, error);
  if (!ppd) return false;
  const cf::Dictionary* choices = nullptr;
  (void)settings.getPPDDict(&choices);
  AddPPDOptions(ppd.get(), choices, job);

  std::int32_t copies = 0;
  // A missing count or one outside 1 to 9999 leaves copies at 0, and the lp line then has no -n.
  if (settings.getSInt32(kPMCopies, &copies) == noErr && copies >= 1 && copies <= kMaxCopies)
    job->copies = copies;
  AddSides(settings, queue, job);
  if (const std::string bin = ChosenOption(*job, "OutputBin"); !bin.empty())
    job->outputBin = SupportedKeyword(bin, queue.outputBins, false);
  const cf::String* name = nullptr;
  // The ticket's name wins unless it is empty. Otherwise the part after the last slash is used;
  // with no slash, npos + 1 wraps to 0 and the whole document name is taken.
  if (settings.getString(kPMJobName, &name) == noErr && !name->empty())
    job->jobName = name->str();
  else
    job->jobName = documentName.substr(documentName.find_last_of('/') + 1);
  // Reached with an empty name when the document name is empty or ends in a slash.
  if (job->jobName.empty()) job->jobName = "untitled";
  AddJobType(settings, job);
  AddAccounting(settings, job);
  AddMedia(ppd.get(), queue, job);
  // If this fails the result is false although the other fields are already filled in, so a caller
  // must go by the return value.
  return AddFeatures(settings, job, error);
}

std::string LpCommandLine(const std::string& queue, const PrintJob& job,
                          const std::string& document) {
  // Arguments are collected unquoted and quoted once at the end, so each "-o" text must stay a
  // single element here.
  std::vector<std::string> args = {"lp", "-d", queue, "-t", job.jobName};
  if (job.copies > 0) args.insert(args.end(), {"-n", std::to_string(job.copies)});
  if (!job.holdUntil.empty()) args.insert(args.end(), {"-H", job.holdUntil});
  auto option = [&](const std::string& text) { args.insert(args.end(), {"-o", text}); };
  for (const auto& [keyword, choice] : job.options) option(keyword + "=" + choice);
  if (!job.sides.empty()) option("sides=" + job.sides);
  if (!job.outputBin.empty()) option("output-bin=" + job.outputBin);
  if (job.saveJob)
    option("job-save-disposition={save-disposition=save-only save-info={save-name=" +
           OptionQuoted(job.saveName) + "}}");
  // Members are separated by spaces within one pair of braces, for example
  // media-col={media-size={x-dimension=21000 y-dimension=29700} media-type=stationery}.
  if (job.mediaCol) {
    std::string col;
    if (job.mediaWidth > 0)
      col += "media-size={x-dimension=" + std::to_string(job.mediaWidth) +
             " y-dimension=" + std::to_string(job.mediaLength) + "}";
    // The parentheses around the second sum make it a std::string first; without them two
    // character pointers would be added, which does not compile.
    if (!job.mediaType.empty()) col += (col.empty() ? "" : " ") + ("media-type=" + job.mediaType);
    if (!job.mediaColor.empty())
      col += (col.empty() ? "" : " ") + ("media-color=" + job.mediaColor);
    option("media-col={" + col + "}");
  }
  if (!job.featuresWithoutCodes.empty()) {
    std::string pieces;
    // A comma separates the values of a multi-valued option. Base64 has no comma among its digits,
    // so the pieces need no quoting of their own.
    for (const std::string& p : job.featuresWithoutCodes) pieces += (pieces.empty() ? "" : ",") + p;
    option(std::string(kFeaturesAttribute) + "=" + pieces);
  }
  if (!document.empty()) args.push_back(document);
  std::string line;
  // Duplex=None goes out bare, while an option with braces or spaces is wrapped in single quotes
  // as a whole.
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + ShellQuoted(a);
  return line;
}

cf::Ref<const cf::Dictionary> FeaturesFromPieces(const std::vector<std::string>& pieces,
                                                 std::string* error) {
  std::string text;
  for (const std::string& p : pieces) text += p;
  std::string xml;
  // The length is tested first, so text over the limit is not decoded at all.
  if (text.size() > kMaxFeaturesOctets || !FromBase64(text, &xml)) {
    *error =
        "the features are not base64 of at most " + std::to_string(kMaxFeaturesOctets) + " octets";
    return nullptr;
  }
  std::string parseError;
  cf::Ref<cf::Object> plist = cf::PropertyListCreateFromXMLData(
      std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()), &parseError);
  // Unreadable XML and a property list whose top level is not a dictionary are refused alike; the
  // parser's message is appended only when there is one.
  if (!plist || !cf::Cast<cf::Dictionary>(plist.get())) {
    *error = "the features are not a property list of a dictionary" +
             (parseError.empty() ? std::string() : ": " + parseError);
    return nullptr;
  }
  // The returned reference is a retained one of its own, so the dictionary outlasts the local
  // plist, which gives up its reference on return.
  return cf::Ref<const cf::Dictionary>::Retained(cf::Cast<cf::Dictionary>(plist.get()));
}

}  // namespace host
