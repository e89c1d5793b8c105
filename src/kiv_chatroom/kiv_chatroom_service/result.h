#pragma once

#include <cstdint>
#include <functional>

#include "core/basics/pack.h"

namespace kiv_chatroom::service {

// The base of what the room services hand to their owner, and the whole result of a request whose
// reply has no body. A result's unmarshal() reads the body of a successful reply; after any other
// code the result's own fields keep their initial values.
struct ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack&) {}

  int64_t room_id = 0;
  int code = 0;
};

// Called on the room's core thread. The result is valid only during the call.
template <typename Result>
using ResultCallback = std::function<void(const Result&)>;

}  // namespace kiv_chatroom::service
