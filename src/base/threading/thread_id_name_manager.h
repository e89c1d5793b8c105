#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "base/threading/platform_thread.h"

namespace base {

// The full names of the process's threads. Any thread; never destroyed.
class ThreadIdNameManager {
 public:
  static ThreadIdNameManager* GetInstance();

  void RegisterThread(PlatformThreadHandle handle, PlatformThreadId id);
  void RemoveName(PlatformThreadHandle handle, PlatformThreadId id);

  // Of the threads that are not registered, such as the main one, only the latest keeps its name.
  void SetName(PlatformThreadId id, const std::string& name);

  // Empty for an unknown thread. The text stays valid for the life of the process.
  const char* GetName(PlatformThreadId id);

 private:
  std::mutex mutex_;
  std::set<std::string> interned_names_;
  std::map<PlatformThreadId, PlatformThreadHandle> handles_;
  std::map<PlatformThreadHandle, const char*> names_;
  const char* main_process_name_ = "";
  PlatformThreadId main_process_id_ = 0;
};

}  // namespace base
