#include "extension/device/device_db.h"

#include "extension/file/file_util.h"
#include "extension/json/json_util.h"

namespace base::extension {
namespace {

// Null for a file that is missing or damaged.
Json::Value ReadRecords(const std::string& path) {
  std::string text;
  Json::Value records;
  if (kbase::ReadFileToString(path, &text)) kbase::ParseJsonObject(text, &records);
  return records;
}

}  // namespace

bool DeviceDB::SetFilePath(const std::string& path) {
  path_ = path;
  return true;
}

int DeviceDB::Load(DeviceRecord* record) const {
  const Json::Value records = ReadRecords(path_);
  const Json::Value& id = records[std::to_string(record->key)];
  if (!id.isString()) return 0;
  record->device_id = id.asString();
  return 1;
}

bool DeviceDB::Save(const DeviceRecord& record) const {
  Json::Value records = ReadRecords(path_);
  records[std::to_string(record.key)] = record.device_id;
  return kbase::WriteFile(path_, kbase::ToCompactJson(records)) >= 0;
}

}  // namespace base::extension
