#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "base/threading/platform_thread.h"
#include "base/win/scoped_handle.h"

namespace base::win {

// Catches descriptors that have two owners or are closed behind their owner's back; each finding
// ends the process. Any thread.
//
// The host and this library may use each other's verifier, so the virtual operations and their
// order are a binary interface. The host turns verification on by exporting GetHandleVerifier from
// its executable: we adopt the verifier that it answers, or enable our own when it answers null.
class HandleVerifier {
 public:
  // The verifier in use, installed on the first call.
  static HandleVerifier* Get();

  virtual bool CloseHandle(Handle handle) = 0;
  virtual void StartTracking(Handle handle, const void* owner, const void* pc1,
                             const void* pc2) = 0;
  virtual void StopTracking(Handle handle, const void* owner, const void* pc1, const void* pc2) = 0;
  virtual void Disable() = 0;
  virtual void OnHandleBeingClosed(Handle handle) = 0;

 protected:
  ~HandleVerifier() = default;
};

// Our own verifier. While disabled it only closes.
class ActiveVerifier final : public HandleVerifier {
 public:
  explicit ActiveVerifier(bool enabled) : enabled_(enabled) {}

  bool CloseHandle(Handle handle) override;
  void StartTracking(Handle handle, const void* owner, const void* pc1, const void* pc2) override;
  void StopTracking(Handle handle, const void* owner, const void* pc1, const void* pc2) override;
  void Disable() override;
  void OnHandleBeingClosed(Handle handle) override;

 private:
  struct Info {
    const void* owner;
    const void* pc1;
    const void* pc2;
    PlatformThreadId thread_id;
  };
  struct HandleHash {
    size_t operator()(Handle handle) const;
  };

  std::atomic<bool> enabled_;
  // Recursive, because a host that hooks close() reports from inside CloseHandle.
  std::recursive_mutex mutex_;
  bool closing_ = false;
  std::unordered_map<Handle, Info, HandleHash> tracked_;
};

}  // namespace base::win

// The verifier that this library uses; null before its first descriptor operation.
extern "C" [[gnu::visibility("default")]] void* GetHandleVerifier();
