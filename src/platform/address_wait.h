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

}  // namespace platform
