// The periods both reports offer: the year, its twelve months, and January and February of the
// next year (the two months the newest year may still book into).
#pragma once

#include <string>
#include <vector>

namespace tobira {

inline constexpr int kYearPeriod = 1;
// Period numbers run 1 (the year) to 15 (February of the next year).
inline constexpr int kLastPeriod = 15;

struct DateSpan {
    int from = 0;
    int to = 0;
    friend bool operator==(const DateSpan&, const DateSpan&) = default;
};

// The first day of month period 2–15 of the data year (2 = January … 13 = December,
// 14 and 15 = January and February of the next year).
int periodMonthStart(int dataYear, int period);
// The whole year for period 1, otherwise the month.
DateSpan reportPeriodSpan(int dataYear, int period);
// The period menu: "年間", then the year-month of each month period ("2008年 1月" …).
std::vector<std::string> periodMenuCaptions(int dataYear);
// The next period for Page Down (or the previous for Page Up), kept within 1–15.
int steppedPeriod(int period, bool forward);

} // namespace tobira
