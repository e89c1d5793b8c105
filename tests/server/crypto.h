#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_cipher_ctx_st;
struct evp_pkey_st;

namespace kiv_test {

// The schemes and ciphers of the handshake, by their numbers on the wire.
enum class KeyScheme { kRsa = 1, kSm2 = 2, kRsaOaepSha1 = 4, kRsaOaepSha256 = 8 };
// kAes192 is for enter data only.
enum class Cipher { kRc4 = 1, kAes128 = 2, kSm4 = 4, kAes192 = -1 };

// A key pair of the service. Clients are given its public half as two hexadecimal texts: modulus
// and exponent for RSA, x and y for SM2.
class ServerKey {
 public:
  // A fresh key of the scheme's family.
  static ServerKey Generate(KeyScheme scheme);
  // The key that every local server of this process has unless it is given another.
  static const ServerKey& Default(KeyScheme scheme = KeyScheme::kRsa);

  const std::string& part_a() const { return part_a_; }
  const std::string& part_b() const { return part_b_; }

  // Throws WireError when `sealed` was not made for this key under this scheme.
  std::string Decipher(KeyScheme scheme, std::string_view sealed) const;

 private:
  ServerKey() = default;

  std::shared_ptr<evp_pkey_st> key_;
  std::string part_a_;
  std::string part_b_;
};

// One direction of a symmetric cipher. RC4 continues its key stream from call to call; the block
// ciphers treat each call as one padded ECB message, and throw WireError on bad padding.
class CipherState {
 public:
  enum class Direction { kDecipher, kEncipher };

  CipherState(Cipher cipher, std::string_view key, Direction direction);

  bool is_block_cipher() const { return cipher_ != Cipher::kRc4; }
  std::string Apply(std::string_view input);

 private:
  Cipher cipher_;
  std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> context_;
};

std::string Encipher(Cipher cipher, std::string_view key, std::string_view plain);
std::string Base64(std::string_view bytes);

// The lower-case hexadecimal digest; `algorithm` is OpenSSL's name, such as "MD5" or "SHA1".
std::string HexDigest(const char* algorithm, std::string_view bytes);

}  // namespace kiv_test
