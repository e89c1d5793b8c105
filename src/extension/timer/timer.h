#pragma once

#include <memory>

#include "base/timer/timer.h"

namespace kbase {

// Fires on its own runner if it has one, else on the thread that starts it.
using OneShotTimer = base::OneShotTimer;

// Fires on its own runner if it has one, else on "global_timer_thread", and while there is no such
// thread on the one that starts it. The choice is made anew at each start.
class RepeatingTimer : public base::RepeatingTimer {
 protected:
  std::shared_ptr<base::SingleThreadTaskRunner> DefaultTaskRunner() const override;
};

}  // namespace kbase
