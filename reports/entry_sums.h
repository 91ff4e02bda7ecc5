// The sums both reports are made of: amounts of the journal entries dated within a span, per
// pair of debit and credit item and per month or per day. The control row never counts.
#pragma once

#include "store/sqlite.h"

#include <cstdint>
#include <vector>

namespace tobira {

// One group of entries with the same debit item, credit item and month or day.
struct PairSum {
    int slot = 0;       // the month as yyyymm, or the day as yyyymmdd
    int debitItem = 0;  // karikata (0 when the entry has none)
    int creditItem = 0; // kasikata (0 when the entry has none)
    std::int64_t amount = 0;
    int count = 0;      // entries in the group
    friend bool operator==(const PairSum&, const PairSum&) = default;
};

enum class SumGrouping { Month, Day };

// Sums of the entries with from <= Hizuke <= to, in no particular order; groups without
// entries are left out. By month, whole months are read from the monthly totals the store keeps
// and only the rest from the entries, so a year costs a few hundred rows whatever its size.
std::vector<PairSum> entrySums(Connection& db, int from, int to, SumGrouping grouping);

} // namespace tobira
