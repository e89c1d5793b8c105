/*
 * Keeps the runs of a loop as a stack: Run makes itself the loop's innermost run and puts the
 * previous one back when the pump returns.
 */
#include "base/message_loop/run_loop.h"

#include <utility>

#include "base/bind.h"
#include "base/logging.h"
#include "base/message_loop/message_loop.h"
#include "base/profiler/tracked_objects.h"

namespace base {

RunLoop::RunLoop() : loop_(MessageLoop::current()) {
  CHECK(loop_) << "The thread has no message loop";
}

void RunLoop::Run() {
  if (quit_called_) return;
  RunLoop* const previous = std::exchange(loop_->run_loop_, this);
  run_depth_ = previous ? previous->run_depth_ + 1 : 1;

  // Keeps the time of a nested run from being charged to the task that started it.
  tracked_objects::TaskStopwatch stopwatch;
  stopwatch.Start();
  loop_->RunHandler();
  stopwatch.Stop();

  loop_->run_loop_ = previous;
  // While a nested run was going on, Quit on the outer one could only set its flag. The pump's
  // innermost Run is now the outer one, so it can be stopped.
  if (previous && previous->quit_called_) loop_->QuitNow();
}

void RunLoop::RunUntilIdle() {
  quit_when_idle_received_ = true;
  Run();
}

void RunLoop::Quit() {
  quit_called_ = true;
  if (loop_->run_loop_ == this) loop_->QuitNow();
}

Closure RunLoop::QuitClosure() { return Bind(&RunLoop::Quit, weak_factory_.GetWeakPtr()); }

}  // namespace base
