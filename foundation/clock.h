// The one place core code asks for the current day and time, so tests can set them.
#pragma once

#include <ctime>

namespace tobira {

// Today as yyyymmdd (local time), or the day a test has set.
int todayDateInt();
// Now as local broken-down time (year, month, day, hour, minute, second), with the day and the
// time of day a test has set.
std::tm now();
// 0 returns to the real clock, the time of day included.
void setTodayForTesting(int yyyymmdd);
// The time of day as hhmm (seconds 0); -1 returns to the real time of day.
void setTimeOfDayForTesting(int hhmm);

} // namespace tobira
