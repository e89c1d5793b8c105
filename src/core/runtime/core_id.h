#pragma once

#include <cstdint>

namespace base::core {

// The number by which an interface line knows a core: 1 to 120 for a room of the C interface, the
// instance id for a V2 instance.
using CoreId = uint32_t;

// The two interface lines count their cores independently, so an id names a core, or its threads,
// only together with its line.
enum class CoreLine : uint8_t {
  kRoom,      // The C interface.
  kInstance,  // The V2 interface.
};

// The threads that may belong to one core.
enum class CoreThread : int64_t {
  kCore = 2,
  kMisc = 100,
  kCallback = 101,
};

// The number under which kbase::ThreadManager knows a thread of a core. Instance threads lie above
// every number that a room or a global thread (122000 and up) can have.
constexpr int64_t CoreThreadNumber(CoreLine line, CoreId id,
                                   CoreThread thread = CoreThread::kCore) {
  constexpr int64_t kNumbersPerCore = 1000;
  constexpr int64_t kFirstInstanceNumber = 10'000'000'000'000;
  const int64_t first = line == CoreLine::kInstance ? kFirstInstanceNumber : 0;
  return first + id * kNumbersPerCore + static_cast<int64_t>(thread);
}

}  // namespace base::core
