/*
 * Checks the ciphers and digests behind Encrypt_Impl against known answers and the openssl
 * command. A method is selected first and then given its keys, which stay with that method; Keyed
 * does both and Encrypted runs one text through the result. The other tests cover how keys are
 * fitted to a length, the running RC4 stream, padding, failing calls, random keys and the digest
 * functions.
 */
#include "extension/encrypt/encrypt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/provider.h>

#include "extension/encrypt/digest.h"
#include "extension/strings/string_util.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace kbase {
namespace {

using namespace encrypt_method;

constexpr char kKey[] = "1234567890123456";

// The method has to come first, since the keys are stored for the method selected at that moment.
Encrypt_Impl Keyed(int method, std::string_view key = kKey) {
  Encrypt_Impl cipher;
  EXPECT_TRUE(cipher.SetMethod(method) && cipher.SetEncryptKey(key) && cipher.SetDecryptKey(key));
  return cipher;
}

std::string Encrypted(Encrypt_Impl& cipher, std::string_view text) {
  // Old content in the output shows up in the comparison if a call appends instead of replacing.
  std::string out = "stale";
  EXPECT_TRUE(cipher.Encrypt(text, &out));
  return out;
}

TEST(EncryptTest, GivesKnownAnswers) {
  // Method 0 leaves the text unchanged: 68656c6c6f is "hello" in hex. Method 1 keeps the length of
  // five bytes, while 14 and 21 pad to a block of 16.
  const std::pair<int, const char*> cases[] = {
      {0, "68656c6c6f"},
      {1, "48d5ffdd4b"},
      {14, "ebb7c703e675db3da397038b4c17823c"},
      {21, "a6c66e3894a0b213d4f204f78d6def09"},
      {101, "866437cb7a794bce2b727acc0362ee27"},
      {102, "5d41402abc4b2a76b9719d911017c592"},
      {104, "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d"},
  };
  for (const auto& [method, expected] : cases) {
    Encrypt_Impl cipher = Keyed(method);
    EXPECT_EQ(BinaryToHexString(Encrypted(cipher, "hello")), expected) << method;
  }
  // Some of these algorithms live in OpenSSL's legacy provider. Loading it into the default
  // context would change what the whole host process can use.
  EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy")) << "The host's context was changed";
}

TEST(EncryptTest, EveryCipherAgreesWithTheOpensslCommand) {
  const struct {
    int method;
    std::string name;
    // The key after fitting it to the cipher. DES takes the first eight characters of kKey; the
    // longer AES keys use its hex text, "1" becoming "31", which AES-192 cuts to 24 characters.
    std::string prepared_key;
  } cases[] = {
      {1, "rc4", kKey},
      {10, "rc2-ecb", kKey},
      {13, "cast5-ecb", kKey},
      {14, "aes-128-ecb", kKey},
      {15, "aes-192-ecb", "313233343536373839303132"},
      {16, "aes-256-ecb", "31323334353637383930313233343536"},
      {17, "des-ecb", "12345678"},
      {19, "aes-128-cbc -iv " + std::string(32, '0'), kKey},
      {20, "aes-256-cbc -iv " + std::string(32, '0'), "31323334353637383930313233343536"},
      {21, "sm4-ecb", kKey},
  };
  const kiv_test::TempDir folder;
  // 1000 bytes end in the middle of a 16-byte block but exactly on an 8-byte one, so both a partly
  // filled and a whole block of padding occur.
  const std::string plain = kiv_test::RandomBytes(1000);
  kiv_test::WriteFile(folder / "plain", plain);
  for (const auto& [method, name, prepared_key] : cases) {
    SCOPED_TRACE(name);
    const auto expected =
        kiv_test::RunCommand("openssl enc -provider legacy -provider default -" + name + " -K " +
                             BinaryToHexString(prepared_key) + " -in " + folder / "plain");
    Encrypt_Impl cipher = Keyed(method);
    std::string text = plain;
    EXPECT_TRUE(cipher.Encrypt(&text));
    EXPECT_EQ(text, expected.output);
    EXPECT_TRUE(cipher.Decrypt(&text));
    EXPECT_EQ(text, plain);
  }
}

TEST(EncryptTest, HashesShortKeysAndCutsLongOnes) {
  // A key is replaced by the hex text of its MD5, cut to the length, even when it fits exactly, as
  // the eight characters do. The key of 25 characters is longer than 24 and is cut without
  // hashing.
  const std::tuple<size_t, std::string, std::string> cases[] = {
      {16, "abc", "900150983cd24fb0"},
      {32, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {8, "12345678", "25d55ad2"},
      {24, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwx"},
  };
  for (auto [length, key, expected] : cases) {
    PrepareEncryptKey(length, key);
    EXPECT_EQ(key, expected);
  }
}

TEST(EncryptTest, Rc4InAnySplitEqualsOneCall) {
  const std::string plain = kiv_test::RandomBytes(300);
  Encrypt_Impl cipher = Keyed(kRc4);
  const std::string whole = Encrypted(cipher, plain);
  for (size_t split = 0; split <= plain.size(); ++split) {
    // Setting the key restarts the stream; the second piece below continues where the first one
    // stopped. Splits 0 and 300 also pass an empty piece.
    ASSERT_TRUE(cipher.SetEncryptKey(kKey));
    const std::string head = Encrypted(cipher, plain.substr(0, split));
    ASSERT_EQ(head + Encrypted(cipher, plain.substr(split)), whole);
  }
}

TEST(EncryptTest, FailsWithoutAKeyOrWithAShortIv) {
  std::string out;
  for (const int method : {kRc4, kAes128Ecb, kAes256Cbc}) {
    Encrypt_Impl cipher;
    ASSERT_TRUE(cipher.SetMethod(method));
    std::string in_place = "secret";
    EXPECT_FALSE(cipher.Encrypt(&in_place));
    EXPECT_EQ(in_place, "");
    EXPECT_FALSE(cipher.Decrypt(std::string(16, 'x'), &out));
  }

  Encrypt_Impl cipher = Keyed(kAes128Cbc);
  const std::string with_zero_iv = Encrypted(cipher, "hello");
  // CBC needs an IV of one 16-byte block. With 15 bytes the encryption fails instead of filling up
  // the rest.
  cipher.SetEncryptIV("fifteen bytes..");
  EXPECT_FALSE(cipher.Encrypt("hello", &out));
  cipher.SetEncryptIV("sixteen bytes...");
  EXPECT_NE(Encrypted(cipher, "hello"), with_zero_iv);
}

TEST(EncryptTest, PaddingDecidesWhatCanBeDeciphered) {
  Encrypt_Impl cipher = Keyed(kAes128Ecb);
  const std::string plain(40, 'x');
  const std::string enciphered = Encrypted(cipher, plain);
  std::string out;
  EXPECT_FALSE(cipher.Decrypt("", &out));
  // 40 bytes are padded to 48, and the cut removes the block with the padding. The last remaining
  // block is held back until its padding is checked, so just 16 bytes come out before the failure.
  EXPECT_FALSE(cipher.Decrypt(enciphered.substr(0, 32), &out));
  EXPECT_EQ(out, plain.substr(0, 16));
  // OpenSSL keeps its error queue per thread, shared with other users of the library.
  EXPECT_EQ(ERR_peek_error(), 0u) << "A TLS call on this thread would take the error for its own";

  cipher.SetDecryptPadding(true, 0);
  EXPECT_TRUE(cipher.Decrypt(enciphered, &out));
  // With padding handling off, the padding stays in the text: 48 - 40 = 8 bytes, each of value 8.
  EXPECT_EQ(out, plain + std::string(8, '\x08'));
}

TEST(EncryptTest, KeepsMethodsWithTheirKeys) {
  std::string out;
  EXPECT_FALSE(Encrypt_Impl().Encrypt("hello", &out));

  Encrypt_Impl cipher = Keyed(kAes128Ecb);
  const std::string expected = Encrypted(cipher, "hello");
  // A refused method must leave the current one selected with its key.
  for (const int unknown : {2, 100, 300}) EXPECT_FALSE(cipher.SetMethod(unknown));
  EXPECT_EQ(cipher.GetMethodType(), kAes128Ecb);
  EXPECT_TRUE(cipher.SetMethod(103));
  EXPECT_FALSE(cipher.Encrypt("hello", &out));
  EXPECT_TRUE(cipher.SetMethod(kAes128Ecb));

  std::list<int> ids;
  cipher.GetLoadedMethods(&ids);
  EXPECT_THAT(ids, testing::ElementsAre(14, 103));
  cipher.RemoveMethod(kAes128Ecb);
  // The cipher already in use goes on working after its removal. Selecting the method again starts
  // it without a key.
  EXPECT_EQ(Encrypted(cipher, "hello"), expected);
  EXPECT_TRUE(cipher.SetMethod(kAes128Ecb));
  EXPECT_FALSE(cipher.Encrypt("hello", &out));
}

TEST(EncryptTest, CreatesRandomKeys) {
  std::string key, iv, second;
  ASSERT_TRUE(Keyed(kAes128Ecb).CreateKey(&key, &iv));
  // Both outputs may be the same string, because the key and the IV are equal.
  ASSERT_TRUE(Keyed(kRc4).CreateKey(&second, &second));
  EXPECT_THAT(key, testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(iv, key);
  EXPECT_NE(second, key);
}

TEST(DigestTest, WritesHexText) {
  EXPECT_EQ(GetStringSha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // Must hold 32 digits and the terminating null.
  char text[kMd5TextSize];
  EXPECT_EQ(MD5Sum("abc", 3, text), 0u);
  EXPECT_STREQ(text, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5Sum("abc", 3, nullptr), 0xFFFFFFFF);
}

}  // namespace
}  // namespace kbase
