/*
 * Talks to a CUPS scheduler through libcups. Open connects, looks up the queue and its
 * description, and hands out a CupsQueue only when all three are there, so the other methods use
 * the handles unchecked. fetchPPD and support read what the queue offers; submit creates a job,
 * streams the document into it in chunks and cancels the job when the sending fails. The methods
 * share one connection and the other handles in State.
 */
#include "host/cups_queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/cups_handles.h"

namespace host {

namespace {

// The destination comes from cupsGetNamedDest as a list of one, hence the count of 1.
struct DestsDeleter {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// Closes the document on every return from submit; a negative number means there is nothing to
// close. Copying is deleted because two owners would close the same descriptor twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The port is added only to a host name: localhost with port 631 gives "localhost:631", while a
// name starting with '/' is a socket path and stands alone.
std::string ServerName() {
  const std::string server = CupsText(cupsServer());
  return server.empty() || server[0] == '/' ? server : server + ":" + std::to_string(ippPort());
}

// IPP numbers its successes lowest, up to this code, so a job created with some attributes ignored
// or substituted does not count as failed.
bool Failed(ipp_status_t status) {
  return status > IPP_STATUS_OK_CONFLICTING;
}

// A null attribute, libcups' answer for one the queue does not report, gives an empty list.
std::vector<std::string> Strings(ipp_attribute_t* attr) {
  std::vector<std::string> out;
  for (int i = 0; attr && i < ippGetCount(attr); ++i)
    out.push_back(CupsText(ippGetString(attr, i, nullptr)));
  return out;
}

// The document opened for reading: a regular file, or -1 with *error.
int OpenDocument(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The message tells a system error from a wrong file type by errno, so callers set errno to 0
  // first: a folder opens and passes fstat without an error, and the 0 then selects "not a regular
  // file".
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": cannot read the document (" +
             (fd >= 0 && errno == 0 ? std::string("not a regular file") : std::strerror(errno)) +
             ")";
    // Closed only after the message is built, since close may change errno.
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Adds what the job sets; an empty string, a zero count or a false flag leaves its attribute out
// of the request, so the queue's own default can apply.
void AddJobAttributes(ipp_t* request, const PrintJob& job) {
  for (const auto& [keyword, choice] : job.options)
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, keyword.c_str(), nullptr, choice.c_str());
  if (job.copies > 0) ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", job.copies);
  if (!job.sides.empty())
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, job.sides.c_str());
  if (!job.outputBin.empty())
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "output-bin", nullptr,
                 job.outputBin.c_str());
  // A time of day is a name, not a keyword, for job-hold-until.
  if (!job.holdUntil.empty())
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-hold-until", nullptr,
                 job.holdUntil.c_str());
  if (!job.accountID.empty())
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-account-id", nullptr,
                 job.accountID.c_str());
  if (!job.accountingUserID.empty())
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-accounting-user-id", nullptr,
                 job.accountingUserID.c_str());
  if (!job.password.empty()) {
    ippAddOctetString(request, IPP_TAG_JOB, "job-password", job.password.data(),
                      static_cast<int>(job.password.size()));
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-password-encryption", nullptr, "none");
  }
  if (job.saveJob) {
    // Collections are built from the inside out: save-info goes into the disposition, which goes
    // into the request. ippAddCollection takes its own reference, so the local owners can release
    // theirs at the end of the block.
    IPPMessage info(ippNew());
    ippAddString(info.get(), IPP_TAG_ZERO, IPP_TAG_NAME, "save-name", nullptr,
                 job.saveName.c_str());
    IPPMessage disposition(ippNew());
    ippAddString(disposition.get(), IPP_TAG_ZERO, IPP_TAG_KEYWORD, "save-disposition", nullptr,
                 "save-only");
    ippAddCollection(disposition.get(), IPP_TAG_ZERO, "save-info", info.get());
    ippAddCollection(request, IPP_TAG_JOB, "job-save-disposition", disposition.get());
  }
  if (job.mediaCol) {
    IPPMessage col(ippNew());
    // The width alone decides whether a size is sent, and the length then goes with it.
    if (job.mediaWidth > 0) {
      IPPMessage size(ippNew());
      ippAddInteger(size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", job.mediaWidth);
      ippAddInteger(size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", job.mediaLength);
      ippAddCollection(col.get(), IPP_TAG_ZERO, "media-size", size.get());
    }
    if (!job.mediaType.empty())
      ippAddString(col.get(), IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr,
                   job.mediaType.c_str());
    if (!job.mediaColor.empty())
      ippAddString(col.get(), IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-color", nullptr,
                   job.mediaColor.c_str());
    ippAddCollection(request, IPP_TAG_JOB, "media-col", col.get());
  }
  if (!job.features.empty()) {
    // These pointers borrow from job.features and are needed only for the call, which copies the
    // text.
    std::vector<const char*> values;
    for (const std::string& piece : job.features) values.push_back(piece.c_str());
    ippAddStrings(request, IPP_TAG_JOB, IPP_TAG_TEXT, kFeaturesAttribute,
                  static_cast<int>(values.size()), nullptr, values.data());
  }
}

}  // namespace

// Members are destroyed from last to first, so the description and the destination go before the
// connection they were obtained over. ppdPath stays empty until fetchPPD succeeds.
struct CupsQueue::State {
  HTTPConnection http;
  std::unique_ptr<cups_dest_t, DestsDeleter> dest;
  std::unique_ptr<cups_dinfo_t, InfoDeleter> info;
  std::string ppdPath;
};

CupsQueue::CupsQueue(std::unique_ptr<State> state, std::string name)
    : state_(std::move(state)), name_(std::move(name)) {}

CupsQueue::~CupsQueue() {
  if (!state_->ppdPath.empty()) ::unlink(state_->ppdPath.c_str());
}

std::string CupsQueue::server() const {
  return ServerName();
}

std::unique_ptr<CupsQueue> CupsQueue::Open(const std::string& name, std::string* error) {
  auto state = std::make_unique<State>();
  // A blocking connection, given up after 30000 ms.
  state->http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 30000, nullptr));
  if (!state->http) {
    *error = "the scheduler at " + ServerName() + " does not answer (" + std::strerror(errno) + ")";
    return nullptr;
  }
  state->dest.reset(cupsGetNamedDest(state->http.get(), name.c_str(), nullptr));
  if (!state->dest) {
    // A null destination can mean a scheduler that does not answer or an unknown name. These two
    // codes are taken as the former; anything else goes on to list the queues.
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
        cupsLastError() == IPP_STATUS_ERROR_INTERNAL) {
      *error = "the scheduler at " + ServerName() +
               " does not answer: " + CupsText(cupsLastErrorString());
      return nullptr;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(state->http.get(), &dests);
    std::string names;
    // Instances are saved option sets of a queue that is listed under its own name already, so
    // they are skipped.
    for (int i = 0; i < count; ++i)
      if (!dests[i].instance) names += (names.empty() ? "" : ", ") + CupsText(dests[i].name);
    cupsFreeDests(count, dests);
    *error = "the scheduler at " + ServerName() + " has no queue " + name +
             (names.empty() ? " (it has none)" : " (its queues: " + names + ")");
    return nullptr;
  }
  state->info.reset(cupsCopyDestInfo(state->http.get(), state->dest.get()));
  if (!state->info) {
    *error = name + ": the scheduler at " + ServerName() +
             " does not describe the queue: " + CupsText(cupsLastErrorString());
    return nullptr;
  }
  return std::unique_ptr<CupsQueue>(new CupsQueue(std::move(state), name));
}

bool CupsQueue::fetchPPD(std::string* path, std::string* error) {
  // Fetched once; later calls hand out the same path. The empty buffer makes libcups choose a
  // temporary file name, and a modification time of 0 asks for the PPD whatever its age.
  if (state_->ppdPath.empty()) {
    char buffer[1024] = "";
    time_t modified = 0;
    const http_status_t status =
        cupsGetPPD3(state_->http.get(), name_.c_str(), &modified, buffer, sizeof buffer);
    if (status != HTTP_STATUS_OK) {
      // libcups may have named a file before the request failed.
      if (buffer[0]) ::unlink(buffer);
      *error = name_ + ": the scheduler at " + ServerName() + " gives no PPD for the queue (" +
               CupsText(httpStatus(status)) + ")";
      return false;
    }
    state_->ppdPath = buffer;
  }
  *path = state_->ppdPath;
  return true;
}

bool CupsQueue::support(QueueSupport* support, std::string* error) {
  (void)error;
  http_t* http = state_->http.get();
  cups_dest_t* dest = state_->dest.get();
  cups_dinfo_t* info = state_->info.get();
  // The attributes belong to info, so Strings copies the values and nothing is freed here. An
  // attribute the queue does not report leaves an empty list and is no error.
  support->mediaColMembers = Strings(cupsFindDestSupported(http, dest, info, "media-col"));
  support->mediaTypes = Strings(cupsFindDestSupported(http, dest, info, "media-type"));
  support->outputBins = Strings(cupsFindDestSupported(http, dest, info, "output-bin"));
  support->sides = Strings(cupsFindDestSupported(http, dest, info, "sides"));
  return true;
}

// Before the job exists a failure simply returns; after that it goes through cancel. *jobID is set
// as soon as the job exists, so it may name a cancelled job when the result is false.
bool CupsQueue::submit(const PrintJob& job, const std::string& document,
                       const std::function<void(const std::string&)>& progress, int* jobID,
                       std::string* error) {
  auto say = [&](const std::string& line) {
    if (progress) progress(line);
  };
  errno = 0;
  FileDescriptor fd(OpenDocument(document, error));
  if (fd.get() < 0) return false;

  http_t* http = state_->http.get();
  cups_dest_t* dest = state_->dest.get();
  const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // Positive codes from httpSeparateURI are warnings, so only those below OK refuse the address.
  // Of the parts, resource alone is used, as the path the request is posted to.
  if (!uri ||
      httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
    *error = name_ + ": the scheduler gives no address for the queue";
    return false;
  }
  IPPMessage request(ippNewRequest(IPP_OP_CREATE_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               job.jobName.c_str());
  AddJobAttributes(request.get(), job);
  say("creating a job on " + name_ + " at " + ServerName());
  // cupsDoRequest takes the request over.
  IPPMessage response(cupsDoRequest(http, request.release(), resource));
  if (!response || Failed(ippGetStatusCode(response.get()))) {
    *error = name_ + ": the scheduler refused the job: " + CupsText(cupsLastErrorString());
    return false;
  }
  ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
  if (!id) {
    *error = name_ + ": the scheduler created no job";
    return false;
  }
  *jobID = ippGetInteger(id, 0);
  const std::string jobText = "job " + name_ + "-" + std::to_string(*jobID);
  say(jobText + " created");

  // Callers build why beforehand, since the cancel request replaces libcups' last error. A cancel
  // that fails is ignored, and the reason for it is still what gets reported.
  auto cancel = [&](const std::string& why) {
    *error = jobText + ": " + why + "; the job is cancelled";
    (void)cupsCancelDestJob(http, dest, *jobID);
    return false;
  };
  // "/tmp/a.pdf" gives "a.pdf". Without a slash find_last_of gives npos, and adding 1 wraps to 0,
  // which keeps the whole name.
  const std::string base = document.substr(document.find_last_of('/') + 1);
  // The final 1 marks this as the job's last document, so the scheduler need not wait for more.
  if (cupsStartDestDocument(http, dest, state_->info.get(), *jobID, base.c_str(), CUPS_FORMAT_AUTO,
                            0, nullptr, 1) != HTTP_STATUS_CONTINUE)
    return cancel("the document cannot be sent: " + CupsText(cupsLastErrorString()));
  std::vector<char> buffer(64 * 1024);
  std::size_t sent = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    // A signal came before any byte was read, so nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before the finishing call, which may change errno.
      const std::string why =
          document + ": cannot read the document (" + std::strerror(errno) + ")";
      (void)cupsFinishDestDocument(http, dest, state_->info.get());
      return cancel(why);
    }
    if (n == 0) break;
    if (cupsWriteRequestData(http, buffer.data(), static_cast<std::size_t>(n)) !=
        HTTP_STATUS_CONTINUE) {
      (void)cupsFinishDestDocument(http, dest, state_->info.get());
      return cancel("the document cannot be sent: " + CupsText(cupsLastErrorString()));
    }
    sent += static_cast<std::size_t>(n);
  }
  // The scheduler's verdict on the document arrives only here, after the last byte is sent.
  if (Failed(cupsFinishDestDocument(http, dest, state_->info.get())))
    return cancel("the scheduler refused the document: " + CupsText(cupsLastErrorString()));
  say(jobText + ": " + base + " sent (" + std::to_string(sent) + " bytes)");
  return true;
}

bool CanReadDocument(const std::string& path, std::string* error) {
  errno = 0;
  const int fd = OpenDocument(path, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace host
