/*
 * Polls a list of URLs for room messages and releases them at a steady pace. An enabled update
 * builds a schedule with two repeating timers: one starts a fetch, the other hands over a share of
 * the queue every 300 ms. A reply is parsed where it arrives and then posted to the timers'
 * runner, where it refills the queue. The mutex guards the schedule, which an update may replace
 * or remove at any moment, so the tasks test it for null after locking and copy what they need
 * before unlocking.
 */
#include "kiv_chatroom/v2_impl/cdn/cdn_message_puller.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "core/cdn/cdn_format.h"
#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_reply.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {
namespace {

using base::TimeDelta;
using base::core::CdnEnvironment;
using base::core::CdnResponse;

constexpr TimeDelta kPostPeriod = TimeDelta::FromMilliseconds(300);
constexpr uint64_t kUrlSlotMs = 1000;

// An interval of 0 would pull without pause.
TimeDelta pullPeriod(uint64_t seconds) {
  // The upper bound keeps the cast from giving a negative period: 2^63 seconds and more become
  // 2^63 - 1.
  return TimeDelta::FromSeconds(
      static_cast<int64_t>(std::clamp<uint64_t>(seconds, 1, std::numeric_limits<int64_t>::max())));
}

}  // namespace

auto V2KIVChatroomCdnMessagePuller::Schedule::take(size_t count) -> Messages {
  const auto end = queue.begin() + static_cast<ptrdiff_t>(std::min(count, queue.size()));
  Messages batch(std::make_move_iterator(queue.begin()), std::make_move_iterator(end));
  // Removes the elements that were moved from, so that the queue holds only messages still to be
  // handed over.
  queue.erase(queue.begin(), end);
  return batch;
}

V2KIVChatroomCdnMessagePuller::V2KIVChatroomCdnMessagePuller(
    const std::shared_ptr<V2KIVChatroomContext>& context)
    : V2KIVChatroomCdnMessagePuller(
          context, CdnEnvironment::Create(kbase::ThreadManager::GetGlobalTimerTaskRunner())) {}

// The context must not be null. Its id is copied so that log lines can still name the instance
// after the weak pointer has expired.
V2KIVChatroomCdnMessagePuller::V2KIVChatroomCdnMessagePuller(
    const std::shared_ptr<V2KIVChatroomContext>& context,
    std::shared_ptr<CdnEnvironment> environment)
    : context_(context), instanceId_(context->instanceId()), environment_(std::move(environment)) {}

void V2KIVChatroomCdnMessagePuller::updateCdnInfo(const V2KIVChatroomCdnInfo& info) {
  KLOG_APP("[V2KIVChatroomCdnMessagePuller({0})::updateCdnInfo] cdnInfo: {1}", instanceId_,
           toJsonString(info));
  // Its messages may hold the application's attachments, so it is destroyed without the lock.
  std::unique_ptr<Schedule> former;
  // Declared after `former`, so it is destroyed before it: the mutex is free by the time the old
  // schedule goes.
  std::lock_guard lock(mutex_);
  former = std::move(schedule_);
  if (!info.enabled) return;

  const TimeDelta period = pullPeriod(info.pollingInterval);
  schedule_ = std::make_unique<Schedule>();
  schedule_->urls = info.cdnUrls;
  schedule_->key = base::core::DecodeCdnKey(kstd::toStdString(info.decryptKey));
  schedule_->timeoutMs = static_cast<uint32_t>(info.pollingTimeout);
  schedule_->timestamp = info.timestamp;
  schedule_->baseTimeMs = environment_->NowMs();
  schedule_->generation = ++generations_;
  // The shortest period is 1 s, which gives 1000000 / 300000 = 3, so this is never 0 and
  // refillQueue can divide by it. A period of 10 s gives 33.
  schedule_->ticksPerInterval =
      static_cast<size_t>(period.InMicroseconds() / kPostPeriod.InMicroseconds());
  startTimer(schedule_->pullTimer, period, &V2KIVChatroomCdnMessagePuller::pullCdnMessages);
  startTimer(schedule_->postTimer, kPostPeriod, &V2KIVChatroomCdnMessagePuller::postCdnMessages);
}

void V2KIVChatroomCdnMessagePuller::startTimer(kbase::RepeatingTimer& timer, TimeDelta period,
                                               void (V2KIVChatroomCdnMessagePuller::*task)()) {
  timer.SetTaskRunner(environment_->runner());
  // The puller owns the timer, so a strong pointer here would keep the puller alive through its
  // own task. weak_from_this is empty until a shared_ptr owns the object, so timers cannot be
  // started from the constructor.
  timer.Start(period, [weak = weak_from_this(), task] {
    if (const auto self = weak.lock()) (*self.*task)();
  });
}

// Call with the mutex held and a schedule present. Without a reliable clock, the time since the
// update is added to the server's time: a timestamp of 50000 taken at 2000 gives 53000 at 5000.
uint64_t V2KIVChatroomCdnMessagePuller::serverTimeMs() const {
  const NTPClock& clock = NTPClock::GetInstance();
  if (clock.IsReliable()) return clock.GetTimestamp();
  return schedule_->timestamp + (environment_->NowMs() - schedule_->baseTimeMs);
}

void V2KIVChatroomCdnMessagePuller::pullCdnMessages() {
  std::unique_lock lock(mutex_);
  if (!schedule_) return;
  const size_t urlCount = schedule_->urls.size();
  if (urlCount == 0) {
    lock.unlock();
    KLOG_ERR("[V2KIVChatroomCdnMessagePuller({0})::pullCdnMessages] skiped for cdnUrl is empty",
             instanceId_);
    return;
  }
  // The index outlasts updates, so a shorter list can leave it past the end: with 3 stored and 2
  // URLs, the pull starts again at 0.
  const size_t index = nextUrl_ < urlCount ? nextUrl_ : 0;
  const std::string url =
      base::core::MakeCdnUrl(kstd::toStdString(schedule_->urls[index]), serverTimeMs(), kUrlSlotMs);
  const uint32_t timeoutMs = schedule_->timeoutMs;
  // The request takes a time-out of 0, or one beyond its signed 32 bits, as none at all.
  const bool openEnded = timeoutMs == 0 || timeoutMs > std::numeric_limits<int32_t>::max();
  // Skips this tick only for a pull without a limit. Pulls with a time-out may overlap.
  if (openEnded && schedule_->openEndedPullUnderWay) return;
  schedule_->openEndedPullUnderWay = openEnded;
  const uint64_t generation = schedule_->generation;
  // The completion locks the same mutex, which is not recursive, so the fetch is started without
  // holding it.
  lock.unlock();

  KLOG_PRO("[V2KIVChatroomCdnMessagePuller({0})::pullCdnMessages] cdnUrl: {1}", instanceId_, url);
  const bool started = environment_->Fetch(
      url, timeoutMs, [weak = weak_from_this(), url, generation](CdnResponse response) {
        if (const auto self = weak.lock()) self->onPullCompleted(url, generation, response);
      });
  if (!started) {
    // If the flag set above stayed, every later pull of an open-ended schedule would return early.
    endOpenEndedPull(generation);
    KLOG_ERR(
        "[V2KIVChatroomCdnMessagePuller({0})::pullCdnMessages] skiped for urlSessionManager is "
        "null",
        instanceId_);
    return;
  }
  // Advances only when a fetch has started, so a failed start tries the same URL again. With 3
  // URLs, index 2 is followed by 0.
  nextUrl_ = (index + 1) % urlCount;
}

void V2KIVChatroomCdnMessagePuller::endOpenEndedPull(uint64_t generation) {
  std::lock_guard lock(mutex_);
  // A late reply to a replaced schedule must not clear the flag of the present one, whose own pull
  // may still be running.
  if (schedule_ && schedule_->generation == generation) schedule_->openEndedPullUnderWay = false;
}

void V2KIVChatroomCdnMessagePuller::onPullCompleted(const std::string& url, uint64_t generation,
                                                    const CdnResponse& response) {
  // Comes before the checks because they return early, and a failed pull must not block the next
  // one.
  endOpenEndedPull(generation);
  const auto logFailure = [&](const char* what) {
    KLOG_ERR(
        "[V2KIVChatroomCdnMessagePuller({0})::pullCdnMessages] {1} failed, url: {2}, ret: {3}, "
        "code: {4}, content: {5}",
        instanceId_, what, url, response.transfer_code, response.http_status, response.body);
  };
  if (!response.succeeded() || response.body.empty()) return logFailure("request");

  const auto context = context_.lock();
  std::unique_lock lock(mutex_);
  if (!context || !schedule_) return;
  // Copied so that the reply can be parsed without the lock.
  const std::string key = schedule_->key;
  lock.unlock();

  CdnReply reply = readCdnReply(response.body, key, context.get());
  if (reply.kind == CdnReply::Kind::kRejected) return logFailure("json parse");
  if (reply.kind == CdnReply::Kind::kNoList) return;
  // Moves the work to the timers' runner, so that refilling the queue and handing it over do not
  // run on the transfer thread.
  kbase::PostTaskToRunner(
      environment_->runner(), FROM_HERE,
      [weak = weak_from_this(), messages = std::move(reply.messages)]() mutable {
        if (const auto self = weak.lock()) self->refillQueue(std::move(messages));
      });
}

void V2KIVChatroomCdnMessagePuller::refillQueue(Messages messages) {
  const size_t count = messages.size();
  std::unique_lock lock(mutex_);
  if (!schedule_) return;
  // The count for a tick is rounded down, so even a punctual reply finds some of the last one.
  Messages remainder = schedule_->take(schedule_->queue.size());
  std::ranges::move(messages, std::back_inserter(schedule_->queue));
  // Fewer messages than ticks go all at once.
  const size_t share = count / schedule_->ticksPerInterval;
  // With 33 ticks, 100 messages give 3 a tick, and the last one waits for a further tick or the
  // next refill. 20 messages give a share of 0, so all 20 go at the next tick.
  schedule_->perTickCount = share > 0 ? share : count;
  lock.unlock();

  // Older messages go out at once, before a tick can reach the new ones.
  handOver(std::move(remainder));
  if (count == 0) return;
  KLOG_APP("[V2KIVChatroomCdnMessagePuller({0})::pullCdnMessages] messageList size: {1}",
           instanceId_, count);
}

void V2KIVChatroomCdnMessagePuller::postCdnMessages() {
  std::unique_lock lock(mutex_);
  if (!schedule_) return;
  // The count may exceed what is left in the queue, and is 0 until the first refill.
  Messages batch = schedule_->take(schedule_->perTickCount);
  lock.unlock();
  handOver(std::move(batch));
}

void V2KIVChatroomCdnMessagePuller::handOver(Messages batch) const {
  if (batch.empty()) return;
  const auto context = context_.lock();
  // The batch has already left the queue, so it is dropped when the context is gone.
  if (!context) return;
  KLOG_APP("[V2KIVChatroomCdnMessagePuller({0})::postCdnMessages] postMessages size: {1}",
           instanceId_, batch.size());
  context->onPulledMessages(std::move(batch));
}

}  // namespace v2
