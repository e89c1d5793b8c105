/*
 * Checks the order in which slot destructors run at thread exit, the bound on repeated passes, and
 * the limit on the number of slots.
 */
#include "base/threading/thread_local_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace base {
namespace {

TEST(ThreadLocalStorageTest, DestroysLaterSlotsFirstAndGivesUpOnOneThatRefillsItself) {
  static ThreadLocalStorage::Slot early;
  static ThreadLocalStorage::Slot stubborn;
  early.Initialize([](void* log) { *static_cast<std::string*>(log) += 'e'; });
  stubborn.Initialize([](void* log) {
    *static_cast<std::string*>(log) += 's';
    stubborn.Set(log);
  });

  std::string log;
  std::thread([&] {
    EXPECT_EQ(early.Get(), nullptr);
    early.Set(&log);
    stubborn.Set(&log);
    EXPECT_EQ(early.Get(), &log);
  }).join();
  // The later slot goes first, giving "se". The refilled slot is then destroyed in 255 further
  // passes, 256 in total, after which its value is left alone.
  EXPECT_EQ(log, "se" + std::string(255, 's'));
  EXPECT_EQ(early.Get(), nullptr);
}

TEST(ThreadLocalStorageDeathTest, HasNo256thSlot) {
  EXPECT_DEATH(for (int i = 0; i < 256; ++i) ThreadLocalStorage::Slot().Initialize(nullptr),
               "Check failed: slot_ < kThreadLocalStorageSize \\(256 vs. 256\\)");
}

}  // namespace
}  // namespace base
