/*
 * Lets threads sleep on a 32-bit word and be woken through its address, using the Linux futex
 * call. Results are ignored, since callers look at the word again anyway.
 */
#include "platform/address_wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

long Futex(const std::atomic<uint32_t>& word, int operation, uint32_t value,
           const timespec* timeout) {
  // The private flag limits waiting and waking to threads of this process.
  return syscall(SYS_futex, &word, operation | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0);
}

}  // namespace

void WaitOnAddress(const std::atomic<uint32_t>& word, uint32_t expected,
                   std::optional<std::chrono::microseconds> timeout) {
  using namespace std::chrono;
  if (!timeout) {
    // The kernel compares the word with expected as it goes to sleep, so a change just before is
    // not missed.
    Futex(word, FUTEX_WAIT, expected, nullptr);
    return;
  }
  if (*timeout <= timeout->zero()) return;
  // 1,500,000 microseconds become 1 s and 500,000,000 ns.
  const timespec span{static_cast<time_t>(*timeout / 1s),
                      static_cast<long>(nanoseconds(*timeout % 1s).count())};
  Futex(word, FUTEX_WAIT, expected, &span);
}

void WakeByAddressAll(const std::atomic<uint32_t>& word) {
  Futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

void WakeByAddressSingle(const std::atomic<uint32_t>& word) { Futex(word, FUTEX_WAKE, 1, nullptr); }

}  // namespace platform
