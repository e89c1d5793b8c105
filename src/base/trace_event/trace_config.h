#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/strings/string_piece.h"
#include "base/trace_event/memory_dump_provider.h"

namespace base::trace_event {

// Which category groups are traced, and when memory is dumped.
class TraceConfig {
 public:
  // Patterns as MatchPattern takes them.
  struct CategoryFilter {
    // When there is none, whatever is not excluded is traced.
    std::vector<std::string> included;
    // The only way to trace a category whose name begins with "disabled-by-default-".
    std::vector<std::string> enabled_despite_default;
    std::vector<std::string> excluded;
  };

  struct MemoryDumpTrigger {
    uint32_t periodic_interval_ms;
    MemoryDumpLevelOfDetail level_of_detail;
  };

  TraceConfig() : TraceConfig(CategoryFilter{.excluded = {"*Debug", "*Test"}}) {}
  explicit TraceConfig(CategoryFilter filter) : filter_(std::move(filter)) {}

  // Drops every pattern and trigger.
  void Clear() { *this = TraceConfig(CategoryFilter()); }

  // Whether any of the group's categories is traced.
  bool AcceptsCategoryGroup(StringPiece group) const;

  // An interval of 0 is refused.
  bool AddMemoryDumpTrigger(MemoryDumpTrigger trigger);
  const std::vector<MemoryDumpTrigger>& memory_dump_triggers() const { return triggers_; }

 private:
  // Whether a pattern asks for the category.
  bool AcceptsCategory(StringPiece category) const;
  bool IsExcluded(const std::vector<StringPiece>& categories) const;

  CategoryFilter filter_;
  std::vector<MemoryDumpTrigger> triggers_;
};

// The non-empty names in a category group, as views of it.
std::vector<StringPiece> CategoriesOf(StringPiece group);

}  // namespace base::trace_event
