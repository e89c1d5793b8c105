#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace base {

// Resident memory. What is not anonymous is shareable; `shared` is what is backed by a file or by
// shared memory, which other processes may map too.
struct WorkingSetKBytes {
  size_t priv = 0;
  size_t shareable = 0;
  size_t shared = 0;
};

// Measures the calling process. Any thread.
class ProcessMetrics {
 public:
  static std::unique_ptr<ProcessMetrics> CreateCurrentProcessMetrics();

  // The private bytes include those that are swapped out. Either pointer may be null.
  bool GetMemoryBytes(size_t* private_bytes, size_t* shared_bytes) const;

  // All zero on failure.
  bool GetWorkingSetKBytes(WorkingSetKBytes* working_set) const;
};

struct SystemMemoryInfoKB {
  int32_t total = 0;
  int32_t free = 0;  // What could be had without swapping.
  int32_t swap_total = 0;
  int32_t swap_free = 0;
};

bool GetSystemMemoryInfo(SystemMemoryInfoKB* info);

}  // namespace base
