#include "core/link/heart_ping.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "extension/log/log.h"

namespace base::core {

// Posted steps hold it weakly. Each carries the turn in which it was posted, and is void in any
// later one.
class HeartPing::State : public std::enable_shared_from_this<State> {
 public:
  State(const Settings& settings, std::weak_ptr<ILinkDelegate> core)
      : settings_(settings), core_(std::move(core)) {}

  void SetPingFunction(std::function<void()> function) {
    Lock lock(mutex_);
    ping_ = std::move(function);
  }

  void SetTimeoutFunction(std::function<void()> function) {
    Lock lock(mutex_);
    timeout_ = std::move(function);
  }

  // A busy link must not post a step for every read, so a waiting step only gets a later deadline.
  void OnDataReceived() {
    Lock lock(mutex_);
    failures_ = 0;
    quiet_until_ = Clock::now() + Milliseconds(settings_.quiet_period_ms);
    if (!std::exchange(quiet_step_waits_, true)) {
      Post(&State::OnQuiet, settings_.quiet_period_ms, lock);
    }
  }

  void Stop() {
    Lock lock(mutex_);
    quiet_step_waits_ = false;
    ++turn_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::milliseconds;
  using Lock = std::unique_lock<std::mutex>;

  // Begins a turn, and lets go of the lock.
  void Post(void (State::*step)(Lock&), int64_t delay_ms, Lock& lock) {
    const uint64_t turn = ++turn_;
    lock.unlock();
    const auto core = core_.lock();
    if (!core) return;
    core->PostDelayedTask(
        [state = weak_from_this(), step, turn] {
          const auto self = state.lock();
          if (!self) return;
          Lock held(self->mutex_);
          if (self->turn_ == turn) std::invoke(step, *self, held);
        },
        delay_ms);
  }

  void OnQuiet(Lock& lock) {
    const auto left = std::chrono::ceil<Milliseconds>(quiet_until_ - Clock::now());
    if (left.count() > 0) return Post(&State::OnQuiet, left.count(), lock);
    quiet_step_waits_ = false;
    Ping(lock);
  }

  void Ping(Lock& lock) {
    const auto ping = ping_;
    if (!ping) {
      lock.unlock();
      KLOG_WAR("[HeartPing] ping callback is empty");
      return;
    }
    // Armed first, so that the quickest answer still finds it to cancel.
    Post(&State::OnPingTimeout, settings_.ping_timeout_ms, lock);
    ping();
  }

  void OnPingTimeout(Lock& lock) {
    const uint64_t turn = turn_;
    const uint32_t failures = ++failures_;
    const auto timeout = timeout_;
    lock.unlock();
    KLOG_WAR("[HeartPing] ping timeout, failure times {0}", failures - 1);
    if (failures >= settings_.max_failures) {
      KLOG_ERR("[HeartPing] ping timeout, failure times out of max times: {0}", failures);
      if (timeout) timeout();
      return;
    }
    lock.lock();
    if (turn_ == turn) Ping(lock);
  }

  const Settings settings_;
  const std::weak_ptr<ILinkDelegate> core_;

  std::mutex mutex_;  // Never held during a call out.
  std::function<void()> ping_;
  std::function<void()> timeout_;
  Clock::time_point quiet_until_;
  bool quiet_step_waits_ = false;
  uint32_t failures_ = 0;
  uint64_t turn_ = 0;
};

HeartPing::HeartPing(const Settings& settings, std::weak_ptr<ILinkDelegate> core)
    : state_(std::make_shared<State>(settings, std::move(core))) {}

HeartPing::~HeartPing() { Stop(); }

void HeartPing::SetPingFunction(std::function<void()> function) {
  state_->SetPingFunction(std::move(function));
}

void HeartPing::SetTimeoutFunction(std::function<void()> function) {
  state_->SetTimeoutFunction(std::move(function));
}

void HeartPing::OnDataReceived() { state_->OnDataReceived(); }

void HeartPing::Stop() { state_->Stop(); }

}  // namespace base::core
