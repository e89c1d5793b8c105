#pragma once

#include "resilix/file_channel.h"

namespace v2 {

class V2KIVChatroomContext;

// The file channel's settings for the room that the context has entered.
qz_resilix::FCSInitSettings makeChannelSettings(const V2KIVChatroomContext& context);

}  // namespace v2
