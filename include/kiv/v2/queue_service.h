#pragma once

#include <cstdint>

#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/listeners.h"
#include "kiv/v2/queue.h"

namespace v2 {

// The ordered list of keys and values that the service keeps for the entered room. Owned by its
// client. callbacks.h tells which thread answers, and the codes that all requests share.
class V2KIVChatroomQueueService {
 public:
  // Creates the queue with room for `size` elements.
  //   191004  a size above 1000
  virtual void queueInit(uint32_t size, V2KIVSuccessCallback<> success,
                         V2KIVFailureCallback failure) = 0;

  // Removes the queue with all its elements.
  virtual void queueDrop(V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // Adds an element.
  //   191004  an empty key or value
  virtual void queueOffer(const V2KIVChatroomQueueOfferParams& params,
                          V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // Takes out the element with this key. An empty key leaves the choice to the service.
  virtual void queuePoll(const kstd::string& elementKey,
                         V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success,
                         V2KIVFailureCallback failure) = 0;

  // The first element, which stays in the queue.
  virtual void queuePeek(V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success,
                         V2KIVFailureCallback failure) = 0;

  // All elements, in order.
  virtual void queueList(
      V2KIVSuccessCallback<const kstd::vector<V2KIVChatroomQueueElement>&> success,
      V2KIVFailureCallback failure) = 0;

  // Sets the values of several keys. `success` gets the keys that the service lists in its reply.
  //   191004  no elements; more than 99
  virtual void queueBatchUpdate(const kstd::vector<V2KIVChatroomQueueElement>& elements,
                                bool notificationEnabled, const kstd::string& notificationExtension,
                                V2KIVSuccessCallback<const kstd::vector<kstd::string>&> success,
                                V2KIVFailureCallback failure) = 0;

  // See listeners.h.
  virtual void addQueueListener(const V2KIVChatroomQueueListener& listener) = 0;
  virtual void removeQueueListener(const V2KIVChatroomQueueListener& listener) = 0;

 protected:
  ~V2KIVChatroomQueueService() = default;
};

}  // namespace v2
