#pragma once

#include "base/callback.h"
#include "base/memory/weak_ptr.h"

namespace base {

class MessageLoop;

// One run of the calling thread's message loop. A task may start another, nested run.
class RunLoop {
 public:
  RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  void Run();

  // Runs until no task is due.
  void RunUntilIdle();

  // Ends Run after the running task, or after the runs nested in it; a Run that has not begun
  // returns at once. On the loop's thread only: other threads post QuitClosure.
  void Quit();

  // Calls Quit if the run loop still exists.
  Closure QuitClosure();

 private:
  friend class MessageLoop;

  MessageLoop* const loop_;
  int run_depth_ = 0;
  bool quit_called_ = false;
  bool quit_when_idle_received_ = false;
  WeakPtrFactory<RunLoop> weak_factory_{this};
};

}  // namespace base
