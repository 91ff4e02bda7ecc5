/*
 * Groups journal entries by month or day and by debit and credit item, adding signed contributions
 * into one ordered map keyed by slot and item pair. Day grouping reads the entries of the span
 * directly. Month grouping starts from the stored monthly totals of the months the span covers
 * whole, then corrects them with entry sums: entries of partly covered months are added, and
 * entries inside a totalled month but outside the span are subtracted. Only groups whose count
 * stays above zero are returned.
 */
#include "reports/entry_sums.h"

#include "foundation/dates.h"

#include <map>
#include <tuple>

namespace tobira {

namespace {

using GroupKey = std::tuple<int, int, int>;
using Groups = std::map<GroupKey, PairSum>;

// The group is created at zero on first use. A sign of −1 takes out both the amount and the count.
void addTo(Groups& groups, const PairSum& sum, int sign) {
    PairSum& group = groups[{sum.slot, sum.debitItem, sum.creditItem}];
    group.slot = sum.slot;
    group.debitItem = sum.debitItem;
    group.creditItem = sum.creditItem;
    group.amount += sign * sum.amount;
    group.count += sign * sum.count;
}

// Null items and amounts are grouped as the monthly totals keep them: as 0.
void addEntries(Connection& db, Groups& groups, int from, int to, SumGrouping grouping, int sign) {
    // An empty range adds nothing; this happens, for example, for the range before a span that
    // starts on a month's first day.
    if (from > to) return;
    // Month grouping divides Hizuke by 100 in SQL, so 20080315 becomes 200803.
    const char* slot = grouping == SumGrouping::Month ? "Hizuke/100" : "Hizuke";
    Statement rows = db.prepare(std::string("SELECT ") + slot +
                                ", IFNULL(karikata,0), IFNULL(kasikata,0), SUM(IFNULL(Kingaku,0)),"
                                " COUNT(*) FROM SiwakeTable"
                                " WHERE PASSWORDCHK=0 AND Hizuke>=?1 AND Hizuke<=?2 GROUP BY 1, 2, 3");
    rows.bind(1, from).bind(2, to);
    while (rows.step())
        addTo(groups,
              {static_cast<int>(rows.integer(0)), static_cast<int>(rows.integer(1)),
               static_cast<int>(rows.integer(2)), rows.integer(3), static_cast<int>(rows.integer(4))},
              sign);
}

void addMonthTotals(Connection& db, Groups& groups, int firstMonth, int lastMonth) {
    Statement rows = db.prepare("SELECT Tuki, karikata, kasikata, Kingaku, Kensu FROM SiwakeMonthTotal"
                                " WHERE Tuki>=?1 AND Tuki<=?2");
    rows.bind(1, firstMonth).bind(2, lastMonth);
    while (rows.step())
        addTo(groups,
              {static_cast<int>(rows.integer(0)), static_cast<int>(rows.integer(1)),
               static_cast<int>(rows.integer(2)), rows.integer(3), static_cast<int>(rows.integer(4))},
              1);
}

// December rolls over to January of the next year, 200812 to 200901; previousMonth goes the other
// way, 200801 to 200712.
int nextMonth(int yyyymm) { return yyyymm % 100 >= 12 ? (yyyymm / 100 + 1) * 100 + 1 : yyyymm + 1; }
int previousMonth(int yyyymm) { return yyyymm % 100 <= 1 ? (yyyymm / 100 - 1) * 100 + 12 : yyyymm - 1; }

} // namespace

std::vector<PairSum> entrySums(Connection& db, int from, int to, SumGrouping grouping) {
    Groups groups;
    if (grouping == SumGrouping::Day) {
        addEntries(db, groups, from, to, grouping, 1);
    } else {
        // The months the span covers whole; a month's total holds every Hizuke from yyyymm00 to
        // yyyymm99, so values of those months outside the span are taken out again.
        const int first = dayOf(from) == 1 ? from / 100 : nextMonth(from / 100);
        // The last whole month must end at to, so 20081231 gives 200812 while 20081215 gives
        // 200811.
        const int last = to == monthEnd(to) ? to / 100 : previousMonth(to / 100);
        if (first <= last) {
            addMonthTotals(db, groups, first, last);
            addEntries(db, groups, from, first * 100 - 1, grouping, 1);
            addEntries(db, groups, last * 100 + 100, to, grouping, 1);
            addEntries(db, groups, first * 100, from - 1, grouping, -1);
            // Takes out what the last month's total holds after to, up to yyyymm99.
            addEntries(db, groups, to + 1, last * 100 + 99, grouping, -1);
        } else {
            // No month is covered whole, so the span is read from the entries alone.
            addEntries(db, groups, from, to, grouping, 1);
        }
    }
    std::vector<PairSum> sums;
    sums.reserve(groups.size());
    for (const auto& [key, sum] : groups)
        if (sum.count > 0) sums.push_back(sum);
    return sums;
}

} // namespace tobira
