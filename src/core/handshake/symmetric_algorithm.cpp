#include "core/handshake/symmetric_algorithm.h"

#include <algorithm>

#include "base/rand_util.h"

namespace base::core {
namespace {

struct Cipher {
  SymmetricEncryptAlgorithmIndex index;
  int method;
  bool is_block_cipher;
};

constexpr Cipher kCiphers[] = {
    {SymmetricEncryptAlgorithmIndex::kRc4, kbase::encrypt_method::kRc4, false},
    {SymmetricEncryptAlgorithmIndex::kAes128, kbase::encrypt_method::kAes128Ecb, true},
    {SymmetricEncryptAlgorithmIndex::kSm4, kbase::encrypt_method::kSm4Ecb, true},
};

std::string DrawSessionKey() {
  constexpr size_t kKeySize = 16;
  // Bytes from here up would make the low digits likelier than the rest.
  constexpr uint8_t kFairLimit = 250;
  std::string key;
  while (key.size() < kKeySize) {
    uint8_t byte = 0;
    RandBytes(&byte, 1);
    if (byte < kFairLimit) key += static_cast<char>('0' + byte % 10);
  }
  return key;
}

}  // namespace

std::unique_ptr<SymmetricEncryptAlgorithm> SymmetricEncryptAlgorithm::Create(
    SymmetricEncryptAlgorithmIndex index) {
  const auto cipher = std::ranges::find(kCiphers, index, &Cipher::index);
  if (cipher == std::end(kCiphers)) return nullptr;
  auto algorithm = std::make_unique<SymmetricEncryptAlgorithm>(cipher->is_block_cipher);
  if (!algorithm->Init(cipher->method)) return nullptr;
  return algorithm;
}

SymmetricEncryptAlgorithm::SymmetricEncryptAlgorithm(bool is_block_cipher)
    : is_block_cipher_(is_block_cipher), key_(DrawSessionKey()) {}

// The engines pad with PKCS #7 unless they are told otherwise.
bool SymmetricEncryptAlgorithm::Init(int method) {
  return encryptor_.SetMethod(method) && encryptor_.SetEncryptKey(key_) &&
         decryptor_.SetMethod(method) && decryptor_.SetDecryptKey(key_);
}

}  // namespace base::core
