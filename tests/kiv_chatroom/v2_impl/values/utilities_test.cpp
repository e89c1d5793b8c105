/*
 * Checks the small helpers of the chat room code: error construction, path tidying, equality of
 * listeners and enter parameters, string list conversion and the embedded resources. Most tests
 * run a table of inputs through one helper. The last one compares the embedded certificate bundle
 * with what the openssl command reads from a copy on disk, so that command must be installed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

#include "core_basics/error_texts.h"
#include "kiv_chatroom/v2_impl/utilities/conversions.h"
#include "kiv_chatroom/v2_impl/utilities/embedded_resources.h"
#include "kiv_chatroom/v2_impl/utilities/equality.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"
#include "kiv_chatroom/v2_impl/utilities/path_components.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace v2 {
namespace {

using testing::HasSubstr;

// Descriptions are compared to the last character: trailing spaces stay, and a %s in the table is
// not filled in. Codes 408 and 195003 give an empty description, while 0 gives a text of its own.
TEST(V2Error, TakesItsDescriptionFromTheTableAsItStands) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "unknown error"},
      {200, "success"},
      {408, ""},
      {107323, "rate limit for messaging exceeded "},
      {114408, "Member: %s was already deleted  "},
      {V2KIV_ERROR_CODE_SERVER_ANTISPAM, "server anti-spam"},
      {195003, ""},
  };
  for (const auto& [code, description] : cases) EXPECT_EQ(makeError(code).desc, description);
  EXPECT_EQ(base::core::AllErrorTexts().size(), 240u);
}

// A detail whose key is empty is dropped together with its value.
TEST(V2Error, ADetailNeedsAKey) {
  EXPECT_TRUE(makeError(V2KIV_ERROR_CODE_MISUSE, {"", "value"}).detail.empty());
  V2KIVError error = makeAssertionError("!tag.empty()");
  EXPECT_EQ(error.code, 191004u);
  EXPECT_EQ(error.detail["api assert expression"], "!tag.empty()");
}

TEST(V2Path, IsTidiedOrRefused) {
  using enum PathComponents::Kind;
  // Rows without a text expect an empty string, so a refused path must leave nothing behind for
  // toString.
  const struct {
    const char* path;
    PathComponents::Kind kind;
    const char* text = "";
  } cases[] = {
      {"KIV", kRelative, "KIV/"},
      {"data/./app/../logs/", kRelative, "data/logs/"},
      {"data\\app", kRelative, "data/app/"},
      {"notes. ", kRelative, "notes/"},
      {"abc./a./.hidden", kRelative, "abc/a./.hidden/"},
      {"caf\xe9", kRelative, "caf\xe9/"},
      {"/var/lib/../kiv", kAbsolute, "/var/kiv/"},
      {"/", kAbsolute, "/"},
      {"", kInvalid},
      {".", kInvalid},
      {"../data", kInvalid},
      {"a/../../b", kInvalid},
      {"/../etc", kInvalid},
      {"/a/../../etc", kInvalid},
      {"data//x", kInvalid},
      {"//x", kInvalid},
      {"data/a?b", kInvalid},
      {"C:/data", kInvalid},
      {"a /b", kInvalid},
      {"a../b", kInvalid},
      {"a/.../b", kInvalid},
  };
  for (const auto& test : cases) {
    PathComponents path(test.path);
    // normalize has to run before toString, as the text expected below is the tidied one.
    EXPECT_EQ(path.normalize(), test.kind) << test.path;
    EXPECT_EQ(path.toString(), test.text) << test.path;
  }
}

TEST(V2Equality, ListenersMatchByWhichMembersAreSet) {
  V2KIVChatroomListener first;
  V2KIVChatroomListener second;
  first.onChatroomMemberExit = [](auto) {};
  second.onChatroomMemberExit = [](auto) {};
  // Two different lambdas count as equal here because == looks at which members are set, not at
  // what they call. sharesCallables is the stricter test, and it holds once one listener is a copy
  // of the other.
  EXPECT_TRUE(first == second);
  EXPECT_FALSE(sharesCallables(first, second));

  second = first;
  EXPECT_TRUE(sharesCallables(first, second));
  second.onSendMessage = [](auto) {};
  EXPECT_FALSE(first == second);
  EXPECT_FALSE(sharesCallables(first, second));

  // One set member against none must already make a difference, for the client and queue listeners
  // too.
  EXPECT_FALSE(V2KIVChatroomClientListener{.onChatroomEntered = [] {}} ==
               V2KIVChatroomClientListener());
  EXPECT_FALSE(V2KIVChatroomQueueListener{.onChatroomQueueDropped = [] {}} ==
               V2KIVChatroomQueueListener());
}

TEST(V2Equality, EnterParamsDifferInAnythingButRoutingAndWhatProvidersDo) {
  using Params = V2KIVChatroomEnterParams;
  const auto noText = [](auto, auto) { return kstd::nullopt; };
  Params base;
  // The base needs these values for the changes below to work: the location must exist before its
  // fields are set, and the tags and link provider must hold something that a change can replace
  // or clear.
  base.locationConfig.emplace();
  base.tagConfig.tags = {"a"};
  base.linkProvider = [](auto, auto) { return kstd::vector<kstd::string>(); };

  // Each entry changes one field of a fresh copy, so a field that the comparison forgets shows up
  // by itself. Setting roomNick to "" must also count as a difference from the untouched field.
  const std::function<void(Params&)> changes[] = {
      [](Params& p) { p.accountId = "x"; },
      [](Params& p) { p.token = "x"; },
      [](Params& p) { p.roomNick = ""; },
      [](Params& p) { p.roomAvatar = ""; },
      [](Params& p) { p.timeout = 1; },
      [](Params& p) { p.loginOption.authType = 1; },
      [&](Params& p) { p.loginOption.tokenProvider = noText; },
      [&](Params& p) { p.loginOption.loginExtensionProvider = noText; },
      [](Params& p) { p.anonymousMode = true; },
      [](Params& p) { p.linkProvider = nullptr; },
      [](Params& p) { p.serverExtension = ""; },
      [](Params& p) { p.notificationExtension = ""; },
      [](Params& p) { p.tagConfig.tags = {"b"}; },
      [](Params& p) { p.tagConfig.notifyTargetTags = "x"; },
      [](Params& p) { p.locationConfig->locationInfo.z = 1.0; },
      [](Params& p) { p.locationConfig->distance = 1.0; },
      [](Params& p) { p.antispamConfig.antispamBusinessId = "x"; },
  };
  for (const auto& change : changes) {
    Params changed = base;
    change(changed);
    // The pointer difference is the index of the failing entry, since a lambda has no name to
    // print.
    EXPECT_FALSE(changed == base) << "change " << &change - changes;
  }

  // Routing is ignored, and of the link provider it matters only that one is set, not which
  // addresses it returns.
  Params same = base;
  same.loginOption.routeConfig.routeEnabled = false;
  same.linkProvider = [](auto, auto) { return kstd::vector<kstd::string>{"host:1"}; };
  EXPECT_TRUE(same == base);
}

TEST(V2Conversions, AListKeepsItsEmptyTexts) {
  EXPECT_THAT(toStdStringVector({"a", "", "b"}), testing::ElementsAre("a", "", "b"));
}

TEST(V2Resources, OnlyFilesCanBeOpened) {
  const EmbeddedFilesystem resources = GetEmbeddedResources();
  // Extra slashes at the start, in the middle and at the end are ignored. Equal begin pointers
  // show that both paths lead to the same embedded bytes and not to a second copy.
  EXPECT_EQ(resources.open("//resources///cacert.pem/").begin,
            resources.open(kCaBundleResource).begin);

  // The folder itself, a path with a backslash and an unknown name are all refused with the same
  // error code, and what() must be the path exactly as it was passed.
  for (const std::string path : {"", "/resources/", "resources\\cacert.pem", "resources/other"}) {
    try {
      resources.open(path);
      ADD_FAILURE() << path;
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
      EXPECT_EQ(error.what(), path);
    }
  }
}

TEST(V2Resources, EveryCertificateOfTheBundleIsReadable) {
  const std::string_view bundle = GetEmbeddedResources().open(kCaBundleResource).contents();
  EXPECT_TRUE(bundle.starts_with("##"));
  EXPECT_TRUE(bundle.ends_with("-----END CERTIFICATE-----\n"));
  size_t count = 0;
  // A certificate is counted where its BEGIN line follows a line ending in an equals sign. The
  // ++at moves past the start of the match, or find would return the same place forever.
  for (size_t at = 0; (at = bundle.find("=\n-----BEGIN", at)) != bundle.npos; ++at) ++count;
  // Without this check, a bundle in which nothing was counted could agree with an openssl total of
  // 0.
  EXPECT_GT(count, 0u);

  const kiv_test::TempDir folder;
  kiv_test::WriteFile(folder / "cacert.pem", bundle);
  EXPECT_THAT(
      kiv_test::RunCommand("openssl storeutl -noout -certs " + folder / "cacert.pem").output,
      HasSubstr("Total found: " + std::to_string(count) + "\n"));
}

}  // namespace
}  // namespace v2
