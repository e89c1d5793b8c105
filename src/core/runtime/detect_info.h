#pragma once

#include <cstdint>
#include <string>

#include "core_basics/pack.h"

namespace base::core {

// The service's probe of the path to the client. Each hop stamps its times into it.
struct KIVDetectInfo : kbase::Marshallable {
  void marshal(kbase::Pack& pack) const override;
  // Leaves t5 and t6 alone: they are stamped on the way back.
  void unmarshal(const kbase::Unpack& unpack) override;

  uint32_t type = 1;
  std::string params;
  std::string result;
  uint64_t t1 = 0;
  uint64_t t2 = 0;
  uint64_t t3 = 0;  // When the client got it.
  uint64_t t4 = 0;  // When the client answered.
  uint64_t t5 = 0;
  uint64_t t6 = 0;
};

}  // namespace base::core
