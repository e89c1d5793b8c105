#pragma once

#include "kiv/v2/attachment.h"

namespace v2 {

class V2KIVChatroomContext;

// Fills the elements and the change type of a queue notification from its text, and tells the queue
// listeners of `listening`, unless that is null. A text that lacks a part is logged and changes
// nothing; one with a part of the wrong kind throws a std::exception.
void processQueueChangeNotification(V2KIVMessageAttachment& attachment,
                                    V2KIVChatroomContext* listening);

}  // namespace v2
