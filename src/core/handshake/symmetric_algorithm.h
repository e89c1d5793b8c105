#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/handshake/algorithm_index.h"
#include "extension/encrypt/encrypt.h"

namespace base::core {

// The cipher of one session, under a key that it draws itself. RC4 continues one key stream in each
// direction from call to call; AES-128 and SM4 take each call as one padded ECB message.
class SymmetricEncryptAlgorithm {
 public:
  // Null for an unknown index, or when the cipher is not available.
  static std::unique_ptr<SymmetricEncryptAlgorithm> Create(SymmetricEncryptAlgorithmIndex index);

  explicit SymmetricEncryptAlgorithm(bool is_block_cipher);

  // Sixteen decimal digits.
  const std::string& GetKey() const { return key_; }
  bool IsBlockCipher() const { return is_block_cipher_; }

  // Each replaces the content of `out`.
  bool Encrypt(std::string_view plain, std::string* out) { return encryptor_.Encrypt(plain, out); }
  bool Decrypt(std::string_view sealed, std::string* out) {
    return decryptor_.Decrypt(sealed, out);
  }

 private:
  bool Init(int method);

  const bool is_block_cipher_;
  const std::string key_;
  kbase::Encrypt_Impl encryptor_;
  kbase::Encrypt_Impl decryptor_;
};

}  // namespace base::core
