// The moments the tickets carry for a time of day (a delayed print, a fax sent later):
// seconds since 1904-01-01 00:00 counted on the local wall clock.
#pragma once

#include <cstdint>
#include <ctime>

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// The count (seconds since 1904 on the local wall clock) of the time of day
// hour:minute:second today, or of the same time of day tomorrow (one calendar day later)
// when today's lies before now. Local means the TZ rules in force, so the answer is the
// next occurrence of that wall-clock time across any change of summer time.
std::int64_t LocalTimeForNextTimeOfDay(std::time_t now, std::int32_t hour, std::int32_t minute,
                                       std::int32_t second);
// The time of day of such a count; false (and nothing changed) for a count the calendar
// cannot hold or a null argument.
bool TimeOfDayOfLocalTime(std::int64_t time, std::int32_t* hour, std::int32_t* minute,
                          std::int32_t* second);
