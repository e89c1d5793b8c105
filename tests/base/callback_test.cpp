/*
 * Checks that copied callbacks share one callable and its lifetime, that weakly bound methods stop
 * running once their pointers are invalidated, and that an observer list can be changed or
 * destroyed while it notifies.
 */
#include "base/callback.h"

#include <gtest/gtest.h>

#include <string>

#include "base/bind.h"
#include "base/observer_list.h"
#include "tests/support/on_release.h"

namespace base {
namespace {

TEST(CallbackTest, CopiesShareOneCallable) {
  bool released = false;
  // The token is destroyed along with the callable, so `released` tells when the last callback has
  // let go of it.
  Callback<int(int)> first = [sum = std::make_unique<int>(), token = kiv_test::OnRelease([&] {
                                                               released = true;
                                                             })](int n) { return *sum += n; };
  Callback<int(int)> second = first;
  EXPECT_TRUE(first.Equals(second));
  EXPECT_EQ(first.Run(1), 1);
  first.Reset();
  // 1 + 2 = 3 shows a shared sum; a copy with a sum of its own would give 2.
  EXPECT_EQ(second.Run(2), 3);
  EXPECT_FALSE(released);
  second.Reset();
  EXPECT_TRUE(released);
}

TEST(CallbackTest, AMethodBoundToAWeakPointerIsSkippedAfterInvalidation) {
  struct Owner {
    void Add(char a, char b) { text += {a, b}; }
    std::string text;
    WeakPtrFactory<Owner> weak{this};
  } owner;
  // Bound arguments come first: Run('1') calls Add('b', '1') and appends "b1".
  const Callback<void(char)> before = Bind(&Owner::Add, owner.weak.GetWeakPtr(), 'b');
  before.Run('1');
  owner.weak.InvalidateWeakPtrs();
  // Invalidation hits only the pointers handed out before it; one taken afterwards works.
  const Callback<void(char)> after = Bind(&Owner::Add, owner.weak.GetWeakPtr(), 'a');
  before.Run('2');
  after.Run('3');
  EXPECT_EQ(owner.text, "b1a3");
}

TEST(ObserverListTest, ToleratesChangesDuringANotification) {
  using List = ObserverList<const char>;
  const char* const observers = "abcd";
  for (const auto type : {List::NOTIFY_ALL, List::NOTIFY_EXISTING_ONLY}) {
    auto list = std::make_unique<List>(type);
    // The second 'c' is a duplicate and must not be notified twice.
    for (const int i : {0, 1, 2, 2}) list->AddObserver(observers + i);
    std::string seen;
    list->Notify([&](const char& observer) {
      seen += observer;
      list->RemoveObserver(observers);
      list->RemoveObserver(observers + 1);
      list->AddObserver(observers + 3);
    });
    list->Notify([&](const char& observer) {
      seen += observer;
      // Destroys the list during its own notification, which must then stop without touching it.
      list.reset();
    });
    // The first pass sees 'a', skips the removed 'b' and sees 'c', then the added 'd' only under
    // NOTIFY_ALL. The second sees 'c' and ends there: "acd" + "c", or "ac" + "c".
    EXPECT_EQ(seen, type == List::NOTIFY_ALL ? "acdc" : "acc");
  }
}

}  // namespace
}  // namespace base
