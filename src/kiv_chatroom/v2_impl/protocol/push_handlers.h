// What the service's pushes do to an instance. Core thread. A malformed body throws a
// std::exception, and what was done before that stays done.
#pragma once

#include "core_basics/pack.h"

namespace v2 {

class V2KIVChatroomContext;

void notifyRouterChatroomKicked(const kbase::Unpack& body, V2KIVChatroomContext& context);
void notifyRouterReceiveChatroomMessage(const kbase::Unpack& body, V2KIVChatroomContext& context);
void notifyRouterChatroomCdnInfo(const kbase::Unpack& body, V2KIVChatroomContext& context);
void notifyRouterChatroomTagsUpdated(const kbase::Unpack& body, V2KIVChatroomContext& context);

}  // namespace v2
