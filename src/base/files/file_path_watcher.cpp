#include "base/files/file_path_watcher.h"

#include <atomic>
#include <optional>
#include <utility>

#include "base/files/file_util.h"
#include "base/files/path_notifications.h"
#include "base/message_loop/message_loop.h"
#include "base/win/object_watcher.h"

namespace base {
namespace {

// On some file systems two changes this close together leave the same times behind.
constexpr TimeDelta kFileTimeResolution = TimeDelta::FromSeconds(1);

// The times of the last modification and of the last change of status, which tells a replacement
// that kept the first. Nullopt when there is no such file.
using Stamp = std::optional<std::pair<Time, Time>>;

Stamp StampOf(const FilePath& path) {
  File::Info info;
  if (!GetFileInfo(path, &info)) return std::nullopt;
  return std::pair(info.last_modified, info.creation_time);
}

}  // namespace

// Everything but Cancel runs on the watching thread. It holds itself until the watch has ended
// there, so that the watcher can go on any thread.
class FilePathWatcher::Impl : public std::enable_shared_from_this<Impl>,
                              private win::ObjectWatcher::Delegate,
                              private MessageLoop::DestructionObserver {
 public:
  Impl(FilePath target, bool recursive, Callback callback)
      : target_(std::move(target)), recursive_(recursive), callback_(std::move(callback)) {}

  bool Start() {
    self_ = shared_from_this();
    MessageLoop::current()->AddDestructionObserver(this);
    notifications_.emplace();
    if (!Arm()) {
      End();
      return false;
    }
    RecordStamp(StampOf(target_));
    return true;
  }

  void Cancel() {
    cancelled_ = true;
    if (task_runner_ == ThreadTaskRunnerHandle::Get()) return End();
    task_runner_->PostTask([self = shared_from_this()] { self->End(); });
  }

 private:
  bool Arm() {
    return notifications_->Follow(target_, recursive_) &&
           watcher_.StartWatchingOnce(notifications_->descriptor(), this);
  }

  void OnObjectSignaled(int /*descriptor*/) override {
    // The callback may destroy the watcher.
    const std::shared_ptr<Impl> self = self_;
    const Callback callback = callback_;
    const bool error = !Arm();
    if (error) End();
    if ((error || recursive_ || TargetMayHaveChanged()) && !cancelled_)
      callback.Run(target_, error);
  }

  // Sorts out most of what concerns only the target's neighbours.
  bool TargetMayHaveChanged() {
    const Stamp stamp = StampOf(target_);
    if (stamp != stamp_) {
      RecordStamp(stamp);
      return true;
    }
    if (!stamp || first_notification_.is_null()) return false;
    if (TimeTicks::Now() - first_notification_ > kFileTimeResolution) first_notification_ = {};
    return true;
  }

  void RecordStamp(const Stamp& stamp) {
    stamp_ = stamp;
    first_notification_ = TimeTicks::Now();
  }

  void WillDestroyCurrentMessageLoop() override { End(); }

  void End() {
    const std::shared_ptr<Impl> self = std::move(self_);
    if (!self) return;
    watcher_.StopWatching();
    notifications_.reset();
    MessageLoop::current()->RemoveDestructionObserver(this);
    callback_.Reset();
  }

  const FilePath target_;
  const bool recursive_;
  const std::shared_ptr<SingleThreadTaskRunner> task_runner_ = ThreadTaskRunnerHandle::Get();
  Callback callback_;
  std::atomic<bool> cancelled_{false};
  std::shared_ptr<Impl> self_;
  std::optional<internal::PathNotifications> notifications_;
  win::ObjectWatcher watcher_;
  Stamp stamp_;
  TimeTicks first_notification_;  // With this stamp; null once the stamp can be trusted.
};

FilePathWatcher::FilePathWatcher() = default;

FilePathWatcher::~FilePathWatcher() {
  if (impl_) impl_->Cancel();
}

bool FilePathWatcher::Watch(const FilePath& path, bool recursive, Callback callback) {
  if (const auto former = std::move(impl_)) former->Cancel();
  if (!MessageLoop::current() || path.empty() || !callback) return false;
  impl_ = std::make_shared<Impl>(path, recursive, std::move(callback));
  return impl_->Start();
}

}  // namespace base
