#pragma once

#include <cstdint>
#include <vector>

#include "core_basics/property.h"

namespace base::core {

// Reads a count and that many tag maps. The count is the peer's, so nothing is reserved by it.
inline std::vector<Property> PopPropertyList(const kbase::Unpack& unpack) {
  std::vector<Property> list;
  for (uint32_t left = unpack.pop_varint(); left > 0; --left) list.emplace_back().unmarshal(unpack);
  return list;
}

}  // namespace base::core
