#include "core/runtime/waiting_requests.h"

#include <utility>

namespace base::core {

void WaitingRequests::Add(Request request) {
  std::lock_guard lock(mutex_);
  // Swapped, so that a replaced request and all that its callback holds go after the lock.
  requests_[request->frame.serial].swap(request);
}

void WaitingRequests::PutBack(Request request) {
  std::lock_guard lock(mutex_);
  requests_.try_emplace(request->frame.serial, std::move(request));
}

WaitingRequests::Request WaitingRequests::Find(uint16_t serial) const {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(serial);
  return found == requests_.end() ? nullptr : found->second;
}

bool WaitingRequests::Take(const Request& request) {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(request->frame.serial);
  if (found == requests_.end() || found->second != request) return false;
  requests_.erase(found);
  return true;
}

std::vector<WaitingRequests::Request> WaitingRequests::FindOverdue(int64_t now_tick) const {
  std::vector<Request> overdue;
  std::lock_guard lock(mutex_);
  for (const auto& [serial, request] : requests_) {
    // Signed: another thread may have filed the request after `now_tick` was read.
    if (std::cmp_greater_equal(now_tick - request->start_tick, request->timeout_ms)) {
      overdue.push_back(request);
    }
  }
  return overdue;
}

std::vector<WaitingRequests::Request> WaitingRequests::TakeAll() {
  std::vector<Request> all;
  std::lock_guard lock(mutex_);
  for (auto& [serial, request] : requests_) all.push_back(std::move(request));
  requests_.clear();
  return all;
}

}  // namespace base::core
