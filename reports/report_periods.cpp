/*
 * Turns period numbers into date spans and menu captions: 1 is the whole data year, 2–15 the
 * months from its January on.
 */
#include "reports/report_periods.h"

#include "foundation/dates.h"

#include <algorithm>
#include <stdexcept>

namespace tobira {

int periodMonthStart(int dataYear, int period) {
    if (period < 2 || period > kLastPeriod)
        throw std::out_of_range("no month period " + std::to_string(period));
    // E.g. period 14 adds 12 months to 1 January of the data year, giving the next January.
    return addMonths(makeDate(dataYear, 1, 1), period - 2);
}

DateSpan reportPeriodSpan(int dataYear, int period) {
    if (period == kYearPeriod) return {makeDate(dataYear, 1, 1), makeDate(dataYear, 12, 31)};
    const int first = periodMonthStart(dataYear, period);
    return {first, monthEnd(first)};
}

std::vector<std::string> periodMenuCaptions(int dataYear) {
    std::vector<std::string> captions{"年間"};
    for (int period = 2; period <= kLastPeriod; ++period)
        captions.push_back(formatDate(periodMonthStart(dataYear, period), date_form::YearMonth));
    return captions;
}

// At either end the period stays: forward from 15 gives 15.
int steppedPeriod(int period, bool forward) {
    return std::clamp(period + (forward ? 1 : -1), kYearPeriod, kLastPeriod);
}

} // namespace tobira
