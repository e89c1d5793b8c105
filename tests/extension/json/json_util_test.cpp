/*
 * Checks the JSON helpers built on JsonCpp. The writers must produce the same bytes as JsonCpp's
 * own, the parser must report bad or very deep text by its result instead of throwing, and the
 * typed readers must return the given fallback when a member is missing or does not fit. A last
 * test repeats parsing and writing under a global locale with a decimal comma.
 */
#include "extension/json/json_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/writer.h>

#include <limits>
#include <locale>
#include <random>

#include "tests/support/files.h"

namespace kbase {
namespace {

Json::Value Parsed(std::string_view text) {
  Json::Value value;
  EXPECT_TRUE(ParseJson(text, &value)) << text;
  return value;
}

// Builds a random tree whose depth falls by one per level, so the recursion ends at a leaf at
// depth 0. Array slots are picked from 0 to 3 out of order, which leaves null gaps, and object
// keys are leaves turned into text, so odd bytes occur in keys as well.
Json::Value RandomValue(std::mt19937_64& random, int depth) {
  const Json::Value leaves[] = {{},
                                true,
                                INT64_MIN,
                                UINT64_MAX,
                                0.1,
                                -3.0,
                                1e300,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                "",
                                "plain / text\x7f",
                                "\"é\\ 你好 😀\n\t",
                                kiv_test::RandomBytes(random() % 12, random() % 1000)};
  if (depth == 0 || random() % 3 == 0) return leaves[random() % std::size(leaves)];
  Json::Value container(random() % 2 ? Json::arrayValue : Json::objectValue);
  for (auto count = random() % 4; count > 0; --count) {
    Json::Value& slot = container.isArray()
                            ? container[static_cast<int>(random() % 4)]
                            : container[leaves[random() % std::size(leaves)].asString()];
    slot = RandomValue(random, depth - 1);
  }
  return container;
}

TEST(JsonTest, WritesTheSameBytesAsJsonCpp) {
  // The fixed seed repeats the same draws in each run, so a failure can be reproduced.
  std::mt19937_64 random(1);
  for (int i = 0; i < 3000; ++i) {
    const Json::Value value = RandomValue(random, 4);
    ASSERT_EQ(ToStyledJson(value), value.toStyledString());
    ASSERT_EQ(ToCompactJsonLine(value), Json::FastWriter().write(value));
  }
}

TEST(JsonTest, RefusesBadAndDeepTextWithoutThrowing) {
  for (const std::string& text : {std::string(), std::string("{\"a\":"), std::string("\"\\u12"),
                                  std::string(100000, '[') + std::string(100000, ']')}) {
    // Starts with a value, so the null check below proves that a failed parse clears it.
    Json::Value root = "stale";
    std::string error;
    EXPECT_FALSE(ParseJson(text, &root, &error));
    EXPECT_TRUE(root.isNull());
    EXPECT_NE(error, "");
  }
  // 200 levels must still be read; the 100000 above must be refused before recursion exhausts the
  // stack.
  Parsed(std::string(200, '[') + std::string(200, ']'));
  Json::Value root;
  EXPECT_FALSE(ParseJsonObject("[1]", &root));
  EXPECT_TRUE(ParseJsonObject("/* note */ {}", &root));
}

TEST(JsonTest, ReadsMembersOfAnyKind) {
  const Json::Value object = Parsed(
      R"({"text":"7","number":7,"minus":-1,"huge":4294967296,"list":["a",1,"b"],"on":true})");
  EXPECT_EQ(JsonString(object, "number"), "7");
  EXPECT_EQ(JsonString(object, "list", "fallback"), "fallback");
  // Text is not converted to a number, though a number is converted to text and true to 1.
  // 4294967296 is 2^32, too large for int, and -1 does not fit an unsigned type, so both give the
  // fallback.
  EXPECT_EQ(JsonInt(object, "text", 9), 9);
  EXPECT_EQ(JsonInt(object, "on"), 1);
  EXPECT_EQ(JsonInt(object, "huge", 9), 9);
  EXPECT_EQ(JsonInt64(object, "huge"), 4294967296);
  EXPECT_EQ(JsonUInt64(object, "minus", 9), 9u);
  EXPECT_TRUE(JsonBool(object, "number"));
  EXPECT_TRUE(JsonBool(object, "missing", true));
  // An array has no named members; the reader must give the fallback where JsonCpp would throw.
  EXPECT_EQ(JsonUInt(object["list"], "number", 9), 9u);
  EXPECT_THAT(JsonAsStrings(object["list"]), testing::ElementsAre("a", "b"));
}

TEST(JsonTest, IgnoresTheHostsDecimalComma) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: 1234.5 would print as 1.234,5 in this locale.
    std::string do_grouping() const override { return "\3"; }
  };
  // The quote marks in comments and the dot inside a string are traps for code that looks for
  // decimal points without telling numbers from other text.
  const std::string text = R"([1.5, -1.250, 2.5e3, 0.1E-2, /* " */ 3.0, "1.5 \" 2.5", // "
                               1234.5, 1234])";
  const Json::Value expected = Parsed(text);

  // The locale takes ownership of the facet and deletes it. Streams made from here on use it.
  const std::locale former = std::locale::global(std::locale(std::locale(), new Comma));
  EXPECT_EQ(Parsed(text), expected);
  EXPECT_EQ(ToCompactJson(expected), R"([1.5,-1.25,2500.0,0.001,3.0,"1.5 \" 2.5",1234.5,1234])");
  std::locale::global(former);
}

}  // namespace
}  // namespace kbase
