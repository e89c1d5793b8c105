#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>

namespace kiv_test {

// Seeded random numbers for any thread. There is no lock, as one would order the threads that use
// it, and so hide their races from ThreadSanitizer.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}

  // From 0 to `limit` - 1.
  uint64_t Below(uint64_t limit) {
    uint64_t bits = state_.fetch_add(0x9e3779b97f4a7c15, std::memory_order_relaxed);
    for (int round = 0; round < 2; ++round) bits = (bits ^ bits >> 32) * 0xd6e8feb86659fd93;
    return (bits >> 32) % limit;
  }
  bool OneIn(uint64_t count) { return Below(count) == 0; }
  auto& Pick(auto& choices) { return choices[Below(std::size(choices))]; }

 private:
  std::atomic<uint64_t> state_;
};

}  // namespace kiv_test
