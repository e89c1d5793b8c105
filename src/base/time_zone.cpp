#include "base/time_zone.h"

#include <ctime>

namespace base {

std::string GetLocalTimeZoneName() {
  constexpr std::time_t kMonth = 30 * 24 * 60 * 60;
  constexpr int kMonthsInYear = 12;
  // tzname has the answer, but other threads' time conversions write to it.
  tzset();
  const std::time_t now = std::time(nullptr);
  for (int month = 0; month < kMonthsInYear; ++month) {
    const std::time_t then = now + month * kMonth;
    std::tm local{};
    if (localtime_r(&then, &local) && local.tm_isdst == 0 && local.tm_zone) return local.tm_zone;
  }
  return {};
}

}  // namespace base
