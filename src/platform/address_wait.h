#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// Sleeps while `word` holds `expected`, until a wake-up for its address or the time is over. It may
// also return early for no reason, so callers look at the word again.
void WaitOnAddress(const std::atomic<uint32_t>& word, uint32_t expected,
                   std::optional<std::chrono::microseconds> timeout);

// Wakes every thread sleeping on the address. The word itself is not read, so the call is safe even
// when its owner has already gone: a sleeper elsewhere that now uses the address wakes for nothing.
void WakeByAddressAll(const std::atomic<uint32_t>& word);

// Wakes one thread sleeping on the address, if any, under the same terms.
void WakeByAddressSingle(const std::atomic<uint32_t>& word);

// Tells the processor that the caller is waiting in a loop for another thread.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace platform
