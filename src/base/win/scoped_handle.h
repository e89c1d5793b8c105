#pragma once

namespace base::win {

// Handles are descriptors: 0 is a valid one, and -1 is none.
using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// These forward to the process's handle verifier, installing it on first use.
struct HandleTraits {
  static bool CloseHandle(Handle handle);
};
struct VerifierTraits {
  static void StartTracking(Handle handle, const void* owner, const void* pc1, const void* pc2);
  static void StopTracking(Handle handle, const void* owner, const void* pc1, const void* pc2);
};

// Owns one descriptor, which it reports to the handle verifier and closes through it. No operation
// changes errno.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(Handle handle) { Set(handle); }
  ScopedHandle(ScopedHandle&& other) noexcept { Set(other.Take()); }
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    Set(other.Take());
    return *this;
  }
  ~ScopedHandle() { Close(); }

  bool IsValid() const { return handle_ >= 0; }
  Handle Get() const { return handle_; }

  // Closes the descriptor held so far, unless it is the same.
  void Set(Handle handle);
  void Close() { Set(kInvalidHandle); }

  // Gives the descriptor up without closing it.
  [[nodiscard]] Handle Take();

 private:
  Handle handle_ = kInvalidHandle;
};

}  // namespace base::win
