#pragma once

#include <cstdint>

#include "kiv/kstd/pair.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/error.h"

namespace v2 {

// An error with the description of its code and one detail, unless the detail's key is empty.
//
//   makeError(V2KIV_ERROR_CODE_MISUSE, {"reason", "already init"})
V2KIVError makeError(uint32_t code, kstd::pair<kstd::string, kstd::string> detail = {});

// The error of a failed check: its text stands under "api assert expression".
V2KIVError makeAssertionError(kstd::string expression,
                              uint32_t code = V2KIV_ERROR_CODE_INVALID_PARAMETER);

}  // namespace v2
