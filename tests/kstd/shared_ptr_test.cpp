/*
 * Checks kstd::shared_ptr through reference counts and through a std::shared_ptr witness stored in
 * the test object. The witness count falls back to 1 only when that object has been destroyed,
 * whichever thread or base class held the last reference.
 */
#include "kiv/kstd/shared_ptr.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct First {
  virtual ~First() = default;
  int first = 1;
};

struct Second {
  virtual ~Second() = default;
  int second = 2;
};

// The two bases lie at different addresses inside this object, so a pointer to Second must still
// lead back to the whole object when it is released.
struct Both : First, Second {
  explicit Both(std::shared_ptr<int> witness) : witness(std::move(witness)) {}
  std::shared_ptr<int> witness;
};

TEST(KstdSharedPtr, TheLastOfManyThreadsDestroysTheObject) {
  const auto witness = std::make_shared<int>();
  {
    auto object = kstd::make_shared<Both>(witness);
    kstd::shared_ptr<Both>& same = object;
    object = same;
    object = std::move(same);
    EXPECT_EQ(object.use_count(), 1u);

    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      // Each thread captures its own reference, then makes and drops a converted copy in each
      // round to put pressure on the count.
      threads.emplace_back([object] {
        for (int n = 0; n < 10000; ++n) EXPECT_EQ(kstd::shared_ptr<First>(object)->first, 1);
      });
    }
    // From here on only the threads keep the object alive. They are joined at the end of the
    // block, before the witness is checked.
    object.reset();
  }
  EXPECT_EQ(witness.use_count(), 1);
}

TEST(KstdSharedPtr, AnyBaseClassCanHoldTheLastReference) {
  const auto witness = std::make_shared<int>();
  kstd::shared_ptr<Second> second = kstd::make_shared<Both>(witness);
  EXPECT_EQ(second->second, 2);

  kstd::shared_ptr<First> first = kstd::dynamic_pointer_cast<First>(second);
  second = nullptr;
  EXPECT_EQ(first->first, 1);

  second = kstd::dynamic_pointer_cast<Both>(first);
  first = nullptr;
  // The two owners are the local witness and the member of the object, which is therefore still
  // alive.
  EXPECT_EQ(witness.use_count(), 2);
  second = nullptr;
  EXPECT_EQ(witness.use_count(), 1);
}

TEST(KstdSharedPtr, AFailedCastTakesNoReference) {
  const auto first = kstd::make_shared<First>();
  EXPECT_FALSE(kstd::dynamic_pointer_cast<Both>(first));
  EXPECT_FALSE(kstd::dynamic_pointer_cast<Both>(kstd::shared_ptr<First>()));
  EXPECT_EQ(first.use_count(), 1u);
}

TEST(KstdSharedPtr, ACopyOfADyingPointerIsEmpty) {
  static bool copy_was_empty = false;
  struct Dying {
    // The count has already dropped to 0 when the destructor runs. A copy made now must stay
    // empty, or it would bring back an object that is being destroyed. The owner is a plain
    // pointer, so it adds no reference.
    ~Dying() { copy_was_empty = kstd::shared_ptr<Dying>(*owner).use_count() == 0; }
    const kstd::shared_ptr<Dying>* owner = nullptr;
  };
  {
    const auto object = kstd::make_shared<Dying>();
    object->owner = &object;
  }
  EXPECT_TRUE(copy_was_empty);
}

TEST(KstdSharedPtr, CanBeAssignedWhatOnlyItsObjectHolds) {
  struct Node {
    kstd::shared_ptr<Node> next;
    int value = 0;
  };
  auto node = kstd::make_shared<Node>();
  node->next = kstd::make_shared<Node>();
  node->next->value = 7;
  // The source lives inside the node that this assignment releases. The new reference has to be
  // taken before the old one is dropped, or next would be read from freed memory.
  node = node->next;
  EXPECT_EQ(node->value, 7);
}

}  // namespace
