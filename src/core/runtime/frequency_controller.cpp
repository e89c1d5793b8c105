#include "core/runtime/frequency_controller.h"

#include "core/runtime/kiv_core.h"
#include "extension/log/log.h"
#include "extension/thread/thread_manager.h"

namespace base::core {

FrequencyController::FrequencyController()
    : clock_([] { return static_cast<uint64_t>(kbase::GetCurrentTimeMs()); }) {}

bool FrequencyController::CheckSendPacket(const LinkFrame& frame) {
  std::unique_lock lock(mutex_);
  if (waits_.empty()) return true;
  const uint64_t now = clock_();
  const auto found = waits_.find({frame.service_id, frame.command_id});
  const bool limited = found != waits_.end();
  const Wait wait = limited ? found->second : Wait{};
  lock.unlock();
  RemoveExpired();
  if (!limited) return true;

  if (!wait.IsOver(now)) {
    KLOG_WAR("[FC]Packet to send triggers fc, sid:{0}, cid:{1}, ser:{2}, now:{3}, fc:{4}",
             frame.service_id, frame.command_id, frame.serial, now - wait.start, wait.duration);
    return false;
  }
  if (now < wait.start) KLOG_WAR("[FC]FrequencyControllor reports that system time has changed.");
  KLOG_WAR("[FC]FC packet unrelease, sid:{0}, cid:{1}, ser:{2}, now:{3}, start:{4}, fc:{5}",
           frame.service_id, frame.command_id, frame.serial, now, wait.start, wait.duration);
  return true;
}

bool FrequencyController::CheckReceivedPacket(const LinkFrame& frame, const kbase::Unpack& body) {
  if (frame.result_code != core_code::kTooFrequent || body.size() < sizeof(uint64_t)) return false;
  const uint64_t duration = body.pop_uint64();
  {
    std::lock_guard lock(mutex_);
    waits_.insert_or_assign({frame.service_id, frame.command_id}, Wait{clock_(), duration});
  }
  KLOG_WAR("[FC]Received packet triggers fc. sid:{0}, cid:{1}, ser:{2}, remaining: {3}",
           frame.service_id, frame.command_id, frame.serial, duration);
  return true;
}

void FrequencyController::RemoveExpired() {
  std::lock_guard lock(mutex_);
  std::erase_if(waits_, [now = clock_()](const auto& entry) { return entry.second.IsOver(now); });
}

void FrequencyController::Clear() {
  std::lock_guard lock(mutex_);
  waits_.clear();
}

}  // namespace base::core
