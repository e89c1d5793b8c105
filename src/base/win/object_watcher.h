#pragma once

#include <cstdint>
#include <memory>

#include "base/memory/weak_ptr.h"
#include "base/message_loop/message_loop.h"

namespace base::win {

// Waits for a descriptor to become readable and then calls its delegate, once, from a task on the
// thread that started the watch. That thread may run a loop of any type; on an IO loop the watch
// needs no thread of its own. Started, stopped and destroyed on that thread.
class ObjectWatcher : private MessageLoop::DestructionObserver {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;

    // The watch has ended. The delegate may start another or destroy the watcher.
    virtual void OnObjectSignaled(int descriptor) = 0;
  };

  // One way of waiting; destroying it ends the wait.
  class Wait;

  ObjectWatcher();
  ~ObjectWatcher() override;

  // The descriptor stays the caller's, and open until the watch has ended. False when already
  // watching, when the descriptor is not open or when the thread has no loop.
  bool StartWatchingOnce(int descriptor, Delegate* delegate);

  // The delegate is not called afterwards. False when nothing was watched.
  bool StopWatching();

  bool IsWatching() const { return wait_ != nullptr; }

 private:
  void Signal(int descriptor, Delegate* delegate);
  void WillDestroyCurrentMessageLoop() override;

  std::unique_ptr<Wait> wait_;
  MessageLoop* origin_loop_ = nullptr;
  WeakPtrFactory<ObjectWatcher> weak_factory_{this};
};

}  // namespace base::win
