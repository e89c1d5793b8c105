#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "base/trace_event/trace_types.h"

namespace base::trace_event {

// The process's category groups and their flags; a group is category names joined by ",". Anyone
// may read it without a lock. Only the trace log changes it, under its own.
class CategoryTable {
 public:
  static constexpr size_t kMaxCategoryGroups = 100;

  using FlagRule = std::function<uint8_t(const char* group)>;

  static CategoryTable* GetInstance();

  CategoryTable();

  // Null for a group that has no slot.
  const CategoryFlags* Find(const char* group) const;
  // Once the table is full, all further groups share one slot.
  const CategoryFlags* FindOrAdd(const char* group, const FlagRule& rule);
  void RecomputeFlags(const FlagRule& rule);

  const char* NameOf(const CategoryFlags* flags) const;
  const CategoryFlags* metadata_category() const;

 private:
  std::array<std::string, kMaxCategoryGroups> names_;
  std::array<CategoryFlags, kMaxCategoryGroups> flags_{};
  // Raised only when the new slot is complete.
  std::atomic<size_t> count_{0};
};

}  // namespace base::trace_event
