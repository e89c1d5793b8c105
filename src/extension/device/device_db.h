#pragma once

#include <cstdint>
#include <string>

namespace base::extension {

struct DeviceRecord {
  int32_t key = 0;
  std::string device_id;
};

// A JSON file of texts by number. Every operation reads it afresh; nothing is locked.
class DeviceDB {
 public:
  bool SetFilePath(const std::string& path);

  // The number of records found under `record->key`: 1, with the id filled in, or 0.
  int Load(DeviceRecord* record) const;

  // Keeps the other members of a file that can be read.
  bool Save(const DeviceRecord& record) const;

 private:
  std::string path_;
};

}  // namespace base::extension
