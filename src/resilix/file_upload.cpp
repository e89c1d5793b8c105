#include "resilix/file_upload.h"

#include <algorithm>
#include <utility>

namespace qz_resilix {
namespace {

using Code = EMResilixFCSErrorCode;

// 256 KiB, which takes most pictures in a request or two.
constexpr int32_t kFirstGear = 4;

}  // namespace

FileUpload::FileUpload(Observer observer, std::string file_path, std::string content_type)
    : Transfer(std::move(observer), FCSMonitorResult::kUpload, std::move(file_path)),
      content_type_(std::move(content_type)),
      gear_(kFirstGear) {}

void FileUpload::Start(Destination destination) {
  if (has_ended()) return;
  if (!destination.ticket.IsUsable()) return End(Code::kNoToken, "the upload token is unusable");

  const net::HttpHeaders headers = UploadHeaders(destination.ticket, destination.host);
  NoteRequestHeaders(headers);
  measurements_.remote_address = BlockUploadUrl(destination.server, destination.ticket);
  url_on_success_ = std::move(destination.result_url);
  blocks_.emplace(measurements_.remote_address, headers, content_type_);
  if (!blocks_->Open(measurements_.local_file)) {
    return End(Code::kFileError, "the file cannot be opened");
  }
  SendBlock();
}

void FileUpload::EndWithoutToken(int32_t code) {
  measurements_.external_code = code;
  End(Code::kNoToken, "no upload token, code " + std::to_string(code));
}

void FileUpload::SendBlock() {
  const auto self = SharedAs<FileUpload>();
  const auto request = blocks_->MakeBlockRequest(
      BlockSizeOfGear(gear_),
      {.completion =
           [self](const net::HttpHeaders& headers, const std::shared_ptr<std::string>& body,
                  int transfer_code, int http_code, const net::ConnectionStatistics& statistics) {
             if (self->has_ended()) return;
             self->NoteResponse(headers, transfer_code, http_code, statistics);
             self->OnBlockReply(transfer_code, http_code, *body, statistics);
           },
       .progress = [self](double, double sent, double,
                          double) { self->OnBlockProgress(static_cast<int64_t>(sent)); }});
  if (!request) return End(Code::kFileError, "the file cannot be read to its end");
  Send(request);
}

void FileUpload::OnBlockProgress(int64_t sent) {
  if (has_ended()) return;
  // Sent is not stored: the last byte counts only once the storage has confirmed it.
  const int64_t total = blocks_->total_size();
  ReportProgress(std::min(blocks_->offset() + sent, total - 1), total);
}

void FileUpload::OnBlockReply(int transfer_code, int http_code, const std::string& body,
                              const net::ConnectionStatistics& statistics) {
  switch (blocks_->OnBlockReply(transfer_code, http_code, body)) {
    case BlockUpload::Verdict::kBlockStored:
      ReportProgress(blocks_->offset(), blocks_->total_size());
      ++measurements_.index;
      gear_ = std::min(gear_ + 1, kTopGear);
      return SendBlock();
    case BlockUpload::Verdict::kFileStored:
      ReportProgress(blocks_->offset(), blocks_->total_size());
      result_url_ = url_on_success_;
      return End(Code::kSuccess, "");
    case BlockUpload::Verdict::kRequestFailed:
      return End(Code::kFailed, DescribeFailure(statistics));
    case BlockUpload::Verdict::kReplyUnreadable:
      return End(Code::kFailed, "the storage's reply cannot be read");
    case BlockUpload::Verdict::kRefused:
      return End(Code::kFailed, "the storage refused a block");
  }
}

void FileUpload::OnEnding() {
  if (!blocks_) return;
  measurements_.context = blocks_->context();
  measurements_.full_size = static_cast<uint64_t>(blocks_->total_size());
  measurements_.transferred_size = static_cast<uint64_t>(blocks_->offset());
  measurements_.part_size = static_cast<uint64_t>(blocks_->block_length());
  blocks_.reset();
}

}  // namespace qz_resilix
