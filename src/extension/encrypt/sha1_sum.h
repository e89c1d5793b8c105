#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

inline constexpr size_t kSHA1TextSize = 41;

// Writes the digest as lower-case hex with a terminating zero, and answers 0. Answers 1, writing
// only that zero, for null data of a length other than 0.
int SHA1Sum(const void* data, uint32_t length, char (&out)[kSHA1TextSize]);

}  // namespace base
