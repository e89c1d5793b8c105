#include "kiv_chatroom/v2_impl/context/message_list_stock.h"

#include <utility>

namespace v2 {

kstd::vector<V2KIVChatroomMessage> MessageListStock::makeList() {
  kstd::vector<V2KIVChatroomMessage> list;
  list.reserve(1);
  list.resize(1);
  return list;
}

kstd::vector<V2KIVChatroomMessage> MessageListStock::take() {
  const size_t taken = taken_.load(std::memory_order_relaxed);
  const size_t made = made_.load(std::memory_order_acquire);
  if (made == taken) {
    askForRefill();
    return makeList();
  }
  kstd::vector<V2KIVChatroomMessage> list = std::move(slots_[taken % kCapacity]);
  taken_.store(taken + 1, std::memory_order_release);
  // Asked for after the take, so that the refill counts it.
  if (made - (taken + 1) < kCapacity * 3 / 4) askForRefill();
  return list;
}

void MessageListStock::askForRefill() {
  if (refillAsked_.exchange(true, std::memory_order_relaxed)) return;
  dispatcher_.postTask([weak = weak_from_this()] {
    if (const auto stock = weak.lock()) stock->refill();
  });
}

void MessageListStock::refill() {
  refillAsked_.store(false, std::memory_order_relaxed);
  size_t made = made_.load(std::memory_order_relaxed);
  const size_t taken = taken_.load(std::memory_order_acquire);
  for (; made - taken < kCapacity; ++made) slots_[made % kCapacity] = makeList();
  made_.store(made, std::memory_order_release);
}

}  // namespace v2
