#include "net/dns/serial_worker.h"

#include "base/bind.h"
#include "base/logging.h"
#include "base/threading/worker_pool.h"

namespace net {
namespace {

constexpr base::TimeDelta kRetryDelay = base::TimeDelta::FromMilliseconds(100);

}  // namespace

SerialWorker::SerialWorker() : origin_(base::ThreadTaskRunnerHandle::Get()) {}

void SerialWorker::WorkNow() {
  if (state_ == State::kWorking) state_ = State::kPending;
  if (state_ != State::kIdle) return;
  if (base::WorkerPool::PostTask(FROM_HERE,
                                 base::Bind(&SerialWorker::DoWorkJob, shared_from_this()),
                                 /*task_is_slow=*/false)) {
    state_ = State::kWorking;
    return;
  }
  LOG(WARNING) << "Failed to WorkerPool::PostTask, will retry later";
  origin_->PostDelayedTask(base::Bind(&SerialWorker::RetryWork, shared_from_this()), kRetryDelay);
  state_ = State::kWaiting;
}

void SerialWorker::DoWorkJob() {
  DoWork();
  origin_->PostTask(base::Bind(&SerialWorker::OnJobFinished, shared_from_this()));
}

void SerialWorker::OnJobFinished() {
  if (state_ == State::kCancelled) return;
  const bool result_is_stale = state_ == State::kPending;
  state_ = State::kIdle;
  if (result_is_stale) {
    WorkNow();
  } else {
    OnWorkFinished();
  }
}

void SerialWorker::RetryWork() {
  if (state_ != State::kWaiting) return;
  state_ = State::kIdle;
  WorkNow();
}

}  // namespace net
