#pragma once

#include <cstdint>

#include "base/win/scoped_handle.h"

namespace base {

using ProcessId = uint32_t;
// A process descriptor (pidfd_open), or the stand-in that GetCurrentProcessHandle gives.
using ProcessHandle = win::Handle;

ProcessId GetCurrentProcId();

// Means "the calling process", and needs no closing.
constexpr ProcessHandle GetCurrentProcessHandle() { return -2; }

// 0 for anything but the handle of a living process.
ProcessId GetProcId(ProcessHandle process);

// The calling process, or another one whose handle it owns.
class Process {
 public:
  explicit Process(ProcessHandle handle = win::kInvalidHandle);

  static Process Current();

  ProcessId Pid() const;

 private:
  bool is_current_process_ = false;
  win::ScopedHandle process_;
};

}  // namespace base
