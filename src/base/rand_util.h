#pragma once

#include <cstddef>

namespace base {

// Fills the buffer from the kernel's cryptographic generator.
void RandBytes(void* output, size_t length);

}  // namespace base
