#pragma once

#include <cstdint>
#include <functional>

namespace kiv_chatroom::service {

// The base of what the room services hand to their owner. A result whose reply has a body also has
// an unmarshal(), mostly that of a response record. It is called only after success: with any other
// code the result's own fields keep their initial values.
struct ChatRoomCallbackBaseParam {
  int64_t room_id = 0;
  int code = 0;
};

// Called on the room's core thread. The result is valid only during the call.
template <typename Result>
using ResultCallback = std::function<void(const Result&)>;

}  // namespace kiv_chatroom::service
