/*
 * Checks how cores are registered, run, reset, cleaned and destroyed, and how long the facilities
 * they share last. The registry test uses cores that are merely created, while most others drive a
 * TestCore, often against a local server. Work reaches a core's threads through posted tasks, so
 * the tests wait for a queue entry, a settled core or a condition before they look at results. The
 * last test measures the process itself, by its threads and descriptors.
 */
#include <list>
#include <optional>
#include <thread>

#include "core/runtime/streaming_packet_manager.h"
#include "core_basics/global_config.h"
#include "core_basics/url_session_holder.h"
#include "extension/file/app_data.h"
#include "extension/thread/thread_manager.h"
#include "resilix/resilix_environment.h"
#include "tests/core/runtime/test_core.h"
#include "tests/support/process.h"

namespace base::core {
namespace {

using qz_resilix::ResilixEnvironment;
using testing::ElementsAre;

using LifeCycle = CoreTest;

// The core is created but not started, which is enough to occupy an id.
void Register(CoreLine line, CoreId id) {
  RegisterKivCore(line, id, CreateKivCore(line, id, "unstarted", {}));
}

// Starts from an empty registry whose cursor is at 1, and leaves one behind.
class CoreRegistry : public testing::Test {
 protected:
  CoreRegistry() { ResetCoreRegistryForTesting(); }
  ~CoreRegistry() override { ResetCoreRegistryForTesting(); }
};

TEST_F(CoreRegistry, RoomIdsAreHandedOutFromACursorUntilAllAreTaken) {
  Register(CoreLine::kRoom, 1);
  Register(CoreLine::kRoom, 2);
  Register(CoreLine::kInstance, 3);
  // Instance core 3 does not use up room id 3. Asking does not reserve the id either: the loop
  // below gets 3 once more, as nothing was registered under it.
  EXPECT_EQ(AllocateCoreID(), 3u);
  // Id 1 is free from here on, but the cursor has moved past it. It is handed out only after the
  // ids up to the maximum are taken and the search starts over.
  RemoveKivCore(CoreLine::kRoom, 1);
  for (CoreId id = 3; id <= kMaxRoomCores; ++id) {
    ASSERT_EQ(AllocateCoreID(), id);
    Register(CoreLine::kRoom, id);
  }
  EXPECT_EQ(AllocateCoreID(), 1u);
  Register(CoreLine::kRoom, 1);
  // Zero is the answer when no id is left, so it cannot serve as a room id.
  EXPECT_EQ(AllocateCoreID(), 0u);
}

TEST_F(LifeCycle, TheTwoLinesShareNeitherRegistryEntriesNorThreadNumbers) {
  // A room core's thread number is its id times 1000 plus 2, as 7 gives 7002. Instance core 122
  // would get 122002 by that rule and clash with this thread, so its line must number differently.
  const auto global_thread = kbase::CreateFrameworkThread(122002, "global");
  global_thread->Start();
  // 65537 is 65536 + 1, so an id cut to 16 bits anywhere would be mistaken for instance core 1.
  const std::pair<CoreLine, CoreId> names[] = {{CoreLine::kRoom, 1},
                                               {CoreLine::kInstance, 1},
                                               {CoreLine::kInstance, 122},
                                               {CoreLine::kInstance, 65537}};
  // A list builds each core in place and does not move it when more are added.
  std::list<TestCore> cores;
  for (const auto& [line, id] : names) RegisterKivCore(line, id, cores.emplace_back(id, line).core);

  for (const auto& [line, id] : names) {
    const auto core = GetKivCore(line, id);
    EXPECT_EQ(std::pair(core->GetCoreLine(), core->GetCoreId()), std::pair(line, id));
    kiv_test::Inbox<bool> reached;
    // The task is addressed by number alone, and the core then tells whether it landed on its own
    // thread. Waiting for the answer also keeps the captured locals alive until the task has used
    // them.
    kbase::ThreadManager::PostTask(CoreThreadNumber(line, id),
                                   [&] { reached.Push(core->IsOnCoreThread()); });
    EXPECT_TRUE(reached.Pop());
  }
  static_assert(CoreThreadNumber(CoreLine::kRoom, 7) == 7002);
}

TEST_F(LifeCycle, TheFirstServiceOfAnIdStaysAndOutlivesItsRemovalWhileInUse) {
  TestCore core;
  auto first = std::make_shared<RecordingService>(4);
  const auto second = std::make_shared<RecordingService>(4);
  EXPECT_TRUE(core->RegisterService(first));
  // The call succeeds although the second service is not taken. It is uninitialised at once and
  // gets no OnUnload, having never been in use.
  EXPECT_TRUE(core->RegisterService(second));
  EXPECT_THAT(second->calls.Drain(), ElementsAre("Uninit"));

  const auto in_use = std::static_pointer_cast<RecordingService>(core->GetService(4));
  // The exchange gives up the test's own pointer, so after the removal `in_use` is what keeps the
  // service alive.
  EXPECT_EQ(in_use, std::exchange(first, nullptr));
  core->UnregisterService(4);
  EXPECT_EQ(core->GetService(4), nullptr);
  EXPECT_THAT(in_use->calls.Drain(), ElementsAre("OnUnload", "Uninit"));
}

TEST_F(LifeCycle, CleanRunsWhatIsQueuedThenLetsGoOfEverything) {
  std::weak_ptr<IKivCore> weak;
  {
    TestCore core(3, CoreLine::kInstance, WithMiscThread());
    weak = core.core;
    const auto link = core.LogIn(server);
    core.Ask(kAsk);
    // The hook holds the core that holds the hook. Unless Clean drops it, this cycle keeps the
    // core alive and the check for an expired pointer at the end fails.
    core->SetBeforeDispatchHook([cycle = core.core](const auto&, const auto&) {});
    bool ran = false;
    // The tasks take two hops, from the misc thread to the core thread. Clean may begin before the
    // first hop, so it has to finish the misc thread's queue before it closes the core thread's.
    kbase::ThreadManager::PostTask(CoreThreadNumber(CoreLine::kInstance, 3, CoreThread::kMisc),
                                   [&] {
                                     // The thrown 1 turns up as the error code in the log, and the
                                     // task queued after it must still run.
                                     core->PostTask([] { throw 1; });
                                     core->PostTask([&] { ran = true; });
                                   });

    core->Clean();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.Has("errcode: 1, error msg: Task Run exception, runtime error"));
    EXPECT_TRUE(core->IsThreadStopped());
    EXPECT_FALSE(core->PostTask([] {}));
    EXPECT_TRUE(link->WaitClosed());
    EXPECT_THAT(core.room->calls.Drain(), ElementsAre("OnUnload", "Uninit"));
    // The request left unanswered ends without an outcome, and the owner is not told of a
    // disconnect it caused itself.
    EXPECT_TRUE(core.room->outcomes.empty());
    EXPECT_TRUE(core.disconnects.empty());
    // Asking a cleaned core for a link service must do no harm, nor leave a reference behind that
    // would keep the core alive.
    core->CreateLinkService(kiv_test::kLinkService, kRoomService, kLinkTcp);
  }
  EXPECT_TRUE(weak.expired());
}

TEST_F(LifeCycle, ResetForgetsTheLoginButKeepsTheThread) {
  CoreOwnerCallbacks callbacks;
  int link_thread_starts = 0;
  // Thread 77 stands for a helper that the owner adds with the link's threads. Whether a task can
  // be posted to it shows if those threads are there.
  callbacks.on_link_threads = [&](auto, CoreThreadList& threads) {
    ++link_thread_starts;
    threads.push_back(kbase::CreateFrameworkThread(77, "link helper"));
  };
  TestCore core(1, CoreLine::kRoom, callbacks);
  const auto link = core.LogIn(server);
  core.Ask(kAsk);
  core->SetTraceId("trace");
  core->SetFiveStringRecord({.texts = {"kept"}});

  // This reset runs on the core thread itself, so that thread has to survive it; Settle then waits
  // until it is through.
  core->PostTask([&] { core->Reset(/*keep=*/true); });
  core.Settle();
  EXPECT_TRUE(link->WaitClosed());
  EXPECT_EQ(core->GetService(kRoomService), nullptr);
  EXPECT_EQ(core->GetLoginStatus(), login_status::kLoggedOut);
  EXPECT_EQ(core->GetPacketSerial(), 0);
  EXPECT_EQ(core->GetTraceId(), "");
  EXPECT_EQ(core->GetUid(), "alice");
  EXPECT_EQ(core->GetFiveStringRecord().texts[0], "kept");
  // The helper thread ended with the link, and a reset with `keep` set starts no new one.
  EXPECT_FALSE(kbase::ThreadManager::PostTask(77, [] {}));

  // Without `keep` the five-string record goes too, and the callback has run a second time, so
  // number 77 takes tasks again.
  core->Reset(/*keep=*/false);
  EXPECT_EQ(core->GetFiveStringRecord().texts[0], "");
  EXPECT_EQ(link_thread_starts, 2);
  EXPECT_TRUE(kbase::ThreadManager::PostTask(77, [] {}));

  // The first reset removed the room's service, so it must be registered again before the next
  // login.
  core->RegisterService(core.room);
  core.LogIn(server);
  // A request surviving from before the reset would get its outcome in this check.
  core.AwaitTimeoutCheck();
  EXPECT_TRUE(core.room->outcomes.empty()) << "The request of the room that was left";
}

// Three threads each create and destroy eight cores, 24 in all, while the server floods every
// login with up to 2000 pushes, half of them compressed. Nothing is compared; the test passes if
// it comes to its end.
TEST_F(LifeCycle, CoresComeAndGoWhilePacketsArrive) {
  server.On(kRoomService, kLogin, [](const kiv_test::Request& login) {
    login.Reply(200);
    for (int i = 0; i < 2000 && !login.link->closed(); ++i) {
      login.link->Send({.service = kRoomService, .command = kPush, .compressed = i % 2 == 0});
    }
  });
  std::vector<std::jthread> owners;
  for (CoreId id = 1; id <= 3; ++id) {
    owners.emplace_back([&, id] {
      for (int round = 0; round < 8; ++round) {
        TestCore core(id, CoreLine::kInstance, WithMiscThread());
        core->SetAppToken("key", /*clean=*/false);
        core.Connect(server.port());
        core.Ask(kLogin);
        // Waiting for one packet makes sure that the teardown falls into the stream of pushes and
        // not before it.
        core.room->packets.Pop();
        // In rounds 0, 2, 4 and 6 the reset may still be queued or running when the core is
        // destroyed at the end of the round.
        if (round % 2 == 0) core->PostTask([&] { core->Reset(/*keep=*/true); });
      }
    });
  }
}

TEST_F(LifeCycle, ReportsMemoryAgainAndAgain) {
  // The interval is set before the core exists, so that its first report already follows it.
  SetCoreTimingsForTesting({.memory_report_ms = 5});
  TestCore core;
  ASSERT_TRUE(kiv_test::WaitUntil([&] {
    const std::string text = log.text();
    // The first and last places differ only if the mark occurs at least twice; with none, both
    // searches give the same "not found" value.
    return text.find("[MEM]") != text.rfind("[MEM]");
  }));
  EXPECT_THAT(log.text(), testing::ContainsRegex(
                              "\\[MEM\\] Priv size: [0-9]+\\.[0-9]{2}M Shared size: [0-9.]+M "
                              "System memory total: [0-9.]+G System memory free: [0-9.]+G"));
}

TEST_F(LifeCycle, TheUsersDirectoryIsNamedAfterTheUser) {
  TestCore core;
  core->SetAppDataPath("/data/app");
  // The path was set without a closing slash and gets one; the second path below has one and must
  // not get another.
  EXPECT_EQ(core->GetUserDirectory(), "/data/app/" + kiv_test::HexDigest("MD5", "alice") + "/");
  // The largest value shows that the number is written as unsigned, since a signed conversion
  // would give -1.
  core->SetUidNumber(UINT64_MAX);
  EXPECT_EQ(core->GetUid(), "18446744073709551615");
  core->ClearUid();
  core->SetAppDataPath("/data/app/");
  EXPECT_EQ(core->GetUserDirectory(), "/data/app/anonymity/");
}

TEST_F(LifeCycle, TheHighAvailabilityObjectSetsTheRetryLimitAndGoesWithTheCore) {
  ResilixEnvironment::StartResilixEnvironment({}, {});
  const uint32_t id = ResilixEnvironment::CreateResilixObject({true, {"a:1", "b:1"}})->GetId();
  TestCore core;
  core->SetResilixObjectId(id);
  core->SetAppToken("key", /*clean=*/false);
  EXPECT_EQ(GlobalConfig::GetInstance()->login_retry_max_times, 3);

  // The test created the object, but the core that was given its id removes it when cleaned.
  core->Clean();
  EXPECT_EQ(ResilixEnvironment::GetResilixObject(id), nullptr);
  ResilixEnvironment::ResetForTesting();
}

TEST_F(LifeCycle, ClearingStreamingPacketsTellsEachMessageOnce) {
  struct Packets : IStreamingPackets {
    void DropPackets() override { ++drops; }
    int drops = 0;
  };
  TestCore core;
  const auto packets = std::make_shared<Packets>();
  core->GetStreamingPacketManager()->Add("id", packets);
  core->ClearStreamingPackets();
  // The first call also forgets the entries, so the second finds none to tell.
  core->ClearStreamingPackets();
  EXPECT_EQ(packets->drops, 1);
}

TEST(SharedFacilities, LastUntilTheirLastUserAndLeaveNothingBehind) {
  const kiv_test::AppDataFolder data;
  const auto run_both_lines = [] {
    // An optional lets the first user leave while the second, declared after it, stays.
    std::optional<SharedFacilities> first(std::in_place);
    const SharedFacilities second;
    EXPECT_EQ(second.transport_start_result(), 0);
    const std::weak_ptr<GlobalConfig> config = GlobalConfig::GetInstance();
    const auto http = GetURLSessionManager();
    // This core lives for the one statement only, so it comes and goes while the facilities
    // remain.
    TestCore()->SetAppToken("key", /*clean=*/false);

    // From here the second user alone must keep the same configuration and session manager alive.
    first.reset();
    EXPECT_FALSE(config.expired());
    EXPECT_EQ(GetURLSessionManager(), http);
    // Linux cuts thread names to 15 characters, hence the clipped endings.
    EXPECT_THAT(kiv_test::ThreadNames(),
                testing::IsSupersetOf({"global_timer_th", "http_trans_thre", "NetworkChangeOb"}));
    // The weak pointer is handed out before `second` is destroyed, so the caller sees whether the
    // configuration went with its last user.
    return config;
  };

  // With the first event loop libuv opens a pipe that lasts as long as the process, and with the
  // first thread a sanitizer starts one of its own.
  InitURLSessionManager();
  UninitURLSessionManager();
  const size_t descriptors = kiv_test::DescriptorCount();
  const size_t threads = kiv_test::ThreadCount();
  // The second round shows that everything can start again after a complete teardown.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(run_both_lines().expired());
    EXPECT_TRUE(kiv_test::Exists(kbase::GetAppDataPath() + "gray.db"));
    // A thread may take a moment to vanish after its work is done, so the count is waited for.
    // Descriptors are compared after that, when no leftover thread can still hold one.
    EXPECT_TRUE(kiv_test::WaitUntil([&] { return kiv_test::ThreadCount() <= threads; }))
        << testing::PrintToString(kiv_test::ThreadNames());
    EXPECT_EQ(kiv_test::DescriptorCount(), descriptors);
  }
}

}  // namespace
}  // namespace base::core
