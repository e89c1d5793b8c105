#include "core/runtime/resendable_request_queue.h"

#include <utility>

#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"

namespace base::core {
namespace {

constexpr uint64_t kMinResendGapMs = 15;

}  // namespace

ResendableRequest::ResendableRequest(const LinkFrame& sent_frame,
                                     std::unique_ptr<kbase::Marshallable> sent_body, int32_t times)
    : time(static_cast<uint64_t>(kbase::GetCurrentTimeMs())),
      times_left(times),
      frame(sent_frame),
      body(std::move(sent_body)) {}

void ResendableRequestQueue::Add(std::unique_ptr<ResendableRequest> request) {
  const uint16_t serial = request->frame.serial;
  std::unique_lock lock(mutex_);
  const bool is_new = requests_.insert_or_assign(serial, std::move(request)).second;
  lock.unlock();
  if (!is_new) KLOG_ERR("Bad Add Packet of {0}", serial);
  KLOG_PRO("Add Packet For Resend {0}", serial);
}

void ResendableRequestQueue::Remove(uint16_t serial) {
  std::unique_lock lock(mutex_);
  const bool removed = requests_.erase(serial) != 0;
  lock.unlock();
  if (removed) KLOG_PRO("Clean Packet of {0}", serial);
}

ResendableRequestQueue::Pass ResendableRequestQueue::CheckResend(bool force) {
  Pass pass;
  std::lock_guard lock(mutex_);
  const auto now = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  for (const auto& [serial, request] : requests_) {
    const uint64_t gap = now - request->time;
    if (request->times_left <= 0) {
      pass.given_up.push_back(serial);
    } else if (force || gap >= kMinResendGapMs) {
      --request->times_left;
      request->time += kMinResendGapMs;
      pass.to_resend.push_back(request);
      KLOG_APP("Resend Packet of {0}, {1} Times Left, gapDuration: {2}", serial,
               request->times_left, gap);
    }
  }
  for (const uint16_t serial : pass.given_up) requests_.erase(serial);
  return pass;
}

}  // namespace base::core
