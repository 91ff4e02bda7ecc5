/*
 * Gives the local time from the system clock, with the date and the time of day replaced by values
 * a test stores in two atomics. Zero and -1 mean not set.
 */
#include "foundation/clock.h"

#include <atomic>

namespace tobira {

namespace {
std::atomic<int> testToday{0};
std::atomic<int> testTimeOfDay{-1};
} // namespace

std::tm now() {
    std::tm local{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &local);
    // A fixed day of 20010203 gives tm_year 101, tm_mon 1 and tm_mday 3.
    if (const int fixed = testToday.load(); fixed != 0) {
        local.tm_year = fixed / 10000 - 1900;
        local.tm_mon = fixed / 100 % 100 - 1;
        local.tm_mday = fixed % 100;
    }
    if (const int hhmm = testTimeOfDay.load(); hhmm >= 0) {
        local.tm_hour = hhmm / 100;
        local.tm_min = hhmm % 100;
        local.tm_sec = 0;
    }
    return local;
}

int todayDateInt() {
    const std::tm local = now();
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void setTodayForTesting(int yyyymmdd) {
    testToday = yyyymmdd;
    // Clearing the day also clears a fixed time of day.
    if (yyyymmdd == 0) testTimeOfDay = -1;
}

void setTimeOfDayForTesting(int hhmm) { testTimeOfDay = hhmm; }

} // namespace tobira
