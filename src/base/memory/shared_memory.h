#pragma once

#include <cstddef>
#include <string>

#include "base/win/scoped_handle.h"

namespace base {

struct SharedMemoryCreateOptions {
  const std::string* name_deprecated = nullptr;  // Null for an anonymous section.
  bool open_existing_deprecated = false;         // Whether a name in use is acceptable.
  size_t size = 0;
  bool executable = false;
  bool share_read_only = false;  // Gives an anonymous section a random name.
};

// A memory section whose name marks something as taken on the whole machine. The name lasts until
// its creator closes it or dies. Those who open it learn that it exists, but do not get the memory.
// Used on one thread at a time.
class SharedMemory {
 public:
  // Of several processes that create one name at once, exactly one makes it.
  bool Create(const SharedMemoryCreateOptions& options);

  // False if nobody holds the name.
  bool Open(const std::string& name, bool read_only);

  void Close();

  const std::string& name() const { return name_; }
  bool read_only() const { return read_only_; }
  // The section's descriptor and the size that was asked for, if this object made it; else -1 and
  // 0.
  win::Handle handle() const { return section_.Get(); }
  size_t requested_size() const { return requested_size_; }

 private:
  std::string name_;
  win::ScopedHandle reservation_;
  win::ScopedHandle section_;
  bool read_only_ = false;
  size_t requested_size_ = 0;
};

}  // namespace base
