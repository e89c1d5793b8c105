// Which public key of the server a handshake uses, and how keys are kept from run to run.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/handshake/algorithm_index.h"
#include "db/sqlite_db.h"
#include "extension/memory/singleton.h"

namespace base::core {

// The exponent of every RSA key that does not name its own.
inline constexpr char kDefaultRsaExponent[] = "10001";

// The zlib CRC-32.
uint32_t Crc32(std::string_view bytes);

// One public key of the server.
struct AsymmetricKeyConf {
  // Of the two key texts, without any "0x" or "0X".
  uint32_t ComputeChecksum() const;

  ASymmetricEncryptAlgorithmIndex algorithm_index = ASymmetricEncryptAlgorithmIndex::kRsa;
  std::string module;  // Hexadecimal: the RSA modulus, or the x of the SM2 point.
  std::string key2;    // Hexadecimal: the RSA exponent, or the y of the SM2 point.
  uint32_t version = 0;
  uint64_t crc32 = 0;
  std::string ext;
};

// The file "key_conf.db" in the application data folder: one key for each algorithm. When it cannot
// be opened, reads find nothing and writes fail. Any thread.
class AsymmetricDB : public kbase::Singleton<AsymmetricDB> {
 public:
  AsymmetricDB();

  std::optional<AsymmetricKeyConf> Read(ASymmetricEncryptAlgorithmIndex index);
  // Stores the key with a fresh checksum, in place of its algorithm's previous one.
  bool Write(const AsymmetricKeyConf& key);

  // The key for a new connection: the stored one while it is intact and either newer than the
  // configured one or the same; otherwise the configured one, which is then stored. The configured
  // key is the private server's, or else the built-in key of the algorithm's family.
  AsymmetricKeyConf ChooseKey(ASymmetricEncryptAlgorithmIndex index);

 private:
  // Recursive, so that a choice is one step and cannot overwrite another room's key update.
  std::recursive_mutex mutex_;
  db::SQLiteDB database_;
};

}  // namespace base::core
