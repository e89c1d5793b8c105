/*
 * Checks how kstd::function owns, shares and calls what it wraps. Reference counts, call counters
 * and destructor counts make visible when a callable is copied, moved or destroyed.
 */
#include "kiv/kstd/function.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "kiv/kstd/string.h"

namespace {

TEST(KstdFunction, CopiesShareOneCallableThatGoesWithTheLast) {
  const auto witness = std::make_shared<int>();
  // The mutable counter shows the sharing: calls through first and second continue one count,
  // where separate copies would both return 1.
  const auto counter = [witness, calls = 0]() mutable { return ++calls; };
  kstd::function<int()> first = counter;
  kstd::function<int()>& same = first;
  first = same;

  kstd::function<int()> second = first;
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(second(), 2);
  EXPECT_TRUE(first.shares_callable_with(second));
  // Passing counter wraps a new copy of the lambda, so it is not the same callable even though the
  // code is equal.
  EXPECT_FALSE(first.shares_callable_with(counter));

  first = nullptr;
  first = std::move(second);
  EXPECT_FALSE(second);
  EXPECT_EQ(first(), 3);
  // The three owners are witness, the lambda in counter and the one callable left in first.
  EXPECT_EQ(witness.use_count(), 3);
  first = nullptr;
  EXPECT_EQ(witness.use_count(), 2);
}

TEST(KstdFunction, CallingAnEmptyOneDoesNothing) {
  using Function = kstd::function<int(kstd::string)>;
  // A null function pointer and an empty std::function must make an empty wrapper, which returns 0
  // when called instead of throwing.
  int (*null_pointer)(kstd::string) = nullptr;
  for (const Function& empty :
       {Function(), Function(null_pointer), Function(std::function<int(kstd::string)>())}) {
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty("an argument to destroy"), 0);
  }
}

TEST(KstdFunction, PassesReferencesAsReferencesAndMovesValues) {
  kstd::string text = "text";
  const char* const buffer = text.data();
  const kstd::function<bool(const kstd::string&)> by_reference = [&](const kstd::string& given) {
    return &given == &text;
  };
  const kstd::function<bool(kstd::string)> by_value = [&](kstd::string given) {
    return given.data() == buffer;
  };
  EXPECT_TRUE(by_reference(text));
  EXPECT_TRUE(by_value(std::move(text)));
}

TEST(KstdFunction, ACallableThatCouldNotBeCopiedIsNotDestroyed) {
  static int destroyed;
  // The static keeps its value when the test is repeated in one process. The local object fragile
  // is still alive at the check, so a count above 0 could only come from a copy that was never
  // completed.
  destroyed = 0;
  struct Fragile {
    Fragile() = default;
    Fragile(const Fragile&) { throw std::runtime_error("no copy"); }
    ~Fragile() { ++destroyed; }
    void operator()() const {}
  } fragile;
  EXPECT_THROW(kstd::function<void()>{fragile}, std::runtime_error);
  EXPECT_EQ(destroyed, 0);
}

TEST(KstdFunction, ASharedCoreIsCalledWhenItsLastReferenceGoes) {
  int calls = 0;
  // Releasing the last shared reference to a core runs its callable, so dropping one of two
  // references must not.
  auto core =
      kstd::make_shared<kstd::function_core>(kstd::function_core::make<void>([&] { ++calls; }));
  auto copy = core;
  core.reset();
  EXPECT_EQ(calls, 0);
  copy.reset();
  EXPECT_EQ(calls, 1);
}

}  // namespace
