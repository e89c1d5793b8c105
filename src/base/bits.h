#pragma once

#include <cstddef>

namespace base {

// The smallest multiple of `unit` that is not less than `size`.
constexpr size_t AlignUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace base
