#pragma once

#include <chrono>
#include <optional>

namespace platform {

// An event descriptor is readable from SignalEvent until ResetEvent. The caller closes it; -1 when
// the process has no descriptor left.
int CreateEventDescriptor();
bool SignalEvent(int event);
void ResetEvent(int event);

// Waits until `descriptor` is readable, has hung up or has failed, and answers true; or until the
// event `cancel` is signalled or the time is over, and answers false. `cancel` may be -1.
bool WaitUntilReadable(int descriptor, int cancel,
                       std::optional<std::chrono::microseconds> timeout);

}  // namespace platform
