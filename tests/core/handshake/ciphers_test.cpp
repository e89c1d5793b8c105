/*
 * Checks the ciphers of the handshake: the sizes of RSA output, SM2 with short coordinates, which
 * keys are accepted, and the random session keys. Encrypt wraps the choice of an algorithm and a
 * single call, and its empty result stands for a key that cannot be used. SM2 output is deciphered
 * with the test server's own key, while for RSA the sizes are enough.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/handshake/asymmetric_algorithm.h"
#include "core/handshake/symmetric_algorithm.h"
#include "extension/deployment.h"
#include "tests/server/crypto.h"
#include "tests/support/files.h"

namespace base::core {
namespace {

using enum ASymmetricEncryptAlgorithmIndex;
using kiv_test::KeyScheme;
using kiv_test::ServerKey;

std::optional<std::string> Encrypt(ASymmetricEncryptAlgorithmIndex index, const std::string& a,
                                   const std::string& b, std::string_view plain = "text") {
  return MakeASymmetricEncryptAlgorithm(index)->Encrypt({index, a, b}, plain);
}

TEST(CiphersTest, RsaCutsItsTextIntoPiecesOfA1024BitKey) {
  // A block of 128 bytes less the padding: 128 - 11 = 117, 128 - 2 * 20 - 2 = 86 and 128 - 2 * 32
  // - 2 = 62. The pieces stay this small with a modulus of 256 bytes.
  const std::pair<ASymmetricEncryptAlgorithmIndex, size_t> piece_sizes[] = {
      {kRsa, 117}, {kRsaOaepSha1, 86}, {kRsaOaepSha256, 62}};
  for (const size_t block : {128, 256}) {
    const std::string modulus = "0x" + std::string(2 * block, 'f');
    for (const auto& [index, piece] : piece_sizes) {
      EXPECT_EQ(Encrypt(index, modulus, "10001", std::string(2 * piece, 'a'))->size(), 2 * block);
      EXPECT_EQ(Encrypt(index, modulus, "10001", std::string(2 * piece + 1, 'a'))->size(),
                3 * block);
    }
  }
}

// One coordinate in 256 begins with a zero byte, which DER leaves out and the wire must not.
TEST(CiphersTest, Sm2KeepsLeadingZerosOfKeysAndPoints) {
  ServerKey key = ServerKey::Generate(KeyScheme::kSm2);
  // Draws keys until the first coordinate starts with a zero digit or comes out short.
  while (key.part_a().size() == 64 && key.part_a()[0] != '0') {
    key = ServerKey::Generate(KeyScheme::kSm2);
  }
  const std::string short_x = key.part_a().substr(key.part_a().find_first_not_of('0'));
  const std::string plain = kiv_test::RandomBytes(100);
  std::string sealed;
  do {
    sealed = Encrypt(kSm2, short_x, key.part_b(), plain).value();
    // 1 byte of prefix, two coordinates of 32, a digest of 32 and the 100 bytes of text make 197.
    // Bytes 1 and 33 begin the coordinates, and the loop runs until one of them is zero.
    ASSERT_EQ(sealed.size(), 197u);
  } while (sealed[1] != 0 && sealed[33] != 0);
  EXPECT_EQ(key.Decipher(KeyScheme::kSm2, sealed), plain);
}

TEST(CiphersTest, TheBuiltInKeysAreUsableAndBrokenOnesAreNot) {
  const auto keys = kbase::GetDeploymentSettings();
  EXPECT_TRUE(Encrypt(kRsa, keys->link_rsa_modulus, "10001"));
  EXPECT_TRUE(Encrypt(kRsa, keys->link_test_rsa_modulus, "10001"));
  EXPECT_TRUE(Encrypt(kSm2, keys->link_sm2_x, keys->link_sm2_y));
  EXPECT_TRUE(Encrypt(kSm2, keys->link_test_sm2_x, keys->link_test_sm2_y));

  EXPECT_FALSE(Encrypt(kRsa, "not a number", "10001"));
  EXPECT_FALSE(Encrypt(kRsa, keys->link_rsa_modulus, ""));
  // A coordinate of 32 bytes is too short as a modulus, since this padding alone takes 66.
  EXPECT_FALSE(Encrypt(kRsaOaepSha256, keys->link_sm2_x, "10001"));
  EXPECT_FALSE(Encrypt(kSm2, keys->link_rsa_modulus, "10001"));
  // The halves come from different keys, so they do not form a point on the curve.
  EXPECT_FALSE(Encrypt(kSm2, keys->link_sm2_x, keys->link_test_sm2_y));
}

TEST(CiphersTest, EverySessionDrawsItsOwnSixteenDigits) {
  const auto draw = [] {
    return SymmetricEncryptAlgorithm::Create(SymmetricEncryptAlgorithmIndex::kRc4)->GetKey();
  };
  EXPECT_THAT(draw(), testing::MatchesRegex("[0-9]{16}"));
  EXPECT_NE(draw(), draw());
}

}  // namespace
}  // namespace base::core
