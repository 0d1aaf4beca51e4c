#include "shell/local_time.h"

#include <limits>

std::int64_t LocalTimeForNextTimeOfDay(std::time_t now, std::int32_t hour, std::int32_t minute,
                                       std::int32_t second) {
  std::tm local{};
  if (!localtime_r(&now, &local)) return static_cast<std::int64_t>(now) + kSeconds1904To1970;
  // The count is of the local wall clock, so both sides are read as if it were universal
  // time; a day later on the calendar is then the same time of day tomorrow, whatever
  // the clocks do overnight.
  std::tm wall = local;
  const std::int64_t nowWall = timegm(&wall);
  std::tm chosen = local;
  chosen.tm_hour = hour;
  chosen.tm_min = minute;
  chosen.tm_sec = second;
  std::tm today = chosen;
  std::int64_t at = timegm(&today);
  if (at < nowWall) {
    chosen.tm_mday += 1;
    at = timegm(&chosen);
  }
  return at + kSeconds1904To1970;
}

bool TimeOfDayOfLocalTime(std::int64_t time, std::int32_t* hour, std::int32_t* minute,
                          std::int32_t* second) {
  if (!hour || !minute || !second) return false;
  if (time < std::numeric_limits<std::int64_t>::min() + kSeconds1904To1970) return false;
  const std::int64_t since1970 = time - kSeconds1904To1970;
  if (since1970 < std::numeric_limits<std::time_t>::min() ||
      since1970 > std::numeric_limits<std::time_t>::max())
    return false;
  const auto t = static_cast<std::time_t>(since1970);
  std::tm wall{};
  if (!gmtime_r(&t, &wall)) return false;
  *hour = wall.tm_hour;
  *minute = wall.tm_min;
  *second = wall.tm_sec;
  return true;
}
