#include "kiv_chatroom/v2_impl/context/message_list_stock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeinfo>

#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/v2_impl/context/instance_threads.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"
#include "tests/support/wait.h"

namespace kiv_test {
namespace {

using v2::MessageListStock;
using v2::V2KIVChatroomMessage;

constexpr uint32_t kInstance = 7;

class MessageListStockTest : public testing::Test {
 protected:
  MessageListStockTest() {
    v2::addInstanceThreads(kInstance, threads_);
    for (const auto& thread : threads_) thread->Start();
    stock = std::make_shared<MessageListStock>(v2::CallbackDispatcher(kInstance));
  }

  // Waits until the callback thread has run what was posted to it so far.
  static void Settle() {
    Inbox<bool> done;
    v2::findInstanceThread(kInstance, base::core::CoreThread::kCallback)->PostTask([&done] {
      done.Push(true);
    });
    done.Pop();
  }

  // A list as the reader of a message must find it: one message, as a default one is made, but for
  // an empty plain attachment of its own.
  static void ExpectOneDefaultMessage(const kstd::vector<V2KIVChatroomMessage>& list) {
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.capacity(), 1u);
    const V2KIVChatroomMessage fresh;
    V2KIVChatroomMessage made = list[0];
    ASSERT_TRUE(made.attachment);
    EXPECT_EQ(typeid(*made.attachment), typeid(v2::V2KIVMessageAttachment));
    EXPECT_EQ(list[0].attachment.use_count(), 2u);  // The list's and the copy's.
    EXPECT_TRUE(made.attachment->raw.empty());
    EXPECT_EQ(made.attachment->attachmentType, v2::V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW);
    made.attachment.reset();
    EXPECT_EQ(v2::toJsonString(made), v2::toJsonString(fresh));
    EXPECT_EQ(list[0].messageClientId.capacity(), fresh.messageClientId.capacity());
    EXPECT_NE(list[0].messageClientId.data(), nullptr);
    EXPECT_EQ(list[0].text.growth_step(), fresh.text.growth_step());
  }

  base::core::CoreThreadList threads_;
  std::shared_ptr<MessageListStock> stock;
};

TEST_F(MessageListStockTest, FillsUpOnTheCallbackThreadOnceListsAreTakenAndGivesTheSame) {
  EXPECT_EQ(stock->stocked(), 0u);  // Nothing is made before a message arrives.
  ExpectOneDefaultMessage(stock->take());
  Settle();
  EXPECT_EQ(stock->stocked(), MessageListStock::kCapacity);

  // A refill is asked for once a quarter is gone.
  for (size_t taken = 1; taken <= MessageListStock::kCapacity / 4; ++taken) {
    ExpectOneDefaultMessage(stock->take());
    EXPECT_EQ(stock->stocked(), MessageListStock::kCapacity - taken);
  }
  ExpectOneDefaultMessage(stock->take());
  Settle();
  EXPECT_EQ(stock->stocked(), MessageListStock::kCapacity);

  // Emptied faster than it is refilled, it still gives a list each time.
  for (size_t taken = 0; taken < 3 * MessageListStock::kCapacity; ++taken) {
    ExpectOneDefaultMessage(stock->take());
  }
}

TEST_F(MessageListStockTest, AsksAgainWhileARefillWaitsBehindOtherWork) {
  stock->take();
  Settle();
  const auto callbackThread = v2::findInstanceThread(kInstance, base::core::CoreThread::kCallback);
  // Holds the callback thread until something arrives in `gate`, saying that it has started.
  const auto hold = [&](Inbox<bool>& started, Inbox<bool>& gate) {
    callbackThread->PostTask([&] {
      started.Push(true);
      gate.Pop();
    });
  };
  Inbox<bool> started;
  Inbox<bool> first;
  Inbox<bool> second;
  hold(started, first);
  started.Pop();
  // A quarter and one: the refill asked for waits behind the held thread, and then behind more
  // work.
  for (size_t i = 0; i <= MessageListStock::kCapacity / 4; ++i) stock->take();
  hold(started, second);
  for (size_t i = 0; i < MessageListStock::kCapacity / 4; ++i) stock->take();
  first.Push(true);
  started.Pop();  // The first refill has run.
  EXPECT_EQ(stock->stocked(), MessageListStock::kCapacity);
  for (size_t i = 0; i < MessageListStock::kCapacity / 4; ++i) stock->take();
  // Not few enough to ask, but the refill asked for behind the second hold tops the stock up.
  second.Push(true);
  Settle();
  EXPECT_EQ(stock->stocked(), MessageListStock::kCapacity);
}

TEST_F(MessageListStockTest, ListsMadeAfterAMessageHaveRoomForTextsAsLongAsItsOwn) {
  V2KIVChatroomMessage read;
  read.messageClientId = std::string(36, 'c');
  read.text = std::string(100, 't');
  read.serverExtension.emplace(std::string(30, 'e'));
  read.antispamConfig.antispamExtension.emplace(std::string(5, 'a'));
  read.userInfoConfig.senderExtension = std::string(20, 's');
  stock->fitTo(read);
  // What a text grows to when it is first given a text of that length.
  const auto roomFor = [](size_t length) {
    kstd::string grown;
    grown += std::string(length, 'x');
    return grown.capacity();
  };
  const auto expectRoom = [&](const kstd::vector<V2KIVChatroomMessage>& list) {
    ASSERT_EQ(list.size(), 1u);
    const V2KIVChatroomMessage& made = list[0];
    EXPECT_EQ(made.messageClientId.capacity(), roomFor(36));
    EXPECT_EQ(made.text.capacity(), roomFor(100));
    EXPECT_EQ(made.attachment->raw.capacity(), roomFor(100));
    EXPECT_EQ(made.serverExtension->capacity(), roomFor(30));
    EXPECT_FALSE(made.serverExtension.has_value());
    EXPECT_EQ(made.antispamConfig.antispamExtension->capacity(), roomFor(5));
    EXPECT_EQ(made.userInfoConfig.senderExtension.capacity(), roomFor(20));
    EXPECT_EQ(made.senderId.capacity(), V2KIVChatroomMessage().senderId.capacity());
  };
  expectRoom(stock->take());  // Made on this thread, the stock being empty.
  Settle();
  for (size_t i = 0; i <= MessageListStock::kCapacity; ++i) expectRoom(stock->take());

  // The texts that would take the message past its room get none.
  read.text = std::string(MessageListStock::kMostRoomPerMessage - 50, 't');
  stock = std::make_shared<MessageListStock>(v2::CallbackDispatcher(kInstance));
  stock->fitTo(read);
  const kstd::vector<V2KIVChatroomMessage> later = stock->take();
  EXPECT_EQ(later[0].text.capacity(), roomFor(MessageListStock::kMostRoomPerMessage - 50));
  EXPECT_EQ(later[0].serverExtension->capacity(), V2KIVChatroomMessage().text.capacity());
  EXPECT_EQ(later[0].antispamConfig.antispamExtension->capacity(), roomFor(5));
  EXPECT_EQ(later[0].userInfoConfig.senderExtension.capacity(),
            V2KIVChatroomMessage().userInfoConfig.senderExtension.capacity());
}

TEST_F(MessageListStockTest, HandsListsOverIntactWhileTheCallbackThreadRefills) {
  constexpr int kLists = 20'000;
  Inbox<kstd::vector<V2KIVChatroomMessage>> lists;
  std::thread taker([&] {
    for (int i = 0; i < kLists; ++i) {
      kstd::vector<V2KIVChatroomMessage> list = stock->take();
      list[0].messageClientId = std::to_string(i);
      lists.Push(std::move(list));
    }
  });
  for (int i = 0; i < kLists; ++i) {
    const kstd::vector<V2KIVChatroomMessage> list = lists.Pop();
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].messageClientId.view(), std::to_string(i));
    ASSERT_TRUE(list[0].text.empty());
  }
  taker.join();
}

TEST_F(MessageListStockTest, ARefillThatComesAfterTheStockIsGoneDoesNothing) {
  stock->take();
  stock.reset();
  Settle();  // The refill that the take asked for finds no stock (a use after free, otherwise).
}

}  // namespace
}  // namespace kiv_test
