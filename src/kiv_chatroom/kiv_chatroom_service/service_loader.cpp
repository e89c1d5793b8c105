/*
 * Makes the three threads that all rooms share, and fits a room's core with its four services.
 * LoadServices finds the core by room id, so CreateCore must have run for that room first.
 */
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"

#include "extension/log/log.h"
#include "extension/thread/framework_thread.h"
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_service.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"
#include "kiv_chatroom/kiv_chatroom_service/notify/notify_service.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "kiv_chatroom/kiv_chatroom_service/user/user_service.h"

namespace kiv_chatroom::service {

void InitGlobalThreads(GlobalThreads& threads) {
  threads.push_back(kbase::CreateFrameworkThread(kMiscThread, "chatroom misc thread (global)"));
  threads.push_back(
      kbase::CreateFrameworkThread(kCallbackThread, "chatroom callback thread (global)"));
  threads.push_back(kbase::CreateFrameworkThread(kCdnThread, "chatroom cdn barrage (global)"));
}

bool LoadServices(int64_t room_id) {
  const auto core = GetCore(room_id);
  if (!core) {
    KLOG_APP("chatroom core is null!");
    return false;
  }
  // The services must be held by shared pointers: RoomService::Post guards its tasks with
  // weak_from_this, which would otherwise be empty, and each posted task would be dropped unrun.
  core->RegisterService(std::make_shared<ChatRoomService>(room_id));
  core->RegisterService(std::make_shared<NotifyService>(room_id));
  core->RegisterService(std::make_shared<UserService>(room_id));
  core->RegisterService(std::make_shared<MiscService>(room_id));
  KLOG_APP("chatroom service loaded!");
  return true;
}

}  // namespace kiv_chatroom::service
