/*
 * Checks the account cache, balance sums and entry queries against a year store built by
 * YearFixture. The account cache is built from the class and item tables; after rows are written
 * straight to those tables, loadCaches is called again before the cache is read. balanceBefore
 * returns the opening balance plus every movement dated from the period start up to, but not
 * including, a given day. It is checked case by case, and also against a naive sum over randomly
 * written, corrected and deleted entries. The chart sales link reaches the store's excluded item
 * only after readControlRow runs.
 */
#include "foundation/dates.h"
#include "store/account_cache.h"
#include "store/control_row.h"
#include "store/entries.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>
#include <random>

namespace tobira {
namespace {

using testing::YearFixture;

// Item row 1 is the control row, so findItem(1) returns null and the cash item has id 2.
// itemCaption joins the class and item names with CRLF and gives an empty string for an unknown
// id. itemPosition is 1-based within a class and gives 0 when the item is not in that class.
TEST(AccountCache, OrderNullsAndTheChartSalesItem) {
    YearFixture year;
    const AccountCache& accounts = year.store.accounts();
    EXPECT_EQ(accounts.classOf(1).name, "現金");
    ASSERT_FALSE(accounts.classOf(1).items.empty());
    EXPECT_EQ(accounts.classOf(1).items.front().id, 2) << "the cash item is the first item row";
    const auto& income = accounts.classOf(9).items;
    ASSERT_GE(income.size(), 4u);
    EXPECT_EQ(income[0].name, "売上");
    EXPECT_EQ(income[1].name, "治療費売上");
    EXPECT_TRUE(income[1].chartSales);
    EXPECT_EQ(accounts.chartSalesItemId(), income[1].id);
    EXPECT_EQ(accounts.itemCaption(2), "現金\r\n現金");
    EXPECT_EQ(accounts.itemCaption(99999), "");
    EXPECT_EQ(accounts.itemPosition(9, income[1].id), 2);
    EXPECT_EQ(accounts.itemPosition(9, 2), 0);
    EXPECT_EQ(accounts.findItem(1), nullptr) << "the control row is no item";

    // A null opening balance reads 0; a null statement line sorts first in its class.
    year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, PASSWORDCHK) VALUES (9, '新規', 0)");
    // Classes 0 and 20 get table rows, yet classOf still returns an empty name for them, while
    // class 1 keeps its name.
    year.db().run("INSERT INTO KamokuBunTable (Kamokubun, KamokubunName) VALUES (0, 'zero')");
    year.db().run("INSERT INTO KamokuBunTable (Kamokubun, KamokubunName) VALUES (20, 'twenty')");
    year.store.loadCaches();
    const KamokuType& added = year.store.accounts().classOf(9).items.front();
    EXPECT_EQ(added.name, "新規");
    EXPECT_EQ(added.openingBalance, 0);
    EXPECT_EQ(added.statementLine, 0);
    EXPECT_FALSE(added.shown);
    EXPECT_EQ(added.accessKey, "");
    EXPECT_EQ(year.store.accounts().classOf(0).name, "");
    EXPECT_EQ(year.store.accounts().classOf(20).name, "");
    EXPECT_EQ(year.store.accounts().classOf(1).name, "現金");

    // No item has the flag any more: the last id stays.
    const int chartSales = year.store.accounts().chartSalesItemId();
    year.db().run("UPDATE KamokuTable SET KarteUriageChk=0");
    year.store.loadCaches();
    EXPECT_EQ(year.store.accounts().chartSalesItemId(), chartSales);
}

// For a debit-side item, debits add and credits subtract. Tracing the cases: 10000 is the opening
// balance; the 0303 sale gives 13000 by 0304; the 0304 rent paid in cash gives 12000 by 0305. On
// 0305, +500 gives 12500, and the cash-to-cash 70 adds 70 and subtracts 70.
TEST(BalanceBefore, CarriedForwardAmountsAndControlRows) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    year.setOpeningBalance(cash, 10000);
    // The query gives the class, the item, the debit-side flag, the period start and the excluded
    // item, where 0 means none. This is the same order naiveBalance takes them.
    const BalanceQuery cashQuery{1, cash, true, 20080101, 0};
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20081231, cashQuery), 10000)
        << "a year with no entries sums to zero; the control row never counts";
    year.addEntry(20080303, cash, sales, 3000);
    year.addEntry(20080304, rent, cash, 1000);
    year.addEntry(20080305, cash, sales, 500);
    year.addEntry(20080305, cash, cash, 70);

    struct Case {
        int date;
        std::int64_t expected;
    };
    const Case cases[] = {
        {20080101, 10000}, // the period start itself: the opening balance
        {20080303, 10000}, // an entry dated exactly on the day is not included
        {20080304, 13000},
        {20080305, 12000},
        {20080306, 12500}, // an entry with the item on both sides changes nothing
        {20090228, 12500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), c.date, cashQuery), c.expected)
            << c.date;

    // A credit-side item grows with credits.
    const BalanceQuery salesQuery{9, sales, false, 20080101, 0};
    // A credit-side item grows with credits: 3000 + 500.
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20081231, salesQuery), 3500);
}

// While the link is off, excludedItem is the chart sales id, so the 8000 entry is skipped and only
// the 100 counts. writeChartLink changes the database only; readControlRow is needed before
// excludedItem becomes 0 and the sum becomes 8100.
TEST(BalanceBefore, ChartSalesEntriesCountOnlyWithTheLinkOn) {
    YearFixture year;
    const int cash = year.item("現金");
    const int chartSales = year.store.accounts().chartSalesItemId();
    year.addEntry(20080310, cash, chartSales, 8000);
    year.addEntry(20080311, cash, year.item("売上"), 100);
    EXPECT_EQ(year.store.excludedItem(), chartSales);
    const BalanceQuery off{1, cash, true, 20080101, year.store.excludedItem()};
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20080401, off), 100);
    EXPECT_EQ(entriesOfItem(year.db(), 20080101, 20081231, cash, year.store.excludedItem()).size(), 1u);

    writeChartLink(year.db(), true);
    year.store.readControlRow();
    EXPECT_EQ(year.store.excludedItem(), 0);
    const BalanceQuery on{1, cash, true, 20080101, year.store.excludedItem()};
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20080401, on), 8100);
    EXPECT_EQ(entriesOfItem(year.db(), 20080101, 20081231, cash, 0).size(), 2u);
}

// entriesOfItem takes entries in an inclusive date range that have the item on either side,
// ordered by date and then by id. That order is early (0310), both (0315), late (0320), then
// sameDay (0320), since late was added first. The bank-to-sales entry and the 0401 entry are left
// out.
TEST(Entries, ItemQueryOrderAndWrites) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), bank = year.item("普通預金");
    const auto late = year.addEntry(20080320, cash, sales, 1);
    const auto early = year.addEntry(20080310, sales, cash, 2);
    const auto sameDay = year.addEntry(20080320, bank, cash, 3);
    const auto both = year.addEntry(20080315, cash, cash, 4);
    year.addEntry(20080315, bank, sales, 5);
    year.addEntry(20080401, cash, sales, 6);
    const auto rows = entriesOfItem(year.db(), 20080301, 20080331, cash, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, early);
    EXPECT_EQ(rows[1].id, both) << "an entry with the item on both sides is listed once";
    EXPECT_EQ(rows[2].id, late);
    EXPECT_EQ(rows[3].id, sameDay);
    // The fields are id, date, debit item, credit item, amount and description.
    EXPECT_EQ(rows[2], (EntryRecord{late, 20080320, cash, sales, 1, ""}));

    // previousEntryDate and nextEntryDate look strictly before or after the given day, for entries
    // with the item on either side. They return nullopt when there is none.
    EXPECT_EQ(previousEntryDate(year.db(), cash, 20080315), 20080310);
    EXPECT_EQ(previousEntryDate(year.db(), cash, 20080310), std::nullopt);
    EXPECT_EQ(nextEntryDate(year.db(), cash, 20080320), 20080401);
    EXPECT_EQ(nextEntryDate(year.db(), cash, 20080401), std::nullopt);

    // A description of 200 double-byte characters is stored cut to 100 bytes.
    EntryRecord changed = rows[0];
    // Each "あ" is 2 bytes in CP932 and 3 in UTF-8. 200 of them, cut to 100 CP932 bytes, leave 50
    // characters, which is 150 UTF-8 bytes.
    changed.description = std::string();
    for (int i = 0; i < 200; ++i) changed.description += "あ";
    changed.amount = 99;
    updateEntry(year.db(), changed, 20080501);
    // The date is still 20080310, because changed kept rows[0]'s date.
    const auto after = entriesOfItem(year.db(), 20080310, 20080310, cash, 0);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].amount, 99);
    EXPECT_EQ(after[0].description.size(), 50u * 3) << "50 characters, UTF-8";
    EXPECT_EQ(cp932Length(after[0].description), 100);

    deleteEntry(year.db(), early);
    EXPECT_EQ(entriesOfItem(year.db(), 20080301, 20080331, cash, 0).size(), 3u);
}

TEST(Entries, EntriesWithoutItemsAreDeletedAndTheControlRowStays) {
    YearFixture year;
    const int cash = year.item("現金");
    // Such entries come from older data or other programs: the writers here refuse them.
    const std::string insert = "INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
                               " VALUES (20080301, ?, ?, 100, 0)";
    // The raw inserts bypass addEntry, which throws EntryWithoutItemError when one side is 0.
    year.db().run(insert, {cash, 0});
    year.db().run(insert, {0, cash});
    EXPECT_THROW(year.addEntry(20080301, cash, 0, 100), EntryWithoutItemError);
    year.addEntry(20080301, cash, year.item("売上"), 100);
    // The return value is the number of rows removed, so a second call removes 0. The control row
    // is not removed, so dataYear still reads 2008 afterwards.
    EXPECT_EQ(deleteEntriesWithoutItems(year.db()), 2);
    EXPECT_EQ(deleteEntriesWithoutItems(year.db()), 0);
    EXPECT_EQ(entriesOfItem(year.db(), 20080101, 20081231, cash, 0).size(), 1u);
    year.store.readControlRow();
    EXPECT_EQ(year.store.control().dataYear, 2008);
    const auto used = itemsInUse(year.db());
    // Cash and sales are the only items left in any entry.
    EXPECT_EQ(used.size(), 2u);
}

} // namespace
} // namespace tobira

namespace tobira {
namespace {

// The naive balance: opening plus every movement before the day, straight from the entries.
std::int64_t naiveBalance(Connection& db, std::int64_t opening, int item, bool debitSide,
                          int start, int date, int excluded) {
    // This is the reference sum. It reads every entry in [start, date) straight from the table and
    // skips any entry that touches the excluded item. It applies the sign by side, so an entry
    // with the item on both sides adds and subtracts the same amount.
    std::int64_t balance = opening;
    Statement rows = db.prepare(
        "SELECT karikata, kasikata, Kingaku FROM SiwakeTable WHERE PASSWORDCHK=0 AND Hizuke>=? AND"
        " Hizuke<?");
    rows.bind(1, start).bind(2, date);
    while (rows.step()) {
        const int debit = static_cast<int>(rows.integer(0)), credit = static_cast<int>(rows.integer(1));
        // Here 0 means nothing is excluded.
        if (excluded != 0 && (debit == excluded || credit == excluded)) continue;
        const std::int64_t amount = rows.integer(2);
        if (debit == item) balance += debitSide ? amount : -amount;
        if (credit == item) balance += debitSide ? -amount : amount;
    }
    return balance;
}

// 400 random entries are written across five items, then 120 corrections follow: every third one
// deletes and the rest rewrite the date, items and amount. The balance from the monthly totals
// must then equal the naive sum. Dates are checked at the period start, month edges, the year end
// and past the last entry, with and without the chart sales exclusion.
TEST(BalanceBefore, MonthlyTotalsFollowEveryWrite) {
    testing::YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    const int chartSales = year.store.accounts().chartSalesItemId();
    const int items[] = {cash, sales, rent, chartSales, year.item("普通預金")};
    year.setOpeningBalance(cash, 5000);
    // The fixed seed makes a failing run repeat exactly.
    std::mt19937 random(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 400; ++i) {
        // pick(425) gives 0 to 424 days. From 20080101, with 366 days in 2008, that reaches
        // 20090228.
        const int date = addDays(20080101, pick(425));
        ids.push_back(year.addEntry(date, items[pick(5)], items[pick(5)], 1 + pick(10000)));
    }
    // Corrections that move entries across months and items, and deletions.
    for (int i = 0; i < 120; ++i) {
        // Picks can repeat, so an already deleted entry may be picked again for a delete or an
        // update.
        const std::int64_t id = ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
        if (i % 3 == 0) {
            deleteEntry(year.db(), id);
        } else {
            // The amount can be 0, since pick(9000) starts at 0.
            updateEntry(year.db(),
                        {id, addDays(20080101, pick(425)), items[pick(5)], items[pick(5)], pick(9000), ""},
                        20080601);
        }
    }
    // Re-deleting an already deleted entry changes nothing.
    deleteEntry(year.db(), ids.front());
    for (int excluded : {0, chartSales}) {
        for (int item : {cash, sales}) {
            const bool debitSide = item == cash;
            const int cls = item == cash ? 1 : 9;
            for (int date : {20080101, 20080102, 20080201, 20080315, 20080701, 20081231, 20090101,
                             20090215, 20090301}) {
                const BalanceQuery query{cls, item, debitSide, 20080101, excluded};
                EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), date, query),
                          naiveBalance(year.db(), item == cash ? 5000 : 0, item, debitSide,
                                       20080101, date, excluded))
                    << "item " << item << " date " << date << " excluded " << excluded;
            }
        }
    }
}

TEST(BalanceBefore, YearFolderWithoutMonthlyTotalsGetsThemFilled) {
    testing::YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    year.addEntry(20080105, cash, sales, 100);
    year.addEntry(20080310, cash, sales, 20);
    // As written before the totals existed.
    year.db().exec("DROP TRIGGER siwake.SiwakeMonthTotalInsert; DROP TRIGGER siwake.SiwakeMonthTotalDelete;"
                   "DROP TRIGGER siwake.SiwakeMonthTotalUpdateOld; DROP TRIGGER siwake.SiwakeMonthTotalUpdateNew;"
                   "DROP TABLE siwake.SiwakeMonthTotal");
    // Reopening the year must fill the totals again. Before the new entry the sum is 100 + 20 =
    // 120. Afterwards it must follow the new write: 120 - 50 = 70.
    year.store.selectPeriod(1);
    year.store.openSelectedYear();
    const BalanceQuery query{1, cash, true, 20080101, 0};
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20081231, query), 120);
    year.addEntry(20080601, sales, cash, 50);
    EXPECT_EQ(balanceBefore(year.db(), year.store.accounts(), 20081231, query), 70);
}

} // namespace
} // namespace tobira
