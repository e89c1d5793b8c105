#include "base/debug/debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/loaded_module.h"

namespace base::debug {

bool BeingDebugged() {
  constexpr std::string_view kField = "TracerPid:";
  const std::unique_ptr<FILE, int (*)(FILE*)> status(fopen("/proc/self/status", "re"), fclose);
  char line[256];
  while (status && fgets(line, sizeof line, status.get())) {
    if (std::string_view(line).starts_with(kField))
      return strtol(line + kField.size(), nullptr, 10) != 0;
  }
  return false;
}

void BreakDebugger() {
  raise(SIGTRAP);
  // The host may ignore or handle the trap, but the caller cannot go on.
  if (!BeingDebugged()) abort();
}

bool IsBinaryInstrumented() {
  static const bool instrumented =
      platform::OwnModuleHasSection(".thunks") && platform::OwnModuleHasSection(".instr");
  return instrumented;
}

}  // namespace base::debug
