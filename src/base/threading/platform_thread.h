#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// The kernel's id of a thread; never 0.
using PlatformThreadId = uint32_t;
using PlatformThreadHandle = pthread_t;

// Raising a priority takes a privilege; without it the thread stays as it is.
enum class ThreadPriority : uint32_t {
  LOWEST = 0,
  NORMAL = 1,
  ABOVE_NORMAL = 2,
  TIME_CRITICAL = 3
};

// Threads of the operating system. Those started here take neither SIGPIPE nor any of the host's
// asynchronous signals.
class PlatformThread {
 public:
  class Delegate {
   public:
    // The whole life of the thread. The delegate is not touched afterwards.
    virtual void ThreadMain() = 0;

   protected:
    virtual ~Delegate() = default;
  };

  PlatformThread() = delete;

  // A stack size of 0 is the system's default. A handle must be joined or detached; with a null
  // `handle` the thread cleans up after itself.
  static bool CreateWithPriority(size_t stack_size, Delegate* delegate,
                                 PlatformThreadHandle* handle, ThreadPriority priority);
  static void Join(PlatformThreadHandle handle);
  static void Detach(PlatformThreadHandle handle);

  // Names the calling thread. The kernel keeps 15 bytes, ThreadIdNameManager the whole name.
  static void SetName(const std::string& name);

  static PlatformThreadId CurrentId();
  static void YieldCurrentThread();
};

}  // namespace base
