/*
 * Reads memory figures from the kernel's text files under /proc and converts them for callers. The
 * two process queries share one reader of /proc/self/status and differ in how they combine its
 * fields and in their units, bytes or KB. The system query reads /proc/meminfo by itself. Nothing
 * is cached, so each call gives fresh numbers.
 */
#include "base/process/process_metrics.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_file.h"

namespace base {
namespace {

constexpr size_t kBytesPerKB = 1024;

// Amounts in KB, the unit in which the kernel reports them.
struct ProcessMemoryKB {
  size_t resident = 0;
  size_t anonymous = 0;
  size_t shared = 0;
  size_t swapped = 0;
};

std::optional<ProcessMemoryKB> ReadProcessMemory() {
  // The kernel keeps these sums as counters. The per-mapping files would add them up by walking
  // every page table of the process, which costs a millisecond in a process with many threads.
  const auto text = platform::ReadSystemFile("/proc/self/status");
  if (!text) return std::nullopt;
  // A field that is absent counts as zero; a call fails just when the file itself cannot be read.
  const auto field = [&text](std::string_view name) {
    return platform::FindNumberField(*text, name).value_or(0);
  };
  return ProcessMemoryKB{.resident = field("VmRSS"),
                         .anonymous = field("RssAnon"),
                         .shared = field("RssFile") + field("RssShmem"),
                         .swapped = field("VmSwap")};
}

}  // namespace

std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateCurrentProcessMetrics() {
  return std::make_unique<ProcessMetrics>();
}

bool ProcessMetrics::GetMemoryBytes(size_t* private_bytes, size_t* shared_bytes) const {
  const auto memory = ReadProcessMemory();
  if (!memory) return false;
  // For example, 3000 KB anonymous and 500 KB swapped out give 3500 * 1024 = 3584000 bytes.
  if (private_bytes) *private_bytes = (memory->anonymous + memory->swapped) * kBytesPerKB;
  if (shared_bytes) *shared_bytes = memory->shared * kBytesPerKB;
  return true;
}

// The shareable part is resident minus anonymous, with the subtrahend capped so that the unsigned
// result cannot wrap: 900 resident and 1000 anonymous give 0, not a huge number.
bool ProcessMetrics::GetWorkingSetKBytes(WorkingSetKBytes* working_set) const {
  *working_set = {};
  const auto memory = ReadProcessMemory();
  if (!memory) return false;
  *working_set = {.priv = memory->anonymous,
                  .shareable = memory->resident - std::min(memory->resident, memory->anonymous),
                  .shared = memory->shared};
  return true;
}

bool GetSystemMemoryInfo(SystemMemoryInfoKB* info) {
  const auto text = platform::ReadSystemFile("/proc/meminfo");
  if (!text) return false;
  const auto field = [&text](std::string_view name) {
    // The value is capped while still 64 bits wide, because narrowing first could turn a large
    // amount negative. The cap of 2147483647 KB is about 2 TiB.
    return static_cast<int32_t>(std::min<uint64_t>(
        platform::FindNumberField(*text, name).value_or(0), std::numeric_limits<int32_t>::max()));
  };
  *info = {field("MemTotal"), field("MemAvailable"), field("SwapTotal"), field("SwapFree")};
  return true;
}

}  // namespace base
