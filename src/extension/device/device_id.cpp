#include "extension/device/device_id.h"

#include "base/no_destructor.h"
#include "extension/device/device_db.h"
#include "extension/device/uuid.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"

namespace kbase {
namespace {

constexpr char kStoreFolder[] = "fenv/";
constexpr char kStoreFile[] = "fdev.db";
constexpr int32_t kDeviceIdKey = 1;

std::string LoadOrCreateDeviceId() {
  const std::string user_folder = GetLocalAppDataDir();
  if (user_folder.empty() || !CreateDirectory(user_folder + kStoreFolder)) return {};

  base::extension::DeviceDB store;
  store.SetFilePath(user_folder + kStoreFolder + kStoreFile);
  base::extension::DeviceRecord record{.key = kDeviceIdKey};
  if (store.Load(&record) == 0) {
    record.device_id = GenerateUUID();
    // If it cannot be kept, the id still serves this process.
    store.Save(record);
  }
  return record.device_id;
}

}  // namespace

std::string GetDeviceId() {
  static const base::NoDestructor<std::string> id(LoadOrCreateDeviceId());
  return *id;
}

}  // namespace kbase
