#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core_basics/property.h"

namespace v2 {
namespace {

std::string Bytes(const TagWriter& writer) {
  kbase::PackBuffer buffer;
  kbase::Pack pack(buffer);
  writer.writeTo(pack);
  return std::string(pack.bytes());
}

std::string Bytes(const base::core::Property& record) {
  kbase::PackBuffer buffer;
  kbase::Pack pack(buffer);
  record.marshal(pack);
  return std::string(pack.bytes());
}

// A request's tags are packed as a tag map with the same puts would be.
TEST(TagWriter, PacksWhatATagMapWithTheSamePutsPacks) {
  TagWriter writer;
  base::core::Property record;
  const auto both = [&](uint32_t tag, const std::string& value) { record.put_string(tag, value); };

  writer.text(9, "nine").number(2, 4294967296).flag(300, true).flag(1, false);
  both(9, "nine");
  record.put_uint64(2, 4294967296);
  both(300, "1");
  both(1, "0");
  // Given again, a tag keeps its place and its last value, also among equal ones out of order.
  writer.text(9, "again").text(5, "").text(9, "last").fraction(7, 1.25).fraction(8, {});
  both(9, "last");
  both(5, "");
  record.put_double(7, 1.25);
  record.put_double(8, 0);
  writer.textIfAny(10, "").textIfAny(11, "x").textIfSet(12, {}).textIfSet(13, kstd::string());
  both(11, "x");
  both(13, "");
  writer.text(4, std::string("\0binary", 7));
  both(4, std::string("\0binary", 7));

  EXPECT_EQ(Bytes(writer), Bytes(record));

  // More tags than it has room for at first, each given twice, from the highest down.
  TagWriter many;
  base::core::Property manyRecord;
  for (uint32_t tag = 40; tag > 0; --tag) {
    many.number(tag, tag).text(tag, std::to_string(tag * 10));
    manyRecord.put_string(tag, std::to_string(tag * 10));
  }
  EXPECT_EQ(Bytes(many), Bytes(manyRecord));

  TagWriter empty;
  EXPECT_EQ(Bytes(empty), Bytes(base::core::Property()));
}

}  // namespace
}  // namespace v2
