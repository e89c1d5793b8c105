#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "extension/log/log.h"
#include "extension/log/log_file.h"
#include "extension/memory/singleton.h"

namespace kbase {

// Filters lines by level, writes them to one file a local day and process, and passes them to the
// application's callback. Until Init it drops everything. Any thread.
class ZLLogImplBase {
 public:
  using LogCallback = std::function<void(std::string line)>;

  virtual ~ZLLogImplBase();

  // Opens "<prefix>_<yyyymmdd>(<process id>).log" in `folder`, which must exist. A size of 0 means
  // LogFile's default. A failure costs the lines, and is told only to the file error callback.
  void Init(const std::string& folder, const std::string& prefix, uint32_t max_file_size = 0,
            uint32_t buffer_size = 0);

  // Empty until Init.
  std::string GetLogFilePath() const;

  // The highest level that is written; LV_APP at first.
  void SetLevel(int level);
  int GetLevel() const;

  // The callback gets each written line on the thread that made it, with no lock held, so it may
  // run on several threads at once. An empty one removes it.
  void SetLogCallback(LogCallback callback);

  // This one is called with the logger's lock held.
  void SetFileErrorCallback(LogFile::ErrorCallback callback);

  // Moves buffered lines into the file, for those who are about to read it.
  bool Flush();

  // Lines then reach only the callback, until the next Init or the next day.
  void Close();

  void Write(int level, std::string line);

 protected:
  ZLLogImplBase() = default;

 private:
  struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    static Date Today();
    bool operator==(const Date&) const = default;
  };

  void OpenFile(Date date, uint32_t max_file_size, uint32_t buffer_size);

  mutable std::recursive_mutex mutex_;
  std::string folder_;
  std::string prefix_;
  Date date_;
  LogFile file_;
  std::string path_;
  int max_level_ = LV_APP;
  std::shared_ptr<const LogCallback> callback_;
};

struct Log;
template <typename Tag>
struct LogFlag;

template <typename Flag>
class ZLLogImpl final : public ZLLogImplBase, public Singleton<ZLLogImpl<Flag>, 1> {};

// The process's logger: Logger::GetInstance()->Init(folder, "kiv_chatroom").
using Logger = ZLLogImpl<LogFlag<Log>>;

}  // namespace kbase
