#include "core_basics/ntp_clock.h"

#include <algorithm>
#include <utility>

#include "extension/log/log.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

uint64_t WallMilliseconds() {
  return duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

nanoseconds SteadyTick() { return std::chrono::steady_clock::now().time_since_epoch(); }

}  // namespace

NTPClock& NTPClock::GetInstance() {
  static auto* const clock = new NTPClock;
  return *clock;
}

NTPClock::NTPClock() : NTPClock({WallMilliseconds, SteadyTick}) {}

NTPClock::NTPClock(Sources sources)
    : sources_(std::move(sources)), strategy_(std::make_shared<DefaultNTPReliableStrategy>()) {}

uint64_t NTPClock::GetTimestamp(bool server_only) const {
  std::lock_guard lock(mutex_);
  if (ntp_timestamp_ == 0) return server_only ? 0 : sources_.wall_ms();

  const uint64_t estimate = ntp_timestamp_ + ntp_rtt_ / 2 + MillisecondsSince(local_timetick_);
  if (ntp_rtt_ <= strategy_->GetMaxRtt()) return estimate;

  // So slow a sample only proves the local clock wrong when they differ by more than its round
  // trip.
  const uint64_t local = sources_.wall_ms();
  return std::max(local, estimate) - std::min(local, estimate) <= ntp_rtt_ ? local : estimate;
}

int64_t NTPClock::GetLocalTimetick() { return duration_cast<milliseconds>(SteadyTick()).count(); }

bool NTPClock::IsReliable() const {
  std::lock_guard lock(mutex_);
  return ntp_rtt_ != 0 && ntp_rtt_ <= strategy_->GetMaxRtt();
}

bool NTPClock::ShouldFetch() const {
  std::lock_guard lock(mutex_);
  return fetch_times_ < strategy_->GetMaxFetchTimes() &&
         (ntp_rtt_ == 0 || ntp_rtt_ > strategy_->GetIdealRtt());
}

void NTPClock::ResetForTesting() {
  std::lock_guard lock(mutex_);
  strategy_ = std::make_shared<DefaultNTPReliableStrategy>();
  fetch_times_ = 0;
  ntp_timestamp_ = 0;
  ntp_rtt_ = 0;
  local_timetick_ = request_start_ = std::chrono::nanoseconds{0};
}

void NTPClock::MarkRequestStart() {
  std::lock_guard lock(mutex_);
  request_start_ = sources_.steady();
}

int32_t NTPClock::GetRequestElapsed() const {
  std::lock_guard lock(mutex_);
  return static_cast<int32_t>(MillisecondsSince(request_start_));
}

void NTPClock::Update(uint64_t timestamp, uint32_t rtt) {
  std::unique_lock lock(mutex_);
  const uint32_t fetch_times = ++fetch_times_;
  if (ntp_rtt_ != 0 && rtt > ntp_rtt_) return;
  ntp_timestamp_ = timestamp;
  ntp_rtt_ = rtt;
  const nanoseconds tick = local_timetick_ = sources_.steady();
  // The line may reach the application's log callback, which may well ask for the time.
  lock.unlock();
  KLOG_APP(
      "[NTPClock] update ntp_timestamp: {0}, ntp_rtt: {1}, fetch_times: {2}, local_timetick: {3}",
      timestamp, rtt, fetch_times, tick.count());
}

void NTPClock::SetStrategy(std::shared_ptr<INTPReliableStrategy> strategy) {
  if (!strategy) return;
  std::lock_guard lock(mutex_);
  strategy_ = std::move(strategy);
}

int64_t NTPClock::MillisecondsSince(nanoseconds tick) const {
  return duration_cast<milliseconds>(sources_.steady() - tick).count();
}
