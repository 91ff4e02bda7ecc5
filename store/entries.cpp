/*
 * Queries and writes for the entry rows of SiwakeTable, each restricted to PASSWORDCHK=0 so that
 * the control row never takes part. Dates are whole numbers whose last two digits are the day, as
 * the month arithmetic in balanceBefore relies on. entriesOfItem lists an item's entries, and
 * balanceBefore sums its movements before a day from the entries and SiwakeMonthTotal. edgeDate
 * finds the nearest entry dates, and the writers refuse entries that lack an item.
 */
#include "store/entries.h"

#include "foundation/text.h"

#include <algorithm>
#include <iterator>

namespace tobira {

std::vector<EntryRecord> entriesOfItem(Connection& db, int from, int to, int itemId,
                                       int excludedItem) {
    // Two covering index scans, each already in date and entry-number order, merged here: far
    // quicker than the engine's sorter on a year of entries.
    std::string filter = " AND PASSWORDCHK=0 AND Hizuke>=?2 AND Hizuke<=?3";
    // ?4 appears only when an item is excluded, and the read below binds it only then.
    if (excludedItem != 0) filter += " AND karikata<>?4 AND kasikata<>?4";
    const std::string columns = "SELECT idNo, Hizuke, karikata, kasikata, Kingaku, Tekiyou"
                                " FROM SiwakeTable WHERE ";
    const std::string order = " ORDER BY Hizuke, idNo";
    auto read = [&](const std::string& side, std::vector<EntryRecord>& out) {
        Statement rows = db.prepare(columns + side + filter + order);
        rows.bind(1, itemId).bind(2, from).bind(3, to);
        if (excludedItem != 0) rows.bind(4, excludedItem);
        while (rows.step()) {
            EntryRecord& entry = out.emplace_back();
            entry.id = rows.integer(0);
            entry.date = static_cast<int>(rows.integer(1));
            entry.debitItem = static_cast<int>(rows.integer(2));
            entry.creditItem = static_cast<int>(rows.integer(3));
            entry.amount = rows.integer(4);
            entry.description = rows.text(5);
        }
    };
    std::vector<EntryRecord> debits, credits;
    read("karikata=?1", debits);
    // An entry with the item on both sides is listed once.
    read("kasikata=?1 AND karikata<>?1", credits);
    std::vector<EntryRecord> entries;
    entries.reserve(debits.size() + credits.size());
    // The credit query skips entries already read as debits, so no (date, id) pair is in both
    // lists, and the merge keeps that order without duplicates.
    std::merge(std::make_move_iterator(debits.begin()), std::make_move_iterator(debits.end()),
               std::make_move_iterator(credits.begin()), std::make_move_iterator(credits.end()),
               std::back_inserter(entries), [](const EntryRecord& a, const EntryRecord& b) {
                   return a.date != b.date ? a.date < b.date : a.id < b.id;
               });
    return entries;
}

std::int64_t balanceBefore(Connection& db, const AccountCache& accounts, int date,
                           const BalanceQuery& query) {
    const std::int64_t opening = accounts.openingBalance(query.classNumber, query.itemId);
    // Nothing before the period start counts, so a day at or before it has just the opening
    // balance.
    if (query.periodStart >= date) return opening;
    // Whole months from the monthly totals, the rest of the day's month from the entries.
    const int monthStart = date / 100 * 100 + 1;
    // Monthly totals are used only when the period starts on the first of a month and the day lies
    // in a later month. For a start of YYYY0101 and a day of YYYY0315, the totals cover months
    // YYYY01 and YYYY02, and the entries cover YYYY0301 to YYYY0314.
    const bool useTotals = query.periodStart % 100 == 1 && monthStart > query.periodStart;
    const int entriesFrom = useTotals ? monthStart : query.periodStart;
    const std::string exclude =
        query.excludedItem != 0 ? " AND karikata<>?4 AND kasikata<>?4" : "";
    const std::string entries = " AND PASSWORDCHK=0 AND Hizuke>=?5 AND Hizuke<?3" + exclude;
    // The ?2/100 and ?5/100 bounds are integer divisions giving months; the two total sums are
    // computed in every case but are added only when useTotals holds.
    const std::string totals = " AND Tuki>=?2/100 AND Tuki<?5/100" + exclude;
    auto sum = [](const std::string& from) { return "(SELECT COALESCE(SUM(Kingaku),0) FROM " + from + ")"; };
    Statement sums = db.prepare(
        "SELECT " + sum("SiwakeTable WHERE karikata=?1" + entries) + ", " +
        sum("SiwakeTable WHERE kasikata=?1" + entries) + ", " +
        sum("SiwakeMonthTotal WHERE karikata=?1" + totals) + ", " +
        sum("SiwakeMonthTotal WHERE kasikata=?1" + totals));
    sums.bind(1, query.itemId).bind(2, query.periodStart).bind(3, date).bind(5, entriesFrom);
    if (query.excludedItem != 0) sums.bind(4, query.excludedItem);
    sums.step();
    // Every sum is whole yen; a total past the range is an error here as in the engine's SUM.
    for (int column = 0; column < 4; ++column)
        if (sums.value(column).index() != 1 && !sums.isNull(column))
            throw DatabaseError(std::string(kAmountOutOfRangeMessage), 1);
    std::int64_t debits = sums.integer(0), credits = sums.integer(1);
    bool overflow = false;
    if (useTotals) {
        overflow |= __builtin_add_overflow(debits, sums.integer(2), &debits);
        overflow |= __builtin_add_overflow(credits, sums.integer(3), &credits);
    }
    // On a debit-side item, debits raise the balance and credits lower it; on a credit-side item
    // it is the reverse.
    const std::int64_t up = query.debitSide ? debits : credits;
    const std::int64_t down = query.debitSide ? credits : debits;
    std::int64_t balance = 0;
    // Each addition and subtraction is checked, so a result past the 64-bit range raises
    // DatabaseError with the amount message instead of wrapping.
    overflow |= __builtin_add_overflow(opening, up, &balance);
    overflow |= __builtin_sub_overflow(balance, down, &balance);
    if (overflow) throw DatabaseError(std::string(kAmountOutOfRangeMessage), 1);
    return balance;
}

namespace {

std::optional<int> edgeDate(Connection& db, int itemId, const char* aggregate, const char* op,
                            int bound) {
    const std::string filter = std::string(" AND Hizuke") + op + "?2 AND PASSWORDCHK=0";
    // Each side takes its own MIN or MAX, and the outer aggregate picks between them. A side
    // without entries gives NULL, which the outer aggregate ignores, and NULL from both sides
    // means no date.
    Statement row = db.prepare(std::string("SELECT ") + aggregate + "(d) FROM (" +
                               "SELECT " + aggregate + "(Hizuke) AS d FROM SiwakeTable WHERE karikata=?1" +
                               filter + " UNION ALL SELECT " + aggregate +
                               "(Hizuke) FROM SiwakeTable WHERE kasikata=?1" + filter + ")");
    row.bind(1, itemId).bind(2, bound);
    if (!row.step() || row.isNull(0)) return std::nullopt;
    return static_cast<int>(row.integer(0));
}

} // namespace

std::optional<int> previousEntryDate(Connection& db, int itemId, int before) {
    return edgeDate(db, itemId, "MAX", "<", before);
}

std::optional<int> nextEntryDate(Connection& db, int itemId, int after) {
    return edgeDate(db, itemId, "MIN", ">", after);
}

std::vector<int> itemsInUse(Connection& db) {
    // UNION removes duplicates, so each id occurs once; NULL item columns are skipped below.
    Statement rows = db.prepare("SELECT karikata FROM SiwakeTable WHERE PASSWORDCHK=0"
                                " UNION SELECT kasikata FROM SiwakeTable WHERE PASSWORDCHK=0");
    std::vector<int> ids;
    while (rows.step())
        if (!rows.isNull(0)) ids.push_back(static_cast<int>(rows.integer(0)));
    return ids;
}

int entryCountOfItem(Connection& db, int itemId) {
    // An entry with the item on both sides counts once, because the OR matches the row a single
    // time.
    Statement count = db.prepare(
        "SELECT count(*) FROM SiwakeTable WHERE (karikata=?1 OR kasikata=?1) AND PASSWORDCHK=0");
    count.bind(1, itemId);
    count.step();
    return static_cast<int>(count.integer(0));
}

namespace {

// An entry without a debit or a credit item would be deleted without a word at the next start.
void requireItems(const EntryRecord& entry) {
    if (entry.debitItem == 0 || entry.creditItem == 0)
        throw EntryWithoutItemError(std::string(kEntryWithoutItemMessage));
}

} // namespace

std::int64_t insertEntry(Connection& db, const EntryRecord& entry, int today) {
    requireItems(entry);
    // Both Tourokubi and Kousinbi get today here; updateEntry changes only Kousinbi.
    db.run("INSERT INTO SiwakeTable (Tourokubi, Kousinbi, karikata, kasikata, Kingaku, Hizuke,"
           " PASSWORDCHK, Tekiyou) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
           {today, today, entry.debitItem, entry.creditItem, entry.amount, entry.date,
            cutToBytes(entry.description, kDescriptionBytes)});
    return db.lastInsertId();
}

void updateEntry(Connection& db, const EntryRecord& entry, int today) {
    requireItems(entry);
    // The PASSWORDCHK=0 condition leaves the control row unchanged, whatever id is passed.
    db.run("UPDATE SiwakeTable SET Kousinbi=?, karikata=?, kasikata=?, Kingaku=?, Hizuke=?,"
           " Tekiyou=? WHERE idNo=? AND PASSWORDCHK=0",
           {today, entry.debitItem, entry.creditItem, entry.amount, entry.date,
            cutToBytes(entry.description, kDescriptionBytes), entry.id});
}

void deleteEntry(Connection& db, std::int64_t id) {
    db.run("DELETE FROM SiwakeTable WHERE idNo=? AND PASSWORDCHK=0", {id});
}

int deleteEntriesWithoutItems(Connection& db) {
    // Looked for first, so that a start writes nothing when there is nothing to remove (and a
    // year that can only be viewed opens).
    Statement found = db.prepare(
        "SELECT count(*) FROM SiwakeTable WHERE (karikata=0 OR kasikata=0) AND PASSWORDCHK=0");
    found.step();
    const int count = static_cast<int>(found.integer(0));
    // The count statement is reset before the delete, so it no longer holds its row while the
    // table is written.
    found.reset();
    if (count == 0) return 0;
    db.run("DELETE FROM SiwakeTable WHERE (karikata=0 OR kasikata=0) AND PASSWORDCHK=0");
    return count;
}

} // namespace tobira
