#include "base/rand_util.h"

#include <sys/random.h>

#include <cerrno>

#include "base/logging.h"

namespace base {

void RandBytes(void* output, size_t length) {
  for (size_t filled = 0; filled < length;) {
    const ssize_t count = getrandom(static_cast<char*>(output) + filled, length - filled, 0);
    CHECK(count >= 0 || errno == EINTR);
    if (count > 0) filled += count;
  }
}

}  // namespace base
