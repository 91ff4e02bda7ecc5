/*
 * Tests the cash book's ledger pages, the cash-book session and the entry form against a
 * YearFixture that holds one or more fiscal years of accounts and entries. Each ledger test writes
 * entries through the fixture, loads a page for one item and view kind, and then checks its cells,
 * balances, read-outs and captions. The session tests drive marking, copy, paste, delete, page
 * moves and jumps through CashBookSession, which reloads its page after each action. The
 * entry-form tests check the class and item pick lists, access-key search, and how saveEntry turns
 * an 入金 or 出金 row into debit and credit items.
 */
#include "cashbook/cash_book_session.h"
#include "cashbook/entry_form_logic.h"
#include "cashbook/ledger_page.h"
#include "cashbook/ledger_readout.h"
#include "foundation/dates.h"
#include "store/control_row.h"
#include "support/year_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace tobira {
namespace {

using testing::YearFixture;

// Builds the LedgerItem for a named item from the fixture's account cache: class number, id, name
// and debit-side flag. The result of findItem is dereferenced unchecked, so the name must exist in
// the fixture's accounts.
LedgerItem itemOf(YearFixture& year, std::string_view name) {
    const int id = year.item(name);
    const KamokuType* item = year.store.accounts().findItem(id);
    return {item->classNumber, id, item->name, item->debitSide};
}

// Loads the page of one item for the display range that the view kind gives around the date,
// clipped by the store's current period.
LedgerPage page(YearFixture& year, const LedgerItem& item, ViewKind kind, int date) {
    return loadLedgerPage(year.store, item, kind, displayRange(year.store.period(), kind, date));
}

// The cash balance opens at 10,000 and moves by +3,000 on 3/3 and −1,000 on 3/4, so 3/5 starts
// from 12,000. Its entries then give +500 to 12,500 and −200 to 12,300.
TEST(LedgerPage, DayViewOfTheCashItem) {
    YearFixture year;
    const LedgerItem cash = itemOf(year, "現金");
    const int sales = year.item("売上"), rent = year.item("地代家賃");
    year.setOpeningBalance(cash.id, 10000);
    year.addEntry(20080303, cash.id, sales, 3000, "売上");
    year.addEntry(20080304, rent, cash.id, 1000, "家賃");
    year.addEntry(20080305, cash.id, sales, 500, "現金売上");
    year.addEntry(20080305, rent, cash.id, 200, "");

    const LedgerPage day = page(year, cash, ViewKind::Day, 20080305);
    EXPECT_EQ(columnKeyList(day.columns()), "no,aite,tekiyo,kari,kasi,zan");
    // Row 1 is the carried-forward row, rows 2 and 3 are the two entries of the day and row 4 is
    // the totals row.
    EXPECT_EQ(day.rowCount(), 5);
    EXPECT_EQ(day.carriedForward(), 12000);
    EXPECT_EQ(day.cell(1, 0), "繰越金額");
    EXPECT_EQ(day.cell(1, 5), "12,000");
    EXPECT_EQ(day.cell(2, 0), "1");
    // The counter cell holds two lines, joined by CRLF.
    EXPECT_EQ(day.cell(2, 1), "収入\r\n売上");
    EXPECT_EQ(day.cell(2, 3), "500");
    EXPECT_EQ(day.cell(2, 4), "");
    EXPECT_EQ(day.cell(2, 5), "12,500");
    EXPECT_EQ(day.cell(3, 4), "200");
    EXPECT_EQ(day.cell(3, 5), "12,300");
    EXPECT_EQ(day.cell(4, 0), "集計金額");
    EXPECT_EQ(day.cell(4, 3), "500");
    EXPECT_EQ(day.cell(4, 4), "200");
    EXPECT_EQ(day.cell(4, 5), "300");
    // Side 1 marks the outflow row, and the counter item is the other item of the entry.
    EXPECT_EQ(day.record(3).side, 1);
    EXPECT_EQ(day.record(3).counterItem, rent);

    // Read-outs of each row kind and of the edges.
    EXPECT_EQ(rowReadout(day, "", 1, 0), " 繰越金額 12,000 現金");
    EXPECT_EQ(rowReadout(day, "", 2, 0), " 1 相手科目 収入\r\n売上 摘要 現金売上入金 500 残高 12,500");
    EXPECT_EQ(rowReadout(day, "", 3, 2), "  摘要 出金 200 残高 12,300");
    EXPECT_EQ(rowReadout(day, "", 4, 0), " 集計金額 入金合計 500 出金合計 200 差額 300");
    // At the top and bottom rows, an up or down read-out starts with an edge prefix before the row
    // text.
    EXPECT_EQ(readUpDown(day, 1, 0, true).text, "ｳｴﾊｼ  繰越金額 12,000 現金");
    EXPECT_EQ(readUpDown(day, 4, 0, false).text, "ｼﾀﾊｼ  集計金額 入金合計 500 出金合計 200 差額 300");
    EXPECT_EQ(readLeftRight(day, 3, 5, false).text, "ﾐｷﾞﾊｼ 残高 12,300");
    EXPECT_EQ(readLeftRight(day, 2, 0, true).text, "ﾋﾀﾞﾘﾊｼ 1");
    // On the carried-forward row the cursor skips the empty columns. A right move from column 0
    // lands on column 5 and reads the whole row.
    const CursorReading cfRight = readLeftRight(day, 1, 0, false);
    EXPECT_EQ(cfRight.column, 5);
    EXPECT_EQ(cfRight.text, "繰越金額 12,000 現金");
    EXPECT_EQ(readLeftRight(day, 1, 5, false).text, "ﾐｷﾞﾊｼ 繰越金額 12,000 現金");
    // A left move from an empty column of that row returns to column 0.
    EXPECT_EQ(readLeftRight(day, 1, 3, true).column, 0);
    // On the totals row the cursor stops only at column 0 and the amount columns. A right move
    // from column 0 goes to 3, and a left move from 3 returns to 0.
    const CursorReading totalsRight = readLeftRight(day, 4, 0, false);
    EXPECT_EQ(totalsRight.column, 3);
    EXPECT_EQ(totalsRight.text, "入金合計 500");
    EXPECT_EQ(readLeftRight(day, 4, 5, true).text, "出金合計 200");
    EXPECT_EQ(readLeftRight(day, 4, 3, true).column, 0);
    EXPECT_EQ(readLeftRight(day, 4, 5, false).text, "ﾐｷﾞﾊｼ 差額 300");
    EXPECT_EQ(readHome(day, 1).text, "ﾋﾀﾞﾘﾊｼ 繰越金額");
    EXPECT_EQ(readHome(day, 3).text, "ﾋﾀﾞﾘﾊｼ No 2");
    EXPECT_EQ(readEnd(day, 2).text, "ﾐｷﾞﾊｼ 残高 12,500");
    // Ctrl+End reads the bottom-right cell, which is the totals row's difference of 300.
    EXPECT_EQ(readCtrlEnd(day).text, "ﾐｷﾞﾊｼ 残高 300");
    EXPECT_EQ(readCtrlHome(day).text, "ﾋﾀﾞﾘﾊｼ 繰越金額");

    EXPECT_EQ(periodText(day), "2008年 3月 5日 水曜 ");
    // The caption adds the day's entry count to the period text.
    EXPECT_EQ(captionText(day), "2008年 3月 5日 水曜 2件 ");
    EXPECT_EQ(windowCaption(day, "とびらの白色申告"), "2008年 3月 5日 水曜 2件 現金 - とびらの白色申告");

    // The first day of the year: the opening balance; a day without entries: two rows.
    const LedgerPage first = page(year, cash, ViewKind::Day, 20080101);
    // On the first day of the year the carried-forward amount is the opening balance alone.
    EXPECT_EQ(first.carriedForward(), 10000);
    EXPECT_EQ(first.rowCount(), 2);
    EXPECT_EQ(captionText(first), "2008年 1月 1日 火曜 0件 ");
}

// Expense and income items show one signed amount column instead of separate in and out columns.
TEST(LedgerPage, SingleColumnClassesSignTheirAmounts) {
    YearFixture year;
    const LedgerItem rent = itemOf(year, "地代家賃");
    const LedgerItem sales = itemOf(year, "売上");
    const int cash = year.item("現金");
    year.addEntry(20080310, rent.id, cash, 5000, "家賃");
    year.addEntry(20080312, cash, rent.id, 800, "返金");
    year.addEntry(20080315, cash, sales.id, 3000, "売上");
    year.addEntry(20080316, sales.id, cash, 100, "値引");

    const LedgerPage expenses = page(year, rent, ViewKind::Month, 20080301);
    EXPECT_EQ(columnKeyList(expenses.columns()), "no,tukihi,aite,tekiyo,kingaku,zan");
    EXPECT_EQ(expenses.cell(2, 1), "3/10");
    EXPECT_EQ(expenses.cell(2, 4), "5,000");
    // The 800 credit to rent runs against the item's normal side, so it shows negative and the
    // balance becomes 5,000 − 800 = 4,200.
    EXPECT_EQ(expenses.cell(3, 4), "-800");
    EXPECT_EQ(expenses.cell(3, 5), "4,200");
    EXPECT_EQ(expenses.record(3).side, 1);
    // In single-column classes the totals row fills both last columns with the closing balance.
    EXPECT_EQ(expenses.cell(4, 4), "4,200") << "totals: the balance in both last columns";
    EXPECT_EQ(expenses.cell(4, 5), "4,200");
    EXPECT_EQ(rowReadout(expenses, "", 4, 0), " 集計金額 金額合計 4,200 差額 4,200");
    EXPECT_EQ(rowReadout(expenses, "", 2, 0),
              " 1  3月10日 相手科目 現金\r\n現金 摘要 家賃金額 5,000 残高 5,000");
    EXPECT_EQ(periodText(expenses), "2008年 3月度 ");

    const LedgerPage income = page(year, sales, ViewKind::Month, 20080301);
    EXPECT_EQ(income.cell(2, 4), "3,000");
    EXPECT_EQ(income.cell(3, 4), "-100");
    // Sales balance: 3,000 credited less 100 debited gives 2,900.
    EXPECT_EQ(income.finalBalance(), 2900);
}

// Entries against the chart-sales item count only while the chart link flag is on.
TEST(LedgerPage, ChartSalesEntriesFollowTheLink) {
    YearFixture year;
    const LedgerItem cash = itemOf(year, "現金");
    const int chartSales = year.store.accounts().chartSalesItemId();
    year.addEntry(20080301, cash.id, chartSales, 7000, "患者A");
    year.addEntry(20080302, cash.id, chartSales, 9000, "患者B");
    year.addEntry(20080302, cash.id, year.item("売上"), 100, "");
    LedgerPage off = page(year, cash, ViewKind::Day, 20080302);
    // With the link off, the 7,000 on 3/1 is not carried forward, and only the 100 sales entry is
    // counted on 3/2.
    EXPECT_EQ(off.carriedForward(), 0);
    EXPECT_EQ(off.entryCount(), 1);
    writeChartLink(year.db(), true);
    // The stored flag is only seen after the control row is read again.
    year.store.readControlRow();
    LedgerPage on = page(year, cash, ViewKind::Day, 20080302);
    // With the link on, 3/1's 7,000 carries into 3/2, and both of that day's entries count.
    EXPECT_EQ(on.carriedForward(), 7000);
    EXPECT_EQ(on.entryCount(), 2);
}

// An entry with the same item on both sides is shown but leaves every balance as it was.
TEST(LedgerPage, ItemOnBothSidesShowsUnderIncomeNamingItself) {
    YearFixture year;
    const LedgerItem cash = itemOf(year, "現金");
    year.addEntry(20080301, cash.id, cash.id, 400, "両替");
    year.addEntry(20080301, cash.id, year.item("売上"), 100, "");
    const LedgerPage day = page(year, cash, ViewKind::Day, 20080301);
    // The 400 self-transfer shows in the in column, yet the running balance stays 0.
    EXPECT_EQ(day.cell(2, 3), "400");
    EXPECT_EQ(day.cell(2, 1), "現金\r\n現金");
    // It moves nothing, as in the carried-forward amount of the next day.
    EXPECT_EQ(day.cell(2, 5), "0");
    // Only the 100 sales entry reaches the closing balance and the in total.
    EXPECT_EQ(day.finalBalance(), 100);
    EXPECT_EQ(day.totalIn(), 100);
    EXPECT_EQ(page(year, cash, ViewKind::Day, 20080302).carriedForward(), 100);
}

// A credit-side item shows credits as rises in the in column.
TEST(LedgerPage, CreditSideItemsKeepTheirItemsWhenSavedUnchanged) {
    YearFixture year;
    // 買掛金 grows with credits: buying on account raises it, paying lowers it.
    const LedgerItem payable = itemOf(year, "買掛金");
    ASSERT_FALSE(payable.debitSide);
    const int purchases = year.item("仕入"), cash = year.item("現金");
    // Buying 5,000 on account credits the payable. Paying 3,000 on the next day debits it, leaving
    // 5,000 − 3,000 = 2,000.
    year.addEntry(20080301, purchases, payable.id, 5000, "仕入");
    year.addEntry(20080302, payable.id, cash, 3000, "支払");
    const LedgerPage day1 = page(year, payable, ViewKind::Day, 20080301);
    const LedgerPage day2 = page(year, payable, ViewKind::Day, 20080302);
    EXPECT_EQ(day1.cell(2, 3), "5,000") << "a rise shows under 入金";
    EXPECT_EQ(day1.finalBalance(), 5000);
    EXPECT_EQ(day2.carriedForward(), day1.finalBalance()) << "the next day carries the last balance";
    EXPECT_EQ(day2.cell(2, 4), "3,000");
    EXPECT_EQ(day2.finalBalance(), 2000);
    // On each page, debitAndCredit must rebuild the stored debit and credit items from the row's
    // side and counter item, so saving an unchanged row keeps its items.
    for (const LedgerPage* p : {&day1, &day2}) {
        const EntryRowRecord record = p->record(2);
        EXPECT_EQ(debitAndCredit(record.side, payable, record.counterItem),
                  std::make_pair(record.debitItem, record.creditItem));
    }
}

// Checks, for every item of every class, that February's carried-forward amount equals January's
// closing balance.
TEST(LedgerPage, BalancesCarryAcrossPagesForEveryClass) {
    YearFixture year;
    const int cash = year.item("現金");
    std::mt19937 random(3);
    std::vector<int> items;
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : year.store.accounts().classOf(c).items) items.push_back(item.id);
    for (int i = 0; i < 300; ++i) {
        // A fixed seed keeps the 300 random entries the same on every run.
        const int a = items[random() % items.size()], b = items[random() % items.size()];
        // Dates fall on days 2 to 28 of January, February or March. Every even-numbered entry
        // credits cash, and amounts run from 1 to 1,000.
        year.addEntry(20080101 + static_cast<int>(random() % 3) * 100 + 1 + static_cast<int>(random() % 27), a,
                      i % 2 ? b : cash, 1 + static_cast<int>(random() % 1000));
    }
    for (int c = 1; c <= kClassCount; ++c) {
        for (const KamokuType& item : year.store.accounts().classOf(c).items) {
            const LedgerItem ledger{c, item.id, item.name, item.debitSide};
            const LedgerPage january = page(year, ledger, ViewKind::Month, 20080115);
            const LedgerPage february = page(year, ledger, ViewKind::Month, 20080215);
            EXPECT_EQ(february.carriedForward(), january.finalBalance()) << item.name;
        }
    }
}

// Writes 3,000 entries across the whole leap year and checks each row of the year page against
// what was written.
TEST(LedgerPage, YearPageKeepsEveryRowItsTextAndItsBalance) {
    YearFixture year;
    const LedgerItem cash = itemOf(year, "現金");
    const int sales = year.item("売上"), rent = year.item("地代家賃");
    year.setOpeningBalance(cash.id, 500);
    // Enough descriptions to fill more than one of the page's text blocks.
    struct Written {
        int date;
        bool in;
        std::int64_t amount;
        std::string text;
    };
    std::vector<Written> written;
    std::mt19937 random(11);
    {
        // A single transaction holds all 3,000 inserts, and commit writes them at once.
        Transaction transaction(year.db());
        for (int i = 0; i < 3000; ++i) {
            // addDays over 0 to 365 covers all 366 days of 2008. Every seventh description is left
            // empty, so empty texts are checked too.
            const Written w{addDays(20080101, static_cast<int>(random() % 366)), random() % 2 == 0,
                            1 + static_cast<std::int64_t>(random() % 5000),
                            i % 7 == 0 ? std::string() : "摘要その" + std::to_string(i) + "　施術料と物品販売"};
            year.addEntry(w.date, w.in ? cash.id : rent, w.in ? sales : cash.id, w.amount, w.text);
            written.push_back(w);
        }
        transaction.commit();
    }
    // Entry numbers follow the order of writing: by date, then as written.
    std::stable_sort(written.begin(), written.end(), [](const Written& a, const Written& b) { return a.date < b.date; });
    // The year view holds all 3,000 entries, so entry i sits on page row i + 2.
    const LedgerPage year_ = page(year, cash, ViewKind::Year, 20080601);
    ASSERT_EQ(year_.entryCount(), 3000);
    // The expected balance starts at the 500 opening balance and adds each in amount or subtracts
    // each out amount, in page order.
    std::int64_t balance = 500;
    std::vector<std::int64_t> balances;
    for (int i = 0; i < 3000; ++i) {
        const Written& w = written[static_cast<size_t>(i)];
        const int row = i + 2;
        balance += w.in ? w.amount : -w.amount;
        balances.push_back(balance);
        ASSERT_EQ(year_.record(row).description, w.text) << row;
        ASSERT_EQ(year_.cell(row, year_.columnOf(ColumnKey::Tekiyo)), w.text) << row;
        ASSERT_EQ(year_.record(row).date, w.date) << row;
        ASSERT_EQ(year_.balance(row), balance) << row;
    }
    EXPECT_EQ(year_.finalBalance(), balance);
    // Balances read out of order, as a jump to the end and back reads them.
    for (int i = 2999; i >= 0; i -= 37) ASSERT_EQ(year_.balance(i + 2), balances[static_cast<size_t>(i)]) << i;
    // These indices sit on either side of 64 and 128, and also check the first and the last row.
    for (int i : {0, 63, 64, 65, 127, 128, 2999, 1}) ASSERT_EQ(year_.balance(i + 2), balances[static_cast<size_t>(i)]) << i;
    // Every entry row of the year page can be marked.
    EXPECT_EQ(year_.markableCount(), 3000);
}

// Session 1 is opened on class 1, which has one item, so no item menu is shown and that item is
// current.
TEST(CashBookSession, ItemMenuAndEmptyClasses) {
    YearFixture year;
    CashBookSession cashBook(year.store, 1, ViewKind::Day, 20080305);
    EXPECT_FALSE(cashBook.itemMenuVisible()) << "a class with one item";
    EXPECT_EQ(cashBook.item().name, "現金");

    CashBookSession income(year.store, 9, ViewKind::Day, 20080305);
    std::vector<std::string> names;
    for (const OfferedItem& offered : income.offeredItems()) names.push_back(offered.name);
    // With the chart link off, the income class does not offer the chart-sales item.
    EXPECT_EQ(std::count(names.begin(), names.end(), "治療費売上"), 0) << "link off";
    EXPECT_TRUE(income.itemMenuVisible());
    income.chooseItem(year.item("家事消費"));
    EXPECT_EQ(income.item().name, "家事消費");

    // A hidden item that entries use is offered; a class without items has no current item.
    year.db().run("UPDATE KamokuTable SET HyoujiChk=0 WHERE KamokuName='未払金'");
    year.addEntry(20080301, year.item("未払金"), year.item("現金"), 10);
    // Deleting every item of class 2 leaves that class empty, and loadCaches makes the store see
    // the change.
    year.db().run("DELETE FROM KamokuTable WHERE Kamokubun=2");
    year.store.loadCaches();
    CashBookSession liabilities(year.store, 6, ViewKind::Day, 20080305);
    names.clear();
    for (const OfferedItem& offered : liabilities.offeredItems()) names.push_back(offered.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "未払金"), names.end());
    CashBookSession deposits(year.store, 2, ViewKind::Day, 20080305);
    // With no current item, the page keeps only its two fixed rows and adding is refused with a
    // message.
    EXPECT_FALSE(deposits.hasItem());
    EXPECT_EQ(deposits.page().rowCount(), 2);
    EXPECT_EQ(deposits.addRefusal(), "この科目分類には科目がありません");
}

// With 2008 and 2009 in the fixture, the newest period is 2009. Pages may reach two months past
// its end, to 2010-02-28, but no further.
TEST(CashBookSession, PageMovesInTheNewestPeriod) {
    YearFixture year({2008, 2009});
    CashBookSession cashBook(year.store, 1, ViewKind::Year, 20090601);
    EXPECT_EQ(cashBook.page().range().from, 20090101);
    // A move down in the year view goes to the extra months, 2010-01-01 to 2010-02-28.
    Move down = cashBook.pageMove(true, false);
    EXPECT_TRUE(down.moved);
    EXPECT_EQ(cashBook.page().range().from, 20100101);
    EXPECT_EQ(cashBook.page().range().to, 20100228);
    Move again = cashBook.pageMove(true, false);
    EXPECT_FALSE(again.moved);
    EXPECT_EQ(again.message, "期間外になりますので移動できません");
    EXPECT_TRUE(cashBook.pageMove(false, false).moved);
    EXPECT_EQ(cashBook.page().range().to, 20091231);
    EXPECT_FALSE(cashBook.pageMove(false, false).moved);
    // Ctrl gives no move in the year view.
    EXPECT_FALSE(cashBook.pageMove(true, true).moved) << "Ctrl in the year view";

    // Ctrl moves a week in the day view.
    CashBookSession thisYear(year.store, 1, ViewKind::Day, 20090305);
    // In the day view Ctrl steps seven days: 2009-03-05 back to 2009-02-26.
    Move week = thisYear.pageMove(false, true);
    EXPECT_EQ(thisYear.page().range().from, 20090226);
    EXPECT_TRUE(week.moved);
    // A move up from the period's first day is refused with the period-check message.
    Move before = CashBookSession(year.store, 1, ViewKind::Day, 20090101).pageMove(false, false);
    EXPECT_FALSE(before.moved);
    EXPECT_EQ(before.message, periodCheckMessage(year.store.period()));

    // The month view steps December, January, February, and is then refused past the extra months.
    CashBookSession month(year.store, 1, ViewKind::Month, 20091215);
    EXPECT_TRUE(month.pageMove(true, false).moved);
    EXPECT_EQ(month.page().range().from, 20100101);
    EXPECT_TRUE(month.pageMove(true, false).moved);
    EXPECT_FALSE(month.pageMove(true, false).moved);
}

// A day move gives the new date as a prefix, but only while the page stays within the current
// year.
TEST(CashBookSession, DayPrefixOnlyInTheCurrentYear) {
    YearFixture year({2008, 2009});
    CashBookSession thisYear(year.store, 1, ViewKind::Day, 20090305);
    EXPECT_EQ(thisYear.pageMove(true, false).prefix, " 3月 6日 金曜 ");
    // Today in 2009, the page moves into the extra months of 2010: no prefix.
    EXPECT_TRUE(thisYear.jumpTo(20100110).moved);
    EXPECT_EQ(thisYear.pageMove(true, false).prefix, "");
}

// Switching to the older 2008 period needs a cache reload before a session is opened on it.
TEST(CashBookSession, OlderPeriodsAndDataDates) {
    YearFixture year({2008, 2009});
    year.store.switchToYear(1);
    year.store.loadCaches();
    CashBookSession older(year.store, 1, ViewKind::Day, 20080305);
    // Kind switching goes day to month and back, skipping the year view in an older period.
    EXPECT_EQ(older.nextKind(), ViewKind::Month);
    older.switchKind(ViewKind::Month);
    EXPECT_EQ(older.nextKind(), ViewKind::Day) << "no year view by Ctrl+F1 in an older period";
    // Adding is refused in month and year views before the older period's own refusal is reached.
    EXPECT_EQ(older.addRefusal(), "月間、年間表示の時は追加が出来ません");
    older.switchKind(ViewKind::Day);
    EXPECT_EQ(older.addRefusal(), "この年度は編集ができません。");

    const int cash = year.item("現金"), sales = year.item("売上");
    year.addEntry(20080210, cash, sales, 1);
    year.addEntry(20080320, cash, sales, 1);
    CashBookSession dates(year.store, 1, ViewKind::Day, 20080305);
    // dataDate(false) jumps forward to the next date with entries: 3/5 has none, so it goes to
    // 3/20.
    EXPECT_TRUE(dates.dataDate(false).moved);
    EXPECT_EQ(dates.page().range().from, 20080320);
    // With no later data the move fails and gives an announcement, not a message.
    const Move last = dates.dataDate(false);
    EXPECT_FALSE(last.moved);
    EXPECT_EQ(last.announcement, "これより先はありません");
    // dataDate(true) goes back past empty dates to 2/10.
    EXPECT_TRUE(dates.dataDate(true).moved);
    EXPECT_EQ(dates.page().range().from, 20080210);
    // Dates outside the 2008 period are refused with the period-check message.
    EXPECT_EQ(dates.jumpTo(20090101).message, periodCheckMessage(year.store.period()));
    EXPECT_TRUE(dates.jumpTo(20081231).moved);
}

// The chart link is turned on so that a chart-sales entry appears on the page but cannot be
// marked.
TEST(CashBookSession, MarksCopyPasteCutDelete) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    const int chartSales = year.store.accounts().chartSalesItemId();
    writeChartLink(year.db(), true);
    year.store.readControlRow();
    year.addEntry(20080305, cash, sales, 500, "売上");
    year.addEntry(20080305, rent, cash, 200, "家賃");
    year.addEntry(20080305, cash, chartSales, 900, "患者");
    CashBookSession book(year.store, 1, ViewKind::Day, 20080305);
    ASSERT_EQ(book.page().entryCount(), 3);
    // Only entry rows take marks: the carried-forward row, the totals row and the chart-sales row
    // return no value.
    EXPECT_FALSE(book.toggleMark(1).has_value()) << "carried-forward row";
    EXPECT_FALSE(book.toggleMark(5).has_value()) << "totals row";
    EXPECT_FALSE(book.toggleMark(4).has_value()) << "a chart-sales entry";
    EXPECT_EQ(book.toggleMark(2), true);
    // A marked row shows its number followed by C.
    EXPECT_EQ(book.page().cell(2, 0), "1C");
    EXPECT_EQ(book.toggleMark(2), false);
    EXPECT_EQ(book.markCount(), 0);
    EXPECT_TRUE(book.markAllEnabled());
    EXPECT_EQ(book.toggleMark(3), true);
    // Mark-all marks the two markable entries. The row marked beforehand is not counted twice, and
    // the chart-sales entry is left out.
    book.markAll();
    EXPECT_EQ(book.markCount(), 2) << "a row marked before counts once";
    EXPECT_FALSE(book.markAllEnabled());
    book.markAll();
    EXPECT_EQ(book.markCount(), 2);
    EXPECT_TRUE(book.unmarkAllEnabled());
    // Copying returns the number of copied entries and keeps both marks and buffer.
    EXPECT_EQ(book.copyMarked(), 2);
    EXPECT_EQ(book.markCount(), 2) << "copying keeps the marks";

    // Paste on another day: same items, amounts and texts, dated on that day.
    EXPECT_TRUE(book.jumpTo(20080310).moved);
    // Pasting writes the buffer as new entries dated on the page's day, 3/10.
    EXPECT_EQ(book.paste(), 2);
    ASSERT_EQ(book.page().entryCount(), 2);
    EXPECT_EQ(book.page().record(2).debitItem, cash);
    EXPECT_EQ(book.page().record(2).description, "売上");
    EXPECT_EQ(book.page().record(3).creditItem, cash);
    EXPECT_EQ(book.page().record(3).date, 20080310);
    EXPECT_EQ(book.copyBuffer().size(), 2u);

    // In the month view the pasted entries are dated on the first day of the month.
    book.switchKind(ViewKind::Month);
    // In the month view the paste date is the first day of the month, 20080301.
    book.paste();
    EXPECT_EQ(book.page().record(2).date, 20080301);

    // Delete the marked rows; the buffer stays.
    book.switchKind(ViewKind::Day);
    book.jumpTo(20080310);
    book.toggleMark(2);
    // Only the one row marked on 3/10 is deleted. The copy buffer stays, so paste remains enabled.
    EXPECT_EQ(book.deleteMarked(), 1);
    EXPECT_EQ(book.page().entryCount(), 1);
    EXPECT_EQ(book.markCount(), 0);
    EXPECT_TRUE(book.pasteEnabled());
}

// A mark says where the user works on screen: the printed page (and its PDF) never shows it.
TEST(CashBookSession, MarksStayOffThePrintedPage) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    year.addEntry(20080305, cash, sales, 500, "売上");
    year.addEntry(20080305, rent, cash, 200, "家賃");
    year.addEntry(20080306, cash, sales, 300, "売上");
    for (const ViewKind kind : {ViewKind::Day, ViewKind::Month}) {
        CashBookSession book(year.store, 1, kind, 20080305);
        const int entries = book.page().entryCount();
        // Entry rows run from 2 to entries + 1.
        for (int row = 2; row <= entries + 1; ++row)
            EXPECT_EQ(book.toggleMark(row), true);
        const std::shared_ptr<const PrintTable> printed = ledgerPrintTable(book.page());
        ASSERT_EQ(printed->rowCount(), book.page().rowCount());
        for (int row = 0; row < book.page().rowCount(); ++row) {
            for (int c = 0; c < book.page().columnCount(); ++c) {
                const std::string shown =
                    row == 0 ? book.page().header(c) : book.page().cell(row, c);
                const std::string paper = printed->cell(row, c);
                // An entry row's first cell shows the C mark on screen. The printed table holds
                // the plain number, and every other cell matches the screen.
                if (book.page().isEntryRow(row) && c == 0) {
                    EXPECT_EQ(shown, std::to_string(row - 1) + "C");
                    EXPECT_EQ(paper, std::to_string(row - 1)) << "row " << row;
                } else {
                    EXPECT_EQ(paper, shown) << "row " << row << " column " << c;
                }
            }
        }
    }
}

// In an older, closed period marking and correction are refused.
TEST(CashBookSession, ClosedPeriodCannotMark) {
    YearFixture year({2008, 2009});
    year.addEntry(20080305, year.item("現金"), year.item("売上"), 1);
    year.store.switchToYear(1);
    year.store.loadCaches();
    // The page opens with no entries.
    CashBookSession book(year.store, 1, ViewKind::Day, 20080305);
    EXPECT_EQ(book.page().entryCount(), 0);
    year.addEntry(20080305, year.item("現金"), year.item("売上"), 1);
    // load() reloads the page after the new entry. Marking, mark-all and correction are still
    // refused.
    book.load();
    EXPECT_FALSE(book.toggleMark(2).has_value());
    EXPECT_FALSE(book.markAllEnabled());
    EXPECT_FALSE(book.correctionEnabled(2));
}

TEST(EntryForm, ListsAndRegister) {
    YearFixture year;
    const AccountCache& accounts = year.store.accounts();
    const int cash = year.item("現金");
    // Class lines for the cash item, not correcting: only shown classes are listed, and the first
    // line is selected.
    const ListChoice classes = classLines(accounts, cash, false, 0);
    ASSERT_FALSE(classes.lines.empty());
    EXPECT_EQ(classes.selected, 0);
    for (const ListLine& line : classes.lines) EXPECT_TRUE(accounts.classOf(line.classNumber).shown);
    // Class 1 holds only the current item: no line.
    EXPECT_NE(classes.lines.front().classNumber, 1);

    // With the chart link off, the income item list leaves out the chart-sales item.
    const ListChoice income = itemLines(accounts, 9, cash, 0);
    for (const ListLine& line : income.lines) EXPECT_NE(line.caption, "治療費売上");

    // A hidden counter item is listed, with its class, when correcting that entry.
    const int hidden = year.item("地代家賃2");
    // When correcting an entry whose counter item is hidden, its class 13 line is selected, and
    // the item list then lists and selects that item.
    const ListChoice correcting = classLines(accounts, cash, true, hidden);
    EXPECT_EQ(correcting.lines[static_cast<size_t>(correcting.selected)].classNumber, 13);
    const ListChoice expenses = itemLines(accounts, 13, cash, hidden);
    EXPECT_EQ(expenses.lines[static_cast<size_t>(expenses.selected)].itemId, hidden);
    // Without correction the hidden item is not listed.
    const ListChoice plain = itemLines(accounts, 13, cash, 0);
    for (const ListLine& line : plain.lines) EXPECT_NE(line.itemId, hidden);

    // Access keys: searched from the selected line, then from the top.
    std::vector<ListLine> lines{{13, 1, "", "a"}, {13, 2, "K", "b"}, {13, 3, "", "c"}, {13, 4, "k", "d"}};
    EXPECT_EQ(accessKeySearch(lines, 0, U'k'), 1);
    EXPECT_EQ(accessKeySearch(lines, 2, U'K'), 3);
    // No matching key gives −1.
    EXPECT_EQ(accessKeySearch(lines, 3, U'x'), -1);

    // Register: 入金 raises the current item, 出金 lowers it, on both kinds of items.
    const int sales = year.item("売上"), payable = year.item("買掛金");
    const LedgerItem cashItem{1, cash, "現金", true};
    const LedgerItem payableItem{6, payable, "買掛金", false};
    // Side 0 is 入金 and side 1 is 出金. For the debit-side cash item, 入金 debits cash against sales.
    // For the credit-side payable, 入金 credits the payable against cash.
    saveEntry(year.db(), cashItem, {true, 0, 20080401, 0, sales, "1,000", "入金"}, 20080402);
    saveEntry(year.db(), cashItem, {true, 0, 20080401, 1, sales, "300", "出金"}, 20080402);
    saveEntry(year.db(), payableItem, {true, 0, 20080401, 0, cash, "50", "入金"}, 20080402);
    // An empty amount text is saved as 0, and "1,000" with its comma is read as 1,000.
    saveEntry(year.db(), payableItem, {true, 0, 20080401, 1, cash, "", "空"}, 20080402);
    // All four saved entries involve cash, so the query on cash returns them in the order they
    // were saved.
    const auto rows = entriesOfItem(year.db(), 20080401, 20080401, cash, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::make_pair(rows[0].debitItem, rows[0].creditItem), std::make_pair(cash, sales));
    EXPECT_EQ(rows[0].amount, 1000);
    EXPECT_EQ(std::make_pair(rows[1].debitItem, rows[1].creditItem), std::make_pair(sales, cash));
    EXPECT_EQ(std::make_pair(rows[2].debitItem, rows[2].creditItem), std::make_pair(cash, payable));
    EXPECT_EQ(std::make_pair(rows[3].debitItem, rows[3].creditItem), std::make_pair(payable, cash));
    EXPECT_EQ(rows[3].amount, 0);
}

} // namespace
} // namespace tobira
