/*
 * Checks two in-place replacements, replaceAll for plain text and regexReplace for patterns, and
 * the Regex class that compiles and searches. Besides ordinary results, the tests fix what happens
 * with invalid patterns, malformed UTF-8, very long text and patterns that backtrack without end.
 */
#include "kiv_chatroom/v2_impl/utilities/text_replace.h"

#include <gtest/gtest.h>

#include <string>

#include "kiv_chatroom/v2_impl/utilities/regex.h"

namespace v2 {
namespace {

struct Replacement {
  std::string text;
  std::string from;
  std::string to;
  std::string expected;
};

// Text that was put in or joined by a replacement is not searched again. Replacing "a" by "aa" in
// "aa" therefore stops at "aaaa", and removing "ab" from "aabb" leaves the "ab" that the cut
// brings together. An empty search text changes nothing.
TEST(V2ReplaceAll, MakesOnePass) {
  for (Replacement test : {
           Replacement{"/m?t=#time", "#time", "12", "/m?t=12"},
           Replacement{"aa", "a", "aa", "aaaa"},
           Replacement{"aabb", "ab", "", "ab"},
           Replacement{"abc", "x", "y", "abc"},
           Replacement{"abc", "", "y", "abc"},
       }) {
    replaceAll(test.text, test.from, test.to);
    EXPECT_EQ(test.text, test.expected);
  }
}

TEST(V2Regex, PatternsAndFormatsHaveTheirEcmaScriptMeaning) {
  // With a single group, $10 means group 1 followed by a 0, while $0, $2 and ${1} stay as literal
  // text. A pattern that does not compile, such as "(", leaves the text as it was.
  const Replacement cases[] = {
      {"a1b22", R"(\d+)", "<$&>", "a<1>b<22>"},
      {"ab", "(a)(x)?(b)", "$3$2$01", "ba"},
      {"abc", "b", "[$`|$'|$$]", "a[a|c|$]c"},
      {"a", "(a)", R"($0$2$10${1}\1$)", R"($0$2a0${1}\1$)"},
      {"a中", "x*", "-", "-a-中-"},
      {"baac", "a*", "-", "-b--c-"},
      {"a\n", "a$", "-", "a\n"},
      {"a\r\nb", ".", "-", "-\r\n-"},
      {"a\n", "[^]", "-", "--"},
      {"b", R"((a)?\1b)", "-", "-"},
      {"h \v\n", R"(\h|\v)", "-", "- -\n"},
      {"中丰文", R"([\u4e2d文])", "*", "*丰*"},
      {"\xff"
       "bad\xe4\xb8",
       "b(a)d(.*)", "$1$2",
       "\xff"
       "a\xe4\xb8"},
      {"\xed\xa0\x80\xc0\x80", ".", "-", "-----"},
      {"a(", "(", "-", "a("},
      {"a", "a\\", "-", "a"},
  };
  for (Replacement test : cases) {
    regexReplace(test.text, test.from, test.to);
    EXPECT_EQ(test.text, test.expected) << test.from;
  }
}

TEST(V2Regex, SearchesAnywhereInTheText) {
  EXPECT_FALSE(Regex::compile("[a"));
  const Regex regex = Regex::compile("b+c").value();
  EXPECT_TRUE(regex.search("abbcd"));
  EXPECT_FALSE(regex.search("abd"));
  EXPECT_FALSE(regex.search(""));
}

TEST(V2Regex, LongTextDoesNotOverflowTheStack) {
  std::string text(100'000, 'a');
  regexReplace(text, "(a|b)+", "-");
  EXPECT_EQ(text, "-");

  text.assign(1'000'000, 'a');
  regexReplace(text, "a", "b");
  // EXPECT_TRUE keeps a failure from printing two texts of a million characters.
  EXPECT_TRUE(text == std::string(1'000'000, 'b'));
}

// The leading x matches at once, before the search gets stuck on the run of a's. Getting the
// original back shows that replacements already found are dropped when matching gives up.
TEST(V2Regex, EndlessBacktrackingLeavesTheTextUnchanged) {
  const std::string original = "x" + std::string(60, 'a') + "!";
  std::string text = original;
  regexReplace(text, "x|(a+)+$", "-");
  EXPECT_EQ(text, original);
}

}  // namespace
}  // namespace v2
