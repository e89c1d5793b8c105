// The numbers by which the configuration and the handshake name ciphers.
#pragma once

#include <cstdint>

namespace base::core {

enum class SymmetricEncryptAlgorithmIndex : uint32_t { kRc4 = 1, kAes128 = 2, kSm4 = 4 };

enum class ASymmetricEncryptAlgorithmIndex : uint32_t {
  kRsa = 1,  // PKCS #1 version 1.5.
  kSm2 = 2,
  kRsaOaepSha1 = 4,
  kRsaOaepSha256 = 8,
};

}  // namespace base::core
