// The records of the high-availability layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qz_resilix {

enum class EMConnectionType : int32_t {
  kUnknown = 0,
  kNone = 1,
  kEthernet = 2,
  kWifi = 3,
  kMobile = 4,
};

// Describes the library that uses the layer.
struct QZResilixEnvironmentSettings {
  int32_t log_level = -1;  // -1: the host's own.
  std::string time_zone;
  bool use_https = true;
  std::vector<std::string> probe_addresses;
  uint32_t probe_timeout_ms = 2000;
  bool report_exceptions = true;
  std::string app_key;
  std::string business;
  std::string sdk_version;
  uint32_t sdk_version_number = 0;
  uint32_t protocol_version = 1;
  uint32_t client_type = 4;
  std::string data_folder;
};

struct QZResilixObjectSettings {
  // Whether the object, rather than the application, supplies link addresses.
  bool provide_links = false;
  std::vector<std::string> link_addresses;
};

// A failure inside the layer.
struct RSXExceptionData {
  struct Item {
    int32_t operation_type = -1;
    std::string target;
    int32_t code = 0;
    std::string description;
    std::string context;
  };

  std::string trace_id;
  std::string process_id;
  int32_t action = 0;
  uint64_t duration = 0;  // Milliseconds.
  int32_t state = 1;
  int32_t exception_service = 0;
  std::vector<Item> items;
};

}  // namespace qz_resilix
