#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core_basics/guarded.h"
#include "kiv/chatroom.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/anonymous_account.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service_interface.h"
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"

namespace Json {
class Value;
}

namespace kiv_chatroom {

struct EnterArguments;

// The answer to a request, as the application gets it.
struct RequestOutcome {
  int64_t room_id = 0;
  int code = 0;
  std::string result;
  uint64_t count = 0;
};
using Completion = std::function<void(const RequestOutcome&)>;

// What stands behind the exported C functions: it reads their JSON, hands the work to the room's
// services, and turns their results into calls of the application, never with a lock held.
// Operations may be called on any thread; a refusal is answered there, anything else on the room's
// core thread, where the On... handlers run too. Never destroyed.
class ChatRoomManager {
 public:
  using Room = service::IChatRoomService;
  using Text = std::string_view;

  static ChatRoomManager& GetInstance();

  // Entering (chatroom_manager_enter.cpp). True when the room has a core afterwards; the caller
  // then starts the login.

  bool Enter(int64_t room_id, Text enter_data, Text enter_info);
  bool EnterWithAnoymity(int64_t room_id, Text login, Text enter_info, Text config);
  bool IndependentEnter(int64_t room_id, Text login, Text config);
  // Drops every room without a word, joins the cores' and the global threads, and then runs
  // `stop_shared`. An enter that finds it under way is refused with (1, 20000).
  void Cleanup(const std::function<void()>& stop_shared);

  // Logging in and leaving (chatroom_manager_login.cpp)

  void StartLogin(int64_t room_id, bool relogin);
  void Exit(int64_t room_id);
  void OnEnterCallback(Room& room, const service::EnterChatRoomParam& progress);
  static void OnExitCallback(Room& room, const service::ExitChatRoomParam& exit);
  static void OnLinkCondition(int64_t room_id, kiv_chatroom_link_condition condition);

  // Asking the application for what a login sends (chatroom_manager_providers.cpp), on the core
  // thread. Each replaces its last argument and answers true when the application gives a text.

  static bool InvokeGetReloginTokenCallback(std::string& token);
  static bool InvokeGetLoginTokenCallback(const std::string& app_key, const std::string& account,
                                          std::string& token);
  static bool InvokeGetLoginExtensionCallback(const std::string& app_key,
                                              const std::string& account, std::string& extension);

  // Messages (chatroom_manager_messages.cpp)

  static void SendMsg(int64_t room_id, const std::string& message_json);
  static void SetMsgsBatchReport(bool enabled);
  static void OnSendMsgAckCallback(Room& room, const service::SendChatRoomMsgAckParam& ack);
  static void OnReceiveMsgCallback(Room& room, const service::ReceiveChatRoomMsgParam& received);
  static void OnReceiveMsgsCallback(const service::ReceiveChatRoomMsgsParam& batch);
  static void OnTagsChangedCallback(const service::ReceiveChatRoomTagsChangedParam& change);

  // Requests (chatroom_manager_requests.cpp)

  static void GetInfo(int64_t room_id, Completion done);
  static void UpdateRoomInfo(int64_t room_id, Text room_info, service::Notification notification,
                             Text options, Completion done);
  static void GetMsgHistoryOnline(int64_t room_id, Text query, Completion done);
  static void GetMsgHistoryByTagsOnline(int64_t room_id, Text query, Completion done);

  static void GetMembersOnline(int64_t room_id, Text query, Completion done);
  static void GetMembersByTagOnline(int64_t room_id, Text query, Completion done);
  static void GetMembersByIdsOnline(int64_t room_id, Text accounts, Completion done);
  static void QueryMembersCountByTag(int64_t room_id, std::string query, Completion done);
  static void SetMemberAttribute(int64_t room_id, Text attribute, Completion done);
  static void KickMember(int64_t room_id, service::ChatRoomKickMemberRequest kick, Completion done);
  static void TempMuteMember(int64_t room_id, service::ChatRoomTempMuteRequest mute,
                             Completion done);
  static void TempMuteMemberByTag(int64_t room_id, service::ChatRoomTempMuteByTagRequest mute,
                                  Completion done);
  static void UpdateMyRole(int64_t room_id, Text member, service::Notification notification,
                           Text options, Completion done);
  static void UpdateTags(int64_t room_id, service::UpdateTagsParam tags, Completion done);
  void UpdateLocation(int64_t room_id, service::UpdateLocationParam location, Completion done);

  static void QueueOffer(int64_t room_id, std::string key, std::string value, Text options,
                         Completion done);
  static void QueuePoll(int64_t room_id, std::string key, Completion done);
  static void QueueHeader(int64_t room_id, Completion done);
  static void QueueList(int64_t room_id, Completion done);
  static void QueueDrop(int64_t room_id, Completion done);
  static void QueueBatchUpdate(int64_t room_id, Text elements, service::Notification notification,
                               Completion done);

  // Empty when the room is not entered.
  static std::string QueryRobotByAccid(int64_t room_id, const std::string& account);

 private:
  // Runs `enter` under the lock, unless the room has a core or the library is being cleaned up;
  // the latter is answered here.
  bool EnterOnce(int64_t room_id, const std::function<bool()>& enter);
  void BeginEnter(int64_t room_id, const EnterArguments& arguments);
  bool EnterWithoutEnterData(int64_t room_id, EnterArguments& arguments, Text config,
                             bool random_account = false);

  // The room's core, once any enter that is setting it up has finished.
  std::shared_ptr<base::core::IKivCore> GetEnteredCore(int64_t room_id);
  Json::Value OnLoggedIn(const std::shared_ptr<base::core::IKivCore>& core,
                         const service::EnterChatRoomParam& login);
  static void OnLinkFailed(int64_t room_id, base::core::IKivCore& core);
  void OnLoginFailed(Room& room, base::core::IKivCore& core, int code);
  bool CountLoginTimeout(int64_t room_id);

  // Held around a whole enter. Recursive, because log lines reach the application under it.
  std::recursive_mutex enter_mutex_;
  service::GlobalThreads global_threads_;  // Empty until the first enter.
  ChatroomAnoymityAccIDCreator anonymous_accounts_;
  bool cleaning_up_ = false;

  base::core::Guarded<std::map<int64_t, int>> login_timeouts_;    // In a row, by room.
  base::core::Guarded<std::optional<int64_t>> last_location_ms_;  // Of any room.
};

// The chat-room service of a room that is logged in, or the code that says why there is none.
struct RoomLookup {
  std::shared_ptr<service::IChatRoomService> service;
  int code = 0;
};
RoomLookup GetCoreAndChatRoomService(int64_t room_id);

}  // namespace kiv_chatroom
