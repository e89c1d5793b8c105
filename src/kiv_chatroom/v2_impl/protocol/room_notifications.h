#pragma once

#include "kiv/v2/message.h"

namespace v2 {

class V2KIVChatroomContext;

// Applies a notification message to the kept room information and raises its listener events. Any
// other message does nothing.
void handleRoomNotification(const V2KIVChatroomMessage& message, V2KIVChatroomContext& context);

}  // namespace v2
