#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/cdn/cdn_environment.h"
#include "extension/timer/timer.h"
#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/utilities/cdn_info.h"

namespace v2 {

class V2KIVChatroomContext;

// Pulls an entered room's messages from content delivery, and hands them to the context in small
// batches spread over the polling interval.
//
// Replies are read on the transfer thread. Pulling and all handing over happen on the environment's
// thread, the global timer thread, which keeps the messages in order.
//
// The context makes a new one at every entry, dropping the last with its lock held, and drops it
// when the room is left. So the context is never called under the puller's lock. Posted work holds
// the puller weakly, and keeps it alive while it runs.
class V2KIVChatroomCdnMessagePuller
    : public std::enable_shared_from_this<V2KIVChatroomCdnMessagePuller> {
 public:
  explicit V2KIVChatroomCdnMessagePuller(const std::shared_ptr<V2KIVChatroomContext>& context);
  V2KIVChatroomCdnMessagePuller(const std::shared_ptr<V2KIVChatroomContext>& context,
                                std::shared_ptr<base::core::CdnEnvironment> environment);

  // Starts, changes or stops the pulling, and drops the messages that still wait. The first pull
  // comes one interval later. Any thread.
  void updateCdnInfo(const V2KIVChatroomCdnInfo& info);

 private:
  using Messages = std::vector<V2KIVChatroomMessage>;

  // What lasts from one enabled update to the next update.
  struct Schedule {
    // Takes the first `count` messages of the queue, or all when it has fewer.
    Messages take(size_t count);

    kstd::vector<kstd::string> urls;
    std::string key;
    uint32_t timeoutMs = 0;
    uint64_t timestamp = 0;   // The server's time at `baseTimeMs`.
    uint64_t baseTimeMs = 0;  // Monotonic.
    size_t ticksPerInterval = 0;
    size_t perTickCount = 0;
    std::deque<V2KIVChatroomMessage> queue;
    // Tells this schedule's pulls from those of the schedules before it.
    uint64_t generation = 0;
    // A pull without a time limit may never end, so none follows it until it has.
    bool openEndedPullUnderWay = false;
    kbase::RepeatingTimer pullTimer;
    kbase::RepeatingTimer postTimer;
  };

  void startTimer(kbase::RepeatingTimer& timer, base::TimeDelta period,
                  void (V2KIVChatroomCdnMessagePuller::*task)());
  uint64_t serverTimeMs() const;

  void pullCdnMessages();
  void onPullCompleted(const std::string& url, uint64_t generation,
                       const base::core::CdnResponse& response);
  void endOpenEndedPull(uint64_t generation);
  void refillQueue(Messages messages);
  void postCdnMessages();
  void handOver(Messages batch) const;

  const std::weak_ptr<V2KIVChatroomContext> context_;
  const uint32_t instanceId_;
  const std::shared_ptr<base::core::CdnEnvironment> environment_;

  std::mutex mutex_;
  std::unique_ptr<Schedule> schedule_;  // Null while the pulling is off.
  uint64_t generations_ = 0;

  size_t nextUrl_ = 0;  // Outlasts updates. The environment's thread only.
};

}  // namespace v2
