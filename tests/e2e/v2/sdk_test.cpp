/*
 * Takes the SDK through its life: init, instances created and destroyed, uninit, and a process
 * that ends without it. The V2SdkTest cases call Init() themselves, so they can change `option`
 * first; the V2Test cases create instances straight away. An Instance joins a client with an inbox
 * of its events, and the tests compare that inbox, error codes, the log and thread names with what
 * should be there. Uninit also resets what the instances share, such as the id counter, so Init()
 * may follow it again.
 */
#include <cstdlib>

#include "tests/e2e/v2/fixture.h"
#include "tests/support/process.h"

namespace kiv_test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

TEST_F(V2SdkTest, RefusesBadOptionsAndASecondInit) {
  // The path is spoilt in a copy, because the Init() further down needs `option` intact.
  v2::V2KIVInitOption bad_path = option;
  bad_path.appDataPath = data / "a?b";
  const auto path_error = sdk.init(bad_path);
  EXPECT_EQ(path_error->code, 191004u);
  EXPECT_EQ(Detail(*path_error, "appDataPath"), data / "a?b");
  // The refusal has to come before anything is written, so the data folder is still empty.
  EXPECT_THAT(ListFiles(data.path()), ElementsAre());
  EXPECT_FALSE(sdk.newInstance());

  Init();
  const auto again = sdk.init(option);
  EXPECT_EQ(again->code, 191001u);
  EXPECT_EQ(Detail(*again, "reason"), "already init");
  // The SDK is already initialised, yet the answer is about the empty key: options are checked
  // before the state.
  const auto no_key = sdk.init({});
  EXPECT_EQ(no_key->code, 191004u);
  EXPECT_EQ(Detail(*no_key, "appkey"), "empty");
}

TEST_F(V2SdkTest, KeepsItsFilesDirectlyInTheDataFolder) {
  // The variable must be set before this runs, since a std::string cannot be built from a null
  // pointer.
  const std::string home = std::getenv("XDG_DATA_HOME");
  // Pairs of the configured path and the folder that must result. An absolute path is normalised,
  // a relative one goes below the data home, and an empty one falls back to KIV there.
  const std::pair<std::string, std::string> kCases[] = {
      {data / "deep/./er/", data / "deep/er"}, {"one/two", home + "/one/two"}, {"", home + "/KIV"}};
  for (const auto& [path, folder] : kCases) {
    SCOPED_TRACE(path);
    // Planted before Init() under a name with an old date, so that starting has an outdated log to
    // remove. Its content must not turn up in the logs read below.
    WriteFile(folder + "/log/kiv_chatroom_20010101(1).log", "expired");
    option.appDataPath = path;
    Init();
    // Without this the Init() of the next round would be refused as a second one.
    sdk.uninit();
    EXPECT_THAT(ReadFile(folder + "/cacert.pem"), HasSubstr("BEGIN CERTIFICATE"));
    std::string log;
    for (const std::string& file : ListFiles(folder + "/log")) log += ReadFile(file);
    EXPECT_THAT(log, HasSubstr("kiv sdk version: 10.10.0.4946"));
    EXPECT_THAT(log, Not(HasSubstr("expired")));
  }
}

TEST_F(V2SdkTest, CountsInstancesFromZeroAndLeavesNoThread) {
  // Taken before the first Init(), so that whatever exceeds this list later belongs to the SDK.
  const std::vector<pid_t> threads = ThreadIds();
  // The second round expects ids 0 and 1 again, which shows that uninit() restarts the count.
  for (int round = 0; round < 2; ++round) {
    Init();
    Instance first, second;
    EXPECT_EQ(first.client->getInstanceId(), 0u);
    EXPECT_EQ(second.client->getInstanceId(), 1u);
    EXPECT_THAT(ThreadNames(), Contains("chatroom_core_1"));
    EXPECT_EQ(sdk.getInstance(1), second.client);

    sdk.destroyInstance(0);
    // No instance has the id 7; destroying it must leave the second one alone.
    sdk.destroyInstance(7);
    EXPECT_FALSE(sdk.getInstance(0));
    {
      const auto list = sdk.getInstanceList();
      EXPECT_EQ(list.size(), 1u);
      EXPECT_EQ(list.capacity(), 1u) << "every element of the capacity is made";
    }
    sdk.destroyAll();
    EXPECT_TRUE(sdk.getInstanceList().empty());

    Instance third;
    // Ids are not reused while the SDK stays initialised: 0 and 1 are gone, and the next is still
    // 2.
    EXPECT_EQ(third.client->getInstanceId(), 2u);
    third.Enter(Params());
    // The client is still in its room here, so uninit() has to leave it: the events end with
    // "exited" and the server gets the exit command.
    sdk.uninit();
    EXPECT_THAT(third.events.Drain(), ElementsAre("0", "6", "exited"));
    server.Expect(kV2RoomService, room_command::kExit);
    // Polled, as a thread may take a moment to disappear after uninit() has returned.
    EXPECT_TRUE(WaitUntil([&] { return ThreadsBeyond(threads).empty(); }))
        << testing::PrintToString(ThreadsBeyond(threads));
  }
}

TEST_F(V2Test, AClientThatOutlivesItsInstanceIsHarmless) {
  Instance old;
  old.Enter(Params());
  // The listener holds both this marker and the client that holds the listener, a cycle that ends
  // when the instance drops its listeners. The count is 2 while the listener lives and 1
  // afterwards, although the test still holds the client.
  const auto held_by_listener = std::make_shared<int>();
  old.client->addChatroomClientListener({{}, [client = old.client, held_by_listener] {}, {}, {}});
  sdk.uninit();
  EXPECT_EQ(held_by_listener.use_count(), 1);

  // This one has the same id and thread numbers, and must not be disturbed.
  Init();
  Instance successor;
  successor.Enter(Params());
  // Discards what the old instance reported up to its end, so that the next Drain() shows the new
  // attempt alone.
  old.events.Drain();

  old.StartEnter(Params());
  EXPECT_THAT(old.events.Drain(), ElementsAre("failure:190002"));
  // The failure is reported on the calling thread instead of on a thread of the ended instance.
  EXPECT_THAT(old.event_threads(), Contains(std::this_thread::get_id()));
  EXPECT_EQ(old.client->updateAppKey("other")->code, 190002u);
  EXPECT_EQ(old.client->getChatroomInfo().roomId, "");
  old.client->exit();

  // A message that still arrives, with no further event, shows that the calls on the old client,
  // exit() included, did not reach its successor.
  server.PushMessage(kRoomNumber, PushedText("m", "still here"));
  EXPECT_EQ(successor.messages.Pop().text, "still here");
  EXPECT_THAT(successor.events.Drain(), ElementsAre());
}

// What is handed to a destroyed instance would otherwise keep it, and whatever holds it, for ever.
TEST_F(V2Test, WhatADestroyedInstanceIsGivenIsLetGo) {
  using Client = kstd::shared_ptr<v2::V2KIVChatroomClient>;
  // Holds the client and the marker as members, as the listeners below do by capture, so
  // registering it can close the same cycle.
  struct HeldParser : v2::V2KIVMessageCustomAttachmentParser {
    HeldParser(Client client, std::shared_ptr<int> marker)
        : client(std::move(client)), marker(std::move(marker)) {}
    kstd::shared_ptr<v2::V2KIVMessageAttachment> parse(int32_t, const kstd::string&) override {
      return nullptr;
    }
    Client client;
    std::shared_ptr<int> marker;
  };
  // The lambdas capture nothing themselves and so convert to plain function pointers; client and
  // marker come in as arguments.
  const std::pair<const char*, void (*)(const Client&, const std::shared_ptr<int>&)> kGifts[] = {
      {"client listener",
       [](const Client& client, const std::shared_ptr<int>& marker) {
         client->addChatroomClientListener({{}, [client, marker] {}, {}, {}});
       }},
      {"room listener",
       [](const Client& client, const std::shared_ptr<int>& marker) {
         client->getChatroomService()->addChatroomListener(
             {[client, marker](const kstd::vector<v2::V2KIVChatroomMessage>&) {}});
       }},
      {"queue listener",
       [](const Client& client, const std::shared_ptr<int>& marker) {
         client->getChatroomQueueService()->addQueueListener(
             {[client, marker](const v2::V2KIVChatroomQueueElement&) {}});
       }},
      {"parser",
       [](const Client& client, const std::shared_ptr<int>& marker) {
         client->getChatroomService()->registerCustomAttachmentParser(
             kstd::make_shared<HeldParser>(client, marker));
       }},
  };
  for (const auto& [name, give] : kGifts) {
    SCOPED_TRACE(name);
    Client client = sdk.newInstance();
    // Destroyed before the gift is made, so the clean-up at destruction cannot release it. The
    // registering call itself must let go.
    sdk.destroyInstance(client->getInstanceId());
    const auto marker = std::make_shared<int>();
    give(client, marker);
    // Drops the test's own client. If the gift had been kept, it would still hold the marker and
    // the count would be 2.
    client = nullptr;
    EXPECT_EQ(marker.use_count(), 1);
  }
}

TEST_F(V2Test, IgnoresDestructionFromTheInstancesOwnCallback) {
  Instance alice;
  alice.client->addChatroomClientListener({{},
                                           [this] {
                                             // Obeying either call would destroy the instance
                                             // whose callback is still running. That
                                             // getInstance(0) finds it afterwards shows that both
                                             // were ignored.
                                             sdk.destroyInstance(0);
                                             sdk.uninit();
                                           },
                                           {},
                                           {}});
  alice.Enter(Params());
  EXPECT_EQ(sdk.getInstance(0), alice.client);
}

TEST_F(V2Test, DestroysInstancesAtAnyPointOfTheirLogin) {
  for (int delay = 0; delay < 40; ++delay) {
    Instance alice;
    alice.StartEnter(Params());
    // The pause grows with the square, from 0 to 39 * 39 * 10 = 15210 microseconds, so the tries
    // lie closest together at the start of the login. The round then ends with alice going out of
    // scope.
    std::this_thread::sleep_for(std::chrono::microseconds(delay * delay * 10));
  }
  EXPECT_TRUE(WaitUntil([&] { return server.open_links().empty(); }));
}

TEST_F(V2Test, ChangesTheAppKeyOnlyOutsideARoom) {
  Instance alice;
  EXPECT_EQ(alice.client->updateAppKey("")->code, 191004u);
  EXPECT_FALSE(alice.client->updateAppKey("second-key"));
  alice.Enter(Params());
  // The login packet carries the key, so this proves that the change took effect and was not
  // merely accepted.
  EXPECT_EQ(ReadLogin(ExpectEnter()).login.at(login_tag::kAppKey), "second-key");
  EXPECT_EQ(Detail(*alice.client->updateAppKey("third-key"), "status"),
            "chatroom is not exited or disconnected");
}

TEST_F(V2SdkTest, WritesNoSecretToTheLog) {
  // The planted values share the prefix "secret-", so one search further down covers them
  // together.
  option.databaseOption.encryptionKey = "secret-database";
  server.SetDeliveryInfo({{6, "secret-delivery"}});
  Init();
  Instance alice;
  ASSERT_FALSE(alice.client->updateAppKey("secret-app-key"));
  auto params = Params();
  params.loginOption.authType = v2::V2KIV_LOGIN_AUTH_TYPE_LOGIN_EXTENSION;
  params.loginOption.tokenProvider = [](auto, auto) { return kstd::string("secret-token"); };
  params.loginOption.loginExtensionProvider = [](auto, auto) { return kstd::string("secret-ext"); };
  alice.Enter(params);
  sdk.uninit();

  const std::string log = Log();
  // Shows that the provider's result did pass through the log, masked. Otherwise finding no secret
  // would prove little.
  EXPECT_THAT(log, HasSubstr("loginExtensionProvider get loginExtension: ***"));
  for (const std::string& secret : {std::string("secret-"), std::string(kV2AppKey),
                                    std::string(kV2Token), ServerKey::Default().part_a()}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << log.substr(log.find(secret) - 100, 200);
  }
}

TEST_F(V2SdkTest, TheProcessMayEndWithoutUninit) {
  const auto leave_running = [this] {
    Init();
    Instance alice;
    alice.Enter(Params());
    // std::exit() does not unwind the stack, so alice is not destroyed and the process ends with a
    // client still in its room. It runs in the child process of EXPECT_EXIT.
    std::exit(0);
  };
  EXPECT_EXIT(leave_running(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kiv_test
