#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/callback.h"
#include "platform/registry_files.h"

// Read-only keys over the machine's files; platform/registry_files.h lists them and their values.
namespace base::win {

enum RegistryRoot { kNoRegistryRoot, HKEY_LOCAL_MACHINE };

enum RegistryAccess : uint32_t {
  KEY_QUERY_VALUE = 0x1,
  KEY_SET_VALUE = 0x2,
  KEY_CREATE_SUB_KEY = 0x4,
  KEY_NOTIFY = 0x10,
  KEY_CREATE_LINK = 0x20,
  KEY_READ = 0x20019,
};

enum RegistryResult : int32_t {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_MORE_DATA = 234,
  ERROR_CANTREAD = 1012,
};

// One open key. Used on one thread.
class RegKey {
 public:
  RegKey();
  // Stays invalid if the key cannot be opened.
  RegKey(RegistryRoot root, std::string_view subkey, uint32_t access);
  ~RegKey();

  // A failure leaves the key as it was. Access that could write is denied.
  RegistryResult Open(RegistryRoot root, std::string_view subkey, uint32_t access);
  // Does not end a watch, and may be called from its callback.
  void Close() { valid_ = false; }
  bool Valid() const { return valid_; }

  // `out` changes only on success. A text of more than 1024 bytes is ERROR_MORE_DATA, and a value
  // that is no number is ERROR_CANTREAD.
  RegistryResult ReadValue(std::string_view name, std::string* out) const;
  RegistryResult ReadValueDW(std::string_view name, uint32_t* out) const;

  // Runs `callback` once, on this thread's loop, at the next change of the key's file. A second
  // call before that replaces the callback. The callback may arm the key again, or destroy it.
  bool StartWatching(Closure callback);

 private:
  class Watcher;

  bool valid_ = false;
  std::string key_;
  std::unique_ptr<Watcher> watcher_;
};

// Visits the keys directly below a key, from the last to the first.
class RegistryKeyIterator {
 public:
  RegistryKeyIterator(RegistryRoot root, std::string_view folder);

  uint32_t SubkeyCount() const { return static_cast<uint32_t>(names_.size()); }
  bool Valid() const { return remaining_ > 0; }
  void operator++() { remaining_ -= Valid(); }
  std::string Name() const { return Valid() ? names_[remaining_ - 1] : std::string(); }

 private:
  std::vector<std::string> names_;
  size_t remaining_;
};

}  // namespace base::win
