#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "resilix/file_channel.h"

namespace kbase {
class FrameworkThread;
}

namespace qz_resilix {

// Hands every call to its thread, where the transfers live. That thread starts with the first
// task, so a room that moves no files does without it.
class FileChannel final : public IQZResilixFCSService,
                          public std::enable_shared_from_this<FileChannel> {
 public:
  FileChannel();
  ~FileChannel() override;

  bool Init(const std::shared_ptr<_IQZResilixFCSChannel>& channel,
            FCSInitSettings settings) override;
  void Uninit() override;
  void SetAuthType(int32_t type) override;
  void SetAuthInfo(const std::string& referer, const std::string& user_agent) override;
  void SetUserInfo(const std::string& app_key, const std::string& account_id) override;
  void SetMonitorCallback(MonitorCallback callback) override;
  FCSTaskHandle StartDownload(FCSDownloadParam param) override;
  FCSTaskHandle StartUpload(FCSUploadParam param) override;
  void CancelDownload(FCSTaskHandle task) override;
  void CancelUpload(FCSTaskHandle task) override;
  bool GetThumbUrl(const std::string& url, FCSResourceKind kind, FCSSize size,
                   ThumbUrlCallback callback) override;

 private:
  class Tasks;

  // With the lock held. False before Init and after Uninit.
  bool Post(std::function<void(Tasks&)> call);
  std::map<std::string, std::string> AuthHeaders() const;

  void OnAnswer(const _FCSChannelPack& answer);

  std::mutex mutex_;
  bool was_initialized_ = false;
  std::shared_ptr<Tasks> tasks_;  // From Init to Uninit.
  std::unique_ptr<kbase::FrameworkThread> thread_;
  FCSTaskHandle last_task_ = 0;
  int32_t auth_type_ = 0;
  std::string referer_;
  std::string user_agent_;
  MonitorCallback monitor_;
};

}  // namespace qz_resilix
