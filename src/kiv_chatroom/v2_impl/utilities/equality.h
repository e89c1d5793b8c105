#pragma once

#include "kiv/v2/enter.h"
#include "kiv/v2/listeners.h"

namespace v2 {

// Listeners are equal when the same members are set, whatever those would call.
bool operator==(const V2KIVChatroomClientListener& a, const V2KIVChatroomClientListener& b);
bool operator==(const V2KIVChatroomListener& a, const V2KIVChatroomListener& b);
bool operator==(const V2KIVChatroomQueueListener& a, const V2KIVChatroomQueueListener& b);

// Stricter: each member shares its callable with the other listener's, as after a copy.
bool sharesCallables(const V2KIVChatroomClientListener& a, const V2KIVChatroomClientListener& b);
bool sharesCallables(const V2KIVChatroomListener& a, const V2KIVChatroomListener& b);
bool sharesCallables(const V2KIVChatroomQueueListener& a, const V2KIVChatroomQueueListener& b);

// Whether entering with one is entering with the other. The providers count only as set or not
// set, and the route configuration not at all.
bool operator==(const V2KIVChatroomEnterParams& a, const V2KIVChatroomEnterParams& b);

}  // namespace v2
