#pragma once

#include <algorithm>

#include "kiv/v2/message.h"

namespace v2 {

// The messages whose attachment is a file that must be on the storage before they are sent.
inline constexpr V2KIVMessageType NEED_UPLOAD_MESSAGE_TYPES[] = {
    V2KIV_MESSAGE_TYPE_IMAGE, V2KIV_MESSAGE_TYPE_AUDIO, V2KIV_MESSAGE_TYPE_VIDEO,
    V2KIV_MESSAGE_TYPE_FILE};

constexpr bool needsUpload(V2KIVMessageType type) {
  return std::ranges::count(NEED_UPLOAD_MESSAGE_TYPES, type) > 0;
}

}  // namespace v2
