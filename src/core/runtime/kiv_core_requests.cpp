// Sending, and what becomes of the requests that wait for a reply or a resend.
#include <utility>

#include "core/link/link_service.h"
#include "core/runtime/kiv_core_impl.h"
#include "core/runtime/kiv_task.h"
#include "core_basics/global_config.h"
#include "core_basics/ntp_clock.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

// This command precedes the reply to another command of its service, under the same serial.
bool IsInterimReply(const LinkFrame& reply) {
  constexpr uint8_t kInterimService = 21;
  constexpr uint8_t kInterimCommand = 113;
  return reply.service_id == kInterimService && reply.command_id == kInterimCommand;
}

}  // namespace

uint16_t KivCore_Impl::SendPacket(LinkFrame& frame, const kbase::Marshallable& body) {
  if (NumberAndAdmit(frame)) {
    SendToLink(frame, body);
  } else if (frame.result_code != core_code::kTimeout) {
    frame.key = GetUid();
    if (const auto service = GetService(frame.service_id)) service->OnPacket(frame, {});
  }
  return frame.serial;
}

void KivCore_Impl::SendWaitablePacket(LinkFrame& frame, const kbase::Marshallable& body,
                                      const CoreCallback& callback, uint64_t timeout_ms) {
  if (!NumberAndAdmit(frame)) {
    if (std::cmp_equal(frame.result_code, GetTimeoutCode())) return;
    frame.key = GetUid();
    OfferOutcome(frame, {}, callback);
    return;
  }

  frame.send_time = NTPClock::GetInstance().GetTimestamp();
  const auto request = std::make_shared<const WaitingRequest>(WaitingRequest{
      .frame = frame,
      .start_tick = NTPClock::GetLocalTimetick(),
      .timeout_ms = timeout_ms != 0 ? timeout_ms : GlobalConfig::GetInstance()->protocolTimeout(),
      .callback = callback,
      .bytes = kbase::MarshalToString(body),
  });
  // Filed first, so that even the quickest reply finds it.
  waiting_requests_.Add(request);
  EnsureRunning(timeout_timer_, timings_.timeout_check_ms, &KivCore_Impl::CheckTimeouts);
  try {
    SendToLink(frame, kbase::Rawmable(request->bytes));
  } catch (...) {
    // Unless a lost link has answered the request already, the exception is its answer.
    if (waiting_requests_.Take(request)) throw;
  }
  // A link that is still there will find the request filed when it goes.
  if (callbacks_.fail_requests_without_link && !GetLinkService() &&
      waiting_requests_.Take(request)) {
    FailRequests({request});
  }
}

void KivCore_Impl::SendRawPacket(LinkFrame& frame, const kbase::Marshallable& body) {
  if (const auto link = GetLinkService()) link->SendToSocket(frame, body);
}

void KivCore_Impl::SendToLink(const LinkFrame& frame, const kbase::Marshallable& body) {
  // The link marks the frame of a body that it compresses. Sent again with that mark, the plain
  // body would pass for compressed.
  LinkFrame copy = frame;
  SendRawPacket(copy, body);
}

// A refusal leaves its code in the frame.
bool KivCore_Impl::NumberAndAdmit(LinkFrame& frame) {
  do {
    frame.serial = ++serial_;
  } while (frame.serial == 0);

  int32_t code = CheckAdmission(frame);
  if (code == core_code::kSuccess) {
    if (frequency_controller_.CheckSendPacket(frame)) return true;
    code = core_code::kTooFrequent;
  }
  frame.result_code = static_cast<uint32_t>(code);
  return false;
}

int32_t KivCore_Impl::CheckAdmission(const LinkFrame& frame) {
  if (callbacks_.packet_filter) return callbacks_.packet_filter(shared_from_this(), frame);
  if (IsLoggedIn() || frame.service_id == login_service_id_) return core_code::kSuccess;
  KLOG_WAR("Warning: Packet Ignored SID {0} CID {1} Before Being Logined", frame.service_id,
           frame.command_id);
  return not_logged_in_code();
}

// Reading consumes a reader, so throughout this file every handler gets a copy of `body`.
bool KivCore_Impl::OfferOutcome(const LinkFrame& frame, const kbase::Unpack& body,
                                const CoreCallback& callback) {
  const auto owner = owner_functions();
  if (owner->packet_handler && owner->packet_handler(frame, kbase::Unpack(body), callback)) {
    return true;
  }
  const auto service = GetService(frame.service_id);
  return service && service->OnWaitablePacket(frame, kbase::Unpack(body), callback);
}

bool KivCore_Impl::MatchWaitingRequest(const LinkFrame& reply, const kbase::Unpack& body) {
  const Request request = waiting_requests_.Find(reply.serial);
  if (request && request->frame.service_id != reply.service_id) {
    KLOG_ERR("Service ID Not Match, {0} vs {1}", request->frame.service_id, reply.service_id);
    return false;
  }

  bool handled = false;
  // Out of the table while its handler runs, which may well close the link and fail the rest.
  if (request && waiting_requests_.Take(request)) {
    LinkFrame copy = reply;
    try {
      handled = Answer(*request, copy, body);
    } catch (...) {
      KeepWaiting(request);  // An unreadable reply is as good as none: the time-out will answer.
      throw;
    }
    if (!handled || copy.command_id != request->frame.command_id) KeepWaiting(request);
  } else if (const auto owner = owner_functions(); owner->unmatched_reply_handler) {
    handled = owner->unmatched_reply_handler(reply, kbase::Unpack(body));
  }
  packet_watcher_.CheckPacket(reply);
  return handled;
}

bool KivCore_Impl::Answer(const WaitingRequest& request, LinkFrame& reply,
                          const kbase::Unpack& body) {
  if (reply.command_id != request.frame.command_id && !IsInterimReply(reply)) {
    KLOG_ERR("Command ID Not Match, SID:{0} - **** stored {1} vs {2} ****", reply.service_id,
             request.frame.command_id, reply.command_id);
    reply.command_id = request.frame.command_id;
  }
  if (reply.result_code != core_code::kSuccess) {
    KLOG_ERR("Error , WaitablePacke SID {0} CID {1} SER {2} RES {3}", reply.service_id,
             reply.command_id, reply.serial, reply.result_code);
  }
  if (!OfferOutcome(reply, body, request.callback)) return false;
  if (const auto owner = owner_functions(); owner->reply_observer) {
    RunGuarded([&] { owner->reply_observer(reply, request.bytes, kbase::Unpack(body)); });
  }
  return true;
}

// A handler that throws at this would throw at it every time, so that counts as handled.
bool KivCore_Impl::AnswerLocally(const WaitingRequest& request, int32_t code, bool link_lost) {
  LinkFrame reply = request.frame;
  reply.result_code = static_cast<uint32_t>(code);
  reply.key = GetUid();
  reply.finish_time = NTPClock::GetInstance().GetTimestamp();
  reply.link_lost = link_lost;
  bool handled = true;
  RunGuarded([&] { handled = Answer(request, reply, {}); });
  packet_watcher_.CheckPacket(reply);
  return handled;
}

void KivCore_Impl::KeepWaiting(Request request) {
  waiting_requests_.PutBack(std::move(request));
  EnsureRunning(timeout_timer_, timings_.timeout_check_ms, &KivCore_Impl::CheckTimeouts);
}

void KivCore_Impl::CheckTimeouts() {
  for (const Request& request : waiting_requests_.FindOverdue(NTPClock::GetLocalTimetick())) {
    if (!waiting_requests_.Take(request)) continue;
    if (!AnswerLocally(*request, GetTimeoutCode(), /*link_lost=*/false)) KeepWaiting(request);
  }
}

std::vector<KivCore_Impl::Request> KivCore_Impl::TakeWaitingRequests() {
  // In this order a request that is filed meanwhile is either taken or restarts the timer.
  timeout_timer_.Stop();
  return waiting_requests_.TakeAll();
}

void KivCore_Impl::FailRequests(const std::vector<Request>& requests) {
  for (const Request& request : requests) {
    AnswerLocally(*request, network_error_code(), /*link_lost=*/true);
  }
}

void KivCore_Impl::AddResendableRequest(std::unique_ptr<ResendableRequest> request) {
  if (!request) return;
  resend_queue_.Add(std::move(request));
  EnsureRunning(resend_timer_, timings_.resend_ms, &KivCore_Impl::ResendDueRequests);
}

void KivCore_Impl::ClearResendableRequests() {
  PostTask(Weakly([](KivCore_Impl& core) { core.Resend(/*force=*/true); }));
}

void KivCore_Impl::Resend(bool force) {
  ResendableRequestQueue::Pass pass = resend_queue_.CheckResend(force);
  // On a link that has not logged in, a resend would take the login's place in the handshake.
  if (IsLoggedIn()) {
    for (const auto& request : pass.to_resend) {
      if (request->body) RunGuarded([&] { SendToLink(request->frame, *request->body); });
    }
  }

  const auto owner = owner_functions();
  if (pass.given_up.empty() || !owner->resend_timeout) return;
  ResendTimeoutCoreCallbackParam record;
  record.core = weak_from_this();
  record.serials = std::move(pass.given_up);
  owner->resend_timeout(&record);
}

}  // namespace base::core
