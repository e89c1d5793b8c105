#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"

#include "core/basics/url_session_holder.h"
#include "extension/thread/framework_thread.h"

namespace kiv_chatroom {

void HttpManager::Init() {
  Cleanup();
  session_manager_ = base::core::GetURLSessionManager();
  helper_thread_ = std::make_shared<kbase::FrameworkThread>("kiv_http_helper_thread");
  helper_thread_->Start();
}

void HttpManager::Cleanup() {
  if (helper_thread_) helper_thread_->Stop();
  helper_thread_.reset();
  session_manager_.reset();
}

}  // namespace kiv_chatroom
