#include "core/runtime/memory_report.h"

#include <charconv>
#include <cstdint>

#include "base/process/process_metrics.h"

namespace base::core {
namespace {

constexpr double kKilobytesPerMegabyte = 1024;
constexpr double kKilobytesPerGigabyte = 1024 * 1024;

// Two decimals behind a point, whatever the host's locale.
std::string Amount(int64_t kilobytes, double kilobytes_per_unit, char unit) {
  char text[32];
  const double amount = static_cast<double>(kilobytes) / kilobytes_per_unit;
  char* const end =
      std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed, 2).ptr;
  return std::string(text, end) + unit;
}

std::string Megabytes(size_t kilobytes) {
  return Amount(static_cast<int64_t>(kilobytes), kKilobytesPerMegabyte, 'M');
}

std::string Gigabytes(int64_t kilobytes) { return Amount(kilobytes, kKilobytesPerGigabyte, 'G'); }

}  // namespace

std::string DescribeMemory() {
  std::string text = "[MEM]";
  if (const auto process = ProcessMetrics::CreateCurrentProcessMetrics()) {
    WorkingSetKBytes working_set;
    process->GetWorkingSetKBytes(&working_set);
    text += " Priv size: " + Megabytes(working_set.priv);
    text += " Shared size: " + Megabytes(working_set.shared);
  }
  SystemMemoryInfoKB machine;
  GetSystemMemoryInfo(&machine);
  text += " System memory total: " + Gigabytes(machine.total);
  text += " System memory free: " + Gigabytes(machine.free);
  return text;
}

}  // namespace base::core
