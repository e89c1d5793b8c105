#include "base/cpu.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace base {

CPU::CPU() {
#if defined(__x86_64__)
  constexpr unsigned kVendorLeaf = 0;
  constexpr unsigned kVersionLeaf = 1;
  constexpr unsigned kPowerManagementLeaf = 0x80000007;
  constexpr unsigned kInvariantCounterBit = 1 << 8;

  // __get_cpuid refuses a leaf beyond the processor's highest.
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(kVendorLeaf, &a, &b, &c, &d)) {
    const unsigned name[] = {b, d, c};
    vendor_name_.assign(reinterpret_cast<const char*>(name), sizeof name);
  }
  if (__get_cpuid(kVersionLeaf, &a, &b, &c, &d)) family_ = static_cast<int>((a >> 8) & 0xF);
  if (__get_cpuid(kPowerManagementLeaf, &a, &b, &c, &d)) {
    has_non_stop_time_stamp_counter_ = (d & kInvariantCounterBit) != 0;
  }
#endif
}

}  // namespace base
