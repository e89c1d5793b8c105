/*
 * Keeps the verifier's table in step with the descriptors that ScopedHandle owns, reporting each
 * one as it is taken on or given up.
 */
#include "base/win/scoped_handle.h"

#include <cerrno>
#include <utility>

#include "base/location.h"
#include "base/win/handle_verifier.h"

namespace base::win {

bool HandleTraits::CloseHandle(Handle handle) { return HandleVerifier::Get()->CloseHandle(handle); }

void VerifierTraits::StartTracking(Handle handle, const void* owner, const void* pc1,
                                   const void* pc2) {
  HandleVerifier::Get()->StartTracking(handle, owner, pc1, pc2);
}

void VerifierTraits::StopTracking(Handle handle, const void* owner, const void* pc1,
                                  const void* pc2) {
  HandleVerifier::Get()->StopTracking(handle, owner, pc1, pc2);
}

void ScopedHandle::Set(Handle handle) {
  if (handle == handle_) return;
  const int saved_errno = errno;
  // Take ends the tracking before the close, because another thread may receive the same number as
  // soon as it is free and would look like a second owner.
  if (IsValid()) HandleTraits::CloseHandle(Take());
  if (handle >= 0) {
    handle_ = handle;
    VerifierTraits::StartTracking(handle, this, __builtin_return_address(0),
                                  tracked_objects::GetProgramCounter());
  }
  // After Set(open(...)) the caller can still read why open failed.
  errno = saved_errno;
}

Handle ScopedHandle::Take() {
  if (IsValid()) {
    VerifierTraits::StopTracking(handle_, this, __builtin_return_address(0),
                                 tracked_objects::GetProgramCounter());
  }
  return std::exchange(handle_, kInvalidHandle);
}

}  // namespace base::win
