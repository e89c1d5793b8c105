#include "extension/log/log_file.h"

#include <cerrno>
#include <cstdio>

#include "extension/file/file_util.h"
#include "extension/log/mapped_log_buffer.h"

namespace kbase {
namespace {

constexpr char kTrimSuffix[] = ".tmp";
constexpr size_t kTrimChunkSize = 8192;

// Copies what lies from `offset` on to a new file, and answers whether all of it arrived.
bool CopyTail(FILE* source, off_t offset, const std::string& target_path) {
  ScopedFile target(OpenFileShared(target_path, "wb"));
  if (!target || fseeko(source, offset, SEEK_SET) != 0) return false;
  char chunk[kTrimChunkSize];
  while (const size_t count = std::fread(chunk, 1, sizeof chunk, source)) {
    if (std::fwrite(chunk, 1, count, target.get()) != count) return false;
  }
  return !std::ferror(source) && std::fclose(target.release()) == 0;
}

}  // namespace

LogFile::LogFile() = default;

LogFile::~LogFile() { Close(); }

bool LogFile::Init(const std::string& path, uint32_t size_limit, uint32_t buffer_size) {
  path_ = path;
  size_limit_ = size_limit ? size_limit : kDefaultSizeLimit;
  if (buffer_) return buffer_->IsOpen();

  const std::string buffer_path = path + kBufferSuffix;
  buffer_ = std::make_unique<MappedLogBuffer>(
      [this](std::string_view text) { return WriteToFile(text); });
  if (buffer_->Open(buffer_path, buffer_size ? buffer_size : kDefaultBufferSize)) return true;
  ReportError(buffer_path, Error::kBufferFile);
  return false;
}

void LogFile::Write(std::string_view line) {
  // A line from within the error callback would only meet the same error again, without end.
  if (buffer_ && !reporting_) buffer_->Write(line);
}

bool LogFile::Flush() { return !buffer_ || buffer_->Flush(); }

void LogFile::Close() { buffer_.reset(); }

void LogFile::Disown() {
  if (buffer_) buffer_->Disown();
  buffer_.reset();
}

// Answers true also for text that is lost: keeping it would block the buffer for later lines.
bool LogFile::WriteToFile(std::string_view text) {
  ScopedFile file(OpenFileShared(path_, "ab"));
  const bool written = file &&
                       std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                       std::fclose(file.release()) == 0;
  if (!written) ReportError(path_, Error::kLogFile);
  TrimToSizeLimit();
  return true;
}

void LogFile::TrimToSizeLimit() {
  if (GetFileSize(path_) < size_limit_) return;
  const std::string trimmed_path = path_ + kTrimSuffix;
  const ScopedFile file(OpenFileShared(path_, "rb"));
  if (file && CopyTail(file.get(), size_limit_ / 2, trimmed_path) &&
      std::rename(trimmed_path.c_str(), path_.c_str()) == 0) {
    return;
  }
  ReportError(path_, Error::kLogFile);
  std::remove(trimmed_path.c_str());
}

void LogFile::ReportError(const std::string& path, Error::Kind kind) {
  const auto system_error = static_cast<uint32_t>(errno);
  if (!error_callback_ || reporting_) return;
  reporting_ = true;
  try {
    error_callback_({path, kind, system_error});
  } catch (...) {
    // The buffer is half emptied here, and may be on its way out of a destructor.
  }
  reporting_ = false;
}

}  // namespace kbase
