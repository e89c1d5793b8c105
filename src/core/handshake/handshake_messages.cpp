#include "core/handshake/handshake_messages.h"

#include "core_basics/global_config.h"
#include "core_basics/property.h"
#include "core_basics/system_info.h"
#include "extension/exception.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"

namespace base::core {
namespace {

namespace handshake_tag {
constexpr uint32_t kSdkVersion = 0;
constexpr uint32_t kV2Interface = 1;
constexpr uint32_t kKeyVersion = 2;
constexpr uint32_t kAsymmetricIndex = 3;
constexpr uint32_t kSymmetricIndex = 4;
constexpr uint32_t kReserved[] = {5, 6};
constexpr uint32_t kDedicatedCluster = 7;
constexpr uint32_t kAppKey = 8;
// In a key update.
constexpr uint32_t kChecksum = 100;
constexpr uint32_t kRsaModulus = 101;
constexpr uint32_t kRsaExponent = 102;
constexpr uint32_t kSm2X = 103;
constexpr uint32_t kSm2Y = 104;
}  // namespace handshake_tag

namespace session_key_tag {
constexpr uint32_t kKey = 0;
constexpr uint32_t kExtra = 1;
}  // namespace session_key_tag

struct KeyOffer {
  AsymmetricKeyConf key;
  uint32_t server_checksum = 0;
  uint32_t local_checksum = 0;
};

// This form can only carry an RSA modulus, so on an SM2 connection it updates the plain RSA key.
KeyOffer ReadModulusOffer(const kbase::Unpack& body, ASymmetricEncryptAlgorithmIndex index) {
  KeyOffer offer;
  if (index != ASymmetricEncryptAlgorithmIndex::kSm2) offer.key.algorithm_index = index;
  offer.key.version = body.pop_uint32();
  const std::string_view modulus = body.pop_varstr_view();
  offer.key.module = kbase::BinaryToHexString(modulus);
  offer.key.key2 = kDefaultRsaExponent;
  offer.server_checksum = body.pop_uint32();
  offer.local_checksum = Crc32(modulus);
  return offer;
}

KeyOffer ReadTaggedOffer(const kbase::Unpack& body, ASymmetricEncryptAlgorithmIndex index) {
  Property tags;
  tags.unmarshal(body);
  const bool sm2 = index == ASymmetricEncryptAlgorithmIndex::kSm2;
  KeyOffer offer;
  offer.key.algorithm_index = index;
  offer.key.version = static_cast<uint32_t>(tags.get_int64(handshake_tag::kKeyVersion));
  offer.key.module = tags.get_string(sm2 ? handshake_tag::kSm2X : handshake_tag::kRsaModulus);
  offer.key.key2 = tags.get_string(sm2 ? handshake_tag::kSm2Y : handshake_tag::kRsaExponent);
  offer.server_checksum = static_cast<uint32_t>(tags.get_uint64(handshake_tag::kChecksum));
  offer.local_checksum = offer.key.ComputeChecksum();
  return offer;
}

}  // namespace

void EncrpytedContentReqeust::marshal(kbase::Pack& pack) const {
  MarshalParameters(pack);
  pack.push(content);
}

void HandshakeReqeust::MarshalParameters(kbase::Pack& pack) const {
  Property tags;
  tags.put_int32(handshake_tag::kSdkVersion, SystemInfo::GetSDKVersionNumber());
  tags.put_int32(handshake_tag::kV2Interface, IsV2Initialized());
  tags.put_int32(handshake_tag::kKeyVersion, static_cast<int32_t>(key_version));
  tags.put_int32(handshake_tag::kAsymmetricIndex, static_cast<int32_t>(asymmetric_index));
  tags.put_int32(handshake_tag::kSymmetricIndex, static_cast<int32_t>(symmetric_index));
  for (const uint32_t tag : handshake_tag::kReserved) tags.put_int32(tag, 0);
  tags.put_int32(handshake_tag::kDedicatedCluster, dedicated_cluster);
  tags.put_string(handshake_tag::kAppKey, app_key);
  tags.marshal(pack);
}

void GetSessionKeyReqeust::MarshalParameters(kbase::Pack& pack) const {
  pack.push_uint32(key_version);
}

void SymmetricKeyReqeust::marshal(kbase::Pack& pack) const {
  Property tags{{session_key_tag::kKey, key}};
  if (!extra.empty()) tags.put_string(session_key_tag::kExtra, extra);
  tags.marshal(pack);
}

std::optional<AsymmetricKeyConf> ReadKeyUpdate(const kbase::Unpack& body, int command,
                                               ASymmetricEncryptAlgorithmIndex index) {
  KeyOffer offer;
  try {
    offer = command == link_command::kSessionKey ? ReadModulusOffer(body, index)
                                                 : ReadTaggedOffer(body, index);
  } catch (const kbase::KException& error) {
    KLOG_ERR("[link] key update is unreadable: {0}", error.what());
    return std::nullopt;
  }
  // No texts and no checksum would agree with each other.
  if (offer.key.module.empty() || offer.key.key2.empty()) {
    KLOG_ERR("[link] key update of version {0} has no key", offer.key.version);
    return std::nullopt;
  }
  if (offer.server_checksum != offer.local_checksum) {
    KLOG_ERR("[link] version {0} crc srv {1} VS local {2}", offer.key.version,
             offer.server_checksum, offer.local_checksum);
    return std::nullopt;
  }
  return offer.key;
}

}  // namespace base::core
