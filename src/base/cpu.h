#pragma once

#include <string>

namespace base {

// What the processor says of itself. One that has no CPUID instruction stays "unknown".
class CPU {
 public:
  CPU();

  const std::string& vendor_name() const { return vendor_name_; }
  // Without the extended family.
  int family() const { return family_; }
  bool has_non_stop_time_stamp_counter() const { return has_non_stop_time_stamp_counter_; }

 private:
  std::string vendor_name_ = "unknown";
  int family_ = 0;
  bool has_non_stop_time_stamp_counter_ = false;
};

}  // namespace base
