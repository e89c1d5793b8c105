#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

namespace v2 {

struct V2KIVChatroomQueueElement {
  kstd::string key;
  kstd::string value;
  // The owner and its data. Present only in the notification of a batch offer; never sent.
  kstd::optional<kstd::string> accountId;
  kstd::optional<kstd::string> nick;
  kstd::optional<kstd::string> extension;
};

struct V2KIVChatroomQueueOfferParams {
  kstd::string elementKey;
  kstd::string elementValue;
  // Asks the service to keep the element only while its owner is in the room.
  bool transient = false;
  // Absent or empty for the caller.
  kstd::optional<kstd::string> elementOwnerAccountId;
};

enum V2KIVChatroomQueueChangeType : int32_t {
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_UNKNOWN = 0,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_OFFER = 1,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_POLL = 2,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_DROP = 3,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_PARTCLEAR = 4,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_UPDATE = 5,
  V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_OFFER = 6,
};

}  // namespace v2
