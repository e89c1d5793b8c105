#include "extension/log/logger.h"

#include <unistd.h>

#include <limits>
#include <utility>

#include "extension/file/file_util.h"
#include "extension/log/log_clock.h"
#include "extension/strings/string_util.h"

namespace kbase {
namespace {

constexpr int64_t kNoLevel = std::numeric_limits<int64_t>::min();

// Which logger speaks through g_written_log_level. A released logger can outlive the opening of its
// successor, and must not silence it.
std::mutex g_publisher_mutex;
const ZLLogImplBase* g_publisher = nullptr;
// The process in which that logger's file was opened; 0 when there is none.
std::atomic<pid_t> g_logging_process{0};

void PublishLevel(const ZLLogImplBase* logger, int level) {
  std::lock_guard lock(g_publisher_mutex);
  g_publisher = logger;
  internal::g_written_log_level = level;
}

void WithdrawLevel(const ZLLogImplBase* logger) {
  std::lock_guard lock(g_publisher_mutex);
  if (g_publisher != logger) return;
  g_publisher = nullptr;
  g_logging_process = 0;
  internal::g_written_log_level = kNoLevel;
}

// A host may exit without cleaning up, and no later run would look into this process's buffer file.
// A forked child leaves the buffer to its parent.
[[gnu::destructor]] void CloseLogAtExit() {
  if (g_logging_process == getpid()) Logger::GetInstance()->Close();
}

}  // namespace

std::atomic<int64_t> internal::g_written_log_level{kNoLevel};

ZLLogImplBase::Date ZLLogImplBase::Date::Today() {
  const std::tm& now = LocalLogTime(LogClockMs());
  return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
}

ZLLogImplBase::~ZLLogImplBase() { WithdrawLevel(this); }

void ZLLogImplBase::Init(const std::string& folder, const std::string& prefix,
                         uint32_t max_file_size, uint32_t buffer_size) {
  std::lock_guard lock(mutex_);
  folder_ = folder;
  prefix_ = prefix;
  OpenFile(Date::Today(), max_file_size, buffer_size);
  PublishLevel(this, max_level_);
}

void ZLLogImplBase::OpenFile(Date date, uint32_t max_file_size, uint32_t buffer_size) {
  date_ = date;
  path_ = PathWithTrailingSeparator(folder_) + prefix_ +
          StringPrintf("_%04d%02d%02d(%d).log", date.year, date.month, date.day, getpid());
  file_.Init(path_, max_file_size, buffer_size);
  g_logging_process = getpid();
}

std::string ZLLogImplBase::GetLogFilePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void ZLLogImplBase::SetLevel(int level) {
  std::lock_guard lock(mutex_);
  max_level_ = level;
  if (!path_.empty()) PublishLevel(this, level);
}

int ZLLogImplBase::GetLevel() const {
  std::lock_guard lock(mutex_);
  return max_level_;
}

void ZLLogImplBase::SetLogCallback(LogCallback callback) {
  auto other = callback ? std::make_shared<const LogCallback>(std::move(callback)) : nullptr;
  // The former callback is the application's, so it is destroyed after the lock is released.
  std::lock_guard lock(mutex_);
  callback_.swap(other);
}

void ZLLogImplBase::SetFileErrorCallback(LogFile::ErrorCallback callback) {
  std::lock_guard lock(mutex_);
  file_.SetErrorCallback(std::move(callback));
}

bool ZLLogImplBase::Flush() {
  std::lock_guard lock(mutex_);
  return file_.Flush();
}

void ZLLogImplBase::Close() {
  std::lock_guard lock(mutex_);
  file_.Close();
}

void ZLLogImplBase::Write(int level, std::string line) {
  std::shared_ptr<const LogCallback> callback;
  {
    std::lock_guard lock(mutex_);
    if (level > max_level_ || path_.empty()) return;
    // The clock is read under the lock, so that a late thread cannot reopen yesterday's file.
    if (const Date today = Date::Today(); today != date_) {
      file_.Close();
      OpenFile(today, 0, 0);
    }
    file_.Write(line);
    callback = callback_;
  }
  if (callback) (*callback)(std::move(line));
}

}  // namespace kbase
