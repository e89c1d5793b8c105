/*
 * Checks how the raw text of a message attachment becomes typed fields and how the fields become
 * raw text again. parseMessageAttachment chooses the class by message type, or asks the custom
 * parsers, and keeps the given text in raw; the update functions then rebuild raw from the fields.
 * A rebuild starts from the old raw, so keys that no field stands for survive it. Keys come out
 * sorted by name, and the expected texts depend on that. Text that cannot be read ends in an
 * exception rather than in an empty attachment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_writer.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"

namespace v2 {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StrEq;
using testing::ThrowsMessage;

// Parses with subtype 0 and no custom parsers. The result is null when the parser made an object
// of another class, so a test that is unsure of the class must check it before use.
template <typename Attachment>
kstd::shared_ptr<Attachment> Parse(int32_t messageType, const kstd::string& raw) {
  const auto attachment = parseMessageAttachment(messageType, 0, raw, "1", {});
  EXPECT_EQ(attachment->raw, raw);
  return kstd::dynamic_pointer_cast<Attachment>(attachment);
}

TEST(V2Attachment, AVideoIsReadAndWrittenBackWithoutItsPath) {
  // Numbers may arrive as texts and texts may lack the dot of an extension: "5000000000" is read
  // as a number beyond 32 bits, and "mp4" is held as ".mp4" but written back without the dot.
  const auto video = Parse<V2KIVMessageVideoAttachment>(
      V2KIV_MESSAGE_TYPE_VIDEO,
      R"({"size":"5000000000","md5":"m","url":"u","name":"名","path":"/home/a","ext":"mp4",)"
      R"("sceneName":"s","uploadState":"1","w":"640","h":480,"dur":4294967299,"extra":[1]})");
  ASSERT_TRUE(video);
  EXPECT_EQ(video->attachmentType, V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO);
  EXPECT_EQ(video->size, 5000000000u);
  EXPECT_EQ(video->ext, ".mp4");
  EXPECT_EQ(video->width, 640u);
  // The duration keeps only the low 32 bits: 4294967299 is 2^32 + 3, which leaves 3.
  EXPECT_EQ(video->duration, 3u);

  EXPECT_THAT(fileAttachmentToJsonText(*video).c_str(), Not(HasSubstr("path")));
  updateVideoAttachmentRaw(video);
  // The unknown key "extra" is carried over from the old raw, while "path" is taken out of it. The
  // field itself keeps the path, as the last check shows.
  EXPECT_EQ(video->raw,
            R"({"dur":3,"ext":"mp4","extra":[1],"h":480,"md5":"m","name":"名","sceneName":"s",)"
            R"("size":5000000000,"uploadState":1,"url":"u","w":640})");
  EXPECT_EQ(video->path, "/home/a");
}

TEST(V2Attachment, TheOtherKindsAreReadAndWrittenBack) {
  // These keys lie next to each other once sorted, after "dur", "ext" and "h" and before "w", so
  // one block fits all the file kinds.
  const std::string common =
      R"("md5":"","name":"","sceneName":"","size":0,"uploadState":0,"url":"")";

  const auto image = Parse<V2KIVMessageImageAttachment>(1, R"({"ext":".png","w":6,"h":"4"})");
  EXPECT_EQ(image->ext, ".png");
  updateImageAttachmentRaw(image);
  EXPECT_EQ(image->raw, R"({"ext":"png","h":4,)" + common + R"(,"w":6})");

  const auto audio = Parse<V2KIVMessageAudioAttachment>(2, R"({"dur":"9"})");
  updateAudioAttachmentRaw(audio);
  EXPECT_EQ(audio->raw, R"({"dur":9,"ext":"",)" + common + "}");

  const auto file = Parse<V2KIVMessageFileAttachment>(6, "{}");
  EXPECT_EQ(file->attachmentType, V2KIV_MESSAGE_ATTACHMENT_TYPE_FILE);
  // An old raw that cannot be parsed does not stop the rebuild; it then starts from an empty
  // object and holds the known fields only.
  file->raw = "not JSON";
  updateFileAttachmentRaw(file);
  EXPECT_EQ(file->raw, R"({"ext":"",)" + common + "}");

  const auto place =
      Parse<V2KIVMessageLocationAttachment>(4, R"({"lat":"30.5","lng":-120,"title":"t"})");
  EXPECT_EQ(place->latitude, 30.5);
  updateLocationAttachmentRaw(place);
  EXPECT_EQ(place->raw, R"({"lat":30.5,"lng":-120.0,"title":"t"})");

  // Types without an attachment class of their own get the plain one, and their text is not
  // parsed, so it need not be JSON.
  for (const int32_t type : {-1, 0, 7, 10, 100, 101}) {
    EXPECT_EQ(Parse<V2KIVMessageAttachment>(type, "any text")->attachmentType,
              V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW);
  }
}

TEST(V2Attachment, NumbersComeInManyForms) {
  const auto read = [](const std::string& value) {
    return readJsonUInt64(parseJsonText(R"({"n":)" + value + "}"), "n");
  };
  // A text is read as stoull does it: leading blanks and a sign are accepted and reading stops at
  // the first other character, so " +12abc" gives 12. Fractions are cut toward zero before a
  // negative number wraps, so -1.5 becomes -1 and then UINT64_MAX.
  const std::pair<const char*, uint64_t> cases[] = {
      {"12", 12},  {R"(" +12abc")", 12}, {R"("")", 0},         {"12.9", 12},
      {"true", 1}, {"-1", UINT64_MAX},   {"-1.5", UINT64_MAX},
  };
  for (const auto& [value, number] : cases) EXPECT_EQ(read(value), number) << value;

  EXPECT_THAT([&] { read(R"("abc")"); },
              ThrowsMessage<std::invalid_argument>(StrEq("invalid stoull argument")));
  // This is UINT64_MAX + 1, the smallest value that no longer fits.
  EXPECT_THAT([&] { read(R"("18446744073709551616")"); },
              ThrowsMessage<std::out_of_range>(StrEq("stoull argument out of range")));
  EXPECT_THAT([] { readJsonDouble(parseJsonText(R"({"n":"1e999"})"), "n"); },
              ThrowsMessage<std::out_of_range>(StrEq("stod argument out of range")));
  for (const char* value : {"null", "[]", "1e30"}) EXPECT_THROW(read(value), std::exception);
}

TEST(V2Attachment, TextThatDoesNotFitItsTypeThrows) {
  // The last text is valid JSON with a number where a text belongs: "url" trips the image and
  // "title" the location.
  for (const char* raw : {"", "not JSON", "[]", R"({"url":1,"title":1})"}) {
    for (const int32_t type : {V2KIV_MESSAGE_TYPE_IMAGE, V2KIV_MESSAGE_TYPE_LOCATION}) {
      EXPECT_THROW(parseMessageAttachment(type, 0, raw, "1", {}), std::exception) << raw;
    }
  }
}

TEST(V2Attachment, DeepNestingFromAnotherUserIsDropped) {
  // Walking such a value by recursion could exhaust the stack, so it must be gone before raw is
  // rebuilt. "x" sorts after "url", so a raw that ends with "url" shows that it was dropped.
  const auto file = Parse<V2KIVMessageFileAttachment>(
      V2KIV_MESSAGE_TYPE_FILE,
      R"({"url":"u","x":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}");
  updateFileAttachmentRaw(file);
  EXPECT_THAT(file->raw.c_str(), testing::EndsWith(R"("url":"u"})"));
}

TEST(V2Attachment, TheFirstCustomParserThatAnswersWins) {
  struct Parser : V2KIVMessageCustomAttachmentParser {
    explicit Parser(int32_t subType) : subType(subType) {}
    kstd::shared_ptr<V2KIVMessageAttachment> parse(int32_t given, const kstd::string&) override {
      // An int is not a std::exception, so only a handler for everything keeps this parser from
      // ending the search.
      if (subType < 0) throw subType;
      return given == subType ? made : nullptr;
    }
    const int32_t subType;
    const kstd::shared_ptr<V2KIVMessageAttachment> made = MakeMessageAttachment("its own text");
  };
  const auto winner = kstd::make_shared<Parser>(7);
  // The list puts a null, a parser that throws and one that declines before the winner, and after
  // it a second parser that would answer too, so the result also proves the order.
  const CustomAttachmentParsers parsers = {nullptr, kstd::make_shared<Parser>(-1),
                                           kstd::make_shared<Parser>(6), winner,
                                           kstd::make_shared<Parser>(7)};

  EXPECT_EQ(parseMessageAttachment(V2KIV_MESSAGE_TYPE_CUSTOM, 7, "raw", "1", parsers),
            winner->made);
  // The raw text that the parser chose is replaced by the one received.
  EXPECT_EQ(winner->made->raw, "raw");
  // No parser answers for subtype 8, so a plain attachment with the received text takes its place.
  // For a message that is not custom, the parsers' answers do not count at all.
  EXPECT_EQ(parseMessageAttachment(V2KIV_MESSAGE_TYPE_CUSTOM, 8, "x", "1", parsers)->raw, "x");
  EXPECT_NE(parseMessageAttachment(V2KIV_MESSAGE_TYPE_TEXT, 7, "raw", "1", parsers), winner->made);
}

}  // namespace
}  // namespace v2
