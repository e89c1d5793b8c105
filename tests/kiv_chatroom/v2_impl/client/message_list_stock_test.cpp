#include "kiv_chatroom/v2_impl/context/message_list_stock.h"

#include <gtest/gtest.h>

#include <thread>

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

  // A list as the reader of a message must find it: one message, as a default one is made.
  static void ExpectOneDefaultMessage(const kstd::vector<V2KIVChatroomMessage>& list) {
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.capacity(), 1u);
    const V2KIVChatroomMessage fresh;
    EXPECT_EQ(v2::toJsonString(list[0]), v2::toJsonString(fresh));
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

  // A refill is asked for once a quarter is gone, and only one at a time.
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
