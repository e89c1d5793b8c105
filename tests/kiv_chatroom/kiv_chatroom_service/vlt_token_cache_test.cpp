/*
 * Tests the token cache without threads or a server, by letting the fixture play the channel
 * through which the cache asks for tokens. Requests wait in a queue until a test answers the
 * oldest one, and answers run at once in the calling thread. A test can therefore look at the
 * state between any two steps. Tokens are numbered across all answers, so a number tells which
 * answer a token came from.
 */
#include "kiv_chatroom/kiv_chatroom_service/misc/vlt_token_cache.h"

#include <gmock/gmock.h>

#include <deque>
#include <optional>

#include "tests/server/wire.h"

namespace kiv_chatroom::service {
namespace {

using base::core::kDefaultVltScene;
using testing::ElementsAre;
using testing::Pair;
using enum VltTokenCache::TokenResult;

class TokenCache : public testing::Test, public VltTokenCache::Channel {
 protected:
  void RequestTokens(const base::core::GetVltTokenRequest& request,
                     VltTokenCache::TokenReply on_reply) override {
    waiting_.emplace_back(request.scene + "/" + std::to_string(request.survival_time), on_reply);
  }
  void PostAnswer(std::function<void()> answer) override { answer(); }

  void Init(const VltTokenCache::Scenes& scenes) {
    // Cleared first, so that a value afterwards can only come from this call.
    outcome_.reset();
    cache_.InitCache(scenes, [this](const InitVltCatchParam& outcome) { outcome_ = outcome; });
  }

  // Answers the oldest request with tokens that are numbered on, and says what it asked for.
  std::string Answer(int code, int count = 0) {
    std::vector<kiv_test::Tags> tokens;
    while (count-- > 0) tokens.push_back({{1, std::to_string(issued_++)}});
    return Reply(code, kiv_test::Writer().Maps(tokens));
  }
  std::string Reply(int code, const std::string& body) {
    // Copies the entry, because it leaves the queue before its callback runs, and that callback
    // may queue the next request.
    const auto [asked, on_reply] = waiting_.at(0);
    waiting_.pop_front();
    on_reply(code, kbase::Unpack(body.data(), body.size()));
    return asked;
  }

  // Built before waiting_, so the constructor of the cache may take the channel but must not ask
  // it for tokens.
  VltTokenCache cache_{*this};
  std::deque<std::pair<std::string, VltTokenCache::TokenReply>> waiting_;
  std::optional<InitVltCatchParam> outcome_;
  base::core::Property token_;
  int issued_ = 0;
};

TEST_F(TokenCache, FetchesItsScenesOneAfterAnotherAndForgetsThoseRefused) {
  Init({{"b", 0}, {"a", 60}});
  EXPECT_EQ(waiting_.size(), 1u);
  EXPECT_EQ(Answer(200, 50), "kiv_default_chatroom/0");
  EXPECT_EQ(Answer(200, 50), "a/60");
  // The outcome comes only after the last scene has been answered, with refused scenes listed
  // beside the others.
  EXPECT_FALSE(outcome_);
  EXPECT_EQ(Answer(416), "b/0");
  EXPECT_THAT(outcome_.value().answered, ElementsAre(kDefaultVltScene, "a"));
  EXPECT_THAT(outcome_->failed, ElementsAre(Pair("b", 416)));
  EXPECT_EQ(cache_.GetToken("b", token_), kUnknownScene);

  Init({{"a", 60}});
  EXPECT_THAT(outcome_.value().unchanged, ElementsAre("a"));
  EXPECT_TRUE(waiting_.empty());
}

TEST_F(TokenCache, HandsOutTheOldestTokenAndRefillsBelowTwenty) {
  Init({});
  Answer(200, 25);
  for (int taken = 0; taken < 25; ++taken) {
    ASSERT_EQ(cache_.GetToken(kDefaultVltScene, token_), kOk);
    EXPECT_EQ(token_.get_int32(1), taken);
    // The stock is checked before a token is taken. The seventh call finds 19 of the 25 left and
    // asks; the later calls do not ask again while that request is open.
    EXPECT_EQ(waiting_.size(), taken < 6 ? 0u : 1u);
  }
  EXPECT_EQ(cache_.GetToken(kDefaultVltScene, token_), kNoToken);
  Answer(200, 1);
  EXPECT_EQ(cache_.GetToken(kDefaultVltScene, token_), kOk);
  EXPECT_EQ(waiting_.size(), 1u) << "a refill that brought too few is followed by another";
}

TEST_F(TokenCache, DropsTokensOfAFormerSurvivalTime) {
  Init({{"a", 60}});
  Answer(200);
  Answer(200, 5);
  cache_.GetToken("a", token_);
  // Token 0 is gone and a refill for a/60 is under way. Its tokens 5 to 54 arrive after the change
  // and are dropped, so the first one handed out is 55, from a/90.
  Init({{"a", 90}});
  EXPECT_EQ(Answer(200, 50), "a/60");
  EXPECT_EQ(Answer(200, 50), "a/90");
  ASSERT_EQ(cache_.GetToken("a", token_), kOk);
  EXPECT_EQ(token_.get_int32(1), 55);
}

// The reply announces two tokens and holds one.
TEST_F(TokenCache, DropsAReplyThatItCannotReadWithTheRestOfItsTaskButKeepsTheScene) {
  const std::string cut = kiv_test::Writer().Varint(2).Map({{1, "cut"}});
  Init({{"a", 0}});
  Reply(200, cut);
  EXPECT_TRUE(waiting_.empty()) << "the scene of the caller is not asked for";
  EXPECT_FALSE(outcome_);
  // Finds no token but still asks for some, which is the request answered next.
  EXPECT_EQ(cache_.GetToken(kDefaultVltScene, token_), kNoToken);

  EXPECT_EQ(Answer(200, 20), "kiv_default_chatroom/0");
  // The second of these calls finds 19 tokens and asks for a refill. The unreadable answer to it
  // costs nothing: token 2 is next.
  for (int taken = 0; taken < 2; ++taken) cache_.GetToken(kDefaultVltScene, token_);
  EXPECT_EQ(Reply(200, cut), "kiv_default_chatroom/0");
  ASSERT_EQ(cache_.GetToken(kDefaultVltScene, token_), kOk);
  EXPECT_EQ(token_.get_int32(1), 2);
  EXPECT_EQ(waiting_.size(), 1u) << "the next call asks again";
}

TEST_F(TokenCache, HoldsTenScenesBesideTheDefaultHoweverManyCachesThereAre) {
  // Exists only to show that the limit holds for each cache and is not shared.
  const VltTokenCache another_room(*this);
  VltTokenCache::Scenes scenes;
  for (int scene = 0; scene < 11; ++scene) scenes[std::to_string(scene)] = 0;
  Init(scenes);
  // Eleven scenes are refused as a whole, without a single request. With one fewer the same call
  // goes ahead.
  EXPECT_EQ(outcome_.value().code, InitVltCatchParam::Code::kTooManyScenes);
  EXPECT_TRUE(waiting_.empty());

  scenes.erase("0");
  Init(scenes);
  EXPECT_EQ(Answer(200), "1/0");
}

}  // namespace
}  // namespace kiv_chatroom::service
