#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "statistics/stat_reporter.h"

namespace kbase {
class FrameworkThread;
}

namespace kiv_statistics {

// Packs the logs, gets an upload token from the statistics service, uploads the archive and reports
// its address in an event. The work is done on a thread that starts with the first upload. A step
// that fails logs why and ends the upload; only a finished one deletes its archive. Any thread.
class LoggingUploader final : public ILoggingUploader {
 public:
  // `reporter` outlives the uploader.
  explicit LoggingUploader(StatReporter& reporter);
  ~LoggingUploader() override;

  // Does nothing while an upload is under way.
  void Start(const std::string& app_key) override;
  void Stop() override;

  bool IsUploading() const;

 private:
  class Upload;

  StatReporter& reporter_;
  mutable std::mutex mutex_;
  std::unique_ptr<kbase::FrameworkThread> thread_;
  // Only its pending step or request owns an upload, so however it ends, this expires.
  std::weak_ptr<Upload> upload_;
};

}  // namespace kiv_statistics
