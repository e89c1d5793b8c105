#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/memory/weak_ptr.h"

namespace base {

// Observers that may be added and removed, and whose list may be destroyed, while they are being
// notified. One thread only.
template <typename Observer>
class ObserverList {
 public:
  // Whether a notification reaches the observers that are added during it.
  enum NotificationType { NOTIFY_ALL, NOTIFY_EXISTING_ONLY };

  explicit ObserverList(NotificationType type = NOTIFY_ALL) : type_(type) {}

  void AddObserver(Observer* observer) {
    if (observer && !HasObserver(observer)) observers_.push_back(observer);
  }

  void RemoveObserver(const Observer* observer) {
    const auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found == observers_.end()) return;
    *found = nullptr;
    Compact();
  }

  bool HasObserver(const Observer* observer) const {
    return observer &&
           std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
  }

  bool empty() const {
    return std::all_of(observers_.begin(), observers_.end(),
                       [](Observer* entry) { return !entry; });
  }

  // Calls `notify(observer)` with a reference to each observer.
  template <typename Function>
  void Notify(Function notify) {
    const internal::WeakReference list = life_.GetRef();
    const size_t existing = observers_.size();
    ++depth_;
    for (size_t i = 0; i < (type_ == NOTIFY_ALL ? observers_.size() : existing); ++i) {
      if (observers_[i]) notify(*observers_[i]);
      if (!list.is_valid()) return;
    }
    --depth_;
    Compact();
  }

 private:
  // A notification walks by index, so gaps stay until the outermost one has ended.
  void Compact() {
    if (depth_ == 0) std::erase(observers_, nullptr);
  }

  std::vector<Observer*> observers_;
  int depth_ = 0;
  const NotificationType type_;
  internal::WeakReferenceOwner life_;
};

}  // namespace base
