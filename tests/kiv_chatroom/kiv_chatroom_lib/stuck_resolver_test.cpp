/*
 * Blocks the host lookups of two entering rooms and checks that leaving one room and cleaning up
 * the library both finish meanwhile.
 */
#include <atomic>

#include "net/base/host_resolver.h"
#include "tests/c_app/c_app_test.h"

namespace kiv_test {
namespace {

using StuckResolver = CAppTest;

TEST_F(StuckResolver, HoldsUpNeitherAnExitNorTheCleanUp) {
  struct Resolver {
    Inbox<bool> asked, released;
    std::atomic<int> answers = 0;
  };
  const auto resolver = std::make_shared<Resolver>();
  net::SetHostResolverForTesting([resolver](const std::string&) {
    resolver->asked.Push(true);
    // Puts the popped value back, so that the single Push(true) below frees both blocked lookups.
    resolver->released.Push(resolver->released.Pop(4 * kPatience));
    ++resolver->answers;
    return std::vector<std::string>();
  });
  for (const int64_t room : {kRoom, kRoom + 1}) {
    ASSERT_TRUE(StartEnter(room, R"({"address": ["link.test:9"]})"));
    resolver->asked.Pop();
  }

  kiv_chatroom_exit(kRoom);
  EXPECT_EQ(exits.Pop().room, kRoom);
  kiv_chatroom_cleanup(nullptr);
  EXPECT_EQ(resolver->answers, 0);

  // The hook holds a copy of resolver too, so it has to go before use_count() can fall to 1.
  net::SetHostResolverForTesting(nullptr);
  resolver->released.Push(true);
  EXPECT_TRUE(WaitUntil([&] { return resolver.use_count() == 1; }));
}

}  // namespace
}  // namespace kiv_test
