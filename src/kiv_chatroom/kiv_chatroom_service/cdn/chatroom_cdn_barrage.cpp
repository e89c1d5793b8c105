/*
 * Keeps a room's content-delivery polling going and turns each reply into an even trickle of
 * messages. An update stores the settings and posts StartPolling, which schedules the next tick
 * and pulls at once. The response returns through Post to HandleResponse, which adjusts the clock
 * or the timings, tries another address, or fills the cell that DeliverNext empties message by
 * message. The settings in info_ are shared between threads and go through its guard; the cell,
 * the address index and the tick flag are touched only by posted tasks.
 */
#include "kiv_chatroom/kiv_chatroom_service/cdn/chatroom_cdn_barrage.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/cdn/cdn_format.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_reply.h"
#include "kiv_chatroom/kiv_chatroom_service/protocol.h"
#include "kiv_chatroom/kiv_chatroom_service/service_loader.h"

namespace kiv_chatroom::service {
namespace {

using base::core::CdnEnvironment;
using base::core::CdnResponse;

// Counts the first request too: attempts 0, 1 and 2 are sent, and attempt 3 is refused.
constexpr int kAttemptsPerPull = 3;
constexpr uint64_t kMsPerSecond = 1000;
// Caps the spread: 3,000,000 seconds would make 3,000,000,000 ms and is cut to 2,147,483,647.
constexpr uint64_t kLongestSpreadMs = std::numeric_limits<int32_t>::max();

bool IsPolled(const CDNInfo& info) { return info.active() && info.polling_interval > 0; }

}  // namespace

ChatroomCDNBarrage::ChatroomCDNBarrage(int64_t room_id, MessageCallback on_messages)
    : ChatroomCDNBarrage(room_id, std::move(on_messages),
                         CdnEnvironment::Create(kbase::ThreadManager::GetTaskRunner(kCdnThread))) {}

ChatroomCDNBarrage::ChatroomCDNBarrage(int64_t room_id, MessageCallback on_messages,
                                       std::shared_ptr<CdnEnvironment> environment)
    : room_id_(room_id),
      on_messages_(std::move(on_messages)),
      environment_(std::move(environment)) {}

void ChatroomCDNBarrage::UpdateCDNInfo(CDNInfo info) {
  // Stored at once, because the next update starts from a copy of this one.
  bool changed = false;
  // Comparison and replacement share one guarded step, and the comparison comes first because the
  // move takes the contents of `info`.
  info_.Update([&](CDNInfo& current) {
    changed = current.IsChangedBy(info);
    current = std::move(info);
  });
  Post([this, changed] {
    // The cell belongs to the puller's thread, so it is dropped here and not in the caller.
    if (changed) cell_.reset();
    StartPolling();
  });
}

void ChatroomCDNBarrage::OnLinkMessageTime(uint64_t message_time) {
  info_.Update([&](CDNInfo& info) {
    if (info.active() && info.timestamp != message_time) SetServerTime(info, message_time);
  });
}

// The two fields form a pair: Pull adds the time passed since receive_time to timestamp, so
// changing one alone would shift the computed server time.
void ChatroomCDNBarrage::SetServerTime(CDNInfo& info, uint64_t server_time) const {
  info.timestamp = server_time;
  info.receive_time = environment_->NowMs();
}

// Needs an owning std::shared_ptr: without one the weak pointer is empty and the task is silently
// dropped.
void ChatroomCDNBarrage::Post(std::function<void()> task, uint64_t delay_ms) {
  kbase::PostDelayedTaskToRunner(
      environment_->runner(), FROM_HERE,
      [weak = weak_from_this(), task = std::move(task)] {
        if (const auto self = weak.lock()) task();
      },
      base::TimeDelta::FromMilliseconds(static_cast<int64_t>(delay_ms)));
}

// A tick that finds the polling switched off schedules no other.
void ChatroomCDNBarrage::StartPolling() {
  const CDNInfo info = GetCDNInfo();
  if (!IsPolled(info)) return;
  // Scheduled before the pull, so the rhythm does not depend on when or whether a response comes.
  ScheduleTick(info.polling_interval);
  Pull(/*attempt=*/0);
}

void ChatroomCDNBarrage::ScheduleTick(uint32_t interval_seconds) {
  // Cancels the tick that is still pending, which leaves one chain of ticks however often polling
  // is restarted.
  polling_flag_.InvalidateWeakCallbacks();
  Post(polling_flag_.ToWeakCallback([this] { StartPolling(); }), interval_seconds * kMsPerSecond);
}

void ChatroomCDNBarrage::Pull(int attempt) {
  const CDNInfo info = GetCDNInfo();
  if (attempt >= kAttemptsPerPull || !IsPolled(info)) return;

  // Wraps after the last address, and also when an update brought a shorter list. With two
  // addresses, a pull that starts at the first and keeps failing asks 0, 1, 0.
  if (next_url_ >= info.urls.size()) next_url_ = 0;
  // Carries the last known server time forward by the local clock: timestamp 1,000,000 received at
  // 5,000 gives 1,003,000 when the clock shows 8,000.
  const uint64_t server_time = info.timestamp + (environment_->NowMs() - info.receive_time);
  const std::string url = base::core::MakeCdnUrl(info.urls[next_url_++], server_time,
                                                 info.polling_interval * kMsPerSecond);
  environment_->Fetch(url, info.polling_timeout,
                      [this, weak = weak_from_this(), attempt](CdnResponse response) {
                        if (const auto self = weak.lock()) {
                          Post([this, attempt, response = std::move(response)] {
                            HandleResponse(attempt, response);
                          });
                        }
                      });
}

void ChatroomCDNBarrage::HandleResponse(int attempt, const CdnResponse& response) {
  const CDNInfo info = GetCDNInfo();
  if (!IsPolled(info)) return;  // Switched off while the request was under way.

  CDNReply reply = response.succeeded() ? ReadCDNReply(response.body, info)
                                        : CDNReply{.kind = CDNReply::Kind::kFailure};
  switch (reply.kind) {
    case CDNReply::Kind::kData:
      ApplyTimings(reply);
      Spread(std::move(reply.messages), reply.spread_seconds);
      break;
    case CDNReply::Kind::kEmptySlot:
      // 0 means that the reply named no time, so the present clock is kept.
      if (reply.server_time == 0) break;
      info_.Update([&](CDNInfo& current) { SetServerTime(current, reply.server_time); });
      break;
    case CDNReply::Kind::kFailure:
      Pull(attempt + 1);
      break;
    case CDNReply::Kind::kMalformed:
      break;
  }
}

// Unlike an update this does not pull at once: that reply would displace this one's messages.
void ChatroomCDNBarrage::ApplyTimings(const CDNReply& reply) {
  bool new_interval = false;
  info_.Update([&](CDNInfo& info) {
    if (reply.polling_timeout > 0) info.polling_timeout = reply.polling_timeout;
    // An absent or unchanged interval leaves the pending tick alone; a new one replaces it below.
    new_interval = reply.polling_interval > 0 && reply.polling_interval != info.polling_interval;
    if (new_interval) info.polling_interval = reply.polling_interval;
  });
  if (new_interval) ScheduleTick(reply.polling_interval);
}

// What still waits from an earlier reply is dropped: a busy room shows the present, not everything.
void ChatroomCDNBarrage::Spread(std::vector<Property> messages, uint32_t seconds) {
  if (messages.empty()) return;
  CDNMessagesCell& cell = cell_.emplace();
  // Four messages over 10 seconds get an interval of 2,500 ms. The first is due after half of
  // that, so they go out at 1,250, 3,750, 6,250 and 8,750 ms.
  cell.interval_ms = std::min(seconds * kMsPerSecond, kLongestSpreadMs) / messages.size();
  cell.next_due_ms = environment_->NowMs() + cell.interval_ms / 2;
  cell.messages = std::move(messages);
  ScheduleDelivery();
}

// The times count from the reply, so that late wake-ups do not add up and push the last messages
// past the next reply.
void ChatroomCDNBarrage::ScheduleDelivery() {
  const uint64_t now = environment_->NowMs();
  // An overdue message gets a delay of 0; without std::max the unsigned difference would wrap to a
  // huge one.
  Post(cell_->ToWeakCallback([this] { DeliverNext(); }), std::max(cell_->next_due_ms, now) - now);
}

void ChatroomCDNBarrage::DeliverNext() {
  std::vector<ReceiveChatRoomMsgParam> list(1);
  ReceiveChatRoomMsgParam& received = list.front();
  received.code = code::kSuccess;
  received.message = std::move(cell_->messages[cell_->delivered++]);
  received.room_id = room_id_ > 0
                         ? room_id_
                         : static_cast<int64_t>(received.message.get_uint64(message_tag::kRoomId));

  // The message has already been moved out, so the cell can be cleared before the callback runs.
  if (cell_->delivered < cell_->messages.size()) {
    cell_->next_due_ms += cell_->interval_ms;
    ScheduleDelivery();
  } else {
    cell_.reset();
  }
  if (on_messages_) on_messages_(std::move(list));
}

}  // namespace kiv_chatroom::service
