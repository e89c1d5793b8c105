/*
 * Gives a category group a slot in a fixed array, and the address of the slot's flags serves as
 * the group's handle. Slots are appended and never moved or freed, so a handle stays good while
 * readers search without a lock up to the count they loaded.
 */
#include "base/trace_event/category_table.h"

#include "base/no_destructor.h"

namespace base::trace_event {
namespace {

constexpr const char* kBuiltInGroups[] = {
    "toplevel",
    "tracing already shutdown",
    "tracing categories exhausted; must increase MAX_CATEGORY_GROUPS",
    "__metadata",
};
// These are positions in kBuiltInGroups, counted from 0, because the constructor fills the slots
// in that order. Reordering the names would break both.
constexpr size_t kExhaustedSlot = 2;
constexpr size_t kMetadataSlot = 3;

}  // namespace

CategoryTable* CategoryTable::GetInstance() {
  static NoDestructor<CategoryTable> table;
  return table.get();
}

CategoryTable::CategoryTable() {
  for (const char* group : kBuiltInGroups) names_[count_++] = group;
}

const CategoryFlags* CategoryTable::Find(const char* group) const {
  for (size_t slot = 0, count = count_; slot < count; ++slot) {
    if (names_[slot] == group) return &flags_[slot];
  }
  return nullptr;
}

const CategoryFlags* CategoryTable::FindOrAdd(const char* group, const FlagRule& rule) {
  if (const CategoryFlags* const known = Find(group)) return known;
  const size_t slot = count_;
  if (slot == kMaxCategoryGroups) return &flags_[kExhaustedSlot];
  names_[slot] = group;
  flags_[slot] = rule(group);
  count_ = slot + 1;
  return &flags_[slot];
}

void CategoryTable::RecomputeFlags(const FlagRule& rule) {
  for (size_t slot = 0; slot < count_; ++slot) flags_[slot] = rule(names_[slot].c_str());
}

// `flags` must point into this table, since its distance from the first element is the slot.
const char* CategoryTable::NameOf(const CategoryFlags* flags) const {
  return names_[flags - flags_.data()].c_str();
}

const CategoryFlags* CategoryTable::metadata_category() const { return &flags_[kMetadataSlot]; }

}  // namespace base::trace_event
