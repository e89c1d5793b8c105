#include "kiv_chatroom/kiv_chatroom_lib/chatroom/room_loader.h"

#include <functional>

#include "extension/file/app_data.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/trigger_for_check_network.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"

namespace kiv_chatroom {
namespace {

// An idle link is the best moment to time a round trip. Answers whether the heartbeat may go.
bool FetchServerTimeHook(int64_t room_id) {
  const auto core = service::GetCore(room_id);
  if (const auto misc = service::GetService<service::IMiscService>(core)) {
    misc->FetchServerTimeIfWanted();
  }
  return core != nullptr;
}

// Both providers are asked, and the second one's answer wins.
void ProvideLoginToken(const std::string& app_key, const std::string& account, std::string& token) {
  ChatRoomManager::InvokeGetReloginTokenCallback(token);
  ChatRoomManager::InvokeGetLoginTokenCallback(app_key, account, token);
}

// The service holds its callbacks, so they may refer to it. Ping time-outs need none: the link
// gives itself up after the last.
void ConnectToManager(service::IChatRoomService& room) {
  using Manager = ChatRoomManager;
  room.SetExitCallback(std::bind_front(Manager::OnExitCallback, std::ref(room)));
  room.SetEnterCallback(
      std::bind_front(&Manager::OnEnterCallback, &Manager::GetInstance(), std::ref(room)));
  room.SetSendMsgAckCallback(std::bind_front(Manager::OnSendMsgAckCallback, std::ref(room)));
  room.SetReceiveMsgCallback(std::bind_front(Manager::OnReceiveMsgCallback, std::ref(room)));
  room.SetReceiveMsgsCallback(Manager::OnReceiveMsgsCallback);
  room.SetTagsChangedCallback(Manager::OnTagsChangedCallback);
  room.SetLoginProviders(ProvideLoginToken, Manager::InvokeGetLoginExtensionCallback);
}

}  // namespace

bool CreateRoomCore(int64_t room_id, const std::string& app_key) {
  if (service::GetCore(room_id)) return true;
  const auto core = service::CreateCore(room_id);
  if (!core) return false;
  core->SetAppToken(app_key, /*clean=*/false);
  core->SetHeartbeatPermission([room_id] { return FetchServerTimeHook(room_id); });
  return true;
}

void LoadRoomServices(int64_t room_id) {
  const auto core = service::GetCore(room_id);
  if (!core) {
    KLOG_ERR("Load Kiv Chatroom({0}) PreLogin Services Error", room_id);
    return;
  }
  core->SetDisconnectCallback(std::bind_front(&TriggerForCheckNetwork::OnCoreEvent,
                                              &TriggerForCheckNetwork::GetInstance()));
  if (const std::string folder = kbase::GetAppDataPath(); !folder.empty()) {
    core->SetAppDataPath(folder);
  } else {
    KLOG_ERR("Load Kiv Load Chatroom({0}): Can't get app data directory!!!", room_id);
  }

  service::LoadServices(room_id);
  if (const auto room = service::GetService<service::IChatRoomService>(core)) {
    ConnectToManager(*room);
  } else {
    KLOG_ERR("Load Kiv Load Chatroom({0}) Services Error", room_id);
  }
}

}  // namespace kiv_chatroom
