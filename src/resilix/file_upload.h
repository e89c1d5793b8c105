#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "resilix/block_upload.h"
#include "resilix/object_address.h"
#include "resilix/transfer.h"

namespace qz_resilix {

// Sends a file in ever larger blocks. The first block that fails ends the upload.
class FileUpload final : public Transfer {
 public:
  struct Destination {
    UploadTicket ticket;
    std::string server;      // Scheme and host.
    std::string host;        // For the "Host" header; may be empty.
    std::string result_url;  // What a success reports.
  };

  FileUpload(Observer observer, std::string file_path, std::string content_type);

  // One of these two is called, once. Neither does anything after a cancel.
  void Start(Destination destination);
  void EndWithoutToken(int32_t code);

 private:
  void SendBlock();
  void OnBlockProgress(int64_t sent);
  void OnBlockReply(int transfer_code, int http_code, const std::string& body,
                    const net::ConnectionStatistics& statistics);
  void OnEnding() override;

  const std::string content_type_;
  std::string url_on_success_;
  std::optional<BlockUpload> blocks_;
  int32_t gear_;
};

}  // namespace qz_resilix
