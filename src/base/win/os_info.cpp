/*
 * Fills one process-wide record from uname and sysconf on first use; defaults stand where the
 * system gives no answer.
 */
#include "base/win/os_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/strings/string_number_conversions.h"
#include "base/strings/string_tokenizer.h"

namespace base::win {
namespace {

constexpr std::pair<std::string_view, OSInfo::Architecture> kMachines[] = {
    {"i386", OSInfo::X86_ARCHITECTURE},
    {"i686", OSInfo::X86_ARCHITECTURE},
    {"x86_64", OSInfo::X64_ARCHITECTURE},
    {"ia64", OSInfo::IA64_ARCHITECTURE},
};

}  // namespace

const OSInfo* OSInfo::GetInstance() {
  static const OSInfo info;
  return &info;
}

// sysconf answers -1 on failure, which max turns into 1.
OSInfo::OSInfo() : processors_(static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)))) {
  utsname system{};
  if (uname(&system) != 0) return;

  // A suffix, as in "6.1.0-18-amd64", ends its number.
  StringTokenizer numbers(system.release, ".");
  // The first token that is not purely a number ends the loop, so for "6.1-rc2" build stays 0.
  for (int* number : {&version_number_.major, &version_number_.minor, &version_number_.build}) {
    if (!numbers.GetNext() || !StringToInt(numbers.token_piece(), number)) break;
  }
  // A machine that is not listed, such as "aarch64", stays OTHER_ARCHITECTURE.
  for (const auto& [machine, architecture] : kMachines) {
    if (machine == system.machine) architecture_ = architecture;
  }
}

}  // namespace base::win
