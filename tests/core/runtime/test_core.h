#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/core_registry.h"
#include "core/runtime/core_timings.h"
#include "core/runtime/shared_facilities.h"
#include "core_basics/link_frame.h"
#include "tests/server/link_server.h"
#include "tests/server/protocol.h"
#include "tests/support/app_data_folder.h"
#include "tests/support/log_capture.h"

namespace base::core {

using kiv_test::kRoomService;

inline constexpr uint8_t kLogin = kiv_test::room_command::kEnter;
inline constexpr uint8_t kAsk = kiv_test::room_command::kRoomInfo;
inline constexpr uint8_t kSend = kiv_test::room_command::kSendMessage;
inline constexpr uint8_t kPush = kiv_test::room_command::kMessage;

// What a service was handed.
struct Delivery {
  LinkFrame frame;
  std::string body;
  bool on_core_thread = false;
};

class RecordingService : public IService {
 public:
  using IService::IService;

  bool OnPacket(const LinkFrame& frame, const kbase::Unpack& body) override;
  bool OnWaitablePacket(const LinkFrame& frame, const kbase::Unpack& body,
                        const CoreCallback& callback) override;
  void OnUnload() override { calls.Push("OnUnload"); }
  void Uninit() override { calls.Push("Uninit"); }

  kiv_test::Inbox<Delivery> packets;
  kiv_test::Inbox<Delivery> outcomes;
  kiv_test::Inbox<std::string> calls;

 private:
  Delivery Record(const LinkFrame& frame, const kbase::Unpack& body) const;
};

// A started core with a recording room service, and the few steps of an owner.
class TestCore {
 public:
  explicit TestCore(CoreId id = 1, CoreLine line = CoreLine::kRoom,
                    CoreOwnerCallbacks callbacks = {}, const CoreStartOptions& options = {});
  ~TestCore() { core->Clean(); }

  IKivCore* operator->() const { return core.get(); }

  // Returns the connect-link callback's error code.
  int32_t Connect(uint16_t port, uint32_t connection_type = kLinkTcp);
  // Returns the server's end of the link.
  std::shared_ptr<kiv_test::LinkConnection> LogIn(kiv_test::LinkServer& server);
  // Sends a waiting request of the room service and returns its serial.
  uint16_t Ask(uint8_t command, uint64_t timeout_ms = 0, const std::string& body = {});
  // Returns when the core thread has run all that was posted so far.
  void Settle();
  // Returns when the time-out check has run once more.
  void AwaitTimeoutCheck();

  const std::shared_ptr<IKivCore> core;
  const std::shared_ptr<RecordingService> room = std::make_shared<RecordingService>(kRoomService);
  kiv_test::Inbox<int32_t> connects;
  kiv_test::Inbox<int32_t> disconnects;  // The login status at each.
};

// Shared facilities, short timers, and a server whose key the library knows.
class CoreTest : public testing::Test {
 protected:
  CoreTest();

  kiv_test::AppDataFolder data;
  SharedFacilities facilities;
  kiv_test::LogCapture log;
  kiv_test::LinkServer server;
};

// Gives a core the worker thread of a V2 instance.
CoreOwnerCallbacks WithMiscThread();

}  // namespace base::core
