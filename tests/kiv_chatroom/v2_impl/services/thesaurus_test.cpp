#include "kiv_chatroom/v2_impl/antispam/thesaurus.h"

#include <gtest/gtest.h>

namespace v2 {
namespace {

// "operate:text" for the lists, which are the elements of "thesaurus".
std::string Check(const std::string& lists, const std::string& text, const std::string& replace) {
  const auto result =
      checkText(parseThesauruses(R"({"thesaurus":[)" + lists + "]}").value(), text, replace);
  return std::to_string(result.operateType) + ":" + result.replacedText.c_str();
}

std::string Replace(const std::string& keyword, const std::string& text,
                    const std::string& replace) {
  return Check(R"({"operate":1,"keys":[{"key":")" + keyword + R"("}]})", text, replace).substr(2);
}

TEST(ThesaurusTest, ReplacesKeywordsThatAReplacementHasFormed) {
  EXPECT_EQ(Replace("ab", "aab", "b"), "b");
  EXPECT_EQ(Replace("ab", "xaabby Ab", ""), "xy Ab");
  EXPECT_EQ(Replace("aa", "aaa", "b"), "ba");
  EXPECT_EQ(Replace("ab", "aabb", "ba"), "bbaa");
  EXPECT_EQ(Replace("ab", std::string(200000, 'a') + std::string(200000, 'b'), ""), "");
}

TEST(ThesaurusTest, FallsBackToOnePassWhereReplacingWouldNeverEnd) {
  EXPECT_EQ(Replace("ab", "abb", "bbaa"), "bbaab");
  EXPECT_EQ(Replace("a", "aa", "(a)"), "(a)(a)");
  EXPECT_EQ(Replace("", "text", "-"), "text");
}

TEST(ThesaurusTest, TheLastKeyThatAppliesDecides) {
  const struct {
    const char *lists, *text, *result;
  } kCases[] = {
      // A shield ends its own list only, and what was replaced before it stays replaced.
      {R"({"keys":[{"key":"a","operate":1},{"key":"b","operate":2},{"key":"c","operate":1}]})",
       "abc", "2:abc"},
      {R"({"keys":[{"key":"a","operate":1},{"key":"b","operate":2},{"key":"c","operate":1}]},
          {"operate":1,"keys":[{"key":"d"}]})",
       "abcd", "1:-bc-"},
      // Keys are looked for in the text as it was given.
      {R"({"keys":[{"key":"ab","operate":1},{"key":"b","operate":7}]})", "ab", "7:-"},
      // An operation that this version does not know replaces, and is passed on with its sign.
      {R"({"keys":[{"key":"b","operate":-1}]})", "abc", "-1:a-c"},
      {R"({"keys":[{"key":"a","operate":1},{"key":"-","operate":2}]})", "a", "1:-"},
      // A pattern applies only where it matches; an invalid one and a match of 2 never do.
      {R"({"match":3,"operate":1,"keys":[{"key":"[0-9]+"},{"key":".","match":1}]})", "a12b3",
       "1:a-b-"},
      {R"({"match":3,"operate":2,"keys":[{"key":"[0-9]+"},{"key":"("},{"key":"a","match":2}]})",
       "a(", "0:a("},
  };
  for (const auto& [lists, text, result] : kCases)
    EXPECT_EQ(Check(lists, text, "-"), result) << lists;
  EXPECT_EQ(Check(R"x({"match":0,"operate":1,"keys":[{"key":"(a)b"}]})x", "xab", "<$1>"), "1:x<a>");
}

TEST(ThesaurusTest, RefusesATextWithAnyValueOfTheWrongKind) {
  for (const char* text :
       {"", "[]", R"({"thesaurus":"a"})", R"({"thesaurus":[1]})", R"({"thesaurus":[{"name":[1]}]})",
        R"({"thesaurus":[{"match":"1"}]})", R"({"thesaurus":[{"operate":1e10}]})",
        R"({"thesaurus":[{"keys":{"a":{}}}]})", R"({"thesaurus":[{"keys":["a"]}]})",
        R"({"thesaurus":[{"keys":[{"key":{}}]}]})"}) {
    EXPECT_FALSE(parseThesauruses(text)) << text;
  }
  EXPECT_EQ(parseThesauruses("{} // None.").value().size(), 0u);
  EXPECT_EQ(parseThesauruses(R"({"thesaurus":[{"name":null}, /* Empty. */ {}]})").value().size(),
            2u);
}

}  // namespace
}  // namespace v2
