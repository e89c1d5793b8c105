/*
 * Checks what the library tells about itself and the machine, and how it recognises image files.
 * Values that vary by machine are matched by pattern or worked out again from the device id, so
 * the tests run on any Linux host with an id.
 */
#include "core_basics/system_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/server/crypto.h"
#include "tests/support/files.h"

namespace base::core {
namespace {

using namespace std::string_literals;
using kiv_test::HexDigest;
using testing::MatchesRegex;

TEST(SystemInfoTest, TheClientDescriptionKeepsTheFirstAppKey) {
  // The first key given stays for the rest of the process, so this must be the first call for a
  // description in it.
  const std::string first = SystemInfo::GetClientDescription("first");
  EXPECT_THAT(first, MatchesRegex(R"(KIV/Linux/.*/[0-9]+\.[0-9]+/10\.10\.0/first)"));
  EXPECT_EQ(SystemInfo::GetClientDescription("second"), first);
}

TEST(SystemInfoTest, TheDeviceIsNamedByDigestsOfItsId) {
  const std::string id = SystemInfo::GetDeviceId();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(SystemInfo::GetDeviceIdDigest(0), HexDigest("MD5", id));
  // A number other than 0 is put before the id as text and digested with it.
  EXPECT_EQ(SystemInfo::GetDeviceIdDigest(7), HexDigest("MD5", "7" + id));
  EXPECT_THAT(SystemInfo::GetDeviceInfoJson(),
              MatchesRegex(R"(\{"mac":\{"code":"00000000","id":"[-0-9a-z]+"\},)"
                           R"("uuid":\{"code":"00000000","id":")" +
                           HexDigest("MD5", id) + R"("\}\})"));
}

TEST(SystemInfoTest, RecognisesImagesByTheirFirstBytes) {
  // The s suffix keeps the zero bytes inside a literal; without it "II*\0" would end after the
  // star and equal the case that must not be recognised.
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xD8\xFF\xE0 and more", "image/jpeg"},
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"BM", "image/bmp"},
      {"MM\0*"s, "image/tiff"},
      {"II*\0"s, "image/tiff"},
      {"\xFF\xD8\0"s, ""},
      {"GIF88a", ""},
      {"II*", ""},
      {"MMx*", ""},
      {"", ""},
  };
  const kiv_test::TempDir folder;
  std::string mime = "stale";
  // The file does not exist yet: the call must fail and also clear the old value.
  EXPECT_FALSE(SystemInfo::SniffImageMimeType(folder / "image", mime));
  EXPECT_EQ(mime, "");
  for (const auto& [content, type] : cases) {
    kiv_test::WriteFile(folder / "image", content);
    EXPECT_EQ(SystemInfo::SniffImageMimeType(folder / "image", mime), !type.empty()) << content;
    EXPECT_EQ(mime, type);
  }
}

}  // namespace
}  // namespace base::core
