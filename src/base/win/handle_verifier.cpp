/*
 * Settles which handle verifier the process uses and implements the library's own. Get makes the
 * choice once and publishes it in g_installed for GetHandleVerifier. While enabled, ActiveVerifier
 * keeps a table of descriptors and their owners under one mutex, and a CHECK ends the process when
 * a call contradicts it.
 */
#include "base/win/handle_verifier.h"

#include <unistd.h>

#include <cerrno>

#include "base/debug/debugger.h"
#include "base/hash.h"
#include "base/logging.h"
#include "base/no_destructor.h"
#include "platform/loaded_module.h"

namespace base::win {
namespace {

std::atomic<HandleVerifier*> g_installed{nullptr};

HandleVerifier* ChooseVerifier() {
  const auto ask_host =
      reinterpret_cast<void* (*)()>(platform::FindHostExport("GetHandleVerifier"));
  if (void* hosts_own = ask_host ? ask_host() : nullptr)
    return static_cast<HandleVerifier*>(hosts_own);
  // Never destroyed, so a ScopedHandle that closes during static destruction still finds it.
  static NoDestructor<ActiveVerifier> own(/*enabled=*/ask_host != nullptr);
  return own.get();
}

void CloseDescriptor(Handle handle) {
  // After any other error, such as a write that failed late, the descriptor is closed all the same.
  CHECK(close(handle) == 0 || errno != EBADF);
}

}  // namespace

HandleVerifier* HandleVerifier::Get() {
  static HandleVerifier* const verifier = g_installed = ChooseVerifier();
  return verifier;
}

bool ActiveVerifier::CloseHandle(Handle handle) {
  if (!enabled_) {
    CloseDescriptor(handle);
    return true;
  }
  std::lock_guard lock(mutex_);
  // A close() hook that reports back on this thread finds the flag set and passes the check in
  // OnHandleBeingClosed. Other threads wait for the mutex and never see it set.
  closing_ = true;
  CloseDescriptor(handle);
  closing_ = false;
  return true;
}

void ActiveVerifier::StartTracking(Handle handle, const void* owner, const void* pc1,
                                   const void* pc2) {
  if (!enabled_) return;
  const Info info{owner, pc1, pc2, PlatformThread::CurrentId()};
  std::lock_guard lock(mutex_);
  // emplace keeps an existing entry, so for a duplicate the copy below shows the first owner,
  // ready on the stack before the CHECK fails.
  const auto [entry, has_one_owner] = tracked_.emplace(handle, info);
  const Info for_crash_dump = entry->second;
  debug::Alias(&for_crash_dump);
  CHECK(has_one_owner);
}

void ActiveVerifier::StopTracking(Handle handle, const void* owner, const void* /*pc1*/,
                                  const void* /*pc2*/) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  // Comes first, since operator[] would insert an empty entry for an unknown handle.
  CHECK(tracked_.contains(handle));
  const Info tracked = tracked_[handle];
  debug::Alias(&tracked);
  CHECK(tracked.owner == owner);
  tracked_.erase(handle);
}

void ActiveVerifier::Disable() { enabled_ = false; }

void ActiveVerifier::OnHandleBeingClosed(Handle handle) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  CHECK(closing_ || !tracked_.contains(handle));
}

size_t ActiveVerifier::HandleHash::operator()(Handle handle) const {
  const int64_t value = handle;
  return SuperFastHash(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace base::win

void* GetHandleVerifier() { return base::win::g_installed; }
