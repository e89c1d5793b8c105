#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace kiv_test {

// A token for a task to capture: `action` runs when the last copy of it is destroyed.
inline std::shared_ptr<void> OnRelease(std::function<void()> action) {
  return {nullptr, [action = std::move(action)](void*) { action(); }};
}

}  // namespace kiv_test
