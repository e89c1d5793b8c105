#pragma once

#include <memory>

#include "extension/memory/singleton.h"

namespace kbase {
class FrameworkThread;
}
namespace net {
class URLSessionManager;
}

namespace kiv_chatroom {

// Uploads files to the object storage, from a thread of its own.
class HttpManager : public kbase::Singleton<HttpManager> {
 public:
  // Starts "kiv_http_helper_thread", in place of one that is running.
  void Init();
  // Stops that thread after its queued tasks, and lets go of the HTTP engine.
  void Cleanup();

 private:
  std::shared_ptr<net::URLSessionManager> session_manager_;
  std::shared_ptr<kbase::FrameworkThread> helper_thread_;
};

}  // namespace kiv_chatroom
