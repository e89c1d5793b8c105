/*
 * Checks the tree of JSON-like values: dictionaries addressed by dotted paths, lists with gaps,
 * typed getters, deep copies and equality, and the escaping of strings. Most tests build a tree
 * and compare its JSON text, which shows the whole structure at once.
 */
#include "base/values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/json/json_writer.h"
#include "base/json/string_escape.h"

namespace base {
namespace {

// Starts from a filled string because Write replaces its contents rather than appending.
std::string Json(const Value& value) {
  std::string json = "replaced";
  JSONWriter::Write(value, &json);
  return json;
}

TEST(DictionaryValue, PathsMakeReplaceAndPruneDictionaries) {
  DictionaryValue root;
  root.SetInteger("a", 1);
  // The integer at "a" stands in the way of the path and is replaced by a dictionary.
  root.SetInteger("a.b.c", 2);
  root.SetString("x.y", "z");
  // Without path expansion the dot is part of the key, so this entry lives beside the nested "a"
  // and "b".
  root.SetBooleanWithoutPathExpansion("a.b", true);
  EXPECT_EQ(Json(root), R"({"a":{"b":{"c":2}},"a.b":true,"x":{"y":"z"}})");

  const Value* found = nullptr;
  ASSERT_TRUE(root.Get("a.b", &found));
  EXPECT_EQ(Json(*found), R"({"c":2})");
  // These paths run through an integer, name a missing key, or end in an empty key. Passing null
  // for the result is allowed, so the calls only report whether something was found.
  for (const char* path : {"a.b.c.d", "a.c", "a.", ""}) {
    EXPECT_FALSE(root.Get(path, nullptr) || root.Remove(path, nullptr) ||
                 root.RemovePath(path, nullptr))
        << path;
  }

  std::unique_ptr<Value> removed;
  // RemovePath also removes the dictionaries it leaves empty, here "b" and then "a". Remove, used
  // on "x.y" below, leaves the empty "x" in place.
  ASSERT_TRUE(root.RemovePath("a.b.c", &removed));
  EXPECT_EQ(Json(*removed), "2");
  EXPECT_TRUE(root.Remove("x.y", nullptr));
  EXPECT_EQ(Json(root), R"({"a.b":true,"x":{}})");
}

TEST(ListValue, SetFillsGapsAndRemoveClosesThem) {
  ListValue list;
  // A null value is refused and the list stays empty.
  EXPECT_FALSE(list.Set(0, nullptr));
  // Setting index 3 of an empty list first fills 0 to 2 with nulls; index 1 is then replaced in
  // place.
  list.Set(3, std::make_unique<StringValue>("last"));
  list.Set(1, std::make_unique<FundamentalValue>(-0.5));
  // JSON cannot express NaN, so it is written as zero.
  list.AppendDouble(NAN);
  EXPECT_EQ(Json(list), R"([null,-0.500000,null,"last",0.000000])");

  std::unique_ptr<Value> removed;
  // The list has five items, so index 5 is just past the end.
  EXPECT_FALSE(list.Remove(5, &removed));
  ASSERT_TRUE(list.Remove(1, &removed) && list.Remove(0, nullptr));
  EXPECT_EQ(Json(*removed) + Json(list), R"(-0.500000[null,"last",0.000000])");
}

TEST(Value, GettersConvertOnlyIntegersToDoubles) {
  double real = 0;
  std::u16string wide;
  EXPECT_TRUE(FundamentalValue(7).GetAsDouble(&real) && real == 7.0);
  EXPECT_TRUE(StringValue("é").GetAsString(&wide) && wide == u"é");
  EXPECT_FALSE(FundamentalValue(7.0).GetAsInteger(nullptr));
  EXPECT_FALSE(FundamentalValue(1).GetAsBoolean(nullptr));
  EXPECT_FALSE(FundamentalValue(true).GetAsDouble(nullptr));
}

TEST(Value, EqualsItsDeepCopyAndNothingElse) {
  // Every sample differs from all the others, including the integer 1, the double 1 and the string
  // "1". Two of them may thus be equal only if they are the same element.
  ListValue samples;
  samples.Append(std::make_unique<Value>());
  samples.AppendBoolean(true);
  samples.AppendInteger(1);
  samples.AppendInteger(2);
  samples.AppendDouble(1);
  samples.AppendString("1");
  samples.AppendString("2");
  // The copy is made before it is appended, so the first nested list holds seven items and the
  // second holds eight, the first nested list among them.
  samples.Append(samples.DeepCopy());
  samples.Append(samples.DeepCopy());
  DictionaryValue dictionary;
  for (const auto& [path, number] : {std::pair{"a.b", 1}, {"a.b", 2}, {"c", 2}}) {
    // The same dictionary keeps changing between copies: "a.b" is 1, then 2, and then "c" joins
    // it. An earlier sample that shared data with it would change as well.
    dictionary.SetInteger(path, number);
    samples.Append(dictionary.DeepCopy());
  }

  for (const auto& a : samples) {
    for (const auto& b : samples) {
      // The right side compares addresses, so a value must equal a copy of itself and no other
      // sample.
      EXPECT_EQ(a->Equals(*b->DeepCopy()), a == b) << Json(*a) << " and " << Json(*b);
    }
  }
}

TEST(EscapeJSONString, EscapesWhatJsonOrAScriptWouldMisread) {
  // Each malformed sequence becomes one replacement character and makes the result false, but the
  // bracket after the stray byte is kept. The sample with a zero byte needs an explicit length, as
  // it would otherwise end there.
  const struct {
    StringPiece text;
    const char* escaped;
    bool well_formed;
  } cases[] = {
      {"a<b>/\x7F", "a\\u003Cb>/\x7F", true},
      {"\b\t\n\f\r\"\\", R"(\b\t\n\f\r\"\\)", true},
      {StringPiece("\0\x1F", 2), "\\u0000\\u001F", true},
      {"\u2028\u2029😀", "\\u2028\\u2029😀", true},
      {"\xC3(", "\uFFFD(", false},
      {"a\xF0\x9F", "a\uFFFD", false},
  };
  for (const auto& [text, escaped, well_formed] : cases) {
    // The marker in front shows that the function appends.
    std::string out = "=";
    EXPECT_EQ(EscapeJSONString(text, /*put_in_quotes=*/false, &out), well_formed) << escaped;
    EXPECT_EQ(out, std::string("=") + escaped);
  }
}

}  // namespace
}  // namespace base
