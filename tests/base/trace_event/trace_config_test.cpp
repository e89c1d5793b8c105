/*
 * Checks, from tables of cases, which category groups a trace configuration accepts and how the
 * wildcard matcher treats its patterns.
 */
#include "base/trace_event/trace_config.h"

#include <gtest/gtest.h>

#include "base/strings/pattern.h"

namespace base::trace_event {
namespace {

TEST(TraceConfig, FiltersCategoryGroups) {
  const TraceConfig standard;
  const TraceConfig chosen({.included = {"net*", "*-b"},
                            .enabled_despite_default = {"disabled-by-default-on"},
                            .excluded = {"net.noisy"}});
  // A group is a comma-separated list and passes if one of its names does: "fooDebug,,net" passes
  // through "net", while empty names count for nothing, so "," fails. A name that is both included
  // and excluded, such as "net.noisy", is accepted.
  const struct {
    const char* group;
    bool by_standard;
    bool by_chosen;
  } cases[] = {
      {"a", true, false},
      {"net.noisy", true, true},
      {"a,disabled-by-default-b", true, false},
      {"disabled-by-default-b", false, false},
      {"disabled-by-default-on", false, true},
      {"fooDebug", false, false},
      {"fooDebug,barTest", false, false},
      {"fooDebug,,net", true, true},
      {"fooDebug,disabled-by-default-b", false, false},
      {",", false, false},
  };
  for (const auto& [group, by_standard, by_chosen] : cases) {
    EXPECT_EQ(standard.AcceptsCategoryGroup(group), by_standard) << group;
    EXPECT_EQ(chosen.AcceptsCategoryGroup(group), by_chosen) << group;
  }
}

TEST(MatchPattern, TakesWildcardsEscapesAndWholeCharacters) {
  // A question mark takes one character or none, and at most 16 of them can match nothing.
  // Characters are whole UTF-8 sequences, so the last byte of "é" does not match alone. For "a*bd"
  // the star must give up the first b and go on to the second.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"", "**", true},
      {"abcbd", "a*bd", true},
      {"abcb", "a*c", false},
      {"ac", "a?c", true},
      {"a😀c", "a?c", true},
      {"abbc", "a?c", false},
      {"a*", "a\\*", true},
      {"ab", "a\\*", false},
      {"é", "*\xA9", false},
      {"", std::string(16, '?'), true},
      {"", std::string(17, '?'), false},
  };
  for (const auto& [text, pattern, matches] : cases) {
    EXPECT_EQ(MatchPattern(text, pattern), matches) << text << " against " << pattern;
  }
}

}  // namespace
}  // namespace base::trace_event
