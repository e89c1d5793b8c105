/*
 * Answers registry-style reads from platform files and reports changes to them through inotify.
 * Open checks a request and stores the key's path, which later reads pass to the platform code.
 * StartWatching gives the key's source to a Watcher, kept for later calls, whose ObjectWatcher
 * signals when events are waiting.
 */
#include "base/win/registry.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "base/files/file_util.h"
#include "base/strings/string_number_conversions.h"
#include "base/win/object_watcher.h"
#include "base/win/scoped_handle.h"

namespace base::win {
namespace {

constexpr size_t kMaxValueLength = 1024;
// Together 0x26, which shares no bit with KEY_READ, 0x20019, so a plain read request gets past
// this test in Open.
constexpr uint32_t kWritingAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVE;

}  // namespace

// Watches folders rather than files, because settings files are replaced more often than rewritten.
// The descriptor stays open between armings, so a change in between is reported at the next.
class RegKey::Watcher : public ObjectWatcher::Delegate {
 public:
  bool Start(const FilePath& source, Closure callback) {
    if (!events_.IsValid()) events_.Set(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    entries_.clear();
    if (!events_.IsValid() || !WatchEntry(source)) return false;
    // The file is often a link to one that a network manager keeps elsewhere.
    if (const FilePath target = ResolveLinks(source); !target.empty()) WatchEntry(target);
    callback_ = std::move(callback);
    return object_watcher_.IsWatching() || object_watcher_.StartWatchingOnce(events_.Get(), this);
  }

  void OnObjectSignaled(int descriptor) override {
    // Events that do not concern the key only arm the watch again. If that fails the callback runs
    // too, as no later change would be noticed. It is moved out first because it may set a new one
    // or destroy this object.
    if (ReadEvents() || !object_watcher_.StartWatchingOnce(descriptor, this)) {
      if (const Closure callback = std::exchange(callback_, nullptr)) callback.Run();
    }
  }

 private:
  // A folder's watch and the name in it that matters; an empty name stands for all.
  using Entry = std::pair<int, std::string>;

  bool WatchEntry(const FilePath& path) {
    // The file itself may be missing, since its creation is an event in the watched folder. A link
    // and its target in one folder share a watch number and differ by name.
    const bool whole = DirectoryExists(path);
    const FilePath folder = whole ? path : path.DirName();
    const int watch = inotify_add_watch(events_.Get(), folder.value().c_str(), kChanges);
    if (watch >= 0) entries_.emplace(watch, whole ? std::string() : path.BaseName().value());
    return watch >= 0;
  }

  // Answers whether any of the waiting events concerns the key.
  bool ReadEvents() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    // Goes on until the queue is empty, even after a match, because leftover events would signal
    // the next watch at once.
    while ((length = read(events_.Get(), buffer, sizeof buffer)) > 0) {
      for (const char* next = buffer; next < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(next);
        // An overflow has lost events and an ignored watch sends no more, so both count as a
        // change.
        changed |= (event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 ||
                   entries_.contains({event->wd, ""}) ||
                   (event->len > 0 && entries_.contains({event->wd, event->name}));
        // Records vary in size: an 11-letter name is padded to a len of 16, which with the 16-byte
        // header makes a step of 32.
        next += sizeof(inotify_event) + event->len;
      }
    }
    return changed;
  }

  // Declared before object_watcher_, so that destruction ends the wait before the descriptor
  // closes.
  ScopedHandle events_;
  std::set<Entry> entries_;
  ObjectWatcher object_watcher_;
  Closure callback_;
};

RegKey::RegKey() = default;

RegKey::RegKey(RegistryRoot root, std::string_view subkey, uint32_t access) {
  Open(root, subkey, access);
}

RegKey::~RegKey() = default;

RegistryResult RegKey::Open(RegistryRoot root, std::string_view subkey, uint32_t access) {
  if (root != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
  if (access & kWritingAccess) return ERROR_ACCESS_DENIED;
  if (!platform::RegistryKeyExists(subkey)) return ERROR_FILE_NOT_FOUND;
  key_ = subkey;
  valid_ = true;
  return ERROR_SUCCESS;
}

RegistryResult RegKey::ReadValue(std::string_view name, std::string* out) const {
  if (!valid_) return ERROR_INVALID_HANDLE;
  auto text = platform::ReadRegistryValue(key_, name);
  if (!text) return ERROR_FILE_NOT_FOUND;
  // Exactly 1024 bytes still pass. The whole text is counted, while the copy below ends at the
  // first NUL byte.
  if (text->size() > kMaxValueLength) return ERROR_MORE_DATA;
  *out = text->c_str();
  return ERROR_SUCCESS;
}

RegistryResult RegKey::ReadValueDW(std::string_view name, uint32_t* out) const {
  std::string text;
  if (const RegistryResult result = ReadValue(name, &text)) return result;
  unsigned number = 0;
  if (!StringToUint(text, &number)) return ERROR_CANTREAD;
  *out = number;
  return ERROR_SUCCESS;
}

bool RegKey::StartWatching(Closure callback) {
  const FilePath source(valid_ ? platform::RegistryKeySource(key_) : std::string());
  if (source.empty()) return false;
  if (!watcher_) watcher_ = std::make_unique<Watcher>();
  return watcher_->Start(source, std::move(callback));
}

RegistryKeyIterator::RegistryKeyIterator(RegistryRoot root, std::string_view folder) {
  // Another root leaves the list empty, so Valid is false from the start.
  if (root == HKEY_LOCAL_MACHINE) names_ = platform::RegistrySubkeys(folder);
  remaining_ = names_.size();
}

}  // namespace base::win
