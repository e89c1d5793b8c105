/*
 * Sends a file to a server in consecutive blocks, one POST request each. After Open, and ResumeAt
 * if part of the file is already stored, the caller alternates between MakeBlockRequest and
 * OnBlockReply. offset_ moves forward only when a reply accepts the block, so after a failure the
 * next request starts at the same place again.
 */
#include "resilix/block_upload.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "extension/json/json_util.h"
#include "resilix/object_address.h"

namespace qz_resilix {

uint64_t BlockSizeOfGear(int32_t gear) {
  return uint64_t{kGearKiB[std::clamp(gear, 0, kTopGear)]} * 1024;
}

BlockUpload::BlockUpload(std::string url, net::HttpHeaders headers, std::string content_type,
                         std::string context)
    : url_(std::move(url)),
      headers_(std::move(headers)),
      content_type_(content_type.empty() ? kDefaultContentType : std::move(content_type)),
      context_(std::move(context)) {}

bool BlockUpload::Open(const std::string& path) {
  // Asked first, because merely opening a pipe waits for its writer.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  file_.reset(kbase::OpenFileShared(path, "rb"));
  // Measured again on the open file, since the path may have come to name another file after the
  // first check.
  if (!file_ || fstat(fileno(file_.get()), &status) != 0) return false;
  total_size_ = status.st_size;
  return true;
}

void BlockUpload::ResumeAt(int64_t offset) {
  // Other offsets are ignored and leave offset_ as it was. One equal to the file's size is
  // accepted and leads to an empty block.
  if (offset > 0 && offset <= total_size_) offset_ = offset;
}

std::shared_ptr<net::CurlHttpRequest> BlockUpload::MakeBlockRequest(uint64_t block_size,
                                                                    Callbacks callbacks) {
  const uint64_t wanted = std::clamp<uint64_t>(block_size, 1, BlockSizeOfGear(kTopGear));
  // With 2500 bytes in the file, offset 2000 and 1000 bytes wanted, the block is the last 500.
  block_length_ = std::min(static_cast<int64_t>(wanted), total_size_ - offset_);
  std::string block(static_cast<size_t>(block_length_), '\0');
  // A file that has shrunk since Open gives a short read, and so null instead of a block padded
  // with zeros.
  if (!file_ || fseeko(file_.get(), offset_, SEEK_SET) != 0 ||
      std::fread(block.data(), 1, block.size(), file_.get()) != block.size()) {
    return nullptr;
  }

  auto request = std::make_shared<net::CurlHttpRequest>(
      BlockUrl(), std::move(callbacks.completion), std::move(callbacks.progress),
      std::move(callbacks.speed), std::move(callbacks.transfer_info));
  request->SetPostFields(std::move(block));
  request->SetMethod(net::HttpMethod::kPost);  // Also for the empty block of an empty file.
  request->AddHeaders(headers_);
  request->AddHeader("Content-Type", content_type_);
  request->UseProcessProxy();
  return request;
}

std::string BlockUpload::BlockUrl() const {
  std::string url = url_;
  // The parts begin with an ampersand, so url_ must already hold a query.
  if (!context_.empty() && offset_ > 0) url += "&context=" + EscapeUrlPart(context_);
  url += "&offset=" + std::to_string(offset_);
  return url + (is_last_block() ? "&complete=true" : "&complete=false");
}

BlockUpload::Verdict BlockUpload::OnBlockReply(int transfer_code, int http_code,
                                               const std::string& body) {
  if (transfer_code != net::kTransferOk || http_code != net::kHttpOk) {
    return Verdict::kRequestFailed;
  }
  Json::Value reply;
  if (!kbase::ParseJsonObject(body, &reply)) return Verdict::kReplyUnreadable;
  const Json::Value& error = kbase::JsonMember(reply, "errMsg");
  if (error.isString() && !error.asString().empty()) return Verdict::kRefused;

  // Asked before offset_ moves, so that the answer is about the block just sent, as in BlockUrl.
  const bool is_last = is_last_block();
  // A block at offset 0 has begun a new upload, whatever the context of an earlier one was.
  if (!is_last && (context_.empty() || offset_ == 0)) {
    context_ = kbase::JsonString(reply, "context", context_);
  }
  offset_ += block_length_;
  return is_last ? Verdict::kFileStored : Verdict::kBlockStored;
}

}  // namespace qz_resilix
