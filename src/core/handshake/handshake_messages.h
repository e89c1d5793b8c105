// The bodies of the link service's own packets: the two forms of handshake, and key updates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/handshake/algorithm_index.h"
#include "core/handshake/key_store.h"
#include "core_basics/pack.h"

namespace base::core {

namespace link_command {
inline constexpr uint8_t kSessionKey = 1;
inline constexpr uint8_t kHeartbeat = 2;
inline constexpr uint8_t kHandshake = 5;
}  // namespace link_command

// The result code that makes a packet of either handshake command a key update.
inline constexpr uint32_t kKeyUpdateResultCode = 201;

// A handshake: parameters in the clear, then the enciphered content up to the end of the packet.
// Only servers read one.
struct EncrpytedContentReqeust : kbase::Marshallable {
  void marshal(kbase::Pack& pack) const final;
  void unmarshal(const kbase::Unpack&) final {}

  uint32_t key_version = 0;
  std::string content;

 private:
  virtual void MarshalParameters(kbase::Pack& pack) const = 0;
};

// The handshake that names its ciphers.
struct HandshakeReqeust final : EncrpytedContentReqeust {
  ASymmetricEncryptAlgorithmIndex asymmetric_index{};
  SymmetricEncryptAlgorithmIndex symmetric_index{};
  bool dedicated_cluster = false;
  std::string app_key;

 private:
  void MarshalParameters(kbase::Pack& pack) const override;
};

// The handshake for servers that are configured with the client's ciphers.
struct GetSessionKeyReqeust final : EncrpytedContentReqeust {
 private:
  void MarshalParameters(kbase::Pack& pack) const override;
};

// The session key, with which the content of a HandshakeReqeust begins.
struct SymmetricKeyReqeust final : kbase::Marshallable {
  void marshal(kbase::Pack& pack) const override;
  void unmarshal(const kbase::Unpack&) override {}

  std::string key;
  std::string extra;  // Left out when empty.
};

// The key that an update offers to a connection of algorithm `index`. Nothing, after a log line,
// when the update is cut short, has no key or fails its checksum.
std::optional<AsymmetricKeyConf> ReadKeyUpdate(const kbase::Unpack& body, int command,
                                               ASymmetricEncryptAlgorithmIndex index);

}  // namespace base::core
