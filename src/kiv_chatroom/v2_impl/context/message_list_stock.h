#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kiv/kstd/vector.h"
#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"

namespace v2 {

// Lists of one default-constructed message, made ahead on the callback thread. A received message
// is built in such a list, and its listeners free it on that thread. A list made there comes from
// that thread's own heap, and so do the buffers of its texts, which have room for texts as long as
// those of the last message read, and the plain attachment that the message holds for the words of
// a text or a tip: so the thread that reads the messages seldom allocates, and the two threads
// seldom meet at one heap's lock.
//
// One thread takes, and the callback thread alone refills.
class MessageListStock : public std::enable_shared_from_this<MessageListStock> {
 public:
  // How many lists it keeps at most. A refill is asked for once a quarter of them are gone, and
  // again after each further quarter taken.
  static constexpr size_t kCapacity = 64;
  static constexpr uint32_t kMostRoomPerMessage = 2048;

  explicit MessageListStock(CallbackDispatcher dispatcher) : dispatcher_(std::move(dispatcher)) {}

  // A list of one default message but for its empty plain attachment: one from the stock, or a new
  // one when it has none.
  kstd::vector<V2KIVChatroomMessage> take();

  // Lists made from now on have room for texts as long as those of `message`, up to
  // kMostRoomPerMessage bytes in all. The taking thread.
  void fitTo(const V2KIVChatroomMessage& message);

  // Fills the stock up. The callback thread.
  void refill();

  // How many lists are ready. Exact only on the taking thread while no refill runs.
  size_t stocked() const {
    return made_.load(std::memory_order_acquire) - taken_.load(std::memory_order_acquire);
  }

 private:
  // The texts that a received message fills in.
  static constexpr size_t kTexts = 15;

  kstd::vector<V2KIVChatroomMessage> makeList() const;
  void askForRefill();

  const CallbackDispatcher dispatcher_;
  std::array<kstd::vector<V2KIVChatroomMessage>, kCapacity> slots_;
  // Counted up for ever; a slot is their remainder. The taker moves `taken_`, the refill `made_`.
  std::atomic<size_t> taken_{0};
  std::atomic<size_t> made_{0};
  // The taker's own.
  size_t takes_ = 0;
  size_t takesAtLastAsk_ = 0;
  bool askedBefore_ = false;
  // Of each text of the message last fitted to.
  std::array<std::atomic<uint32_t>, kTexts> lengths_{};
};

}  // namespace v2
