/*
 * Checks how structured trace arguments turn from a pickled stream of type codes into JSON, and
 * how the deduplicators number stack frames and type names. Some tests use the ordinary setters;
 * others write codes straight into the pickle to build streams that the setters would not.
 */
#include "base/trace_event/trace_event_argument.h"

#include <gtest/gtest.h>

#include <bit>

#include "base/trace_event/heap_profiler.h"
#include "tests/base/trace_event/trace_helpers.h"

namespace base::trace_event {
namespace {

// Writes each code as a separate one-byte entry, since the reader takes them one at a time.
void WriteCodes(TracedValue* value, StringPiece codes) {
  for (const char code : codes) value->pickle_for_testing()->WriteBytes(&code, 1);
}

TEST(TracedValue, WritesNestedDictionariesWithTheLastValueOfEachKey) {
  TracedValue value;
  EXPECT_EQ(JsonOf(value), "{}");
  value.SetString("z", "first");
  // The dot stays part of the key here; it does not open a nested path.
  value.OpenDictionary("a.b");
  value.SetString("c", "<d>");
  value.CloseDictionary();
  value.SetString("z", "second");
  // AppendJson adds to the string, so the text already there must remain in front.
  std::string out = "kept";
  value.AppendJson(&out);
  EXPECT_EQ(out, R"(kept{"a.b":{"c":"\u003Cd>"},"z":"second"})");
}

TEST(TracedValue, ReadsArraysAndScalarsSkipsStrayCodesAndStopsAtAStrayEnd) {
  TracedValue value;
  Pickle* const pickle = value.pickle_for_testing();
  // The first two codes are unknown and skipped. The bracket opens an array whose key follows as a
  // string; the items inside it have no keys.
  WriteCodes(&value, "*?[s");
  pickle->WriteString("list");
  WriteCodes(&value, "b\1i");
  pickle->WriteInt(-7);
  WriteCodes(&value, "d");
  pickle->WriteInt64(std::bit_cast<int64_t>(0.5));
  // Adds an empty dictionary and an empty array, then closes the list. The last brace has nothing
  // to close and ends the reading, so "after" never shows up.
  WriteCodes(&value, "{}[]]}");
  value.SetString("after", "the end");
  EXPECT_EQ(JsonOf(value), R"({"list":[true,-7,0.500000,{},[]]})");
}

TEST(TracedValueDeathTest, AMissingValueIsFatal) {
  TracedValue value;
  WriteCodes(&value, "d");
  EXPECT_DEATH(value.ToValueTree(), R"(it.ReadDouble\(&value\))");
}

TEST(Deduplicators, NumberEachFrameAndTypeOnce) {
  StackFrameDeduplicator frames;
  TypeNameDeduplicator types;
  EXPECT_EQ(JsonOf(frames), "{}");
  EXPECT_EQ(JsonOf(types), R"({"0":"[unknown]"})");

  // Both paths share the root frame 0. The second "run" lies under it and so is a new frame, 2,
  // despite its equal name. One pointer serves for every use, so the numbering does not hinge on
  // how names are compared.
  const char* const run = "run";
  frames.InsertForTesting({run, "read"});
  frames.InsertForTesting({run, run});
  EXPECT_EQ(JsonOf(frames), R"({"0":{"name":"run"},"1":{"name":"read","parent":"0"},)"
                            R"("2":{"name":"run","parent":"0"}})");
  const char* const type = "list<int>";
  for (const char* name : {type, type}) types.InsertForTesting(name);
  EXPECT_EQ(JsonOf(types), R"({"0":"[unknown]","1":"list\u003Cint>"})");
}

}  // namespace
}  // namespace base::trace_event
