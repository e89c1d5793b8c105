#include "base/timer/timer.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

// The state that a timer shares with the task it has queued.
//
// Nothing foreign happens under the mutex: posts are made, and user tasks are run and released,
// after it is let go, since any of these may come back to the timer or destroy it. That is why the
// operations declare what they release before their lock.
class Timer::Core : public std::enable_shared_from_this<Core> {
 public:
  using Runner = std::shared_ptr<SingleThreadTaskRunner>;

  struct Job {
    Location posted_from;
    TimeDelta delay;
    Closure user_task;
  };

  Core(bool retain_user_task, bool is_repeating)
      : retain_user_task_(retain_user_task), is_repeating_(is_repeating) {}

  bool IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
  }

  TimeDelta GetCurrentDelay() const {
    std::lock_guard lock(mutex_);
    return job_.delay;
  }

  void SetTaskRunner(Runner runner) {
    std::lock_guard lock(mutex_);
    own_runner_ = std::move(runner);
  }

  // Begins the delay, of `new_job` if there is one.
  void Arm(std::optional<Job> new_job, const Runner& default_runner) {
    std::unique_lock lock(mutex_);
    if (new_job) std::swap(job_, *new_job);
    running_ = !job_.user_task.is_null();
    if (!running_) return;

    // A thread without a loop can still re-arm the timer where it ran before.
    const Runner runner = own_runner_      ? own_runner_
                          : default_runner ? default_runner
                                           : scheduled_runner_;
    desired_run_time_ = DueTime(job_.delay);
    // The queued task comes first, and then posts itself again for the remainder.
    if (scheduled_id_ != kNone && runner == scheduled_runner_ &&
        desired_run_time_ >= scheduled_run_time_)
      return;
    scheduled_runner_ = runner;
    ScheduleAndUnlock(job_.delay, lock);
  }

  void Stop() {
    Closure released;
    std::lock_guard lock(mutex_);
    released = StopLocked();
  }

  // The timer is gone: a queued task keeps nothing but this object alive.
  void Abandon() {
    Job released;
    std::lock_guard lock(mutex_);
    std::swap(job_, released);
    running_ = false;
    scheduled_id_ = kNone;
    own_runner_ = scheduled_runner_ = nullptr;
  }

 private:
  static constexpr uint64_t kNone = 0;

  // Owned by the posted closure, so that a loop that drops the task stops the timer.
  struct ScheduledTask {
    ScheduledTask(std::shared_ptr<Core> core, uint64_t id) : core(std::move(core)), id(id) {}
    ScheduledTask(ScheduledTask&&) = default;
    ~ScheduledTask() {
      if (core) core->OnDropped(id);
    }

    void operator()() { std::exchange(core, nullptr)->OnDue(id); }

    std::shared_ptr<Core> core;
    uint64_t id;
  };

  static TimeTicks DueTime(TimeDelta delay) {
    return delay.is_positive() ? TimeTicks::Now() + delay : TimeTicks();
  }

  Closure StopLocked() {
    running_ = false;
    return retain_user_task_ ? Closure() : std::move(job_.user_task);
  }

  // Supersedes the task that is queued, if any.
  void ScheduleAndUnlock(TimeDelta delay, std::unique_lock<std::mutex>& lock) {
    scheduled_id_ = ++last_id_;
    scheduled_run_time_ = desired_run_time_ = DueTime(delay);
    ScheduledTask task(shared_from_this(), scheduled_id_);
    const Runner runner = scheduled_runner_;
    const Location posted_from = job_.posted_from;
    lock.unlock();
    if (runner) runner->PostDelayedTask(posted_from, std::move(task), delay);
  }

  void OnDue(uint64_t id) {
    Closure user_task;
    std::unique_lock lock(mutex_);
    if (id != scheduled_id_) return;
    scheduled_id_ = kNone;
    if (!running_) return;

    if (desired_run_time_ > scheduled_run_time_) {
      if (const TimeDelta remainder = desired_run_time_ - TimeTicks::Now();
          remainder.is_positive()) {
        ScheduleAndUnlock(remainder, lock);
        return;
      }
    }

    user_task = job_.user_task;
    if (is_repeating_) {
      ScheduleAndUnlock(job_.delay, lock);
    } else {
      StopLocked();
      lock.unlock();
    }
    user_task.Run();
  }

  void OnDropped(uint64_t id) {
    Closure released;
    std::lock_guard lock(mutex_);
    if (id != scheduled_id_) return;
    scheduled_id_ = kNone;
    released = StopLocked();
  }

  const bool retain_user_task_;
  const bool is_repeating_;

  mutable std::mutex mutex_;
  Job job_;
  Runner own_runner_;
  bool running_ = false;
  TimeTicks desired_run_time_;  // When the user task should run.

  // The queued task that counts; any other does nothing.
  uint64_t scheduled_id_ = kNone;
  uint64_t last_id_ = kNone;
  Runner scheduled_runner_;
  TimeTicks scheduled_run_time_;
};

Timer::Timer(bool retain_user_task, bool is_repeating)
    : core_(std::make_shared<Core>(retain_user_task, is_repeating)) {}

Timer::~Timer() { core_->Abandon(); }

bool Timer::IsRunning() const { return core_->IsRunning(); }

TimeDelta Timer::GetCurrentDelay() const { return core_->GetCurrentDelay(); }

void Timer::SetTaskRunner(std::shared_ptr<SingleThreadTaskRunner> task_runner) {
  core_->SetTaskRunner(std::move(task_runner));
}

void Timer::Start(const Location& posted_from, TimeDelta delay, Closure user_task) {
  core_->Arm(Core::Job{posted_from, delay, std::move(user_task)}, DefaultTaskRunner());
}

void Timer::Stop() { core_->Stop(); }

void Timer::Reset() { core_->Arm(std::nullopt, DefaultTaskRunner()); }

std::shared_ptr<SingleThreadTaskRunner> Timer::DefaultTaskRunner() const {
  return ThreadTaskRunnerHandle::Get();
}

}  // namespace base
