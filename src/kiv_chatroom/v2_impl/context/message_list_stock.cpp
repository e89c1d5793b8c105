#include "kiv_chatroom/v2_impl/context/message_list_stock.h"

#include <array>
#include <utility>

namespace v2 {

namespace {

// The texts that a received message fills in; the words of a text or a tip are the fourth.
constexpr size_t kWordsText = 3;

template <typename Message>
auto textsOf(Message& message) {
  auto& antispam = message.antispamConfig;
  auto& sender = message.userInfoConfig;
  return std::array{&message.messageClientId,
                    &message.senderId,
                    &message.roomId,
                    &message.text,
                    &*message.serverExtension,
                    &*message.callbackExtension,
                    &*message.routeConfig.routeEnvironment,
                    &*antispam.antispamBusinessId,
                    &*antispam.antispamCustomMessage,
                    &*antispam.antispamCheating,
                    &*antispam.antispamExtension,
                    &message.notifyTargetTags,
                    &sender.senderNick,
                    &sender.senderAvatar,
                    &sender.senderExtension};
}

}  // namespace

kstd::vector<V2KIVChatroomMessage> MessageListStock::makeList() const {
  kstd::vector<V2KIVChatroomMessage> list;
  list.reserve(1);
  list.resize(1);
  const auto texts = textsOf(list.front());
  static_assert(texts.size() == kTexts);
  // The capacity that a text of that length would grow to if it were appended to the empty string.
  const auto makeRoom = [](kstd::string& text, uint32_t length) {
    if (length > 0) text.reserve(kstd::detail::grown_capacity(0, text.growth_step(), length));
  };
  for (size_t i = 0; i < kTexts; ++i) {
    makeRoom(*texts[i], lengths_[i].load(std::memory_order_relaxed));
  }
  // The words of a text or a tip go to a plain attachment as well.
  auto& attachment = list.front().attachment;
  attachment = kstd::make_shared<V2KIVMessageAttachment>();
  makeRoom(attachment->raw, lengths_[kWordsText].load(std::memory_order_relaxed));
  return list;
}

void MessageListStock::fitTo(const V2KIVChatroomMessage& message) {
  const auto texts = textsOf(message);
  uint64_t room = kMostRoomPerMessage;
  for (size_t i = 0; i < kTexts; ++i) {
    const uint64_t length = texts[i]->length() <= room ? texts[i]->length() : 0;
    room -= length;
    // Written only when it changes, so that the line seldom moves to the refilling thread.
    if (lengths_[i].load(std::memory_order_relaxed) != length) {
      lengths_[i].store(static_cast<uint32_t>(length), std::memory_order_relaxed);
    }
  }
}

kstd::vector<V2KIVChatroomMessage> MessageListStock::take() {
  ++takes_;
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
  // Asked again after a quarter of the stock has been taken, even while the last refill waits:
  // behind a long queue of deliveries, one refill at a time would come too late.
  if (askedBefore_ && takes_ - takesAtLastAsk_ < kCapacity / 4) return;
  askedBefore_ = true;
  takesAtLastAsk_ = takes_;
  dispatcher_.postTask([weak = weak_from_this()] {
    if (const auto stock = weak.lock()) stock->refill();
  });
}

void MessageListStock::refill() {
  size_t made = made_.load(std::memory_order_relaxed);
  const size_t taken = taken_.load(std::memory_order_acquire);
  for (; made - taken < kCapacity; ++made) slots_[made % kCapacity] = makeList();
  made_.store(made, std::memory_order_release);
}

}  // namespace v2
