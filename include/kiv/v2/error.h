#pragma once

#include <cstdint>

#include "kiv/kstd/pair.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/unordered_map.h"
#include "kiv/v2/visibility.h"

namespace v2 {

// The codes that the library gives itself. Any other code in an error comes from the service: three
// digits for the link (403 forbidden, 416 rate limit exceeded, ...), six for an account (102xxx),
// a message (107xxx), a room (113xxx) or a member (114xxx).
enum V2KIVErrorCode : uint32_t {
  V2KIV_ERROR_CODE_INTERNAL = 190001,       // For example a reply that cannot be read.
  V2KIV_ERROR_CODE_ILLEGAL_STATE = 190002,  // Usually: the room is not entered.
  V2KIV_ERROR_CODE_MISUSE = 191001,
  V2KIV_ERROR_CODE_CANCELLED = 191002,
  V2KIV_ERROR_CODE_CALLBACK_FAILED = 191003,  // A provider gave nothing usable.
  V2KIV_ERROR_CODE_INVALID_PARAMETER = 191004,
  V2KIV_ERROR_CODE_TIMEOUT = 191005,
  V2KIV_ERROR_CODE_RESOURCE_NOT_EXIST = 191006,
  V2KIV_ERROR_CODE_RESOURCE_ALREADY_EXIST = 191007,
  V2KIV_ERROR_CODE_CONNECT_FAILED = 192001,
  V2KIV_ERROR_CODE_CONNECT_TIMEOUT = 192002,
  V2KIV_ERROR_CODE_DISCONNECTED = 192003,
  V2KIV_ERROR_CODE_PROTOCOL_TIMEOUT = 192004,
  V2KIV_ERROR_CODE_PROTOCOL_SEND_FAILED = 192005,
  V2KIV_ERROR_CODE_REQUEST_FAILED = 192006,
  V2KIV_ERROR_CODE_DATABASE_OPEN_FAILED = 193001,
  V2KIV_ERROR_CODE_DATABASE_UPGRADE_FAILED = 193002,
  V2KIV_ERROR_CODE_DATABASE_WRITE_FAILED = 193003,
  V2KIV_ERROR_CODE_DATABASE_READ_FAILED = 193004,
  V2KIV_ERROR_CODE_FILE_NOT_FOUND = 194001,
  V2KIV_ERROR_CODE_FILE_CREATE_FAILED = 194002,
  V2KIV_ERROR_CODE_FILE_OPEN_FAILED = 194003,
  V2KIV_ERROR_CODE_FILE_WRITE_FAILED = 194004,
  V2KIV_ERROR_CODE_FILE_READ_FAILED = 194005,
  V2KIV_ERROR_CODE_FILE_UPLOAD_FAILED = 194006,
  V2KIV_ERROR_CODE_FILE_DOWNLOAD_FAILED = 194007,
  V2KIV_ERROR_CODE_CLIENT_ANTISPAM = 195001,
  V2KIV_ERROR_CODE_SERVER_ANTISPAM = 195002,
};

// Why an operation failed.
struct V2KIVError {
  V2KIVError() = default;
  // An error of the code, with the code's description and `detail` as its one detail. A detail
  // whose name is empty adds none. Made in the library, so that the description is the library's.
  //
  //   const v2::V2KIVError error(v2::V2KIV_ERROR_CODE_TIMEOUT, {"reason", "no answer"});
  KIV_V2_PUBLIC V2KIVError(uint32_t code, kstd::pair<kstd::string, kstd::string> detail);

  // A V2KIVErrorCode or a code of the service.
  uint32_t code = 0;
  // English, for developers. Empty for a code that this version does not know.
  kstd::string desc;
  // Often empty. "api assert expression" holds the check that an argument failed; "serviceID" and
  // "commandID" name the request that the service refused or did not answer.
  kstd::unordered_map<kstd::string, kstd::string> detail;
};

}  // namespace v2
