/*
 * Lets one thread end another's wait: ppoll watches a descriptor together with an eventfd, and
 * signalling that event makes the wait give up.
 */
#include "platform/descriptor_wait.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <iterator>

namespace platform {

int CreateEventDescriptor() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

bool SignalEvent(int event) { return eventfd_write(event, 1) == 0; }

void ResetEvent(int event) {
  eventfd_t count = 0;
  eventfd_read(event, &count);
}

bool WaitUntilReadable(int descriptor, int cancel,
                       std::optional<std::chrono::microseconds> timeout) {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  pollfd entries[] = {{descriptor, POLLIN, 0}, {cancel, POLLIN, 0}};
  for (;;) {
    timespec left{};
    if (timeout) {
      // Measured from the start, so interrupted calls do not stretch the timeout.
      const microseconds rest = *timeout - duration_cast<microseconds>(steady_clock::now() - start);
      if (rest > rest.zero()) left = {rest / 1s, nanoseconds(rest % 1s).count()};
    }
    const int ready = ppoll(entries, std::size(entries), timeout ? &left : nullptr, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    // The event outranks the descriptor when both are ready. ppoll skips a negative descriptor and
    // leaves its revents zero, so a `cancel` of -1 never counts.
    return ready > 0 && entries[1].revents == 0;
  }
}

}  // namespace platform
