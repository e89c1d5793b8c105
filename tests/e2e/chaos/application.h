#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "tests/e2e/chaos/dice.h"
#include "tests/e2e/chaos/hostile_service.h"
#include "tests/e2e/chaos/ledger.h"
#include "tests/support/files.h"

namespace kiv_test {

// What the parties of a run share.
struct Stage {
  Stage(uint64_t seed, size_t most_calls) : dice(seed), ledger(most_calls) {}

  bool TakesCalls() const { return open.load(std::memory_order_relaxed) && !ledger.IsFull(); }

  Dice dice;
  Ledger ledger;
  HostileService service{dice};
  const TempDir data;
  std::atomic<bool> open = true;
  // The service has replied to all that it will. The links that it closes now excuse nothing.
  std::atomic<bool> settled = false;
};

// Uses one of the interfaces at random, and keeps the ledger. Its callbacks make calls too, while
// the stage takes them. It initialises the library, and cleans up when it goes.
class Application {
 public:
  virtual ~Application() = default;

  // Makes one call. Any thread.
  virtual void Act() = 0;
  // Makes a request in each room, behind all others, with a call of the ledger named kLastRequest.
  virtual void MakeLastRequests() = 0;
};

inline constexpr char kLastRequest[] = "the last request";

std::unique_ptr<Application> MakeCApplication(Stage& stage);
std::unique_ptr<Application> MakeV2Application(Stage& stage);

}  // namespace kiv_test
