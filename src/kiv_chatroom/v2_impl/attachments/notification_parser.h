#pragma once

#include <nlohmann/json_fwd.hpp>

#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/notification.h"

namespace v2 {

// The attachment for the service's {"id": ..., "data": {...}}, with everything but `raw`. Empty
// when the id is unknown or there is no data. Throws a std::exception for a member of a wrong kind.
kstd::shared_ptr<V2KIVChatroomNotificationAttachment> parseNotificationAttachment(
    const nlohmann::json& root, const kstd::string& roomId);

}  // namespace v2
