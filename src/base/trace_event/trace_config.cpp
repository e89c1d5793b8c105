/*
 * Decides whether a category group, a comma-separated list of names, is traced: one accepted name
 * is enough, and without one the group can still pass by default if there are no include patterns.
 */
#include "base/trace_event/trace_config.h"

#include <algorithm>

#include "base/strings/pattern.h"
#include "base/strings/string_split.h"

namespace base::trace_event {
namespace {

bool IsDisabledByDefault(StringPiece category) {
  return category.starts_with("disabled-by-default-");
}

bool MatchesAny(StringPiece category, const std::vector<std::string>& patterns) {
  return std::ranges::any_of(patterns,
                             [&](const auto& pattern) { return MatchPattern(category, pattern); });
}

}  // namespace

std::vector<StringPiece> CategoriesOf(StringPiece group) {
  return SplitStringT<std::string>(group, ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY);
}

bool TraceConfig::AcceptsCategoryGroup(StringPiece group) const {
  const std::vector<StringPiece> categories = CategoriesOf(group);
  if (std::ranges::any_of(categories, [this](StringPiece name) { return AcceptsCategory(name); })) {
    return true;
  }
  // A group without names is refused here, because all_of is true for an empty list.
  return filter_.included.empty() && !IsExcluded(categories) &&
         !std::ranges::all_of(categories, IsDisabledByDefault);
}

bool TraceConfig::AddMemoryDumpTrigger(MemoryDumpTrigger trigger) {
  if (trigger.periodic_interval_ms == 0) return false;
  triggers_.push_back(trigger);
  return true;
}

bool TraceConfig::AcceptsCategory(StringPiece category) const {
  return MatchesAny(category, filter_.enabled_despite_default) ||
         (!IsDisabledByDefault(category) && MatchesAny(category, filter_.included));
}

// The first category that escapes the patterns saves the group, except that one which is disabled
// by default cannot undo an exclusion before it.
bool TraceConfig::IsExcluded(const std::vector<StringPiece>& categories) const {
  bool excluded = false;
  for (const StringPiece category : categories) {
    // With "*Debug" excluded, "fooDebug,bar" is saved by bar, while
    // "fooDebug,disabled-by-default-x" stays excluded. In the reverse order the first name already
    // escapes and ends the loop.
    excluded =
        MatchesAny(category, filter_.excluded) || (excluded && IsDisabledByDefault(category));
    if (!excluded) break;
  }
  return excluded;
}

}  // namespace base::trace_event
