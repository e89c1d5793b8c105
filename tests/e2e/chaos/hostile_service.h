#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "tests/e2e/chaos/dice.h"
#include "tests/server/chat_service.h"
#include "tests/server/object_storage.h"

namespace kiv_test {

// What befalls a room, from the service and from the application. Where less happens, fewer missing
// answers are excused, so the milder rooms are the stricter test.
enum class Climate {
  kRough,   // Replies are late, out of order, split, damaged, repeated or refusals.
  kStormy,  // Links are lost as well.
  kWild,    // Members are kicked, leave, and have their instances destroyed as well.
};

constexpr Climate ClimateOf(uint64_t room_id) { return static_cast<Climate>(room_id % 3); }

// The chat service and its object storage, treating a part of all requests badly.
class HostileService : public ChatService {
 public:
  explicit HostileService(Dice& dice);
  ~HostileService() override { Stop(); }

  ObjectStorage& storage() { return storage_; }

  // From now on it behaves. A link's next request also brings the replies that were held back.
  void Relent() { hostile_ = false; }

  // Whether a message's acknowledgement may have been unreadable.
  bool HasDamagedAckOf(const std::string& client_id) const;
  // How often it has kicked, or may have seemed to.
  int kick_count() const { return kick_count_; }

 private:
  void Handle(const Request& request) override;
  void Mistreat(const Request& request);
  void MistreatReply(const Request& request);
  void BreakLink(const Request& request);
  void Kick(const Request& request);
  void PushOddity(LinkConnection& link);
  bool MistreatTransfer(HttpExchange& exchange);
  void NoteDamage(const Request& request);

  Dice& dice_;
  ObjectStorage storage_;
  std::atomic<bool> hostile_ = true;
  std::atomic<int> kick_count_ = 0;
  mutable std::mutex damaged_mutex_;
  std::set<std::string> damaged_acks_;
};

}  // namespace kiv_test
