#pragma once

#include <signal.h>

// Signals belong to the host, so we install no handlers and only ever mask them, thread by thread.

namespace platform {

// Blocks every signal but the faults on the calling thread. Threads created meanwhile inherit the
// mask, and so never take SIGPIPE or a signal that was meant for the host.
class ScopedBlockAsyncSignals {
 public:
  ScopedBlockAsyncSignals();
  ~ScopedBlockAsyncSignals();
  ScopedBlockAsyncSignals(const ScopedBlockAsyncSignals&) = delete;
  ScopedBlockAsyncSignals& operator=(const ScopedBlockAsyncSignals&) = delete;

 private:
  sigset_t previous_;
};

// Swallows the SIGPIPE of a write made meanwhile, for code that may run on one of the host's
// threads.
class ScopedDiscardSigpipe {
 public:
  ScopedDiscardSigpipe();
  ~ScopedDiscardSigpipe();

 private:
  ScopedBlockAsyncSignals blocked_;
  bool was_pending_;
};

}  // namespace platform
