/*
 * Implements the harness of the core tests: a service that records what it is handed, a core with
 * the steps of an owner, and a fixture that resets process-wide state. Callbacks push into inboxes
 * and the test pops them, so tests wait for events rather than for time to pass. LogIn runs the
 * full sequence of connecting, sending the login, answering it as the server and setting the
 * status.
 */
#include "tests/core/runtime/test_core.h"

#include "core/link/link_service.h"
#include "core_basics/ntp_clock.h"
#include "core_basics/private_server_setting.h"
#include "extension/thread/framework_thread.h"

namespace base::core {

// Copies the body and notes the thread during the call, because the test looks at the delivery
// later and from another thread.
Delivery RecordingService::Record(const LinkFrame& frame, const kbase::Unpack& body) const {
  return {frame, std::string(body.bytes()), GetCore()->IsOnCoreThread()};
}

bool RecordingService::OnPacket(const LinkFrame& frame, const kbase::Unpack& body) {
  packets.Push(Record(frame, body));
  return true;
}

bool RecordingService::OnWaitablePacket(const LinkFrame& frame, const kbase::Unpack& body,
                                        const CoreCallback& /*callback*/) {
  outcomes.Push(Record(frame, body));
  return true;
}

TestCore::TestCore(CoreId id, CoreLine line, CoreOwnerCallbacks callbacks,
                   const CoreStartOptions& options)
    : core(CreateKivCore(line, id, "test core", std::move(callbacks))) {
  core->Init(true, options);
  core->RegisterService(room);
  core->SetUid("alice");
  // This callback and the next capture the TestCore. Its destructor calls Clean while the inboxes
  // they push into still exist.
  core->SetConnectLinkCallback([this](IAsynCallbackParam* record) {
    connects.Push(dynamic_cast<ConnectLinkCoreCallbackParam&>(*record).error_code);
  });
  core->SetDisconnectCallback([this](IAsynCallbackParam* record) {
    // The status is read at the moment of the report, since the owner may change it before the
    // test looks.
    disconnects.Push(dynamic_cast<IAsyncCoreCallbackParam&>(*record).core.lock()->GetLoginStatus());
  });
}

int32_t TestCore::Connect(uint16_t port, uint32_t connection_type) {
  // Clears what an earlier loss left behind; otherwise the loss of the new link would not be
  // reported.
  core->SetDisconnectReported(false);
  core->SetLoginStatus(login_status::kLoggingIn);
  core->CreateLinkService(kiv_test::kLinkService, kRoomService, connection_type);
  core->GetLinkService()->Connect(kIPv4, "0.0.0.0", port, 30000, "");
  return connects.Pop();
}

std::shared_ptr<kiv_test::LinkConnection> TestCore::LogIn(kiv_test::LinkServer& server) {
  EXPECT_EQ(Connect(server.port()), 0);
  Ask(kLogin);
  const kiv_test::Request login = server.Expect(kRoomService, kLogin);
  login.Reply(200);
  EXPECT_EQ(room->outcomes.Pop().frame.result_code, 200u);
  // The outcome is pushed from inside the service's callback, so the core thread may still be busy
  // with the reply when Pop returns.
  Settle();
  core->SetLoginStatus(login_status::kLoggedIn);
  return login.link;
}

uint16_t TestCore::Ask(uint8_t command, uint64_t timeout_ms, const std::string& body) {
  LinkFrame frame(kRoomService, command);
  core->SendWaitablePacket(frame, kbase::Rawmable(body), {}, timeout_ms);
  return frame.serial;
}

// Must not be called on the core thread, which would then wait for a task that only it can run.
void TestCore::Settle() {
  kiv_test::Inbox<bool> done;
  core->PostTask([&] { done.Push(true); });
  done.Pop();
}

// The server leaves this command unanswered, so on a live link the outcome comes from the time-out
// check. The outcomes inbox must be empty beforehand, because Pop takes whatever is first.
void TestCore::AwaitTimeoutCheck() {
  constexpr uint8_t kNeverAnswered = 120;
  Ask(kNeverAnswered, /*timeout_ms=*/1);
  EXPECT_EQ(room->outcomes.Pop().frame.command_id, kNeverAnswered);
  Settle();
}

CoreTest::CoreTest() {
  // The server clock and the registry outlive the shared facilities.
  NTPClock::GetInstance().ResetForTesting();
  ResetCoreRegistryForTesting();
  SetCoreTimingsForTesting({.timeout_check_ms = 10, .resend_ms = 30});
  PrivateServerSetting::GetInstance()->Update([](PrivateServerValues& values) {
    values.enabled = true;
    // The library gets the two parts of the key that the test server uses, without which the two
    // could not talk.
    values.key1 = kiv_test::ServerKey::Default().part_a();
    values.key2 = kiv_test::ServerKey::Default().part_b();
  });
}

CoreOwnerCallbacks WithMiscThread() {
  CoreOwnerCallbacks callbacks;
  callbacks.on_start_threads = [](const std::shared_ptr<IKivCore>& core, CoreThreadList& threads) {
    threads.push_back(kbase::CreateFrameworkThread(
        CoreThreadNumber(core->GetCoreLine(), core->GetCoreId(), CoreThread::kMisc), "test misc"));
  };
  return callbacks;
}

}  // namespace base::core
