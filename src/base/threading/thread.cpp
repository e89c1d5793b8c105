#include "base/threading/thread.h"

#include <atomic>
#include <utility>

#include "base/message_loop/run_loop.h"
#include "base/synchronization/waitable_event.h"

namespace base {

// One start of a Thread. The running thread shares it, so that it can outlive its owner.
class Thread::Worker final : public PlatformThread::Delegate,
                             public std::enable_shared_from_this<Worker> {
 public:
  Worker(Thread* owner, const Options& options)
      : owner_(owner),
        options_(options),
        loop_(MessageLoop::CreateUnbound(
            options.message_pump_factory ? MessageLoop::TYPE_CUSTOM : options.message_loop_type,
            options.message_pump_factory)),
        task_runner_(loop_->task_runner()) {}

  std::optional<PlatformThreadHandle> Launch() {
    keep_alive_ = shared_from_this();
    PlatformThreadHandle handle{};
    if (PlatformThread::CreateWithPriority(options_.stack_size, this, &handle, options_.priority))
      return handle;
    keep_alive_.reset();
    running_ = false;
    DestroyLoop();
    id_known_.Signal();
    started_.Signal();
    return std::nullopt;
  }

  void ThreadMain() override {
    const std::shared_ptr<Worker> self = std::move(keep_alive_);
    current_ = this;
    id_ = PlatformThread::CurrentId();
    id_known_.Signal();
    PlatformThread::SetName(owner_->name_);
    loop_->BindToCurrentThread();
    loop_->set_thread_name(owner_->name_);
    loop_->pump()->SetTimerSlack(options_.timer_slack);

    owner_->Init();
    started_.Signal();
    if (owner_) owner_->Run(loop_.get());
    running_ = false;
    if (owner_) owner_->CleanUp();
    DestroyLoop();
  }

  void StopSoon() {
    if (!has_loop_ || stopping_.exchange(true)) return;
    // Inside a nested run it would end only that one.
    task_runner_->PostNonNestableDelayedTask(
        FROM_HERE_WITH_EXPLICIT_FUNCTION("base::Thread::StopSoon"),
        [] { MessageLoop::current()->QuitWhenIdle(); }, TimeDelta());
  }

  void DidJoin() { stopping_ = false; }

  // On the thread itself, whose owner is being destroyed.
  void Orphan() { owner_ = nullptr; }

  bool WaitUntilStarted() {
    if (!has_loop_) return false;
    if (!IsCurrent()) started_.Wait();
    return id_ != 0;
  }

  PlatformThreadId WaitForId() {
    id_known_.Wait();
    return id_;
  }

  bool IsCurrent() const { return current_ == this; }
  bool running() const { return running_; }
  bool stopping() const { return stopping_; }
  std::shared_ptr<SingleThreadTaskRunner> task_runner() const {
    return has_loop_ ? task_runner_ : nullptr;
  }

 private:
  void DestroyLoop() {
    has_loop_ = false;
    loop_.reset();
    options_.message_pump_factory = nullptr;
  }

  static inline thread_local const Worker* current_ = nullptr;

  // From the launch on, only the new thread touches these.
  Thread* owner_;
  Options options_;
  std::unique_ptr<MessageLoop> loop_;
  std::shared_ptr<Worker> keep_alive_;

  const std::shared_ptr<SingleThreadTaskRunner> task_runner_;
  std::atomic<PlatformThreadId> id_{0};
  std::atomic<bool> has_loop_{true};
  std::atomic<bool> running_{true};
  std::atomic<bool> stopping_{false};
  WaitableEvent id_known_{/*manual_reset=*/true, /*initially_signaled=*/false};
  WaitableEvent started_{/*manual_reset=*/true, /*initially_signaled=*/false};
};

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() {
  Stop();
  if (!IsCurrentThread()) return;
  worker()->Orphan();
  std::lock_guard lock(thread_lock_);
  PlatformThread::Detach(*handle_);
}

bool Thread::Start() { return StartWithOptions(Options()); }

bool Thread::StartWithOptions(const Options& options) {
  if (IsCurrentThread()) return false;
  std::lock_guard lock(thread_lock_);
  if (IsRunning() && !IsStopping()) return false;
  JoinLocked();

  const auto worker = std::make_shared<Worker>(this, options);
  {
    std::lock_guard worker_lock(worker_lock_);
    worker_ = worker;
  }
  handle_ = worker->Launch();
  return handle_.has_value();
}

void Thread::StopSoon() {
  if (const auto current = worker()) current->StopSoon();
}

void Thread::Stop() {
  if (IsCurrentThread()) {
    StopSoon();
    return;
  }
  std::lock_guard lock(thread_lock_);
  JoinLocked();
}

void Thread::JoinLocked() {
  if (!handle_) return;
  StopSoon();
  PlatformThread::Join(*handle_);
  handle_.reset();
  worker()->DidJoin();
}

bool Thread::WaitUntilThreadStarted() const {
  const auto current = worker();
  return current && current->WaitUntilStarted();
}

bool Thread::IsRunning() const {
  const auto current = worker();
  return current && current->running();
}

bool Thread::IsStopping() const {
  const auto current = worker();
  return current && current->stopping();
}

bool Thread::IsCurrentThread() const {
  const auto current = worker();
  return current && current->IsCurrent();
}

PlatformThreadId Thread::GetThreadId() const {
  const auto current = worker();
  return current ? current->WaitForId() : 0;
}

std::shared_ptr<SingleThreadTaskRunner> Thread::task_runner() const {
  const auto current = worker();
  return current ? current->task_runner() : nullptr;
}

void Thread::Run(MessageLoop* /*message_loop*/) { RunLoop().Run(); }

std::shared_ptr<Thread::Worker> Thread::worker() const {
  std::lock_guard lock(worker_lock_);
  return worker_;
}

}  // namespace base
