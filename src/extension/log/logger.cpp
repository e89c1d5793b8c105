#include "extension/log/logger.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "base/no_destructor.h"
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

// Every logger that exists, for the fork handlers. Taken before a logger's lock, never under it.
struct Loggers {
  std::mutex mutex;
  std::vector<ZLLogImplBase*> all;
};

Loggers& AllLoggers() {
  static base::NoDestructor<Loggers> loggers;
  return *loggers;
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

ZLLogImplBase::ZLLogImplBase() {
  [[maybe_unused]] static const int registered =
      pthread_atfork(&PrepareFork, &ResumeAfterFork, &StartChildAfterFork);
  Loggers& loggers = AllLoggers();
  std::lock_guard lock(loggers.mutex);
  loggers.all.push_back(this);
}

ZLLogImplBase::~ZLLogImplBase() {
  WithdrawLevel(this);
  Loggers& loggers = AllLoggers();
  std::lock_guard lock(loggers.mutex);
  std::erase(loggers.all, this);
}

// The process's logger is looked up at every line, under its slot's lock, which is taken before the
// others: its instance registers itself while the slot is locked.
void ZLLogImplBase::PrepareFork() {
  Logger::LockForFork();
  Loggers& loggers = AllLoggers();
  loggers.mutex.lock();
  for (ZLLogImplBase* logger : loggers.all) logger->mutex_.lock();
}

void ZLLogImplBase::ResumeAfterFork() {
  Loggers& loggers = AllLoggers();
  for (ZLLogImplBase* logger : loggers.all) logger->mutex_.unlock();
  loggers.mutex.unlock();
  Logger::UnlockAfterFork();
}

void ZLLogImplBase::StartChildAfterFork() {
  Loggers& loggers = AllLoggers();
  for (ZLLogImplBase* logger : loggers.all) {
    // The lock records the parent's thread id as its owner, so the child's thread, which has
    // another, cannot release it: it is made anew. The unlock keeps the sanitizers' books.
    logger->mutex_.unlock();
    std::construct_at(&logger->mutex_);
    logger->file_.Disown();
    logger->date_ = {};
  }
  loggers.mutex.unlock();
  Logger::RenewLockInChild();
}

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

void ZLLogImplBase::SetLogCallback(LogCallback callback, Listener listener) {
  auto set = callback ? std::make_shared<const LogCallback>(std::move(callback)) : nullptr;
  auto next = std::make_shared<Callbacks>();
  // The former callbacks are the application's, so they are destroyed after the lock is released.
  std::shared_ptr<const Callbacks> former;
  std::lock_guard lock(mutex_);
  if (callbacks_) *next = *callbacks_;
  (*next)[static_cast<size_t>(listener)] = std::move(set);
  former = std::exchange(callbacks_, std::move(next));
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
  std::shared_ptr<const Callbacks> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (level > max_level_ || path_.empty()) return;
    // The clock is read under the lock, so that a late thread cannot reopen yesterday's file.
    if (const Date today = Date::Today(); today != date_) {
      file_.Close();
      OpenFile(today, 0, 0);
    }
    file_.Write(line);
    callbacks = callbacks_;
  }
  if (!callbacks) return;
  const auto last = std::find_if(callbacks->rbegin(), callbacks->rend(),
                                 [](const auto& callback) { return callback != nullptr; });
  for (auto callback = callbacks->begin(); callback != last.base(); ++callback) {
    if (!*callback) continue;
    try {
      (**callback)(callback + 1 == last.base() ? std::move(line) : line);
    } catch (...) {
      // The application's. The line still reaches the others.
    }
  }
}

}  // namespace kbase
