#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "extension/file/file_util.h"
#include "resilix/transfer.h"

namespace qz_resilix {

// Streams a response into a temporary file beside its destination, and renames that only when it is
// complete. Needs a runner.
class FileDownload final : public Transfer {
 public:
  FileDownload(Observer observer, std::string save_path, FCSResourceKind kind);

  void Start(const std::string& url, const net::HttpHeaders& headers);

 private:
  bool CreateTemporaryFile();
  bool OnBodyPiece(const net::CurlHttpRequest::BodyPiece& piece);
  void OnResponse(int transfer_code, int http_code, const net::ConnectionStatistics& statistics);
  void OnEnding() override;

  std::string temporary_path_;  // Empty while there is no such file.

  // While the request runs, the HTTP thread writes these.
  kbase::ScopedFile file_;
  std::atomic<int64_t> received_ = 0;
  std::atomic<int64_t> announced_size_ = 0;
  int64_t next_report_at_ = 0;
};

}  // namespace qz_resilix
