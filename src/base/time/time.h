#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <limits>

// Spans and points of time, all signed 64-bit counts of microseconds whose arithmetic saturates.

namespace base {
namespace time_internal {

inline constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kMin = -kMax;

constexpr int64_t SaturatedAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return a < 0 ? kMin : kMax;
  return sum < kMin ? kMin : sum;
}

constexpr int64_t SaturatedSub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return a < 0 ? kMin : kMax;
  return difference < kMin ? kMin : difference;
}

constexpr int64_t SaturatedMul(int64_t a, int64_t b) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kMin : kMax;
  return product < kMin ? kMin : product;
}

}  // namespace time_internal

class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta FromMicroseconds(int64_t count) { return TimeDelta(count); }
  static constexpr TimeDelta FromMilliseconds(int64_t count) { return TimeDelta(count) * 1000; }
  static constexpr TimeDelta FromSeconds(int64_t count) { return FromMilliseconds(count) * 1000; }
  static constexpr TimeDelta FromMinutes(int64_t count) { return FromSeconds(count) * 60; }
  static constexpr TimeDelta FromHours(int64_t count) { return FromMinutes(count) * 60; }
  static constexpr TimeDelta FromDays(int64_t count) { return FromHours(count) * 24; }
  static constexpr TimeDelta FromInternalValue(int64_t microseconds) {
    return TimeDelta(microseconds);
  }
  static constexpr TimeDelta Max() { return TimeDelta(time_internal::kMax); }
  static constexpr TimeDelta Min() { return TimeDelta(time_internal::kMin); }

  // From a count of microseconds that may not fit.
  static constexpr TimeDelta FromCheckedNumeric(__int128_t microseconds) {
    if (microseconds > time_internal::kMax) return Max();
    if (microseconds < time_internal::kMin) return Min();
    return TimeDelta(static_cast<int64_t>(microseconds));
  }

  constexpr bool is_zero() const { return us_ == 0; }
  constexpr bool is_positive() const { return us_ > 0; }
  constexpr bool is_max() const { return us_ == time_internal::kMax; }

  // Truncated toward zero; the maximum stays the maximum.
  constexpr int64_t ToInternalValue() const { return us_; }
  constexpr int64_t InMicroseconds() const { return us_; }
  constexpr int64_t InMilliseconds() const { return is_max() ? us_ : us_ / 1000; }
  constexpr int64_t InSeconds() const { return is_max() ? us_ : us_ / 1000000; }
  constexpr int64_t InMillisecondsRoundedUp() const {
    return is_max() ? us_ : us_ / 1000 + (us_ % 1000 > 0 ? 1 : 0);
  }
  constexpr double InMillisecondsF() const {
    return is_max() ? std::numeric_limits<double>::infinity() : static_cast<double>(us_) / 1000.0;
  }
  constexpr double InSecondsF() const { return InMillisecondsF() / 1000.0; }

  constexpr TimeDelta operator+(TimeDelta other) const {
    return TimeDelta(time_internal::SaturatedAdd(us_, other.us_));
  }
  constexpr TimeDelta operator-(TimeDelta other) const {
    return TimeDelta(time_internal::SaturatedSub(us_, other.us_));
  }
  constexpr TimeDelta operator-() const { return TimeDelta() - *this; }
  constexpr TimeDelta operator*(int64_t factor) const {
    return TimeDelta(time_internal::SaturatedMul(us_, factor));
  }
  constexpr TimeDelta operator/(int64_t divisor) const { return TimeDelta(us_ / divisor); }
  constexpr TimeDelta& operator+=(TimeDelta other) { return *this = *this + other; }
  constexpr TimeDelta& operator-=(TimeDelta other) { return *this = *this - other; }
  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  constexpr explicit TimeDelta(int64_t microseconds) : us_(microseconds) {}

  int64_t us_ = 0;
};

namespace time_internal {

// What the points on the three clocks share. Zero is the null time.
template <typename Point>
class TimeBase {
 public:
  static constexpr Point FromInternalValue(int64_t microseconds) {
    Point point;
    point.us_ = microseconds;
    return point;
  }
  static constexpr Point Max() { return FromInternalValue(kMax); }

  constexpr int64_t ToInternalValue() const { return us_; }
  constexpr bool is_null() const { return us_ == 0; }
  constexpr bool is_max() const { return us_ == kMax; }

  constexpr TimeDelta operator-(Point other) const {
    return TimeDelta::FromMicroseconds(SaturatedSub(us_, other.us_));
  }
  constexpr Point operator+(TimeDelta delta) const {
    return FromInternalValue(SaturatedAdd(us_, delta.InMicroseconds()));
  }
  constexpr Point operator-(TimeDelta delta) const { return *this + -delta; }
  constexpr Point& operator+=(TimeDelta delta) {
    return static_cast<Point&>(*this) = *this + delta;
  }
  constexpr Point& operator-=(TimeDelta delta) { return *this += -delta; }
  constexpr auto operator<=>(const TimeBase&) const = default;

 private:
  int64_t us_ = 0;
};

}  // namespace time_internal

// The wall clock, counted from 1601-01-01 00:00:00 UTC. It jumps when the system's clock is set.
class Time : public time_internal::TimeBase<Time> {
 public:
  // The microseconds from 1601 to 1970.
  static constexpr int64_t kTimeTToMicrosecondsOffset = 11644473600000000;

  struct Exploded {
    int year = 0;
    int month = 0;         // 1 to 12
    int day_of_week = 0;   // 0 is Sunday
    int day_of_month = 0;  // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
  };

  static Time Now();
  static Time NowFromSystemTime() { return Now(); }
  static constexpr Time UnixEpoch() { return FromInternalValue(kTimeTToMicrosecondsOffset); }

  // Seconds and milliseconds since 1970. The null time is 0 and the maximum is the maximum.
  static Time FromTimeT(time_t seconds);
  time_t ToTimeT() const;
  int64_t ToJavaTime() const;

  static Time FromTimeSpec(const timespec& since_1970);

  // From 100-nanosecond units since 1601. All bits set is the maximum.
  static Time FromFileTime(uint64_t file_time);

  // A time before 1601 gives all fields 0.
  void Explode(bool is_local, Exploded* exploded) const;

  // The day of the week is ignored. A date or time that the calendar lacks gives the null time.
  static Time FromExploded(bool is_local, const Exploded& exploded);

  // Counts the message loops that have short delays pending; each activation is matched by one
  // deactivation. The kernel's timers are always precise, so nothing is switched: answers false.
  static bool ActivateHighResolutionTimer(bool activate);
  static bool IsHighResolutionTimerInUse();
};

// The monotonic clock, for delays and time-outs. Only differences have a meaning.
class TimeTicks : public time_internal::TimeBase<TimeTicks> {
 public:
  static TimeTicks Now();
};

// The processor time that the calling thread has used.
class ThreadTicks : public time_internal::TimeBase<ThreadTicks> {
 public:
  static constexpr bool IsSupportedWin() { return true; }
  static ThreadTicks Now();
};

}  // namespace base
