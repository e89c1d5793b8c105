#include "base/threading/thread_id_name_manager.h"

#include "base/no_destructor.h"

namespace base {

ThreadIdNameManager* ThreadIdNameManager::GetInstance() {
  static NoDestructor<ThreadIdNameManager> instance;
  return instance.get();
}

void ThreadIdNameManager::RegisterThread(PlatformThreadHandle handle, PlatformThreadId id) {
  std::lock_guard lock(mutex_);
  handles_[id] = handle;
  names_[handle] = "";
}

void ThreadIdNameManager::RemoveName(PlatformThreadHandle handle, PlatformThreadId id) {
  std::lock_guard lock(mutex_);
  names_.erase(handle);
  // The id may already belong to a newer thread.
  const auto entry = handles_.find(id);
  if (entry != handles_.end() && entry->second == handle) handles_.erase(entry);
}

void ThreadIdNameManager::SetName(PlatformThreadId id, const std::string& name) {
  std::lock_guard lock(mutex_);
  const char* const interned = interned_names_.insert(name).first->c_str();
  if (const auto entry = handles_.find(id); entry != handles_.end()) {
    names_[entry->second] = interned;
  } else {
    main_process_name_ = interned;
    main_process_id_ = id;
  }
}

const char* ThreadIdNameManager::GetName(PlatformThreadId id) {
  std::lock_guard lock(mutex_);
  if (const auto entry = handles_.find(id); entry != handles_.end()) {
    if (const auto name = names_.find(entry->second); name != names_.end()) return name->second;
  }
  return id == main_process_id_ ? main_process_name_ : "";
}

}  // namespace base
