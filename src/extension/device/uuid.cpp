#include "extension/device/uuid.h"

#include "base/guid.h"
#include "extension/strings/string_util.h"

namespace kbase {

std::string GenerateUUID() { return MakeLowerString(base::GenerateGUID()); }

}  // namespace kbase
