/*
 * Finds process ids from process descriptors, with a special case for the calling process, which
 * has no descriptor here.
 */
#include "base/process/process.h"

#include <unistd.h>

#include <string>

#include "base/logging.h"
#include "platform/system_file.h"

namespace base {

ProcessId GetCurrentProcId() { return static_cast<ProcessId>(getpid()); }

ProcessId GetProcId(ProcessHandle process) {
  if (process == GetCurrentProcessHandle()) return GetCurrentProcId();
  const auto facts = platform::ReadSystemFile("/proc/self/fdinfo/" + std::to_string(process));
  return static_cast<ProcessId>(platform::FindNumberField(facts.value_or(""), "Pid").value_or(0));
}

Process::Process(ProcessHandle handle) {
  CHECK(handle != GetCurrentProcessHandle());
  process_.Set(handle);
}

Process Process::Current() {
  Process process;
  process.is_current_process_ = true;
  return process;
}

ProcessId Process::Pid() const {
  return GetProcId(is_current_process_ ? GetCurrentProcessHandle() : process_.Get());
}

}  // namespace base
