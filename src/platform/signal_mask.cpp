/*
 * Changes the calling thread's signal mask for the length of a scope, so an object must be
 * destroyed on the thread that made it.
 */
#include "platform/signal_mask.h"

#include <pthread.h>

#include <initializer_list>

namespace platform {

ScopedBlockAsyncSignals::ScopedBlockAsyncSignals() {
  sigset_t blocked;
  sigfillset(&blocked);
  // A blocked fault would end the process without reaching the host's crash handler.
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

ScopedBlockAsyncSignals::~ScopedBlockAsyncSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

// The member `blocked_` is built before this body runs, so a SIGPIPE raised from here on stays
// pending.
ScopedDiscardSigpipe::ScopedDiscardSigpipe() {
  sigset_t pending;
  sigpending(&pending);
  was_pending_ = sigismember(&pending, SIGPIPE) == 1;
}

ScopedDiscardSigpipe::~ScopedDiscardSigpipe() {
  // A SIGPIPE that was pending before is the host's and is left in place.
  if (was_pending_) return;
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  const timespec no_wait{};
  // Takes the signal without waiting, before `blocked_` restores the mask and would let it
  // through.
  sigtimedwait(&sigpipe, nullptr, &no_wait);
}

}  // namespace platform
