/*
 * Implements the public queue interface as a thin object over the shared context. Operations with
 * callbacks return nothing themselves and report through `success` or `failure`. They are defined
 * in two source files, one that sends requests and one that refuses, so linking both into one
 * build would define them twice.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "kiv/v2/queue_service.h"
#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {

// The queue of an instance's room.
// Part of the client; its state is the context's. Any thread.
class V2KIVChatroomQueueServiceImpl final : public V2KIVChatroomQueueService {
 public:
  // The id is read through the member because the parameter is empty once moved from. This relies
  // on context_ being declared before instanceId_, as members are initialized in that order. The
  // context must not be null.
  explicit V2KIVChatroomQueueServiceImpl(std::shared_ptr<V2KIVChatroomContext> context)
      : context_(std::move(context)), instanceId_(context_->instanceId()) {}

  void queueInit(uint32_t size, V2KIVSuccessCallback<> success,
                 V2KIVFailureCallback failure) override;
  void queueDrop(V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void queueOffer(const V2KIVChatroomQueueOfferParams& params, V2KIVSuccessCallback<> success,
                  V2KIVFailureCallback failure) override;
  void queuePoll(const kstd::string& elementKey,
                 V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success,
                 V2KIVFailureCallback failure) override;
  void queuePeek(V2KIVSuccessCallback<const V2KIVChatroomQueueElement&> success,
                 V2KIVFailureCallback failure) override;
  void queueList(V2KIVSuccessCallback<const kstd::vector<V2KIVChatroomQueueElement>&> success,
                 V2KIVFailureCallback failure) override;
  void queueBatchUpdate(const kstd::vector<V2KIVChatroomQueueElement>& elements,
                        bool notificationEnabled, const kstd::string& notificationExtension,
                        V2KIVSuccessCallback<const kstd::vector<kstd::string>&> success,
                        V2KIVFailureCallback failure) override;
  void addQueueListener(const V2KIVChatroomQueueListener& listener) override;
  void removeQueueListener(const V2KIVChatroomQueueListener& listener) override;

 private:
  // Shared ownership: the context lives at least as long as this object, whereas a ServiceCall
  // does not keep it alive.
  const std::shared_ptr<V2KIVChatroomContext> context_;
  const uint32_t instanceId_;
};

}  // namespace v2
