/*
 * Turns the readiness of a descriptor into one task on the loop that started the watch.
 * StartWatchingOnce picks a Wait, whose callback may run on another thread and only posts Signal
 * to the origin loop. Signal ends the watch and then calls the delegate. The destructor and the
 * loop's destruction also end it through StopWatching.
 */
#include "base/win/object_watcher.h"

#include <fcntl.h>

#include <utility>

#include "base/bind.h"
#include "base/logging.h"
#include "base/message_loop/message_pump_io.h"
#include "base/threading/platform_thread.h"
#include "base/win/scoped_handle.h"
#include "platform/descriptor_wait.h"

namespace base::win {

class ObjectWatcher::Wait {
 public:
  virtual ~Wait() = default;

  // `done` is called at most once, on any thread, and not after the destructor has returned.
  virtual bool Begin(int descriptor, Closure done) = 0;
};

namespace {

class PumpWait final : public ObjectWatcher::Wait {
 public:
  explicit PumpWait(MessagePumpForIO* pump) : pump_(pump) {}
  ~PumpWait() override { pump_->Unwatch(descriptor_); }

  bool Begin(int descriptor, Closure done) override {
    if (!pump_->WatchOnce(descriptor, std::move(done))) return false;
    descriptor_ = descriptor;
    return true;
  }

 private:
  MessagePumpForIO* const pump_;
  int descriptor_ = kInvalidHandle;
};

class ThreadWait final : public ObjectWatcher::Wait, private PlatformThread::Delegate {
 public:
  // The event wakes the thread, and Join keeps the members it uses alive until it has finished.
  ~ThreadWait() override {
    if (!started_) return;
    platform::SignalEvent(cancel_.Get());
    PlatformThread::Join(thread_);
  }

  bool Begin(int descriptor, Closure done) override {
    // The new thread reads both members, so they are set before it is created.
    descriptor_ = descriptor;
    done_ = std::move(done);
    started_ = cancel_.IsValid() &&
               PlatformThread::CreateWithPriority(0, this, &thread_, ThreadPriority::NORMAL);
    return started_;
  }

 private:
  void ThreadMain() override {
    PlatformThread::SetName("ObjectWatcher");
    if (platform::WaitUntilReadable(descriptor_, cancel_.Get(), std::nullopt)) done_.Run();
  }

  ScopedHandle cancel_{platform::CreateEventDescriptor()};
  int descriptor_ = kInvalidHandle;
  Closure done_;
  PlatformThreadHandle thread_{};
  bool started_ = false;
};

std::unique_ptr<ObjectWatcher::Wait> BeginWait(MessagePump* pump, int descriptor,
                                               const Closure& done) {
  // A loop without an IO pump, or a pump that refuses the descriptor, gets a thread instead. Each
  // attempt takes its own copy of the closure.
  if (auto* io_pump = dynamic_cast<MessagePumpForIO*>(pump)) {
    if (auto wait = std::make_unique<PumpWait>(io_pump); wait->Begin(descriptor, done)) return wait;
  }
  if (auto wait = std::make_unique<ThreadWait>(); wait->Begin(descriptor, done)) return wait;
  return nullptr;
}

}  // namespace

ObjectWatcher::ObjectWatcher() = default;

ObjectWatcher::~ObjectWatcher() { StopWatching(); }

bool ObjectWatcher::StartWatchingOnce(int descriptor, Delegate* delegate) {
  CHECK(delegate);
  MessageLoop* const loop = MessageLoop::current();
  if (wait_ || !loop || fcntl(descriptor, F_GETFD) < 0) return false;

  // The weak pointer turns a task still queued after StopWatching into a no-op. The delegate is a
  // plain pointer and must outlive the watch.
  const Closure signal =
      Bind(&ObjectWatcher::Signal, weak_factory_.GetWeakPtr(), descriptor, delegate);
  // Captures the task runner and not this, because it may run on another thread.
  wait_ = BeginWait(loop->pump(), descriptor, [runner = loop->task_runner(), signal] {
    runner->PostTask(FROM_HERE_WITH_EXPLICIT_FUNCTION("base::win::ObjectWatcher::DoneWaiting"),
                     signal);
  });
  if (!wait_) return false;
  origin_loop_ = loop;
  loop->AddDestructionObserver(this);
  return true;
}

bool ObjectWatcher::StopWatching() {
  if (!wait_) return false;
  wait_.reset();
  weak_factory_.InvalidateWeakPtrs();
  origin_loop_->RemoveDestructionObserver(this);
  return true;
}

void ObjectWatcher::Signal(int descriptor, Delegate* delegate) {
  // Comes first so that the delegate can start a new watch. Nothing may follow the delegate's
  // call, which can destroy this object.
  StopWatching();
  delegate->OnObjectSignaled(descriptor);
}

// A PumpWait points to the loop's pump, so it has to end before the loop is gone.
void ObjectWatcher::WillDestroyCurrentMessageLoop() { StopWatching(); }

}  // namespace base::win
