/*
 * Checks how trace events are stored and shown. Events live in chunks that a writer borrows from a
 * buffer, fills and gives back, and a handle finds its event again only while the chunk is home
 * and has not been reused. The first tests compare a ring, which recycles chunks, with a vector,
 * which fills up. The later ones look at a chunk's memory estimate, at which texts an event
 * copies, and at the JSON form of argument values.
 */
#include "base/trace_event/trace_buffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/base/trace_event/trace_helpers.h"

namespace base::trace_event {
namespace {

// Borrows a chunk for one event, and gives it back.
TraceEventHandle StoreChunk(TraceBuffer* buffer, const char* name) {
  // The order matters: the event is filled in while the chunk is out, and its handle leads nowhere
  // until ReturnTo puts the chunk back. Callers can therefore use the returned handle at once.
  BorrowedChunk chunk;
  chunk.Exchange(buffer);
  TraceEventHandle handle;
  chunk.AddEvent(&handle)->Initialize({.name = name}, {});
  EXPECT_EQ(buffer->EventByHandle(handle), nullptr) << "while the chunk is out";
  chunk.ReturnTo(buffer);
  return handle;
}

// Joins the names in the order NextChunk hands out the chunks, so the result also shows which
// chunk is older. The walk keeps its place in the buffer, so each buffer here is read just once.
std::string EventNames(TraceBuffer* buffer) {
  std::string names;
  while (const TraceBufferChunk* chunk = buffer->NextChunk()) {
    for (const TraceEvent& event : chunk->events()) names += event.facts().name;
  }
  return names;
}

TEST(TraceBuffer, ARingReusesTheOldestChunkAndForgetsItsHandles) {
  const auto ring = TraceBuffer::CreateRing(2);
  const TraceEventHandle a = StoreChunk(ring.get(), "a");
  const TraceEventHandle b = StoreChunk(ring.get(), "b");
  EXPECT_STREQ(ring->EventByHandle(a)->facts().name, "a");
  // Taken while the ring holds "a" and "b"; storing "c" afterwards must not change what the clone
  // yields.
  const auto clone = ring->CloneForIteration();

  const TraceEventHandle c = StoreChunk(ring.get(), "c");
  // The new event sits exactly where the first one did, so position alone cannot tell the two
  // handles apart. The old handle must still answer null rather than "c".
  EXPECT_TRUE(c.chunk_index == a.chunk_index && c.event_index == a.event_index);
  EXPECT_EQ(ring->EventByHandle(a), nullptr);
  EXPECT_EQ(ring->EventByHandle({}), nullptr);
  EXPECT_STREQ(ring->EventByHandle(b)->facts().name, "b");
  EXPECT_FALSE(ring->IsFull());
  EXPECT_EQ(EventNames(ring.get()), "bc");
  EXPECT_EQ(EventNames(clone.get()), "ab");

  size_t index = 0;
  // With two chunks in the ring, two can be out together and the third request gets null.
  EXPECT_TRUE(ring->GetChunk(&index) && ring->GetChunk(&index));
  EXPECT_EQ(ring->GetChunk(&index), nullptr) << "all are out";
}

TEST(TraceBuffer, AVectorIsFullOnceItsLastChunkIsOut) {
  const auto vector = TraceBuffer::CreateVector(2);
  StoreChunk(vector.get(), "a");
  EXPECT_FALSE(vector->IsFull());
  // Size counts whole chunks: one stored event takes up a chunk of 64, and two chunks make 128.
  EXPECT_TRUE(vector->Size() == 64 && vector->Capacity() == 128);
  BorrowedChunk out;
  out.Exchange(vector.get());
  EXPECT_TRUE(vector->IsFull());
  // A full vector still lends a chunk, so metadata can be written after ordinary recording has to
  // stop.
  StoreChunk(vector.get(), "metadata");
  EXPECT_EQ(EventNames(vector.get()), "ametadata");
}

TEST(TraceBuffer, AChunkCountsEachEventOnceHoweverOftenItIsEstimated) {
  TraceBufferChunk chunk(1);
  const auto estimate_with = [&chunk](size_t events, const char* kind, const char* figure) {
    // Tops the chunk up to the wanted number instead of adding that many: going from 3 to 5 adds
    // two events. Only the size ends the loop; the index is just where AddEvent puts its result.
    for (size_t index = 0; chunk.events().size() < events;) {
      chunk.AddEvent(&index)->Initialize({.name = "copied", .flags = kFlagCopy}, {});
    }
    // A fresh overhead and dump for each call, so a figure that grew too fast would have to come
    // from the chunk itself. After 3 and then 5 events the answer must be 5, not 8.
    TraceEventMemoryOverhead overhead;
    chunk.EstimateMemory(&overhead);
    ProcessMemoryDump dump;
    overhead.WriteInto("chunk", &dump);
    return Scalar(dump, std::string("chunk/") + kind, figure);
  };
  EXPECT_EQ(estimate_with(3, "TraceEvent", "object_count"), 3);
  EXPECT_EQ(estimate_with(5, "std::string", "object_count"), 5);
  // A chunk has room for 64 events, so 5 used ones leave 59 unused.
  EXPECT_EQ(estimate_with(5, "TraceEvent (unused)", "size"), int64_t{59 * sizeof(TraceEvent)});
  EXPECT_EQ(estimate_with(64, "TraceEvent", "object_count"), 64);
  EXPECT_EQ(estimate_with(64, "TraceEventMemoryOverhead", "object_count"), 1);
  // Starts the chunk over; the estimate must drop from 64 events to the one added next, with
  // nothing carried over.
  chunk.Reset(2);
  EXPECT_EQ(estimate_with(1, "TraceEvent", "object_count"), 1);
}

// With kFlagCopy the name, the key and the plain string survive a change to their sources. Without
// it they show the X written later, while the kValueTypeCopyString value is kept either way. The
// third argument passed in is dropped in both cases.
TEST(TraceEvent, CopiesTheTextsItIsToldToAndKeepsTwoArguments) {
  for (const auto& [flags, expected] :
       {std::pair{kFlagCopy, R"(name[toplevel], {key:"lent", other:"own"})"},
        {0, R"(Xame[toplevel], {Xey:"Xent", other:"own"})"}}) {
    char texts[][8] = {"name", "key", "lent", "own"};
    const char* const names[] = {texts[1], "other", "third"};
    const uint8_t types[] = {kValueTypeString, kValueTypeCopyString, kValueTypeBool};
    const uint64_t values[] = {Address(texts[2]), Address(texts[3]), 1};
    TraceEvent event;
    event.Initialize({.category = TraceLog::GetCategoryGroupEnabled("toplevel"),
                      .name = texts[0],
                      .flags = flags},
                     {3, names, types, values});
    TraceEvent copy;
    copy.TakeCopyOf(event);
    // Resetting the source before the texts change proves that the copy does not lean on the event
    // it was taken from.
    event.Reset();
    for (char* text : texts) text[0] = 'X';
    EXPECT_EQ(Readable(copy), expected);
  }
}

TEST(TraceEvent, WritesEachTypeOfValueAsJson) {
  // Values travel as 64 raw bits, so a double is passed by its bit pattern and not converted to an
  // integer.
  const auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
  // The same bits read differently by type: UINT64_MAX is the largest unsigned number but -1 as an
  // int. NaN and the infinities are quoted because JSON has no number for them, and a null string
  // becomes the text NULL.
  const std::tuple<uint8_t, uint64_t, const char*> cases[] = {
      {kValueTypeBool, 0, "false"},
      {kValueTypeUint, UINT64_MAX, "18446744073709551615"},
      {kValueTypeInt, UINT64_MAX, "-1"},
      {kValueTypeDouble, bits(1), "1.000000"},
      {kValueTypeDouble, bits(-0.25), "-0.250000"},
      {kValueTypeDouble, bits(NAN), R"("NaN")"},
      {kValueTypeDouble, bits(-INFINITY), R"("-Infinity")"},
      {kValueTypePointer, 0xAB00000000, R"("0xab00000000")"},
      {kValueTypeString, 0, R"("NULL")"},
      {kValueTypeCopyString, Address("a\n"), R"("a\n")"},
      {kValueTypeConvertable, 1, ""},
  };
  for (const auto& [type, value, expected] : cases) {
    std::string json;
    AppendArgAsJson(type, value, &json);
    EXPECT_EQ(json, expected);
  }
}

}  // namespace
}  // namespace base::trace_event
