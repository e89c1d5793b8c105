#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/chatroom_service.h"
#include "kiv/v2/enter.h"
#include "kiv/v2/error.h"
#include "kiv/v2/listeners.h"
#include "kiv/v2/queue_service.h"
#include "kiv/v2/room.h"
#include "kiv/v2/storage_service.h"

namespace v2 {

// One instance: a link, a callback thread, and at most one entered room at a time. Made by the SDK
// object. Every operation may be called from any thread.
//
// A client that the application still holds after its instance was destroyed is harmless: enter()
// fails with 190002, on the caller's thread, updateAppKey() returns 190002, and the rest does
// nothing.
class V2KIVChatroomClient {
 public:
  virtual ~V2KIVChatroomClient() = default;

  virtual uint32_t getInstanceId() = 0;

  // Changes the app key of this instance. Returns the error, or nothing on success.
  //   191004  an empty key
  //   190002  the status is neither DISCONNECTED nor EXITED
  virtual kstd::optional<V2KIVError> updateAppKey(kstd::string appKey) = 0;

  // Enters a room, trying each address of the link provider once. When the instance is in a room
  // already, the same arguments succeed at once, and others make it leave that room first.
  //
  // From then on a lost link is restored without end, after waits of 1, 2 and 3 seconds in turn.
  // The callbacks of the last enter() are kept for that: `success` is called again after every
  // relogin, and `failure` when a relogin is refused for good. An exit() during the login calls
  // neither.
  //   191004  the room id is no decimal number, or V2KIVChatroomEnterParams is not satisfied
  //   191003  a provider gave nothing usable
  //   192001  no address could be reached
  //   192003  the link was lost during the login
  //   191005  the time-out of the parameters has passed
  //   191002  a later enter() has taken this one's place
  // Among the service's refusals are 101303 (unknown app key), 102302 (invalid token), 113404 (no
  // such room), 113406 (room closed) and 114426 (account blocked).
  virtual void enter(kstd::string roomId, V2KIVChatroomEnterParams enterParams,
                     V2KIVSuccessCallback<V2KIVChatroomEnterResult> success,
                     V2KIVFailureCallback failure) = 0;

  // Leaves the room or gives up entering it. Returns at once; onChatroomExited tells of the end.
  // Running transfers are cancelled, and for a second after that the instance enters no room.
  virtual void exit() = 0;

  // The room as last known, without a request. Default values before the first entry.
  virtual V2KIVChatroomInfo getChatroomInfo() = 0;

  // The services are never null and live as long as the client.
  virtual V2KIVChatroomService* getChatroomService() = 0;
  virtual V2KIVStorageService* getStorageService() = 0;
  virtual V2KIVChatroomQueueService* getChatroomQueueService() = 0;

  // See listeners.h.
  virtual void addChatroomClientListener(V2KIVChatroomClientListener listener) = 0;
  virtual void removeChatroomClientListener(V2KIVChatroomClientListener listener) = 0;
};

}  // namespace v2
