#include "resilix/file_download.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "extension/device/uuid.h"

namespace qz_resilix {
namespace {

using Code = EMResilixFCSErrorCode;

constexpr int64_t kReportsPerFile = 100;

}  // namespace

FileDownload::FileDownload(Observer observer, std::string save_path, FCSResourceKind kind)
    : Transfer(std::move(observer), FCSMonitorResult::kDownload, std::move(save_path)) {
  measurements_.secondary_kind = static_cast<uint32_t>(kind);
}

void FileDownload::Start(const std::string& url, const net::HttpHeaders& headers) {
  result_url_ = measurements_.remote_address = url;
  NoteRequestHeaders(headers);
  if (!CreateTemporaryFile()) return End(Code::kFileError, "the file cannot be created");

  const auto self = SharedAs<FileDownload>();
  const auto request = std::make_shared<net::CurlHttpRequest>(
      url, [self](const net::HttpHeaders& response_headers, const auto& /*body*/, int transfer_code,
                  int http_code, const net::ConnectionStatistics& statistics) {
        if (self->has_ended()) return;
        self->NoteResponse(response_headers, transfer_code, http_code, statistics);
        self->OnResponse(transfer_code, http_code, statistics);
      });
  request->SetBodySink(std::bind_front(&FileDownload::OnBodyPiece, self));
  request->AddHeaders(headers);
  request->UseProcessProxy();
  Send(request);
}

bool FileDownload::CreateTemporaryFile() {
  const std::string& path = measurements_.local_file;
  // Renaming would replace a device or a pipe just as it replaces a file.
  struct stat status {};
  if (path.empty() || (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))) return false;

  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (!folder.empty()) kbase::CreateDirectory(folder);
  std::string temporary_path = folder + "." + kbase::GenerateUUID() + ".part";
  file_.reset(kbase::OpenFileShared(temporary_path, "wbx"));
  if (!file_) return false;
  // The pieces are larger than a stream's buffer, which would only split each write in two.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  temporary_path_ = std::move(temporary_path);
  return true;
}

bool FileDownload::OnBodyPiece(const net::CurlHttpRequest::BodyPiece& piece) {
  if (piece.status != net::kHttpOk) return true;
  if (std::fwrite(piece.bytes.data(), 1, piece.bytes.size(), file_.get()) != piece.bytes.size()) {
    return false;
  }
  const int64_t received = received_ += std::ssize(piece.bytes);
  const int64_t total = announced_size_ = std::max<int64_t>(piece.content_length, 0);
  if (received >= next_report_at_ && received < total) {
    next_report_at_ = received + total / kReportsPerFile;
    runner()->PostTask([self = SharedAs<FileDownload>(), received, total] {
      self->ReportProgress(received, total);
    });
  }
  return true;
}

void FileDownload::OnResponse(int transfer_code, int http_code,
                              const net::ConnectionStatistics& statistics) {
  const bool written = std::fclose(file_.release()) == 0;
  if (!written || transfer_code == net::kTransferSinkRefused) {
    return End(Code::kFileError, "the file cannot be written");
  }
  if (transfer_code != net::kTransferOk || http_code != net::kHttpOk) {
    return End(Code::kFailed, DescribeFailure(statistics));
  }
  if (std::rename(temporary_path_.c_str(), measurements_.local_file.c_str()) != 0) {
    return End(Code::kFileError, "the file cannot be put in its place");
  }
  temporary_path_.clear();
  ReportProgress(received_, received_);
  End(Code::kSuccess, "");
}

// After a cancel the HTTP thread may go on writing for a moment, to a file that has no name.
void FileDownload::OnEnding() {
  if (!temporary_path_.empty()) std::remove(temporary_path_.c_str());
  measurements_.full_size = static_cast<uint64_t>(announced_size_);
  measurements_.transferred_size = static_cast<uint64_t>(received_);
}

}  // namespace qz_resilix
