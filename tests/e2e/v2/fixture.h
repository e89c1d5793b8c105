// An application of the V2 interface and a local server for it to talk to.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kiv/v2/chatroom.h"
#include "tests/server/chat_service.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace kstd {
inline void PrintTo(const string& text, std::ostream* out) { *out << '"' << text.view() << '"'; }
}  // namespace kstd

namespace kiv_test {

inline constexpr uint64_t kRoomNumber = 42;
inline constexpr char kRoomId[] = "42";
inline constexpr char kV2AppKey[] = "app-key-8d21c";
inline constexpr char kV2Token[] = "token-37be0";

// Longer than the wait before a first relogin: for showing that none comes.
inline constexpr std::chrono::milliseconds kPastFirstRelogin{1500};

// The error's detail of that name, or "<none>".
inline std::string Detail(const v2::V2KIVError& error, const char* name) {
  const auto found = error.detail.find(name);
  return found == error.detail.end() ? "<none>" : found->second.c_str();
}

inline v2::V2KIVChatroomLinkProvider ProvideLinks(const std::vector<std::string>& addresses) {
  return [addresses](const kstd::string&, const kstd::string&) {
    kstd::vector<kstd::string> links;
    for (const std::string& address : addresses) links.push_back(address);
    return links;
  };
}

// What the service pushes for a text of bob's. `changes` are laid over it.
inline Tags PushedText(const std::string& client_id, const std::string& text, Tags changes = {}) {
  changes.merge(Tags{{message_tag::kClientId, client_id},
                     {message_tag::kType, "0"},
                     {message_tag::kAttachment, text},
                     {message_tag::kSender, "bob"},
                     {message_tag::kRoomId, kRoomId}});
  return changes;
}

// A client instance whose login and received messages lead into inboxes.
class Instance {
 public:
  Instance() : client(v2::chatroomSdk().newInstance()) {
    if (!client) throw std::runtime_error("There is no new instance");
    v2::V2KIVChatroomClientListener listener;
    listener.onChatroomStatus = [this](uint32_t status, const auto& error) {
      Note(std::to_string(status) + Suffix(error));
    };
    listener.onChatroomEntered = [this] { Note("entered"); };
    listener.onChatroomExited = [this](const auto& error) { Note("exited" + Suffix(error)); };
    listener.onChatroomKicked = [this](const v2::V2KIVChatroomKickedInfo& info) {
      Note("kicked:" + std::to_string(info.kickedReason) + ":" + info.serverExtension.c_str());
    };
    client->addChatroomClientListener(listener);

    v2::V2KIVChatroomListener receiver;
    receiver.onReceiveMessages = [this](const kstd::vector<v2::V2KIVChatroomMessage>& batch) {
      for (const auto& message : batch) messages.Push(message);
    };
    room().addChatroomListener(receiver);
  }

  // Does nothing to a later instance that has the same id.
  ~Instance() {
    const uint32_t id = client->getInstanceId();
    if (v2::chatroomSdk().getInstance(id) == client) v2::chatroomSdk().destroyInstance(id);
  }

  v2::V2KIVChatroomService& room() const { return *client->getChatroomService(); }
  v2::V2KIVChatroomQueueService& queue() const { return *client->getChatroomQueueService(); }
  v2::V2KIVStorageService& storage() const { return *client->getStorageService(); }

  void StartEnter(const v2::V2KIVChatroomEnterParams& params, const char* room_id = kRoomId) {
    client->enter(
        room_id, params,
        [this, name = std::string(room_id)](const v2::V2KIVChatroomEnterResult& result) {
          results.Push(result);
          Note("success:" + name);
        },
        [this](const v2::V2KIVError& error) {
          errors.Push(error);
          Note("failure:" + std::to_string(error.code));
        });
  }

  // Enters, and takes the login's events out of the inbox.
  v2::V2KIVChatroomEnterResult Enter(const v2::V2KIVChatroomEnterParams& params,
                                     const char* room_id = kRoomId) {
    StartEnter(params, room_id);
    EventsUntil("success");
    return results.Pop();
  }

  // Takes the events up to the first that begins with `last`, and joins them as in
  // "2 3 4 0:102302 failure:102302 6:102302", where a number is a status with its error.
  std::string EventsUntil(const std::string& last) {
    std::string story;
    for (std::string event; !event.starts_with(last); story += " " + event) {
      try {
        event = events.Pop();
      } catch (const std::runtime_error&) {
        throw std::runtime_error("No \"" + last + "\" after:" + story);
      }
    }
    return story.substr(1);
  }

  // The threads on which those events came.
  std::set<std::thread::id> event_threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

  const kstd::shared_ptr<v2::V2KIVChatroomClient> client;
  Inbox<std::string> events;
  Inbox<v2::V2KIVChatroomEnterResult> results;
  Inbox<v2::V2KIVError> errors;
  Inbox<v2::V2KIVChatroomMessage> messages;

 private:
  static std::string Suffix(const kstd::optional<v2::V2KIVError>& error) {
    return error ? ":" + std::to_string(error->code) : "";
  }

  void Note(std::string event) {
    {
      std::lock_guard lock(mutex_);
      threads_.insert(std::this_thread::get_id());
    }
    events.Push(std::move(event));
  }

  mutable std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

// A server that announces no changes until it is told to, and an option that reaches it. The
// library is not initialised yet.
class V2SdkTest : public testing::Test {
 protected:
  V2SdkTest() {
    server.SetNotifications(false);
    option.appkey = kV2AppKey;
    option.appDataPath = data.path();
    option.basicOption.sdkLogLevel = 6;
    option.basicOption.logCallback = [log = log_](const kstd::string& line) {
      std::lock_guard lock(log->mutex);
      log->text += line.view();
    };
    // A loaded machine must not run into it.
    option.linkOption.linkTimeout = 30000;
    auto& deployment = option.privateServerOption.emplace();
    deployment.asymmetricEncryptionKeyA = ServerKey::Default().part_a();
    deployment.asymmetricEncryptionKeyB = ServerKey::Default().part_b();
    deployment.asymmetricEncryptionKeyVersion = 1;
  }
  ~V2SdkTest() override { sdk.uninit(); }

  void Init() {
    if (const auto error = sdk.init(option)) throw std::runtime_error(error->desc.c_str());
  }

  v2::V2KIVChatroomEnterParams Params(const char* account = "alice") const {
    v2::V2KIVChatroomEnterParams params;
    params.accountId = account;
    params.token = kV2Token;
    params.linkProvider = ProvideLinks({server.address()});
    return params;
  }

  Request ExpectEnter() { return server.Expect(kV2RoomService, room_command::kEnter); }

  std::string Log() const {
    std::lock_guard lock(log_->mutex);
    return log_->text;
  }
  [[nodiscard]] bool WaitForLog(const std::string& text) const {
    return WaitUntil([&] { return Log().find(text) != std::string::npos; });
  }

  v2::internal::V2KIVChatroomSdkExport& sdk = v2::chatroomSdk();
  ChatService server;
  TempDir data;
  v2::V2KIVInitOption option;

 private:
  struct LogText {
    std::mutex mutex;
    std::string text;
  };
  const std::shared_ptr<LogText> log_ = std::make_shared<LogText>();
};

// The library is initialised. Declare an Instance after whatever its callbacks use.
class V2Test : public V2SdkTest {
 protected:
  V2Test() { Init(); }
};

// Alice is in the room, as its creator, and carries the tag "red".
class V2RoomTest : public V2Test {
 protected:
  void SetUp() override {
    v2::V2KIVChatroomEnterParams params = Params();
    params.tagConfig.tags = {"red"};
    alice.Enter(params);
    link = server.LinkOf(kRoomNumber, "alice");
  }

  // Her last callbacks run before the members of a derived fixture go.
  void TearDown() override { sdk.destroyAll(); }

  void Push(const Tags& message) {
    link->Push(kRoomService, room_command::kMessage, Writer().Map(message));
  }

  // Returns once the application has heard of all that the server has sent so far. Answers the
  // messages among that.
  std::vector<v2::V2KIVChatroomMessage> Settle() {
    const std::string marker = "settle-" + std::to_string(++markers_);
    Push(PushedText(marker, ""));
    std::vector<v2::V2KIVChatroomMessage> before;
    for (auto next = alice.messages.Pop(); next.messageClientId != marker;
         next = alice.messages.Pop()) {
      before.push_back(next);
    }
    return before;
  }

  Instance alice;
  std::shared_ptr<LinkConnection> link;

 private:
  int markers_ = 0;
};

// Holds up a thread of the library until the test opens it, or ends.
class Gate {
 public:
  ~Gate() { Open(); }

  // For the callback that is to wait.
  auto Passage() const {
    return [state = state_] {
      state->reached.Push(true);
      state->opened.Push(state->opened.Pop(4 * kPatience));
    };
  }
  void WaitUntilReached() { state_->reached.Pop(); }
  void Open() { state_->opened.Push(true); }

 private:
  struct State {
    Inbox<bool> reached, opened;
  };
  const std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kiv_test
