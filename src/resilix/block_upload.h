#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "extension/file/file_util.h"
#include "net/http/curl_http_request.h"

namespace qz_resilix {

inline constexpr char kDefaultContentType[] = "application/octet-stream";

// An upload shifts up through these block sizes, its gears, for as long as the link carries them.
inline constexpr std::array<uint32_t, 10> kGearKiB = {16,  32,   64,   128,  256,
                                                      512, 1024, 2048, 3072, 4096};
inline constexpr int32_t kTopGear = kGearKiB.size() - 1;

// In bytes. A gear beyond the table counts as the nearest.
uint64_t BlockSizeOfGear(int32_t gear);

// One file on its way to the object storage, in the form that the storage takes: a POST for each
// block, whose query has the block's offset, whether it is the last, and the context that the
// storage handed out for the first.
//
// It makes the requests and judges their replies; its owner sends them, one at a time. Only the
// block in flight is in memory. Used by one thread at a time.
class BlockUpload {
 public:
  struct Callbacks {
    net::CurlHttpRequest::CompletionCallback completion;
    net::CurlHttpRequest::ProgressCallback progress = {};
    net::CurlHttpRequest::SpeedCallback speed = {};
    net::CurlHttpRequest::TransferInfoCallback transfer_info = {};
  };

  enum class Verdict {
    kBlockStored,
    kFileStored,
    kRequestFailed,    // The transfer broke, or its status was not 200.
    kReplyUnreadable,  // Not a JSON object.
    kRefused,          // The reply has an error message.
  };

  // `url` is a BlockUploadUrl. `context` is that of an earlier attempt, or empty.
  BlockUpload(std::string url, net::HttpHeaders headers, std::string content_type,
              std::string context = {});

  // False unless the path names a regular file that can be read. What is appended to the file
  // from now on is not sent.
  bool Open(const std::string& path);

  // Passes over what the storage has already. An offset outside the file is ignored.
  void ResumeAt(int64_t offset);

  // The POST of the next `block_size` bytes, or of the rest. Null when they cannot all be read.
  std::shared_ptr<net::CurlHttpRequest> MakeBlockRequest(uint64_t block_size, Callbacks callbacks);

  // Takes the completion of that request, and moves on when the block has been stored.
  Verdict OnBlockReply(int transfer_code, int http_code, const std::string& body);

  int64_t total_size() const { return total_size_; }
  // The bytes that the storage has confirmed.
  int64_t offset() const { return offset_; }
  // Of the latest request.
  int64_t block_length() const { return block_length_; }
  const std::string& context() const { return context_; }

 private:
  bool is_last_block() const { return offset_ + block_length_ == total_size_; }
  std::string BlockUrl() const;

  const std::string url_;
  const net::HttpHeaders headers_;
  const std::string content_type_;
  std::string context_;
  kbase::ScopedFile file_;
  int64_t total_size_ = 0;
  int64_t offset_ = 0;
  int64_t block_length_ = 0;
};

}  // namespace qz_resilix
