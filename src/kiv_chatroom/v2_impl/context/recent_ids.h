#pragma once

#include <cstddef>
#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_set>

namespace v2 {

// The client ids of the last thousand messages or so. Its owner guards it.
class RecentIds {
 public:
  RecentIds() = default;
  RecentIds(const RecentIds&) = delete;
  RecentIds& operator=(const RecentIds&) = delete;

  bool contains(std::string_view id) const { return ids_.contains(id); }

  // False when the id is already held. An empty id identifies nothing, and is always new.
  bool insert(std::string_view id) {
    if (id.empty()) return true;
    if (contains(id)) return false;
    ids_.insert(byAge_.emplace_back(id));
    return true;
  }

  // Forgets the oldest ids when there are too many. Called between batches, so that no batch
  // forgets a part of itself.
  void trim() {
    while (byAge_.size() > kLimit) {
      for (size_t i = 0; i < kForgottenAtOnce; ++i) {
        ids_.erase(byAge_.front());
        byAge_.pop_front();
      }
    }
  }

 private:
  static constexpr size_t kLimit = 1000;
  static constexpr size_t kForgottenAtOnce = 500;

  // The ids come and go by the hundred, so their memory is kept for those that follow.
  std::pmr::unsynchronized_pool_resource memory_;
  // A deque never moves its elements, so `ids_` can point into them.
  std::pmr::deque<std::pmr::string> byAge_{&memory_};
  std::pmr::unordered_set<std::string_view> ids_{&memory_};
};

}  // namespace v2
