#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/handshake/algorithm_index.h"
#include "core/handshake/key_store.h"

namespace base::core {

// Enciphers the content of a handshake for the holder of the server's private key.
class IASymmetricEncryptAlgorithm {
 public:
  virtual ~IASymmetricEncryptAlgorithm() = default;

  // Nothing when the key is unusable.
  virtual std::optional<std::string> Encrypt(const AsymmetricKeyConf& key,
                                             std::string_view plain) const = 0;
};

// Null for an unknown index.
std::unique_ptr<IASymmetricEncryptAlgorithm> MakeASymmetricEncryptAlgorithm(
    ASymmetricEncryptAlgorithmIndex index);

}  // namespace base::core
