#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kbase {

class MappedLogBuffer;

// One log file of limited size. Lines gather in a mapped buffer file beside it, and the log file is
// open only while that buffer is emptied into it. Has no lock: the logger's guards it.
class LogFile {
 public:
  static constexpr uint32_t kDefaultSizeLimit = 50 * 1024 * 1024;
  static constexpr uint32_t kDefaultBufferSize = 64 * 1024;
  static constexpr char kBufferSuffix[] = ".kiv_mmap";

  struct Error {
    enum Kind : int32_t { kLogFile = 0, kBufferFile = 1 };

    std::string path;
    Kind kind;
    uint32_t system_error;  // An errno value.
  };
  using ErrorCallback = std::function<void(const Error&)>;

  LogFile();
  ~LogFile();

  void SetErrorCallback(ErrorCallback callback) { error_callback_ = std::move(callback); }

  // A size of 0 means its default. Text that a dead process left in the buffer file enters the log
  // first. A buffer that exists already is kept. Answers whether the buffer is open.
  bool Init(const std::string& path, uint32_t size_limit, uint32_t buffer_size);

  // Without an open buffer the line is dropped.
  void Write(std::string_view line);

  bool Flush();

  // Flushes, and deletes the buffer file.
  void Close();

  // Drops the buffer and leaves its file as it is, for the process that shares it: a forked child
  // must not write the parent's lines, nor delete them.
  void Disown();

 private:
  bool WriteToFile(std::string_view text);
  void TrimToSizeLimit();
  void ReportError(const std::string& path, Error::Kind kind);

  uint32_t size_limit_ = 0;
  std::unique_ptr<MappedLogBuffer> buffer_;
  std::string path_;
  ErrorCallback error_callback_;
  bool reporting_ = false;
};

}  // namespace kbase
