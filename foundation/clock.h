// The one place core code asks for the current day and time, so tests can set them.
#pragma once

#include <ctime>

namespace tobira {

// Today as yyyymmdd (local time), or the day a test has set.
int todayDateInt();
// Now as local broken-down time (year, month, day, hour, minute, second).
std::tm now();
// 0 returns to the real clock.
void setTodayForTesting(int yyyymmdd);

} // namespace tobira
