#include <unistd.h>

#include <string>

#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/platform_config.h"
#include "net/base/proxy_conf.h"
#include "tests/c_app/c_app_test.h"
#include "tests/support/files.h"
#include "tests/support/fork.h"

namespace kiv_test {
namespace {

using kiv_chatroom::PlatformConfig;
using Settings = CAppTest;

auto Global() {
  const auto config = base::core::GlobalConfig::GetInstance();
  return std::tuple(config->specialFlag.load(), config->asymmetricEncryptionAlgorithm.load(),
                    config->symmetricEncryptionAlgorithm.load(), config->handShakeType.load(),
                    config->repeatedMessageExcluderMaxCount.load(),
                    config->repeatedMessageExcluderMaxTime.load());
}

auto Private() {
  const auto server = base::core::PrivateServerSetting::GetInstance()->load();
  return std::tuple(server.enabled, server.key1, server.key2, server.key_version,
                    server.use_test_server);
}

TEST_F(Settings, OfTheEnterDataChangeOnlyWhatTheyName) {
  EXPECT_TRUE(PlatformConfig::ReadConfig(ParseJson(R"({"109": 1,
      "110": {"2": 1, "3": 2, "4": 4, "5": 1, "6": 10, "7": 5000000000},
      "111": {"2": "a", "3": "b", "4": 7, "5": true}})")));
  const auto global = std::tuple(true, 2, 4, 1, 10, 5000000000);
  EXPECT_EQ(Global(), global);
  EXPECT_EQ(Private(), std::tuple(true, "a", "b", 7u, true));

  EXPECT_FALSE(PlatformConfig::ReadConfig(
      ParseJson(R"({"109": true, "110": {"3": 8}, "111": {"2": "c", "4": "x"}})")));
  EXPECT_EQ(Global(), global);

  // Without the switch the private server is off, and its section is not read.
  EXPECT_TRUE(PlatformConfig::ReadConfig(ParseJson(R"({"111": {"2": "c"}})")));
  EXPECT_EQ(Global(), global);
  EXPECT_EQ(Private(), std::tuple(false, "a", "b", 7u, true));
}

TEST_F(Settings, OfAServerConfigurationAreAppliedWholeOrNotAtAll) {
  PlatformConfig::ApplyServerConfig(R"({"private_config": {}, "public_config":
      {"dedicated_cluste_flag": 1, "nego_key_neca": 2, "comm_enca": 4, "hand_shake_type": 1}})");
  for (const char* ignored :
       {"", "{}", "[]", R"({"public_config": {}})", R"({"public_config": []})",
        R"({"public_config": {"nego_key_neca": 8, "comm_enca": "x"}})"}) {
    PlatformConfig::ApplyServerConfig(ignored);
    EXPECT_EQ(Global(), std::tuple(true, 2, 4, 1, 5000, 300000)) << ignored;
    EXPECT_EQ(Private(), std::tuple(true, "", "", 0u, false)) << ignored;
  }
}

// Without the room fixture, whose threads could hold a lock of the sanitizers' allocator when the
// child is forked and leave the child waiting for it.
TEST(ServerSettings, AreNotReadFromTheCurrentFolderWhenOurOwnIsUnknown) {
  const TempDir current;
  WriteFile(current.path() + "/chatroom_kiv_server.conf",
            R"({"public_config": {"nego_key_neca": 2, "comm_enca": 4}})");
  ForkedChild child([&] {
    // Without /proc the library cannot find its own folder; the current folder has the file.
    if (chroot(current.path().c_str()) != 0 || chdir("/") != 0) return std::string("unprivileged");
    const auto before = Global();
    PlatformConfig::LoadServerConfigFile();
    return std::string(Global() == before ? "ignored" : "read");
  });
  const std::string outcome = child.Result();
  if (outcome == "unprivileged") GTEST_SKIP() << "Hiding /proc takes a privilege";
  EXPECT_EQ(outcome, "ignored");
}

TEST_F(Settings, OfTheProxyAreTrimmedAndKeptByType) {
  const auto set = [](int type) {
    kiv_chatroom_set_proxy(type, " host\t", 1080, " user ", "secret\n");
    const net::ProxySetting proxy = net::ProxyConf::GetInstance()->GetProxy();
    return std::tuple(static_cast<int>(proxy.type), proxy.host, proxy.port, proxy.user_name,
                      proxy.password);
  };
  for (const int type : {1, 6})
    EXPECT_EQ(set(type), std::tuple(type, "host", 1080, "user", "secret"));
  for (const int type : {4, 5}) EXPECT_EQ(set(type), std::tuple(type, "host", 1080, "", ""));
  for (const int type : {2, 3, 7, -1}) EXPECT_EQ(set(type), std::tuple(5, "host", 1080, "", ""));
  EXPECT_EQ(set(0), std::tuple(0, "", 0, "", ""));
}

}  // namespace
}  // namespace kiv_test
