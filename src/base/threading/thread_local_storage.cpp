#include "base/threading/thread_local_storage.h"

#include <array>
#include <memory>
#include <utility>

#include "base/logging.h"

namespace base {
namespace {

using internal::PlatformThreadLocalStorage;

constexpr int kThreadLocalStorageSize = 256;
constexpr int kMaxDestructorPasses = 256;

// One thread's values by slot number. Entry 0 is not used.
using Values = std::array<void*, kThreadLocalStorageSize>;

std::atomic<int> g_last_slot{0};
std::atomic<ThreadLocalStorage::TLSDestructorFunc> g_destructors[kThreadLocalStorageSize];

void OnThreadExit(void* thread_values);

PlatformThreadLocalStorage::TLSKey NativeKey() {
  static const auto native_key = [] {
    PlatformThreadLocalStorage::TLSKey key{};
    CHECK(PlatformThreadLocalStorage::AllocTLS(&key, OnThreadExit));
    return key;
  }();
  return native_key;
}

// Whether any destructor ran.
bool RunDestructors(Values& values) {
  bool ran = false;
  for (int slot = g_last_slot; slot > 0; --slot) {
    const auto destructor = g_destructors[slot].load();
    if (!destructor || !values[slot]) continue;
    destructor(std::exchange(values[slot], nullptr));
    ran = true;
  }
  return ran;
}

void OnThreadExit(void* thread_values) {
  const std::unique_ptr<Values> values(static_cast<Values*>(thread_values));
  // The system has cleared the key, but destructors may use slots.
  PlatformThreadLocalStorage::SetTLSValue(NativeKey(), values.get());
  for (int pass = 0; pass < kMaxDestructorPasses; ++pass) {
    if (!RunDestructors(*values)) break;
  }
  PlatformThreadLocalStorage::SetTLSValue(NativeKey(), nullptr);
}

Values* ThreadValues() {
  return static_cast<Values*>(PlatformThreadLocalStorage::GetTLSValue(NativeKey()));
}

}  // namespace

namespace internal {

bool PlatformThreadLocalStorage::AllocTLS(TLSKey* key, void (*on_thread_exit)(void*)) {
  return pthread_key_create(key, on_thread_exit) == 0;
}

void PlatformThreadLocalStorage::FreeTLS(TLSKey key) { pthread_key_delete(key); }

void* PlatformThreadLocalStorage::GetTLSValue(TLSKey key) { return pthread_getspecific(key); }

void PlatformThreadLocalStorage::SetTLSValue(TLSKey key, void* value) {
  if (pthread_setspecific(key, value) != 0) LOG(FATAL) << "Failed to TlsSetValue().";
}

void ThreadLocalPlatform::AllocateSlot(SlotType* slot) {
  CHECK(PlatformThreadLocalStorage::AllocTLS(slot));
}

}  // namespace internal

void ThreadLocalStorage::Slot::Initialize(TLSDestructorFunc destructor) {
  slot_ = ++g_last_slot;
  CHECK_LT(slot_, kThreadLocalStorageSize);
  g_destructors[slot_] = destructor;
}

void* ThreadLocalStorage::Slot::Get() const {
  const Values* values = ThreadValues();
  return values ? (*values)[slot_] : nullptr;
}

void ThreadLocalStorage::Slot::Set(void* value) {
  if (!ThreadValues())
    PlatformThreadLocalStorage::SetTLSValue(NativeKey(), std::make_unique<Values>().release());
  (*ThreadValues())[slot_] = value;
}

}  // namespace base
