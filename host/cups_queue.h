// The CUPS scheduler's side of printing: a queue's PPD and what the queue takes, and a
// job submitted to it. The scheduler is the one libcups finds (CUPS_SERVER, client.conf,
// or the machine's own); every failure is one line in *error naming the queue or file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/print_job.h"

namespace host {

class CupsQueue {
 public:
  // Connects to the scheduler and finds the queue. Null with *error when the scheduler
  // does not answer or has no queue of that name (the message lists the queues it has).
  static std::unique_ptr<CupsQueue> Open(const std::string& name, std::string* error);
  ~CupsQueue();
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;

  const std::string& name() const { return name_; }
  // The scheduler's address, "HOST:PORT", for messages.
  std::string server() const;
  // The queue's PPD, fetched into a file of its own that this object removes when it
  // ends; the path stays valid until then. False with *error.
  [[nodiscard]] bool fetchPPD(std::string* path, std::string* error);
  // What the queue takes beyond its PPD (from its printer attributes).
  [[nodiscard]] bool support(QueueSupport* support, std::string* error);
  // Creates the job and sends the document (its format found by the scheduler). The
  // document is opened before the job exists; a job whose document cannot be sent whole
  // is cancelled. progress (may be empty) gets one line per step. *jobID is the
  // scheduler's job number. False with *error.
  [[nodiscard]] bool submit(const PrintJob& job, const std::string& document,
                            const std::function<void(const std::string&)>& progress, int* jobID,
                            std::string* error);

 private:
  struct State;
  explicit CupsQueue(std::unique_ptr<State> state, std::string name);
  std::unique_ptr<State> state_;
  std::string name_;
};

// Whether path is a regular file this process can read; false with *error naming it.
[[nodiscard]] bool CanReadDocument(const std::string& path, std::string* error);

}  // namespace host
