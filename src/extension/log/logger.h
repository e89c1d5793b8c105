#pragma once

#include <array>
#include <cstddef>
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

  // Whose callback it is. Each of the library's interfaces forwards the lines to its application
  // through a callback of its own, which the other's neither replaces nor removes.
  enum class Listener { kDefault, kCInterface, kV2Interface };

  // The listener's callback gets each written line on the thread that made it, with no lock held,
  // so it may run on several threads at once. An empty one removes it. One that throws costs no
  // other listener the line.
  void SetLogCallback(LogCallback callback, Listener listener = Listener::kDefault);

  // This one is called with the logger's lock held.
  void SetFileErrorCallback(LogFile::ErrorCallback callback);

  // Moves buffered lines into the file, for those who are about to read it.
  bool Flush();

  // Lines then reach only the callback, until the next Init or the next day.
  void Close();

  void Write(int level, std::string line);

 protected:
  ZLLogImplBase();

 private:
  struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    static Date Today();
    bool operator==(const Date&) const = default;
  };

  static constexpr size_t kListeners = 3;
  using Callbacks = std::array<std::shared_ptr<const LogCallback>, kListeners>;

  void OpenFile(Date date, uint32_t max_file_size, uint32_t buffer_size);

  // A child made by fork() has only the forking thread, so no thread may hold a logger's lock while
  // the process is copied. The child leaves the buffer that it shares with its parent, and its
  // first line opens a file named after its own process.
  static void PrepareFork();
  static void ResumeAfterFork();
  static void StartChildAfterFork();

  mutable std::recursive_mutex mutex_;
  std::string folder_;
  std::string prefix_;
  Date date_;
  LogFile file_;
  std::string path_;
  int max_level_ = LV_APP;
  // Copied on change, so that a line takes them with one reference.
  std::shared_ptr<const Callbacks> callbacks_;
};

struct Log;
template <typename Tag>
struct LogFlag;

template <typename Flag>
class ZLLogImpl final : public ZLLogImplBase, public Singleton<ZLLogImpl<Flag>, 1> {};

// The process's logger: Logger::GetInstance()->Init(folder, "kiv_chatroom").
using Logger = ZLLogImpl<LogFlag<Log>>;

}  // namespace kbase
