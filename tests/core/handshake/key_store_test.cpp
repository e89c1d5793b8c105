/*
 * Checks which asymmetric key the client ends up with and which key updates it takes in. The store
 * tests each work in a data folder of their own: they set a key through the private server
 * settings or leave the built-in ones in place, then compare what ChooseKey returns with what Read
 * finds in key_conf.db. The update test needs no folder, since ReadKeyUpdate turns a body, its
 * command and the algorithm in use into a key or nothing.
 */
#include "core/handshake/key_store.h"

#include <gtest/gtest.h>

#include "core/handshake/handshake_messages.h"
#include "core_basics/private_server_setting.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "tests/server/wire.h"
#include "tests/support/files.h"

namespace base::core {
namespace {

using enum ASymmetricEncryptAlgorithmIndex;
using kiv_test::Writer;

class KeyStoreTest : public testing::Test {
 protected:
  KeyStoreTest() { kbase::SetAppDataBaseDir(folder_.path()); }

  static void Configure(PrivateServerValues values) {
    // Replaces the whole set of values, so a field left out of a test's braces falls back to its
    // default rather than keeping an earlier setting.
    PrivateServerSetting::GetInstance()->Update([&](auto& held) { held = values; });
  }

  static void Execute(const std::string& sql) {
    db::SQLiteDB database;
    ASSERT_TRUE(database.Open((kbase::GetAppDataPath() + "key_conf.db").c_str(), ""));
    ASSERT_EQ(database.Execute(sql.c_str()), db::kSQLiteOk);
  }

  kiv_test::TempDir folder_;
};

TEST_F(KeyStoreTest, EachFamilyGetsItsOwnBuiltInKey) {
  const auto keys = kbase::GetDeploymentSettings();
  AsymmetricDB store;
  for (const bool test_server : {false, true}) {
    Configure({.use_test_server = test_server});
    for (const auto index : {kRsa, kRsaOaepSha256}) {
      const AsymmetricKeyConf rsa = store.ChooseKey(index);
      EXPECT_EQ(rsa.module, test_server ? keys->link_test_rsa_modulus : keys->link_rsa_modulus);
      EXPECT_EQ(rsa.key2, "10001");
      // Choosing also saves: the row read back must already hold the key just returned.
      EXPECT_EQ(store.Read(index)->module, rsa.module);
    }
    const AsymmetricKeyConf sm2 = store.ChooseKey(kSm2);
    EXPECT_EQ(sm2.module, test_server ? keys->link_test_sm2_x : keys->link_sm2_x);
    EXPECT_EQ(sm2.key2, test_server ? keys->link_test_sm2_y : keys->link_sm2_y);
    EXPECT_EQ(sm2.version, 0u);
  }
}

TEST_F(KeyStoreTest, AStoredKeyWinsOnlyWhileNewerAndIntact) {
  // The configured key has version 5, so a stored 6 wins, while 5 and 4 lose. The last three rows
  // are newer too, but fail on a wrong checksum, on a module that no longer fits its checksum, or
  // on missing key text.
  const struct {
    uint32_t stored_version;
    const char* damage;
    std::string winner;
  } cases[] = {
      {6, "ext = 'harmless'", "5707ed"}, {5, "ext = 'harmless'", "c0f1"},
      {4, "ext = 'harmless'", "c0f1"},   {6, "crc32 = crc32 + 1", "c0f1"},
      {6, "module = '5707ee'", "c0f1"},  {6, "module = NULL, key2 = NULL, crc32 = 0", "c0f1"},
  };
  Configure({.key1 = "c0f1", .key2 = "3", .key_version = 5});
  AsymmetricDB store;
  for (const auto& test : cases) {
    ASSERT_TRUE(store.Write({kRsa, "5707ed", "3", test.stored_version}));
    Execute(std::string("UPDATE conf_data SET ") + test.damage);
    const AsymmetricKeyConf chosen = store.ChooseKey(kRsa);
    EXPECT_EQ(chosen.module, test.winner) << test.stored_version << " " << test.damage;
    EXPECT_EQ(chosen.version, test.winner == "c0f1" ? 5u : 6u);
    EXPECT_EQ(store.Read(kRsa)->module, test.winner);
  }
}

TEST_F(KeyStoreTest, TheConfiguredKeyServesWhenTheFileIsUnusable) {
  kiv_test::WriteFile(kbase::GetAppDataPath() + "key_conf.db", kiv_test::RandomBytes(4096));
  Configure({.key1 = "c0f1", .key2 = "3"});
  AsymmetricDB store;
  EXPECT_FALSE(store.Write({kRsa, "5707ed", "3", 9}));
  EXPECT_EQ(store.ChooseKey(kRsa).module, "c0f1");
}

TEST(KeyUpdateTest, TakesTheKeyOfTheConnectionsFamily) {
  const auto read = [](const std::string& body, int command, auto index) {
    const auto key = ReadKeyUpdate(kbase::Unpack(body), command, index);
    if (!key) return std::string("refused");
    return std::to_string(static_cast<int>(key->algorithm_index)) + " v" +
           std::to_string(key->version) + " " + key->module + " " + key->key2;
  };
  // The checksum covers the two joined key parts as hex digits without their 0x prefix, so one sum
  // serves both maps.
  const std::string sum = std::to_string(kiv_test::Crc32("ab11"));
  const std::string rsa = Writer().Map({{2, "3"}, {100, sum}, {101, "0xab"}, {102, "0X11"}});
  const std::string sm2 = Writer().Map({{2, "3"}, {100, sum}, {103, "ab"}, {104, "11"}});
  // Command 1 carries raw modulus bytes, with the checksum over those bytes. The key comes out as
  // hex with exponent 10001, and as RSA even on an SM2 connection.
  const std::string modulus = Writer().U32(4).Text("\xAB").U32(kiv_test::Crc32("\xAB"));

  EXPECT_EQ(read(rsa, 5, kRsa), "1 v3 0xab 0X11");
  EXPECT_EQ(read(rsa, 5, kRsaOaepSha1), "4 v3 0xab 0X11");
  EXPECT_EQ(read(rsa, 5, kRsaOaepSha256), "8 v3 0xab 0X11");
  EXPECT_EQ(read(sm2, 5, kSm2), "2 v3 ab 11");
  EXPECT_EQ(read(modulus, 1, kRsaOaepSha256), "8 v4 ab 10001");
  EXPECT_EQ(read(modulus, 1, kSm2), "1 v4 ab 10001");

  EXPECT_EQ(read(rsa, 5, kSm2), "refused");
  EXPECT_EQ(read(Writer().Map({{2, "3"}}), 5, kRsa), "refused");
  EXPECT_EQ(read(Writer().U32(4).Text("").U32(0), 1, kRsa), "refused");
  EXPECT_EQ(read(Writer().U32(4).Text("\xAB").U32(1), 1, kRsa), "refused");
  // Four bytes of version leave three, too few for the checksum that closes the body.
  EXPECT_EQ(read(modulus.substr(0, 7), 1, kRsa), "refused");
}

}  // namespace
}  // namespace base::core
