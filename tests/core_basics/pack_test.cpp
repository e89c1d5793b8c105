/*
 * Checks the binary format from the bottom up: integers and strings, the block buffer beneath
 * them, tagged property maps, and the link frame that heads a packet. Expected bytes are mostly
 * written as hex, so a change of layout shows up as a changed string. Failures are compared by
 * code and message together, and several tests also look at what is left in the buffer or object
 * after the failure. The property tests further hold PropertyView to the readings of Property, by
 * feeding the same bytes to both.
 */
#include "core_basics/pack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_basics/link_frame.h"
#include "core_basics/property.h"
#include "extension/exception.h"
#include "tests/server/wire.h"

namespace base::core {
namespace {

using kbase::Pack;
using kbase::PackBuffer;
using kbase::Unpack;
using kiv_test::FromHex;
using kiv_test::ToHex;

// Gives the callback a fresh buffer and returns what it wrote as hex, so no case sees bytes of
// another.
std::string Packed(const std::function<void(Pack&)>& write) {
  PackBuffer buffer;
  Pack pack(buffer);
  write(pack);
  return ToHex(pack.bytes());
}

// "<code> <text>" of what `action` throws.
std::string FailureOf(const std::function<void()>& action) {
  // Only KException is turned into text; an exception of another type passes through and fails the
  // test.
  try {
    action();
  } catch (const kbase::KException& error) {
    return std::to_string(error.code()) + " " + error.what();
  }
  return "nothing thrown";
}

TEST(PackTest, VarintsRoundTripUpToFourBytes) {
  // Seven bits go into a byte, lowest first, and the top bit says that more follow: 300 is 2 * 128
  // + 44, so 44 with the top bit gives ac and the 2 follows as 02.
  const std::pair<uint32_t, std::string> cases[] = {
      {0, "00"}, {127, "7f"}, {128, "8001"}, {300, "ac02"}, {268435455, "ffffff7f"}};
  for (const auto& [value, hex] : cases) {
    EXPECT_EQ(Packed([value = value](Pack& pack) { pack.push_varint(value); }), hex);
    EXPECT_EQ(Unpack(FromHex(hex)).pop_varint(), value);
  }
  // 268435456 is 2^28, the first value that takes a fifth byte when written. The reader refuses
  // this very sequence, as the table of overlong input below shows.
  EXPECT_EQ(Packed([](Pack& pack) { pack.push_varint(268435456); }), "8080808001");
}

TEST(PackTest, IntegersAreLittleEndianUnlessSwapped) {
  for (const bool swap : {false, true}) {
    const std::string hex = Packed([swap](Pack& pack) {
      pack.set_byte_swap(swap);
      pack.push_uint16(0xF102).push_uint32(0xF1020304).push_uint64(0xF102030405060708);
      pack.push_varstr("").push_varstr("hi");
    });
    // The swap reverses the fixed-size integers only. The strings come out alike both ways, as a
    // length and then the text: 00 for the empty one, 02 6869 for "hi".
    EXPECT_EQ(hex, swap ? "f102f1020304f10203040506070800026869"
                        : "02f1040302f108070605040302f100026869");

    const std::string bytes = FromHex(hex);
    Unpack unpack(bytes);
    unpack.set_byte_swap(swap);
    EXPECT_EQ(unpack.pop_uint16(), 0xF102);
    EXPECT_EQ(unpack.pop_uint32(), 0xF1020304);
    EXPECT_EQ(unpack.pop_uint64(), 0xF102030405060708);
    EXPECT_EQ(unpack.pop_varstr(), "");
    EXPECT_EQ(unpack.pop_varstr(), "hi");
    EXPECT_TRUE(unpack.empty());
  }
}

TEST(PackTest, ShortOrOverlongInputThrows) {
  // bytes_left pins how far a failed read has advanced. A fixed-size integer takes nothing,
  // whereas a varint uses up bytes as it goes: 8080 leaves none, and the overlong one stops before
  // its fifth byte. A string has already taken its length, so 036162 leaves the two bytes of text.
  const struct {
    std::string hex;
    std::function<void(const Unpack&)> read;
    std::string failure;
    size_t bytes_left;
  } cases[] = {
      {"", &Unpack::pop_uint8, "5005 pop_uint8: not enough data", 0},
      {"01", &Unpack::pop_uint16, "5005 pop_uint16: not enough data", 1},
      {"010203", &Unpack::pop_uint32, "5005 pop_uint32: not enough data", 3},
      {"01020304050607", &Unpack::pop_uint64, "5005 pop_uint64: not enough data", 7},
      {"8080", &Unpack::pop_varint, "5005 pop_uint8: not enough data", 0},
      {"8080808001", &Unpack::pop_varint, "1 Variable length quantity is too long", 1},
      {"036162", &Unpack::pop_varstr, "5005 pop_fetch_ptr: not enough data", 2},
  };
  for (const auto& test : cases) {
    const std::string bytes = FromHex(test.hex);
    // The reads are const members and yet move the position, which size() then reflects.
    const Unpack unpack(bytes);
    EXPECT_EQ(FailureOf([&] { test.read(unpack); }), test.failure);
    EXPECT_EQ(unpack.size(), test.bytes_left) << test.failure;
  }
}

TEST(PackTest, RefusesAnOversizeStringBeforeWritingAnything) {
  PackBuffer buffer;
  // The literal holds no such number of bytes, so the refusal has to come before any are copied. A
  // length of 2^31 is stopped by push_varstr itself; one less passes that check and is stopped by
  // the buffer. The final size of 0 shows that no length prefix stays behind either.
  EXPECT_EQ(FailureOf([&] { Pack(buffer).push_varstr("", size_t{1} << 31); }),
            "5005 push_varstr: varstr too big");
  EXPECT_EQ(FailureOf([&] { Pack(buffer).push_varstr("", 0x7FFFFFFF); }),
            "5005 append buffer overflow");
  EXPECT_EQ(buffer.size(), 0u);
}

TEST(BlockBufferTest, GrowsByWholeBlocksAndSurvivesItsLimit) {
  // Blocks of 4 bytes and at most 3 of them make a limit of 12 bytes.
  kbase::BlockBuffer<kbase::default_block_allocator_malloc_free<4>, 3> buffer;
  const auto content = [&] { return std::string(buffer.data(), buffer.size()); };
  buffer.resize(0);
  EXPECT_EQ(buffer.capacity(), 0u);
  buffer.append("a", 1);
  EXPECT_EQ(buffer.capacity(), 4u);
  // Five bytes need a second block, so the capacity becomes 8 and not 5.
  buffer.reserve(5);
  EXPECT_EQ(buffer.capacity(), 8u);
  buffer.append("bcde", 4);
  buffer.replace(1, "B", 1);
  // A replacement may run past the end: three bytes at offset 4 of a five-byte content make it
  // seven long.
  buffer.replace(4, "EFG", 3);
  EXPECT_EQ(content(), "aBcdEFG");

  // With seven bytes held, six more make 13, one over the limit; replacing seven at offset 6 also
  // ends at 13. SIZE_MAX would wrap around if it were rounded up to whole blocks before the check.
  // None of the four refusals may touch the content.
  EXPECT_EQ(FailureOf([&] { buffer.append("123456", 6); }), "5005 append buffer overflow");
  EXPECT_EQ(FailureOf([&] { buffer.replace(6, "1234567", 7); }), "5005 replace buffer overflow");
  EXPECT_EQ(FailureOf([&] { buffer.resize(13); }), "5005 resize buffer overflow");
  EXPECT_EQ(FailureOf([&] { buffer.reserve(SIZE_MAX); }), "5005 reserve buffer overflow");
  EXPECT_EQ(content(), "aBcdEFG");

  // Growing again after a cut must give zeros and not the old bytes, which may still lie in the
  // block.
  buffer.resize(1);
  buffer.resize(12);
  EXPECT_EQ(content(), "a" + std::string(11, '\0'));
}

TEST(PropertyTest, WritesTagsInOrderAndNumbersAsText) {
  Property property;
  // The tags are put as 300, 7, 2 and must be written as 2, 7, 300. The null string put to tag 7
  // leaves the earlier -5 standing.
  property.put_double(300, 1.5);
  property.put_int32(7, -5);
  property.put_uint64(2, UINT64_MAX);
  property.put_string(7, static_cast<const char*>(nullptr));
  EXPECT_EQ(
      kbase::MarshalToString(property),
      kiv_test::Writer().Map({{2, "18446744073709551615"}, {7, "-5"}, {300, "1.500000"}}).bytes());
  EXPECT_EQ(ToHex(kbase::MarshalToString(Property())), "00");
}

TEST(PropertyTest, ReadsTheLeadingDigitsOfANumber) {
  // A value that is present but holds no number reads as 0, and one too large as the maximum; the
  // default of 42 is returned only when the tag is missing, as the last check shows.
  const std::pair<std::string, uint64_t> cases[] = {
      {"123abc", 123}, {" +7", 7}, {"abc", 0},
      {"", 0},         {"-1", 0},  {std::string(20, '9'), UINT64_MAX}};
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(Property({{1, text}}).get_uint64(1, 42), number) << text;
  }
  EXPECT_EQ(Property().get_uint64(1, 42), 42u);
}

TEST(PropertyTest, UnmarshalMergesAndKeepsWhatCameBeforeAFault) {
  Property property{{1, "kept"}, {2, "old"}};
  // Four entries are announced and three are given, so reading the fourth throws. The three before
  // it stay merged, and of the two values for tag 5 the later one counts.
  const std::string bytes =
      kiv_test::Writer().Varint(4).Varint(5).Text("a").Varint(5).Text("b").Varint(2).Text("new");
  EXPECT_THROW(property.unmarshal(Unpack(bytes)), kbase::KException);
  EXPECT_EQ(property, Property({{1, "kept"}, {2, "new"}, {5, "b"}}));

  // Tag 1 goes because both sides hold the same value; tag 2 differs and stays, and tag 9, missing
  // here, is not added. In the merge the incoming value wins, so tag 5 becomes "c".
  property.remove_unchanged({{1, "kept"}, {2, "other"}, {9, ""}});
  property.merge(Property{{5, "c"}, {6, "d"}});
  EXPECT_EQ(property, Property({{2, "new"}, {5, "c"}, {6, "d"}}));
}

// What a view reads of the packed record must be what a Property reads of it.
void ExpectTheSameReading(const std::string& bytes) {
  Property property;
  PropertyView view;
  std::string propertyFault = "none";
  std::string viewFault = "none";
  try {
    property.unmarshal(Unpack(bytes));
  } catch (const kbase::KException& error) {
    propertyFault = error.what();
  }
  try {
    view.unmarshal(Unpack(bytes));
  } catch (const kbase::KException& error) {
    viewFault = error.what();
  }
  EXPECT_EQ(viewFault, propertyFault);
  // Sizes are compared after a fault too, so both must keep the same entries read before it, and a
  // repeated tag must count once in the view as it does in the property.
  ASSERT_EQ(view.size(), property.size());
  for (const auto& [tag, value] : property.tags()) {
    ASSERT_NE(view.find(tag), nullptr) << tag;
    EXPECT_EQ(*view.find(tag), value) << tag;
    EXPECT_EQ(view.get_string(tag), value) << tag;
    EXPECT_EQ(view.get_uint64(tag, 42), property.get_uint64(tag, 42)) << tag;
    EXPECT_EQ(view.get_int64(tag, 42), property.get_int64(tag, 42)) << tag;
  }
  std::vector<uint32_t> absents = {99u, 1000u};
  // Covers the small tags and the step from 63 to 64; those the record does hold are skipped
  // below.
  for (uint32_t tag = 0; tag <= 70; ++tag) absents.push_back(tag);
  for (const uint32_t absent : absents) {
    if (property.has(absent)) continue;
    EXPECT_FALSE(view.has(absent)) << absent;
    EXPECT_EQ(view.get_string(absent, "none"), "none");
    EXPECT_EQ(view.get_uint64(absent, 42), 42u);
    EXPECT_EQ(view.get_int64(absent, -42), -42);
  }
}

TEST(PropertyViewTest, ReadsWhatAPropertyReads) {
  using kiv_test::Writer;
  ExpectTheSameReading(Writer().Map({}).bytes());
  ExpectTheSameReading(Writer().Map({{1, "7"}, {2, "-12x"}, {5, ""}, {300, "a b"}}).bytes());
  // Out of order, repeated (the last value counts), and cut off after a few entries.
  ExpectTheSameReading(Writer()
                           .Varint(6)
                           .Varint(9)
                           .Text("nine")
                           .Varint(2)
                           .Text("two")
                           .Varint(9)
                           .Text("again")
                           .Varint(1)
                           .Text(std::string(20, '9'))
                           .Varint(2)
                           .Text("-5")
                           .Varint(4)
                           .Text("x")
                           .bytes());
  ExpectTheSameReading(Writer().Varint(3).Varint(5).Text("a").Varint(6).bytes());
  // More entries than a view holds without allocating, in falling order.
  Writer many;
  many.Varint(100);
  for (uint32_t tag = 100; tag > 0; --tag) many.Varint(tag * 7).Text(std::to_string(tag));
  ExpectTheSameReading(many.bytes());
  // Small tags among more entries than the view numbers, in order, and then one that was missing.
  for (const bool outOfOrder : {false, true}) {
    Writer crowd;
    crowd.Varint(300);
    // Leaving out 40 gives 299 entries, and the one appended after the loop makes up the 300
    // announced. That last entry is either the missing 40, out of order, or 301, in order.
    for (uint32_t tag = 1; tag <= 300; ++tag) {
      if (tag != 40) crowd.Varint(tag).Text("t" + std::to_string(tag));
    }
    crowd.Varint(outOfOrder ? 40 : 301).Text("last");
    ExpectTheSameReading(crowd.bytes());
  }
  // Small tags that arrive after larger ones, and one given twice.
  ExpectTheSameReading(Writer()
                           .Varint(5)
                           .Varint(63)
                           .Text("a")
                           .Varint(64)
                           .Text("b")
                           .Varint(0)
                           .Text("c")
                           .Varint(20)
                           .Text("d")
                           .Varint(63)
                           .Text("e")
                           .bytes());
}

TEST(LinkFrameTest, CarriesResultCodeAndKeyOnlyWhenTheTagSaysSo) {
  LinkFrame frame(13, 6);
  frame.serial = 0x0102;
  frame.tag = LinkFrame::kHasResultCode | LinkFrame::kHasKey;
  frame.key = "12345";
  PackBuffer buffer;
  LinkPacker packer(buffer);
  frame.marshal(packer);
  packer.push(std::string(185, 'b'));
  const std::string_view packet = packer.RewriteLength();
  // The prefix counts what follows it: 15 bytes of header and 185 of body make 200, written c801.
  // The key "12345" travels as an eight-byte little-endian integer, 3930 and six zero bytes, and
  // c800 is the result code 200 that the frame starts with.
  EXPECT_EQ(ToHex(packet.substr(0, 18)), "c8010d06020106c800393000000000000062");
  // The inner form has a length of 0 and ends before the key, although the tag still announces
  // one.
  EXPECT_EQ(Packed([&](Pack& pack) { frame.marshal_inner(pack); }), "000d06020106c800");

  LinkFrame read;
  const Unpack unpack(packet);
  read.unmarshal(unpack);
  EXPECT_EQ(read.serial, 0x0102);
  EXPECT_EQ(read.key, "12345");
  EXPECT_EQ(unpack.size(), 185u);

  // A fourth continuation byte still ends the prefix. What is not on the wire is left alone.
  read.result_code = 7;
  read.unmarshal(Unpack(FromHex("808080800405000000")));
  EXPECT_EQ(read.service_id, 4);
  EXPECT_EQ(read.result_code, 7u);
  EXPECT_EQ(read.key, "12345");
  // The tag 02 announces a result code of two bytes, of which only one is there.
  EXPECT_THROW(read.unmarshal(Unpack(FromHex("060d06000002c8"))), kbase::KException);
}

TEST(LinkFrameTest, TheHookRewritesOnlyCodesThatAreOnTheWire) {
  // The hook is static and so shared by all frames; it is taken off again before the checks, or
  // later tests would have their codes rewritten. For service 36 and code 404 it gives 36 * 10000
  // + 404.
  LinkFrame::result_code_hook = [](uint8_t service, uint32_t& code) { code += service * 10000; };
  LinkFrame with_code;
  LinkFrame without_code;
  with_code.unmarshal(Unpack(kiv_test::Encode({.service = 36, .code = 404})));
  without_code.unmarshal(Unpack(kiv_test::Encode({.service = 36})));
  LinkFrame::result_code_hook = nullptr;
  EXPECT_EQ(with_code.result_code, 360404u);
  EXPECT_EQ(without_code.result_code, 200u);
}

}  // namespace
}  // namespace base::core
