#include "base/time/time.h"

#include <atomic>
#include <chrono>

namespace base {
namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kFileTimeUnitsPerMicrosecond = 10;
constexpr int kTmBaseYear = 1900;

// The years that a file time can hold.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

std::atomic<int> g_high_resolution_users{0};

TimeDelta ToTimeDelta(const timespec& value) {
  return TimeDelta::FromSeconds(value.tv_sec) + TimeDelta::FromMicroseconds(value.tv_nsec / 1000);
}

TimeDelta ReadClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return ToTimeDelta(now);
}

// timegm and mktime would carry month 13 over into the next year.
bool IsOnCalendar(const Time::Exploded& e) {
  const auto within = [](int value, int first, int last) {
    return value >= first && value <= last;
  };
  return within(e.year, kFirstYear, kLastYear) && within(e.month, 1, 12) &&
         within(e.day_of_month, 1, 31) &&
         (std::chrono::year(e.year) / e.month / e.day_of_month).ok() && within(e.hour, 0, 23) &&
         within(e.minute, 0, 59) && within(e.second, 0, 59) && within(e.millisecond, 0, 999);
}

}  // namespace

Time Time::Now() { return UnixEpoch() + ReadClock(CLOCK_REALTIME); }

Time Time::FromTimeT(time_t seconds) {
  return seconds == 0 ? Time() : UnixEpoch() + TimeDelta::FromSeconds(seconds);
}

time_t Time::ToTimeT() const {
  const int64_t milliseconds = ToJavaTime();
  return milliseconds == time_internal::kMax ? milliseconds : milliseconds / 1000;
}

int64_t Time::ToJavaTime() const {
  if (is_null()) return 0;
  if (ToInternalValue() >= time_internal::kMax - kTimeTToMicrosecondsOffset)
    return time_internal::kMax;
  return (*this - UnixEpoch()).InMilliseconds();
}

Time Time::FromTimeSpec(const timespec& since_1970) {
  return UnixEpoch() + ToTimeDelta(since_1970);
}

Time Time::FromFileTime(uint64_t file_time) {
  if (file_time == std::numeric_limits<uint64_t>::max()) return Max();
  return FromInternalValue(static_cast<int64_t>(file_time / kFileTimeUnitsPerMicrosecond));
}

void Time::Explode(bool is_local, Exploded* exploded) const {
  *exploded = {};
  const int64_t us = ToInternalValue();
  if (us < 0 || us > time_internal::kMax / kFileTimeUnitsPerMicrosecond) return;

  const time_t seconds =
      us / kMicrosecondsPerSecond - kTimeTToMicrosecondsOffset / kMicrosecondsPerSecond;
  tm fields{};
  if (!(is_local ? localtime_r(&seconds, &fields) : gmtime_r(&seconds, &fields))) return;
  *exploded = {.year = fields.tm_year + kTmBaseYear,
               .month = fields.tm_mon + 1,
               .day_of_week = fields.tm_wday,
               .day_of_month = fields.tm_mday,
               .hour = fields.tm_hour,
               .minute = fields.tm_min,
               .second = fields.tm_sec,
               .millisecond = static_cast<int>(us % kMicrosecondsPerSecond / 1000)};
}

Time Time::FromExploded(bool is_local, const Exploded& exploded) {
  if (!IsOnCalendar(exploded)) return Time();
  tm fields{.tm_sec = exploded.second,
            .tm_min = exploded.minute,
            .tm_hour = exploded.hour,
            .tm_mday = exploded.day_of_month,
            .tm_mon = exploded.month - 1,
            .tm_year = exploded.year - kTmBaseYear,
            .tm_isdst = -1};
  const time_t seconds = is_local ? mktime(&fields) : timegm(&fields);
  return UnixEpoch() + TimeDelta::FromSeconds(seconds) +
         TimeDelta::FromMilliseconds(exploded.millisecond);
}

bool Time::ActivateHighResolutionTimer(bool activate) {
  g_high_resolution_users += activate ? 1 : -1;
  return false;
}

bool Time::IsHighResolutionTimerInUse() { return g_high_resolution_users > 0; }

TimeTicks TimeTicks::Now() { return TimeTicks() + ReadClock(CLOCK_MONOTONIC); }

ThreadTicks ThreadTicks::Now() { return ThreadTicks() + ReadClock(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace base
