#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include "base/win/handle_verifier.h"

// A host's view of the guest library.
namespace guest {

template <typename Function>
Function* Export(const char* name) {
  static void* const library = dlopen(GUEST_PATH, RTLD_NOW | RTLD_GLOBAL);
  return reinterpret_cast<Function*>(dlsym(library, name));
}

inline base::win::HandleVerifier* Verifier() {
  return static_cast<base::win::HandleVerifier*>(Export<void*()>("GetHandleVerifier")());
}

// Has the guest own a new descriptor while `action` runs. Answers whether it was closed afterwards.
inline bool OwnDuring(void (*action)(int)) {
  const int descriptor = open("/dev/null", O_RDONLY);
  Export<void(int, void (*)(int))>("OwnDuring")(descriptor, action);
  return fcntl(descriptor, F_GETFD) < 0;
}

}  // namespace guest
