#include "core/handshake/asymmetric_algorithm.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>

#include "extension/encrypt/error_queue_guard.h"
#include "extension/encrypt/openssl_context.h"

namespace base::core {
namespace {

using BigNumber = kbase::OpenSslPtr<BIGNUM, BN_free>;
using KeyContext = kbase::OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using ParamBuilder = kbase::OpenSslPtr<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;

const unsigned char* AsBytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* AsWritableBytes(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

// Null unless the text, after an optional "0x", begins with a hexadecimal digit.
BigNumber ReadHexNumber(const std::string& text) {
  const bool marked = text.starts_with("0x") || text.starts_with("0X");
  BIGNUM* number = nullptr;
  BN_hex2bn(&number, text.c_str() + (marked ? 2 : 0));
  return BigNumber(number);
}

// A context that is ready to encipher with the public key that `builder` describes, or null.
KeyContext BeginEncryption(const char* key_type, OSSL_PARAM_BLD* builder) {
  OSSL_LIB_CTX* const library = kbase::GetOpenSslContext();
  const kbase::OpenSslPtr<OSSL_PARAM, OSSL_PARAM_free> parts(OSSL_PARAM_BLD_to_param(builder));
  const KeyContext importer(EVP_PKEY_CTX_new_from_name(library, key_type, nullptr));
  EVP_PKEY* imported = nullptr;
  if (!parts || !importer || EVP_PKEY_fromdata_init(importer.get()) <= 0 ||
      EVP_PKEY_fromdata(importer.get(), &imported, EVP_PKEY_PUBLIC_KEY, parts.get()) <= 0) {
    return nullptr;
  }
  const kbase::OpenSslPtr<EVP_PKEY, EVP_PKEY_free> key(imported);
  KeyContext context(EVP_PKEY_CTX_new_from_pkey(library, key.get(), nullptr));
  if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0) return nullptr;
  return context;
}

std::optional<std::string> EncryptOnce(EVP_PKEY_CTX* context, std::string_view plain) {
  size_t size = 0;
  if (EVP_PKEY_encrypt(context, nullptr, &size, AsBytes(plain), plain.size()) <= 0) {
    return std::nullopt;
  }
  std::string sealed(size, '\0');
  if (EVP_PKEY_encrypt(context, AsWritableBytes(sealed), &size, AsBytes(plain), plain.size()) <=
      0) {
    return std::nullopt;
  }
  sealed.resize(size);
  return sealed;
}

struct RsaPadding {
  ASymmetricEncryptAlgorithmIndex index;
  const char* oaep_digest;  // Also that of MGF1; null for PKCS #1 version 1.5.
  int overhead;
};

constexpr RsaPadding kRsaPaddings[] = {
    {ASymmetricEncryptAlgorithmIndex::kRsa, nullptr, 11},
    {ASymmetricEncryptAlgorithmIndex::kRsaOaepSha1, "SHA1", 42},
    {ASymmetricEncryptAlgorithmIndex::kRsaOaepSha256, "SHA256", 66},
};

// Enciphers piece by piece, each into one block of the modulus's size.
class ASymmetricEncryptAlgorithm_RSA final : public IASymmetricEncryptAlgorithm {
 public:
  explicit ASymmetricEncryptAlgorithm_RSA(const RsaPadding& padding) : padding_(padding) {}

  std::optional<std::string> Encrypt(const AsymmetricKeyConf& key,
                                     std::string_view plain) const override {
    const kbase::ErrorQueueGuard guard;
    const BigNumber modulus = ReadHexNumber(key.module);
    const BigNumber exponent = ReadHexNumber(key.key2);
    if (!modulus || !exponent) return std::nullopt;
    const int piece_size = std::min(BN_num_bytes(modulus.get()), kMaxBlockSize) - padding_.overhead;
    const KeyContext context = Begin(modulus.get(), exponent.get());
    if (piece_size <= 0 || !context) return std::nullopt;

    std::string sealed;
    for (size_t offset = 0; offset < plain.size(); offset += piece_size) {
      const auto block = EncryptOnce(context.get(), plain.substr(offset, piece_size));
      if (!block) return std::nullopt;
      sealed += *block;
    }
    return sealed;
  }

 private:
  // Servers expect the pieces of a 1024-bit key even when theirs is longer.
  static constexpr int kMaxBlockSize = 128;

  KeyContext Begin(const BIGNUM* modulus, const BIGNUM* exponent) const {
    const ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent)) {
      return nullptr;
    }
    KeyContext context = BeginEncryption("RSA", builder.get());
    if (!context || !SetPadding(context.get())) return nullptr;
    return context;
  }

  bool SetPadding(EVP_PKEY_CTX* context) const {
    const char* digest = padding_.oaep_digest;
    if (!digest) return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0;
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_oaep_md_name(context, digest, nullptr) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md_name(context, digest, nullptr) > 0;
  }

  const RsaPadding padding_;
};

// SM2 with SM3, whose output is C1 (a point), C2 (the masked text) and C3 (a digest) in a row.
class ASymmetricEncryptAlgorithm_SM2 final : public IASymmetricEncryptAlgorithm {
 public:
  std::optional<std::string> Encrypt(const AsymmetricKeyConf& key,
                                     std::string_view plain) const override {
    const kbase::ErrorQueueGuard guard;
    const auto point = EncodePoint(ReadHexNumber(key.module), ReadHexNumber(key.key2));
    const ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!point || !builder ||
        !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_sm2, 0) ||
        !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point->data(),
                                          point->size())) {
      return std::nullopt;
    }
    const KeyContext context = BeginEncryption(SN_sm2, builder.get());
    const auto der = context ? EncryptOnce(context.get(), plain) : std::nullopt;
    return der ? ToWireForm(*der) : std::nullopt;
  }

 private:
  static constexpr int kCoordinateSize = 32;

  static void FreeSequence(ASN1_SEQUENCE_ANY* sequence) {
    sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free);
  }

  static std::optional<std::string> EncodePoint(const BigNumber& x, const BigNumber& y) {
    std::string point(1 + 2 * kCoordinateSize, POINT_CONVERSION_UNCOMPRESSED);
    unsigned char* const coordinates = AsWritableBytes(point) + 1;
    if (!x || !y || BN_bn2binpad(x.get(), coordinates, kCoordinateSize) < 0 ||
        BN_bn2binpad(y.get(), coordinates + kCoordinateSize, kCoordinateSize) < 0) {
      return std::nullopt;
    }
    return point;
  }

  // OpenSSL answers the DER of SEQUENCE { INTEGER x, INTEGER y, OCTET STRING C3, OCTET STRING C2 }.
  static std::optional<std::string> ToWireForm(std::string_view der) {
    enum Member { kX, kY, kC3, kC2, kMemberCount };
    const unsigned char* cursor = AsBytes(der);
    const kbase::OpenSslPtr<ASN1_SEQUENCE_ANY, FreeSequence> sequence(
        d2i_ASN1_SEQUENCE_ANY(nullptr, &cursor, static_cast<long>(der.size())));
    if (!sequence || sk_ASN1_TYPE_num(sequence.get()) != kMemberCount) return std::nullopt;

    const auto member = [&sequence](Member index) {
      return sk_ASN1_TYPE_value(sequence.get(), index)->value.asn1_string;
    };
    auto sealed = EncodePoint(BigNumber(ASN1_INTEGER_to_BN(member(kX), nullptr)),
                              BigNumber(ASN1_INTEGER_to_BN(member(kY), nullptr)));
    if (!sealed) return std::nullopt;
    for (const ASN1_STRING* octets : {member(kC2), member(kC3)}) {
      sealed->append(reinterpret_cast<const char*>(ASN1_STRING_get0_data(octets)),
                     ASN1_STRING_length(octets));
    }
    return sealed;
  }
};

}  // namespace

std::unique_ptr<IASymmetricEncryptAlgorithm> MakeASymmetricEncryptAlgorithm(
    ASymmetricEncryptAlgorithmIndex index) {
  if (index == ASymmetricEncryptAlgorithmIndex::kSm2) {
    return std::make_unique<ASymmetricEncryptAlgorithm_SM2>();
  }
  const auto padding = std::ranges::find(kRsaPaddings, index, &RsaPadding::index);
  if (padding == std::end(kRsaPaddings)) return nullptr;
  return std::make_unique<ASymmetricEncryptAlgorithm_RSA>(*padding);
}

}  // namespace base::core
