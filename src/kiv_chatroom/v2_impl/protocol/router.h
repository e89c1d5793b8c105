#pragma once

#include <cstdint>

#include "core/runtime/core_callbacks.h"
#include "core_basics/link_frame.h"
#include "kiv/v2/error.h"

namespace v2 {

class V2KIVChatroomContext;

// The body of a successful reply on its way to the request's reader. Valid during that call only.
struct ProtocolPackage : base::core::IAsynCallbackParam {
  explicit ProtocolPackage(const kbase::Unpack& replyBody) : body(replyBody) {}

  kbase::Unpack body;
};

// An error whose details name the frame's request.
V2KIVError makeRequestError(uint32_t code, const base::core::LinkFrame& frame);

// The newer services have six-digit result codes, which they pack to fit the 16 bits of a frame.
// This restores them; it is the frames' result-code hook.
void translateResultCode(uint8_t serviceId, uint32_t& code);

// Takes every packet that an instance's core receives, on the core thread. It has no state.
class V2KIVChatroomProtocolRouter {
 public:
  V2KIVChatroomProtocolRouter() = delete;

  // A packet that no request waits for. True when its handler ran to the end, or when it was a
  // sound relay, whatever became of the packet inside.
  static bool notifyPacketRouter(V2KIVChatroomContext& context, const base::core::LinkFrame& frame,
                                 const kbase::Unpack& body);

  // The outcome of a request; one that the core refuses comes on the sending thread. False when
  // the request was not the V2 interface's.
  static bool waitablePacketRouter(V2KIVChatroomContext& context,
                                   const base::core::LinkFrame& frame, const kbase::Unpack& body,
                                   const base::core::CoreCallback& waiting);
};

}  // namespace v2
