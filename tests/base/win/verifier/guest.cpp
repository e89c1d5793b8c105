#include "base/win/scoped_handle.h"

// Owns the descriptor while `action` runs, and then closes it.
extern "C" [[gnu::visibility("default")]] void OwnDuring(int descriptor, void (*action)(int)) {
  const base::win::ScopedHandle handle(descriptor);
  action(descriptor);
}
