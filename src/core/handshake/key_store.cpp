#include "core/handshake/key_store.h"

#include <zlib.h>

#include "core_basics/private_server_setting.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"

namespace base::core {
namespace {

constexpr char kFileName[] = "key_conf.db";
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS conf_data(algorithm_index INTEGER PRIMARY KEY,         "
    "module TEXT,key2 TEXT,version INTEGER, crc32 INTEGER,ext TEXT)";
constexpr char kSelectRow[] = "SELECT * FROM conf_data WHERE algorithm_index = ? ";
constexpr char kReplaceRow[] =
    "INSERT OR REPLACE INTO conf_data(algorithm_index,module, key2,version, crc32,ext) "
    "VALUES (?,?, ?,?, ?,?);";

enum Column { kIndexColumn, kModuleColumn, kKey2Column, kVersionColumn, kCrcColumn, kExtColumn };

// Both statements list their parameters in the order of the columns.
constexpr int ParameterOf(Column column) { return column + 1; }

std::string TextOf(db::SQLiteStatement& row, Column column) {
  return kbase::SafeString(reinterpret_cast<const char*>(row.GetTextField(column)));
}

std::string WithoutHexMarks(std::string text) {
  kbase::StringReplaceAll("0x", "", text);
  kbase::StringReplaceAll("0X", "", text);
  return text;
}

AsymmetricKeyConf ConfiguredKey(ASymmetricEncryptAlgorithmIndex index) {
  const PrivateServerValues server = PrivateServerSetting::GetInstance()->load();
  if (!server.key1.empty()) return {index, server.key1, server.key2, server.key_version};

  const auto keys = kbase::GetDeploymentSettings();
  const bool test = server.use_test_server;
  if (index == ASymmetricEncryptAlgorithmIndex::kSm2) {
    return {index, test ? keys->link_test_sm2_x : keys->link_sm2_x,
            test ? keys->link_test_sm2_y : keys->link_sm2_y};
  }
  return {index, test ? keys->link_test_rsa_modulus : keys->link_rsa_modulus, kDefaultRsaExponent};
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

uint32_t AsymmetricKeyConf::ComputeChecksum() const {
  return Crc32(WithoutHexMarks(module) + WithoutHexMarks(key2));
}

AsymmetricDB::AsymmetricDB() {
  const std::string folder = kbase::GetAppDataPath();
  kbase::CreateDirectory(folder);
  if (database_.Open((folder + kFileName).c_str(), /*key=*/"")) database_.Execute(kCreateTable);
}

std::optional<AsymmetricKeyConf> AsymmetricDB::Read(ASymmetricEncryptAlgorithmIndex index) {
  std::lock_guard lock(mutex_);
  db::SQLiteStatement row;
  database_.Query(row, kSelectRow);
  row.BindInt(ParameterOf(kIndexColumn), static_cast<int32_t>(index));
  if (row.NextRow() != db::kSQLiteRow) return std::nullopt;
  return AsymmetricKeyConf{.algorithm_index = index,
                           .module = TextOf(row, kModuleColumn),
                           .key2 = TextOf(row, kKey2Column),
                           .version = static_cast<uint32_t>(row.GetIntField(kVersionColumn)),
                           .crc32 = static_cast<uint64_t>(row.GetInt64Field(kCrcColumn)),
                           .ext = TextOf(row, kExtColumn)};
}

bool AsymmetricDB::Write(const AsymmetricKeyConf& key) {
  std::lock_guard lock(mutex_);
  db::SQLiteStatement row;
  database_.Query(row, kReplaceRow);
  row.BindInt(ParameterOf(kIndexColumn), static_cast<int32_t>(key.algorithm_index));
  row.BindText(ParameterOf(kModuleColumn), key.module.c_str());
  row.BindText(ParameterOf(kKey2Column), key.key2.c_str());
  row.BindInt(ParameterOf(kVersionColumn), static_cast<int32_t>(key.version));
  row.BindInt64(ParameterOf(kCrcColumn), key.ComputeChecksum());
  row.BindText(ParameterOf(kExtColumn), key.ext.c_str());
  const int result = row.NextRow();
  if (result == db::kSQLiteDone) return true;
  KLOG_ERR("error: insert config data, reason : {0}", result);
  return false;
}

AsymmetricKeyConf AsymmetricDB::ChooseKey(ASymmetricEncryptAlgorithmIndex index) {
  AsymmetricKeyConf configured = ConfiguredKey(index);
  configured.crc32 = configured.ComputeChecksum();

  std::lock_guard lock(mutex_);
  const std::optional<AsymmetricKeyConf> stored = Read(index);
  if (stored && !stored->module.empty() && stored->crc32 == stored->ComputeChecksum()) {
    const bool same = stored->version == configured.version && stored->crc32 == configured.crc32;
    if (same || stored->version > configured.version) return *stored;
  }
  Write(configured);
  return configured;
}

}  // namespace base::core
