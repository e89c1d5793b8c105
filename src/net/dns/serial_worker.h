#pragma once

#include <memory>

#include "base/task_runner.h"

namespace net {

// Runs a blocking job on the worker pool, one at a time; asked again meanwhile, it runs once more
// and reports only that run. Held by std::shared_ptr, and called on the thread that made it.
class SerialWorker : public std::enable_shared_from_this<SerialWorker> {
 public:
  SerialWorker();
  virtual ~SerialWorker() = default;
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void WorkNow();

  // OnWorkFinished is never called again. A job that is running ends in its own time.
  void Cancel() { state_ = State::kCancelled; }

 protected:
  // On a pool thread. What it leaves in the object is safe to read in OnWorkFinished.
  virtual void DoWork() = 0;
  virtual void OnWorkFinished() = 0;

 private:
  enum class State { kIdle, kWorking, kPending, kWaiting, kCancelled };

  void DoWorkJob();
  void OnJobFinished();
  void RetryWork();

  const std::shared_ptr<base::SingleThreadTaskRunner> origin_;
  State state_ = State::kIdle;
};

}  // namespace net
