#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "extension/memory/singleton.h"
#include "kiv_chatroom/kiv_chatroom_lib/http/upload_data.h"

namespace kbase {
class FrameworkThread;
}
namespace net {
class CurlHttpRequest;
class URLSessionManager;
}  // namespace net

namespace kiv_chatroom {

// Uploads files to the object storage block by block, and remembers from one upload to the next how
// large a block the link carries. An upload begins on the manager's thread and goes on from reply
// to reply on the HTTP thread. Any thread.
class HttpManager : public kbase::Singleton<HttpManager>,
                    public std::enable_shared_from_this<HttpManager> {
 public:
  // Starts "kiv_http_helper_thread", in place of one that is running.
  void Init();
  // Lets go of the HTTP engine, and stops that thread after its queued tasks. An upload under way
  // sends nothing more: it is cancelled at its next step.
  void Cleanup();

  // The first block that fails ends the upload. Before Init and after Cleanup it is dropped.
  void UploadResourceRange(const UploadData& data);

  int32_t current_gear() const { return current_gear_; }

 private:
  struct UploadEntry;
  using Upload = std::shared_ptr<UploadEntry>;

  void DoCalculateResourceMD5(const Upload& upload);
  void DoStartUpload(const Upload& upload);
  void DoCheckResourceCacheHit(const Upload& upload);
  void OnCheckResourceCacheHit(const Upload& upload, int http_code, const std::string& body);
  void DoCacheUploadResource(const Upload& upload);
  void OnCacheUploadBlockCompleted(const Upload& upload, int transfer_code, int http_code,
                                   const std::string& body);
  void Send(const Upload& upload, const std::shared_ptr<net::CurlHttpRequest>& request);
  void ShiftGear(UploadData& data, int32_t step);

  // Null after Cleanup.
  std::shared_ptr<net::URLSessionManager> session_manager() const;
  bool IsStopping() const { return !session_manager(); }

  std::atomic<int32_t> current_gear_ = 1;
  mutable std::mutex mutex_;
  std::shared_ptr<net::URLSessionManager> session_manager_;
  std::shared_ptr<kbase::FrameworkThread> helper_thread_;
};

}  // namespace kiv_chatroom
