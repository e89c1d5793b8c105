#pragma once

#include <memory>

#include "kiv_chatroom/v2_impl/utilities/cdn_info.h"

namespace v2 {

class V2KIVChatroomContext;

// Pulls an entered room's messages from content delivery. The context makes a new one at every
// entry, dropping the last with its lock held, and drops it when the room is left.
class V2KIVChatroomCdnMessagePuller
    : public std::enable_shared_from_this<V2KIVChatroomCdnMessagePuller> {
 public:
  explicit V2KIVChatroomCdnMessagePuller(const std::shared_ptr<V2KIVChatroomContext>& context)
      : context_(context) {}

  // Starts, changes or stops the pulling. Called on the core thread, without the context's lock.
  void updateCdnInfo(const V2KIVChatroomCdnInfo& /*info*/) {}

 private:
  const std::weak_ptr<V2KIVChatroomContext> context_;
};

}  // namespace v2
