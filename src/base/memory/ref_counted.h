#pragma once

#include <memory>

namespace base {

// The base of objects whose life is shared between threads. They are made with std::make_shared
// and deleted by the thread that drops the last reference.
template <typename T>
using RefCountedThreadSafe = std::enable_shared_from_this<T>;

}  // namespace base
