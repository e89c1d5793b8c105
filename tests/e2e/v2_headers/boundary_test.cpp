/*
 * Pins down the memory layout of the kstd types and the behaviour of objects that pass between
 * application code and the library. The layout tests read raw eight-byte slots through FieldOf and
 * compare them with fixed numbers, so a member that moves or changes size fails here. The later
 * tests check who frees a buffer, which description an error carries and whether an attachment
 * keeps its dynamic class on the way through messageCreator().
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kiv/v2/chatroom.h"

namespace v2 {
namespace {

// The eight-byte field at `index`, as code that knows only the layout would read it.
template <typename Field = uint64_t>
Field FieldOf(const auto& value, size_t index) {
  // Copying bytes avoids the aliasing and alignment rules that a cast pointer would break. The
  // index counts steps of eight bytes even for a smaller Field: index 1 as uint8_t is byte 8.
  Field field;
  std::memcpy(&field, reinterpret_cast<const char*>(&value) + 8 * index, sizeof(field));
  return field;
}

// A changed size would shift the members behind such a type in code already compiled against the
// old one. The optional string takes 56 bytes, 48 for the string and a slot of eight for its flag.
TEST(V2Boundary, TheTypesHaveTheirFixedSizes) {
  EXPECT_EQ(sizeof(kstd::string), 48u);
  EXPECT_EQ(sizeof(kstd::vector<V2KIVChatroomMessage>), 48u);
  EXPECT_EQ(sizeof(kstd::shared_ptr<V2KIVMessageAttachment>), 32u);
  EXPECT_EQ(sizeof(V2KIVFailureCallback), 88u);
  EXPECT_EQ(sizeof(kstd::unordered_map<kstd::string, kstd::string>), 48u);
  EXPECT_EQ(sizeof(kstd::optional<kstd::string>), 56u);
  EXPECT_EQ(sizeof(kstd::control_block), 8u);
  EXPECT_EQ(sizeof(V2KIVError), 104u);
}

TEST(V2Boundary, TheFieldsLieInTheirFixedOrder) {
  const kstd::string text = "abc";
  EXPECT_STREQ(FieldOf<const char*>(text, 0), "abc");
  EXPECT_EQ(FieldOf(text, 1), 3u);
  EXPECT_EQ(FieldOf(text, 2), 15u);
  EXPECT_EQ(FieldOf(text, 3), 16u);

  kstd::vector<kstd::string> list;
  list.resize(2);
  // The element array is preceded by its count, as array new lays it out. Here 15 elements exist
  // although the size is 2.
  EXPECT_EQ(FieldOf<const uint64_t*>(list, 0)[-1], 15u) << "the count before the array";
  EXPECT_EQ(FieldOf(list, 3), 2u);
  EXPECT_EQ(FieldOf(list, 4), 15u);
  EXPECT_EQ(FieldOf(list, 5), 16u);

  const auto pointer = kstd::make_shared<int>(7);
  const auto copy = pointer;
  EXPECT_EQ(*FieldOf<const int*>(copy, 0), 7);
  EXPECT_EQ(FieldOf<const uint32_t*>(copy, 1)[0], 0u);
  // Two owners, pointer and copy, make the second counter 2.
  EXPECT_EQ(FieldOf<const uint32_t*>(copy, 1)[1], 2u);

  const kstd::function<int(int)> add = [term = 40](int other) { return term + other; };
  // Slot 2 points to the bytes of the closure, which is just the int 40. Slot 0 calls it with
  // those bytes, giving 40 + 2, and slot 1 copies it into memory supplied by the caller.
  auto* const storage = FieldOf<kstd::vector<uint8_t>*>(add, 2);
  EXPECT_EQ(FieldOf<int (*)(void*, int)>(add, 0)(storage->data(), 2), 42);
  EXPECT_EQ(FieldOf(add, 6), sizeof(int));
  int placed = 0;
  FieldOf<void (*)(void*, const void*)>(add, 1)(&placed, storage->data());
  EXPECT_EQ(placed, 40);

  const kstd::unordered_map<kstd::string, kstd::string> map = {{"a", ""}, {"b", ""}};
  EXPECT_EQ(FieldOf(map, 2), 2u);
  EXPECT_EQ(FieldOf(map, 3), 3u);
  EXPECT_EQ(FieldOf(map, 5), 1u);

  const kstd::optional<uint64_t> number = 9u;
  // One byte is read because the padding after the flag has no defined content.
  EXPECT_EQ(FieldOf<uint8_t>(number, 0), 1);
  EXPECT_EQ(FieldOf(number, 1), 9u);
}

TEST(V2Boundary, TheLibraryReleasesOurBufferThroughOurHook) {
  // Static, so that the two lambdas need no capture and can convert to plain function pointers.
  static int live_buffers = 0;
  kstd::string stale(
      [](uint64_t bytes) {
        ++live_buffers;
        return new char[bytes]();
      },
      [](char** buffer) {
        --live_buffers;
        delete[] std::exchange(*buffer, nullptr);
      });
  stale += "{}";

  V2KIVChatroomMessage message = *messageCreator().createFileMessage("/absent", "", "");
  const auto file = kstd::dynamic_pointer_cast<V2KIVMessageFileAttachment>(message.attachment);
  ASSERT_TRUE(file);
  file->url = "https://files.invalid/a";
  file->raw = std::move(stale);
  EXPECT_EQ(live_buffers, 1);

  // Forwarding writes the text anew while we still hold the attachment.
  ASSERT_TRUE(messageCreator().createForwardMessage(message));
  // The attachment is still alive, so zero shows that replacing its text released the moved-in
  // buffer through the hook that came with it.
  EXPECT_EQ(live_buffers, 0);
}

TEST(V2Boundary, AnErrorMadeByTheApplicationHasTheLibrarysDescription) {
  const struct {
    uint32_t code;
    const char* desc;
  } kCases[] = {
      {V2KIV_ERROR_CODE_INVALID_PARAMETER, "invalid parameter"},
      {200, "success"},
      {114408, "Member: %s was already deleted  "},
      {12345, ""},
  };
  for (const auto& [code, desc] : kCases) {
    const V2KIVError error(code, {"reason", "because"});
    EXPECT_EQ(error.code, code);
    EXPECT_STREQ(error.desc.c_str(), desc);
    ASSERT_EQ(error.detail.size(), 1u);
    EXPECT_STREQ(error.detail.find("reason")->second.c_str(), "because");
  }

  kstd::pair<kstd::string, kstd::string> unnamed{"", "dropped"};
  EXPECT_EQ(V2KIVError(V2KIV_ERROR_CODE_TIMEOUT, std::move(unnamed)).detail.size(), 0u);
  const V2KIVError none;
  EXPECT_EQ(none.code, 0u);
  EXPECT_STREQ(none.desc.c_str(), "");
}

TEST(V2Boundary, AttachmentsKeepTheirClassInBothDirections) {
  const auto image = messageCreator().createImageMessage("/absent", "", "", 640, 480)->attachment;
  EXPECT_EQ(kstd::dynamic_pointer_cast<V2KIVMessageImageAttachment>(image)->width, 640u);
  EXPECT_FALSE(kstd::dynamic_pointer_cast<V2KIVMessageVideoAttachment>(image));

  // A class declared here is unknown to the library, so getting the same pointer back shows that
  // the attachment was passed on and not rebuilt.
  struct Sticker : V2KIVMessageImageAttachment {};
  const auto sticker = kstd::make_shared<Sticker>();
  sticker->url = "https://files.invalid/sticker";
  V2KIVChatroomMessage message;
  message.messageType = V2KIV_MESSAGE_TYPE_IMAGE;
  message.attachment = sticker;
  EXPECT_EQ(messageCreator().createForwardMessage(message)->attachment, sticker);
}

}  // namespace
}  // namespace v2
