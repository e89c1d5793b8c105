/*
 * Does the service's side of the cryptography with OpenSSL: it makes key pairs, opens what clients
 * sealed for them, and runs the symmetric ciphers, Base64 and digests. ServerKey keeps the private
 * half and gives out the public half as hexadecimal text; its Decipher cuts RSA input into blocks
 * of 128 bytes and recasts SM2 input as DER before OpenSSL sees either. A CipherState is keyed in
 * its constructor and then serves one direction. Failures that pass through Require come out as
 * WireError.
 */
#include "tests/server/crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include "tests/server/wire.h"

namespace kiv_test {
namespace {

constexpr size_t kRsaBytes = 128;
constexpr size_t kSm2CoordinateBytes = 32;
constexpr size_t kSm3Bytes = 32;

const unsigned char* In(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}
unsigned char* Out(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

void Require(bool condition, const char* complaint) {
  if (!condition) throw WireError(complaint);
}

// RC4 needs the legacy provider. Loading it into the default context would hide a library that
// fails to load it for itself.
OSSL_LIB_CTX* CipherLibrary() {
  // A context loads the default provider by itself only while no other is loaded explicitly, so
  // beside the legacy one it has to be named too, or AES and SM4 would be missing.
  static OSSL_LIB_CTX* const library = [] {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER_load(context, "default");
    OSSL_PROVIDER_load(context, "legacy");
    return context;
  }();
  return library;
}

const char* CipherName(Cipher cipher) {
  switch (cipher) {
    case Cipher::kRc4:
      return "RC4";
    case Cipher::kAes128:
      return "AES-128-ECB";
    case Cipher::kSm4:
      return "SM4-ECB";
    case Cipher::kAes192:
      return "AES-192-ECB";
  }
  throw WireError("an unknown symmetric cipher");
}

std::string PublicNumber(const EVP_PKEY* key, const char* name, size_t width) {
  BIGNUM* number = nullptr;
  Require(EVP_PKEY_get_bn_param(key, name, &number) == 1, name);
  std::string bytes(width, '\0');
  BN_bn2binpad(number, Out(bytes), static_cast<int>(width));
  BN_free(number);
  return ToHex(bytes);
}

// DER writes a length up to 127 in one byte. A longer one becomes a byte count with the top bit
// set, then the length in big-endian order: 300 bytes of content get 82 01 2C.
std::string DerElement(uint8_t type, std::string_view content) {
  std::string length(1, static_cast<char>(content.size()));
  if (content.size() > 127) {
    length.clear();
    for (size_t rest = content.size(); rest > 0; rest >>= 8) {
      length.insert(0, 1, static_cast<char>(rest));
    }
    length.insert(0, 1, static_cast<char>(0x80 | length.size()));
  }
  return Writer().U8(type).Raw(length).Raw(content);
}

// DER integers are signed and as short as possible. Leading zeros go, and one returns if the top
// bit is set: 00 00 8F becomes 00 8F, and 00 12 becomes 12. The magnitude must have at least one
// byte.
std::string DerInteger(std::string_view magnitude) {
  while (magnitude.size() > 1 && magnitude.front() == 0) magnitude.remove_prefix(1);
  const bool looks_negative = (magnitude.front() & 0x80) != 0;
  return DerElement(V_ASN1_INTEGER, std::string(looks_negative, '\0').append(magnitude));
}

// The wire has point, text, digest; OpenSSL wants SEQUENCE {x, y, digest, text}.
std::string Sm2WireToDer(std::string_view sealed) {
  Reader reader(sealed);
  Require(reader.U8() == 4, "an SM2 point is not uncompressed");
  const std::string_view x = reader.Raw(kSm2CoordinateBytes);
  const std::string_view y = reader.Raw(kSm2CoordinateBytes);
  // The text states no length; it is what lies between the point and the last 32 bytes. Of 107
  // sealed bytes, 65 are the point and 32 the digest, which leaves 10. Once the text is taken,
  // reader.rest() is the digest.
  const std::string_view text = reader.Raw(reader.rest().size() - kSm3Bytes);
  return DerElement(V_ASN1_SEQUENCE | V_ASN1_CONSTRUCTED,
                    DerInteger(x) + DerInteger(y) + DerElement(V_ASN1_OCTET_STRING, reader.rest()) +
                        DerElement(V_ASN1_OCTET_STRING, text));
}

std::string DecipherPiece(EVP_PKEY* key, KeyScheme scheme, std::string_view piece) {
  const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
  Require(EVP_PKEY_decrypt_init(context.get()) == 1, "a key cannot decipher");
  // Plain kRsa keeps OpenSSL's default padding, PKCS #1 v1.5.
  if (scheme == KeyScheme::kRsaOaepSha1 || scheme == KeyScheme::kRsaOaepSha256) {
    const EVP_MD* digest = scheme == KeyScheme::kRsaOaepSha1 ? EVP_sha1() : EVP_sha256();
    EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), digest);
    EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), digest);
  }
  std::string plain(piece.size(), '\0');
  size_t size = plain.size();
  Require(EVP_PKEY_decrypt(context.get(), Out(plain), &size, In(piece), piece.size()) == 1,
          "a handshake was not made for the server's key");
  plain.resize(size);
  return plain;
}

}  // namespace

ServerKey ServerKey::Generate(KeyScheme scheme) {
  ServerKey result;
  if (scheme == KeyScheme::kSm2) {
    result.key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"), EVP_PKEY_free);
    result.part_a_ = PublicNumber(result.key_.get(), OSSL_PKEY_PARAM_EC_PUB_X, kSm2CoordinateBytes);
    result.part_b_ = PublicNumber(result.key_.get(), OSSL_PKEY_PARAM_EC_PUB_Y, kSm2CoordinateBytes);
  } else {
    result.key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", 8 * kRsaBytes), EVP_PKEY_free);
    result.part_a_ = PublicNumber(result.key_.get(), OSSL_PKEY_PARAM_RSA_N, kRsaBytes);
    result.part_b_ = "10001";
  }
  return result;
}

// One key serves all the RSA schemes, as Generate makes them alike. The keys are never deleted, so
// they stay valid while the process exits.
const ServerKey& ServerKey::Default(KeyScheme scheme) {
  if (scheme == KeyScheme::kSm2) {
    static const ServerKey* const sm2 = new ServerKey(Generate(scheme));
    return *sm2;
  }
  static const ServerKey* const rsa = new ServerKey(Generate(scheme));
  return *rsa;
}

std::string ServerKey::Decipher(KeyScheme scheme, std::string_view sealed) const {
  if (scheme == KeyScheme::kSm2) return DecipherPiece(key_.get(), scheme, Sm2WireToDer(sealed));
  std::string plain;
  for (Reader reader(sealed); !reader.done();) {
    plain += DecipherPiece(key_.get(), scheme, reader.Raw(kRsaBytes));
  }
  return plain;
}

CipherState::CipherState(Cipher cipher, std::string_view key, Direction direction)
    : cipher_(cipher), context_(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {
  const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> algorithm(
      EVP_CIPHER_fetch(CipherLibrary(), CipherName(cipher), nullptr), EVP_CIPHER_free);
  const int encipher = direction == Direction::kEncipher;
  // The order matters: the cipher first, then the key length, which varies for RC4, and only then
  // the key, which is read at the length just set. A block cipher accepts no length but its own.
  Require(EVP_CipherInit(context_.get(), algorithm.get(), nullptr, nullptr, encipher) == 1 &&
              EVP_CIPHER_CTX_set_key_length(context_.get(), static_cast<int>(key.size())) == 1 &&
              EVP_CipherInit(context_.get(), nullptr, In(key), nullptr, encipher) == 1,
          "a cipher refuses its key");
}

std::string CipherState::Apply(std::string_view input) {
  // Padding can add a whole block: 16 bytes encipher to 32.
  std::string output(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
  int size = 0;
  int tail = 0;
  EVP_CipherUpdate(context_.get(), Out(output), &size, In(input), static_cast<int>(input.size()));
  if (is_block_cipher()) {
    Require(EVP_CipherFinal_ex(context_.get(), Out(output) + size, &tail) == 1, "bad padding");
    // A finished context must be started again before the next message. The nulls keep the cipher
    // and key, and -1 keeps the direction. RC4 skips this, so its key stream runs on.
    EVP_CipherInit_ex(context_.get(), nullptr, nullptr, nullptr, nullptr, -1);
  }
  output.resize(static_cast<size_t>(size + tail));
  return output;
}

std::string Encipher(Cipher cipher, std::string_view key, std::string_view plain) {
  return CipherState(cipher, key, CipherState::Direction::kEncipher).Apply(plain);
}

std::string Base64(std::string_view bytes) {
  // Each three bytes begun take four characters, and EVP_EncodeBlock adds a NUL: 16 bytes need 24
  // + 1. The resize drops the NUL.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  text.resize(
      static_cast<size_t>(EVP_EncodeBlock(Out(text), In(bytes), static_cast<int>(bytes.size()))));
  return text;
}

std::string HexDigest(const char* algorithm, std::string_view bytes) {
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  size_t size = 0;
  Require(EVP_Q_digest(nullptr, algorithm, nullptr, bytes.data(), bytes.size(), Out(digest), &size),
          algorithm);
  return ToHex(digest.substr(0, size));
}

}  // namespace kiv_test
