#include "kiv_chatroom/kiv_chatroom_lib/chatroom_lib.h"

#include <optional>

#include "base/no_destructor.h"
#include "core/runtime/shared_facilities.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"

namespace kiv_chatroom {
namespace {

std::optional<base::core::SharedFacilities>& Facilities() {
  static base::NoDestructor<std::optional<base::core::SharedFacilities>> share;
  return *share;
}

}  // namespace

void InitChatroomLib() {
  if (const int error = Facilities().emplace().transport_start_result(); error != 0) {
    KLOG_ERR("vuzuRAZ startup failed!!!({0})", error);
  }
  HttpManager::GetInstance()->Init();
}

void CleanupChatroomLib() {
  HttpManager::GetInstance()->Cleanup();
  Facilities().reset();
}

}  // namespace kiv_chatroom
