// The requests of the room's queue and their replies; requests.h and responses.h tell the rules.
// In both directions a text ends at its first NUL.
#pragma once

#include <cstdint>

#include "kiv/v2/queue.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/protocol/responses.h"

namespace v2 {

struct ChatroomQueueInitRequest : ChatroomRequest<chatroom_command::kQueueInit> {
  void marshal(kbase::Pack& pack) const override { pack.push_uint32(size); }

  uint32_t size = 0;
};

struct ChatroomQueueOfferRequest : ChatroomRequest<chatroom_command::kQueueOffer> {
  void marshal(kbase::Pack& pack) const override;

  V2KIVChatroomQueueOfferParams params;
};

struct ChatroomQueuePollRequest : ChatroomRequest<chatroom_command::kQueuePoll> {
  void marshal(kbase::Pack& pack) const override { pack.push_varstr(key.c_str()); }

  kstd::string key;
};

struct ChatroomQueueBatchUpdateRequest : ChatroomRequest<chatroom_command::kQueueBatchUpdate> {
  // Of the elements, only keys and values are written.
  void marshal(kbase::Pack& pack) const override;

  kstd::vector<V2KIVChatroomQueueElement> elements;
  bool notificationEnabled = true;
  kstd::string notificationExtension;
};

using ChatroomQueueListRequest = ChatroomRequest<chatroom_command::kQueueList>;
using ChatroomQueuePeekRequest = ChatroomRequest<chatroom_command::kQueuePeek>;
using ChatroomQueueDropRequest = ChatroomRequest<chatroom_command::kQueueDrop>;

struct QueueElementResponse {
  static QueueElementResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  V2KIVChatroomQueueElement element;
};

struct ChatroomQueueListResponse {
  static ChatroomQueueListResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  kstd::vector<V2KIVChatroomQueueElement> elements;
};

struct ChatroomQueueBatchUpdateResponse {
  static ChatroomQueueBatchUpdateResponse read(const kbase::Unpack& body, V2KIVChatroomContext&);

  kstd::vector<kstd::string> keys;
};

using ChatroomQueueInitResponse = EmptyResponse;
using ChatroomQueueOfferResponse = EmptyResponse;
using ChatroomQueueDropResponse = EmptyResponse;
using ChatroomQueuePollResponse = QueueElementResponse;
using ChatroomQueuePeekResponse = QueueElementResponse;

}  // namespace v2
