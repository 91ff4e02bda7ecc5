/*
 * Tests for the report code: raw entry sums, the period numbering, the per-class aggregation table
 * with its spoken read-outs, and the income statement with its grid navigation. Each test builds a
 * fresh YearFixture, writes entries or item rows into its database, computes a report, and checks
 * cells, amounts or read-out texts. The helpers below fix the report year at 2008 and pass the
 * store's account cache and excluded item, so every report call sees the same item set. After any
 * direct change to item rows, loadCaches must run before the next report; after a chart-link
 * change, the control row must be read again.
 */
#include "foundation/dates.h"
#include "reports/aggregation_list.h"
#include "reports/entry_sums.h"
#include "reports/income_statement.h"
#include "reports/report_periods.h"
#include "store/control_row.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace tobira {
namespace {

using testing::YearFixture;

// Writes the flag and then rereads the control row, so the store's copy of the link matches the
// database before the next report is computed.
void setChartLink(YearFixture& year, bool on) {
    writeChartLink(year.db(), on);
    year.store.readControlRow();
}

// Period 1 is the whole year, 2 to 13 are the months of 2008, and 14 and 15 are January and
// February of the next year, as the period tests below show.
AggregationTable aggregate(YearFixture& year, int classNumber, int period) {
    return computeAggregation(year.db(), year.store.accounts(),
                              {classNumber, 2008, period, year.store.excludedItem()});
}

// Defaults to the calendar year 2008, so entries dated in 2009 fall outside unless a span is
// given.
IncomeStatement statementFor(YearFixture& year, DateSpan span = {20080101, 20081231}) {
    return computeIncomeStatement(year.db(), year.store.accounts(), span, year.store.excludedItem());
}

// The column of an item in the table; -1 when it has none.
int columnOf(const AggregationTable& table, std::string_view name) {
    // Starts at 1 because column 0 holds the row labels, not an item.
    for (int c = 1; c < table.columnCount(); ++c)
        if (table.header(c) == name) return c;
    return -1;
}

// ---- sums ----

std::vector<PairSum> sorted(std::vector<PairSum> sums) {
    // Orders by slot, then debit item, then credit item, so two lists with the same sums compare
    // equal whatever order the query returned them in.
    std::sort(sums.begin(), sums.end(), [](const PairSum& a, const PairSum& b) {
        return std::tie(a.slot, a.debitItem, a.creditItem) < std::tie(b.slot, b.debitItem, b.creditItem);
    });
    return sums;
}

// The sums straight from the entries, as the reports define them.
std::vector<PairSum> sumsFromEntries(Connection& db, int from, int to, SumGrouping grouping) {
    // Month grouping keys each row by date/100, the yyyymm part (20080315 gives 200803); day
    // grouping keys by the full date. Missing item ids and amounts count as 0, and control rows
    // (PASSWORDCHK≠0) are excluded.
    Statement rows = db.prepare(std::string("SELECT ") +
                                (grouping == SumGrouping::Month ? "Hizuke/100" : "Hizuke") +
                                ", IFNULL(karikata,0), IFNULL(kasikata,0), SUM(IFNULL(Kingaku,0)), COUNT(*)"
                                " FROM SiwakeTable WHERE PASSWORDCHK=0 AND Hizuke BETWEEN ? AND ?"
                                " GROUP BY 1, 2, 3");
    // BETWEEN includes both ends, so a one-day span such as 20080305 to 20080305 still matches,
    // and a span whose start is after its end matches nothing.
    rows.bind(1, from).bind(2, to);
    std::vector<PairSum> sums;
    while (rows.step())
        sums.push_back({static_cast<int>(rows.integer(0)), static_cast<int>(rows.integer(1)),
                        static_cast<int>(rows.integer(2)), rows.integer(3), static_cast<int>(rows.integer(4))});
    return sorted(sums);
}

// Compares entrySums with the reference query over randomly generated data plus deliberately
// malformed rows, for many spans and both groupings.
TEST(EntrySums, MonthlyTotalsGiveExactlyTheSumsOfTheEntries) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    const int supplies = year.item("消耗品費");
    // A fixed seed makes the 600 entries the same on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Day offsets 0 to 424 from 1 January 2008 run past the 366 days of 2008 to the end of
    // February 2009, covering all 15 report periods.
    std::uniform_int_distribution<int> day(0, 424), amount(1, 9999), pick(0, 3);
    const int items[] = {cash, sales, rent, supplies};
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(year.addEntry(addDays(20080101, day(random)), items[pick(random)],
                                    items[pick(random)], amount(random)));
    // Values no window writes, which the totals still must treat as the entries do: day 00 and
    // days past the month's end, entries without an item or an amount.
    for (int odd : {20080100, 20081232, 20080532, 20090100, 20080299})
        year.addEntry(odd, cash, sales, 1000 + odd % 97);
    // Leaves the credit item out, so the reference query groups this row under credit item 0.
    year.db().run("INSERT INTO SiwakeTable (Hizuke, karikata, Kingaku, PASSWORDCHK) VALUES (20080310, ?, 77, 0)", {rent});
    // Leaves the amount out, so the row adds 0 to its group but still counts 1 in COUNT(*).
    year.db().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, PASSWORDCHK) VALUES (20080311, ?, ?, 0)", {rent, cash});
    // Changes after the entries were written.
    for (size_t i = 0; i < ids.size(); i += 7) deleteEntry(year.db(), ids[i]);
    // Some of these indices were already deleted above (14 is a multiple of 7), so updates also
    // reach entries that no longer exist.
    for (size_t i = 3; i < ids.size(); i += 11)
        updateEntry(year.db(), {ids[i], 20080615, supplies, cash, 123, ""}, 20080701);

    // Includes spans crossing the year end, spans starting or ending mid-month, a single day, and
    // a reversed span (April 1 to March 31) for which both sides must be empty.
    const DateSpan spans[] = {{20080101, 20081231}, {20080101, 20080331}, {20080301, 20080331},
                              {20080201, 20080229}, {20080101, 20090131}, {20090201, 20090228},
                              {20080115, 20080310}, {20080102, 20081230}, {20081201, 20090228},
                              {20080305, 20080305}, {20080401, 20080331}};
    for (const DateSpan& span : spans) {
        for (SumGrouping grouping : {SumGrouping::Month, SumGrouping::Day}) {
            // Labels a failure with its span and grouping, since one test checks 22 combinations.
            SCOPED_TRACE(std::to_string(span.from) + "-" + std::to_string(span.to) +
                         (grouping == SumGrouping::Month ? " by month" : " by day"));
            EXPECT_EQ(sorted(entrySums(year.db(), span.from, span.to, grouping)),
                      sumsFromEntries(year.db(), span.from, span.to, grouping));
        }
    }
}

// The control row is given an in-range date, items and amount; both sums must still be empty,
// because rows with PASSWORDCHK=1 never count and the fixture has no other entries.
TEST(EntrySums, TheControlRowNeverCounts) {
    YearFixture year;
    year.db().run("UPDATE SiwakeTable SET Hizuke=20080301, karikata=2, kasikata=3, Kingaku=5000 WHERE PASSWORDCHK=1");
    EXPECT_TRUE(entrySums(year.db(), 20080101, 20081231, SumGrouping::Month).empty());
    EXPECT_TRUE(entrySums(year.db(), 20080301, 20080331, SumGrouping::Day).empty());
}

// ---- periods ----

TEST(ReportPeriods, SpansCaptionsAndSteps) {
    // Period 1 spans the whole year; period n from 2 to 13 is month n−1.
    EXPECT_EQ(reportPeriodSpan(2008, 1), (DateSpan{20080101, 20081231}));
    EXPECT_EQ(reportPeriodSpan(2008, 2), (DateSpan{20080101, 20080131}));
    EXPECT_EQ(reportPeriodSpan(2008, 3), (DateSpan{20080201, 20080229}));
    EXPECT_EQ(reportPeriodSpan(2008, 13), (DateSpan{20081201, 20081231}));
    // Periods 14 and 15 belong to the following year: 2008 gives January and February 2009.
    EXPECT_EQ(reportPeriodSpan(2008, 14), (DateSpan{20090101, 20090131}));
    EXPECT_EQ(reportPeriodSpan(2008, 15), (DateSpan{20090201, 20090228}));
    // From 2011, period 15 is February 2012, a leap year, so it ends on the 29th.
    EXPECT_EQ(reportPeriodSpan(2011, 15), (DateSpan{20120201, 20120229}));
    const auto captions = periodMenuCaptions(2008);
    // One caption per period: the whole year first, then 14 months.
    ASSERT_EQ(captions.size(), 15u);
    EXPECT_EQ(captions[0], "年間");
    // Single-digit months are padded with a space to line up with two-digit months.
    EXPECT_EQ(captions[1], "2008年 1月");
    EXPECT_EQ(captions[12], "2008年12月");
    EXPECT_EQ(captions[14], "2009年 2月");
    // Stepping is clamped to 1..15: stepping back from 1 stays at 1, and stepping forward from 15
    // stays at 15.
    EXPECT_EQ(steppedPeriod(1, false), 1);
    EXPECT_EQ(steppedPeriod(1, true), 2);
    EXPECT_EQ(steppedPeriod(15, true), 15);
    EXPECT_EQ(steppedPeriod(15, false), 14);
}

// ---- aggregation list ----

TEST(Aggregation, TransferBetweenTwoItemsOfTheClassAndARefund) {
    // Expense class 13 over the year: rent is 50,000 − 3,000 moved to supplies = 47,000; supplies
    // is 3,000 + 1,200 = 4,200; the March row total is 51,200.
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    const int supplies = year.item("消耗品費");
    year.addEntry(20080305, rent, cash, 50000);
    year.addEntry(20080305, supplies, rent, 3000); // moved from rent to supplies
    year.addEntry(20080310, supplies, cash, 1200);
    year.addEntry(20080407, cash, sales, 8000);
    year.addEntry(20080408, sales, cash, 500); // a refund debits the credit-side sales item

    const AggregationTable expenses = aggregate(year, 13, 1);
    const int rentColumn = columnOf(expenses, "地代家賃"), suppliesColumn = columnOf(expenses, "消耗品費");
    ASSERT_GT(rentColumn, 0);
    ASSERT_GT(suppliesColumn, 0);
    // Row 3 is March: in the year view, rows 1 to 12 are the months.
    EXPECT_EQ(expenses.cell(3, rentColumn), "47,000");
    EXPECT_EQ(expenses.cell(3, suppliesColumn), "4,200");
    const int total = expenses.columnCount() - 1;
    EXPECT_EQ(expenses.header(total), "合計");
    EXPECT_EQ(expenses.cell(3, total), "51,200");
    // April has no expense entries, so its total cell is empty rather than "0".
    EXPECT_EQ(expenses.cell(4, total), "");
    EXPECT_TRUE(expenses.hasData());

    // The day of the transfer alone: + on one item, − on the other, and a row total of 0.
    year.addEntry(20080320, supplies, rent, 700);
    // Period 4 is March 2008, shown one row per day, 31 rows.
    const AggregationTable march = aggregate(year, 13, 4);
    EXPECT_EQ(march.periodRows(), 31);
    EXPECT_EQ(march.cell(20, 0), "20日");
    // On the 20th the 700 transfer debits supplies and credits rent, so rent shows −700, supplies
    // 700, and their sum of 0 is shown blank.
    EXPECT_EQ(march.cell(20, rentColumn), "-700");
    EXPECT_EQ(march.cell(20, suppliesColumn), "700");
    EXPECT_EQ(march.cell(20, total), "");
    EXPECT_EQ(march.cell(march.totalsRow(), 0), "日合計");
    // The 700 moves between two items of the class, so the March total stays 51,200.
    EXPECT_EQ(march.cell(march.totalsRow(), total), "51,200");

    const AggregationTable income = aggregate(year, 9, 1);
    const int salesColumn = columnOf(income, "売上");
    // In the income class, the 500 refund debits sales and is subtracted: 8,000 − 500 = 7,500 in
    // April.
    EXPECT_EQ(income.cell(4, salesColumn), "7,500");
    // Period 5 is April; rows 7 and 8 are the 7th and 8th.
    const AggregationTable april = aggregate(year, 9, 5);
    EXPECT_EQ(april.cell(7, salesColumn), "8,000");
    EXPECT_EQ(april.cell(8, salesColumn), "-500");
}

// The two 2009 entries fall outside period 1 but appear in periods 14 and 15.
TEST(Aggregation, YearAndMonthLayouts) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), misc = year.item("雑収入");
    year.addEntry(20080115, cash, sales, 1000);
    year.addEntry(20080229, cash, misc, 30);
    year.addEntry(20081231, cash, sales, 2000);
    year.addEntry(20090131, cash, sales, 400);
    year.addEntry(20090228, cash, misc, 5);

    const AggregationTable whole = aggregate(year, 9, 1);
    EXPECT_TRUE(whole.yearView());
    // Header row 0, twelve month rows, and the totals row 13.
    EXPECT_EQ(whole.rowCount(), 14);
    EXPECT_EQ(whole.header(0), "");
    EXPECT_EQ(whole.cell(1, 0), "1月");
    EXPECT_EQ(whole.cell(12, 0), "12月");
    EXPECT_EQ(whole.cell(13, 0), "月合計");
    // Every named item of the class in cache order, the chart-sales item only with the link on.
    std::vector<std::string> headers;
    for (int c = 1; c < whole.columnCount(); ++c) headers.push_back(whole.header(c));
    // The chart-sales item is absent here because the fixture's link is not switched on in this
    // test.
    EXPECT_EQ(headers, (std::vector<std::string>{"売上", "家事消費", "雑収入", "合計"}));
    const int salesColumn = 1, miscColumn = 3, total = 4;
    // 1,000 + 2,000; the 400 dated January 2009 is outside the 2008 year view.
    EXPECT_EQ(whole.cell(13, salesColumn), "3,000");
    EXPECT_EQ(whole.cell(13, miscColumn), "30");
    EXPECT_EQ(whole.cell(13, total), "3,030");
    EXPECT_EQ(whole.cell(2, total), "30");
    EXPECT_EQ(whole.amount(13, total), 3030);

    struct MonthCase {
        int period;
        int days;
        int salesDay;
        const char* sales;
    };
    // Each case gives the period, its day count, the day to check and the expected sales text:
    // February 2008 has 29 days and no sales on the 29th, only the miscellaneous 30.
    for (const MonthCase& m : {MonthCase{3, 29, 29, ""}, MonthCase{14, 31, 31, "400"},
                               MonthCase{15, 28, 28, ""}, MonthCase{13, 31, 31, "2,000"}}) {
        SCOPED_TRACE(m.period);
        const AggregationTable month = aggregate(year, 9, m.period);
        EXPECT_FALSE(month.yearView());
        EXPECT_EQ(month.periodRows(), m.days);
        EXPECT_EQ(month.cell(m.days, 0), std::to_string(m.days) + "日");
        EXPECT_EQ(month.cell(m.salesDay, salesColumn), m.sales);
        // Every case has at least one class-9 entry in its month, either sales or miscellaneous
        // income.
        EXPECT_TRUE(month.hasData());
    }
    EXPECT_EQ(aggregate(year, 9, 3).cell(29, miscColumn), "30");
    EXPECT_EQ(aggregate(year, 9, 15).cell(28, miscColumn), "5");

    // A month without entries of the class, and one with entries of other classes only.
    year.addEntry(20080610, year.item("消耗品費"), cash, 100);
    // April (period 5) has no entries at all; June (period 7) has only an expense paid in cash,
    // which is not in class 9.
    EXPECT_FALSE(aggregate(year, 9, 5).hasData());
    EXPECT_FALSE(aggregate(year, 9, 7).hasData());
    EXPECT_EQ(aggregate(year, 9, 7).cell(31, total), "");
}

TEST(Aggregation, AClassWithoutNamedItemsHasOnlyTheLabelColumn) {
    YearFixture year;
    const int owner = year.item("事業主借");
    year.addEntry(20080105, year.item("現金"), owner, 1000);
    // Blanks the names of every item of class 14; loadCaches is needed so the cached accounts see
    // the change.
    year.db().run("UPDATE KamokuTable SET KamokuName='' WHERE Kamokubun=14");
    year.store.loadCaches();
    const AggregationTable table = aggregate(year, 14, 1);
    // Unnamed items get no column, so only the label column remains.
    EXPECT_FALSE(table.hasItemColumns());
    EXPECT_EQ(table.columnCount(), 1);
    // Asking for a column past the end gives an empty header.
    EXPECT_EQ(table.header(1), "");
    EXPECT_EQ(table.cell(13, 0), "月合計");
    EXPECT_TRUE(table.hasData()) << "the entries are there, only the names are missing";
    // With no item columns the row read-out falls back to the no-data text, even though hasData is
    // true.
    EXPECT_EQ(aggregationRowReading(table, "", 1, 0), "データがありません");
    EXPECT_EQ(aggregationUpDown(table, 1, 0, true).text, "ｳｴﾊｼ データがありません");
}

// With the link off, every entry touching the chart-sales item is left out, including the 400
// whose other side is sales and the cash side of the 9,000.
TEST(Aggregation, TheChartSalesItemCountsOnlyWhileTheLinkIsOn) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), chart = year.item("治療費売上");
    year.addEntry(20080105, cash, chart, 9000);
    year.addEntry(20080106, chart, sales, 400); // the other side is an item of the class
    year.addEntry(20080107, cash, sales, 100);

    setChartLink(year, false);
    AggregationTable off = aggregate(year, 9, 1);
    EXPECT_EQ(columnOf(off, "治療費売上"), -1);
    EXPECT_EQ(off.cell(1, columnOf(off, "売上")), "100");
    // Class 1, period 2 is January by day; row 5 is the 5th and column 1 is the first item of
    // class 1 (cash, which takes the 9,000 debit once the link is on).
    EXPECT_EQ(aggregate(year, 1, 2).cell(5, 1), "") << "the cash side is left out too";

    setChartLink(year, true);
    AggregationTable on = aggregate(year, 9, 1);
    ASSERT_EQ(columnOf(on, "治療費売上"), 2);
    // Sales is 400 credited from the chart item plus 100 = 500; chart sales is 9,000 − 400 =
    // 8,600; together 9,100.
    EXPECT_EQ(on.cell(1, 1), "500");
    EXPECT_EQ(on.cell(1, 2), "8,600");
    EXPECT_EQ(on.cell(1, on.columnCount() - 1), "9,100");
    EXPECT_EQ(aggregate(year, 1, 2).cell(5, 1), "9,000");
}

TEST(Aggregation, PeriodTextsCaptionsAndPrintKinds) {
    // The year view's text is a month range; month periods get the month label plus the first and
    // last day.
    EXPECT_EQ(aggregationPeriodText(2008, 1), "2008年 1月～2008年12月");
    EXPECT_EQ(aggregationPeriodText(2008, 4), "2008年 3月度 2008年 3月 1日～2008年 3月31日");
    EXPECT_EQ(aggregationPeriodText(2008, 15), "2009年 2月度 2009年 2月 1日～2009年 2月28日");
    EXPECT_EQ(aggregationCaption("経費・集計", 2008, 1), "経費・集計 年間 2008年 1月～2008年12月");
    EXPECT_EQ(aggregationCaption("経費・集計", 2008, 3), "経費・集計 2008年 2月度 2008年 2月 1日～2008年 2月29日");
    // Period 1 prints as the yearly kind; any month period prints as the monthly kind.
    EXPECT_EQ(aggregationPrintKind(1), "種別集計年間");
    EXPECT_EQ(aggregationPrintKind(14), "種別集計月別");
}

// Read-outs of the expense table for January 2008, with wages 200,000 and miscellaneous 1,500.
TEST(Aggregation, ReadOuts) {
    YearFixture year;
    const int cash = year.item("現金");
    year.addEntry(20080105, year.item("給料賃金"), cash, 200000);
    year.addEntry(20080106, year.item("雑費"), cash, 1500);
    const AggregationTable table = aggregate(year, 13, 1);
    const int misc = columnOf(table, "雑費"), last = table.columnCount() - 1;
    // Column 0 reads the row label, then each non-empty item as name and value, then the total;
    // each part is followed by a space.
    EXPECT_EQ(aggregationRowReading(table, "", 1, 0), "1月 給料賃金 200,000 雑費 1,500 合計 201,500 ");
    // Starting at a later column skips the items before it but still reads the total.
    EXPECT_EQ(aggregationRowReading(table, "", 1, misc), "1月 雑費 1,500 合計 201,500 ");
    // An empty row reads only its label.
    EXPECT_EQ(aggregationRowReading(table, "", 2, 0), "2月 ");
    EXPECT_EQ(aggregationRowReading(table, "", 13, 0), "月合計 給料賃金 200,000 雑費 1,500 合計 201,500 ");

    // Moving up from row 1 stays on row 1 and adds a prefix to the read-out.
    const GridReading top = aggregationUpDown(table, 1, 0, true);
    EXPECT_EQ(top.row, 1);
    EXPECT_EQ(top.text, "ｳｴﾊｼ 1月 給料賃金 200,000 雑費 1,500 合計 201,500 ");
    const GridReading down = aggregationUpDown(table, 1, misc, false);
    EXPECT_EQ(down.row, 2);
    EXPECT_EQ(down.text, "2月 ");
    // Moving down from the totals row also stays put, with a different prefix before the row.
    EXPECT_EQ(aggregationUpDown(table, 13, 0, false).text.rfind("ｼﾀﾊｼ 月合計 ", 0), 0u);

    // Moving left from column 0 stays there and prefixes the label; moving right reads the new
    // cell as header and value.
    EXPECT_EQ(aggregationLeftRight(table, 1, 0, true).text, "ﾋﾀﾞﾘﾊｼ 1月");
    const GridReading right = aggregationLeftRight(table, 1, 0, false);
    EXPECT_EQ(right.column, 1);
    EXPECT_EQ(right.text, "給料賃金 200,000");
    EXPECT_EQ(aggregationLeftRight(table, 1, 2, true).text, "給料賃金 200,000");
    // An empty cell reads as its header followed by a space and no value.
    EXPECT_EQ(aggregationLeftRight(table, 2, 1, false).text, table.header(2) + " ");
    EXPECT_EQ(aggregationLeftRight(table, 1, last, false).text, "ﾐｷﾞﾊｼ 合計 201,500");
    // Landing on column 0 reads only the row label.
    EXPECT_EQ(aggregationLeftRight(table, 1, 1, true).text, "1月");
}

// ---- income statement ----

TEST(IncomeStatement, LinesFollowEachItemsStatementLine) {
    YearFixture year;
    const int cash = year.item("現金");
    setChartLink(year, true);
    year.addEntry(20080110, cash, year.item("売上"), 10000);
    year.addEntry(20080111, cash, year.item("治療費売上"), 5000);
    year.addEntry(20080112, year.item("売上"), cash, 1000); // a refund
    year.addEntry(20080113, cash, year.item("家事消費"), 300);
    year.addEntry(20080114, cash, year.item("雑収入"), 20);
    year.addEntry(20080115, year.item("地代家賃"), cash, 4000);
    year.addEntry(20080116, year.item("地代家賃2"), cash, 2500);
    year.addEntry(20080117, year.item("消耗品費"), cash, 600);
    year.addEntry(20080118, cash, year.item("消耗品費"), 100); // a return of supplies
    year.addEntry(20080119, year.item("給料賃金"), cash, 7000);

    const IncomeStatement s = statementFor(year);
    EXPECT_EQ(s.amount(1), 14000) << "sales and the chart takings on ①";
    EXPECT_EQ(s.amount(2), 300);
    EXPECT_EQ(s.amount(3), 20);
    EXPECT_EQ(s.amount(4), 14320);
    EXPECT_EQ(s.amount(15), 6500) << "both rent items on ⑮";
    EXPECT_EQ(s.line(15).name, "地代家賃");
    EXPECT_EQ(s.line(15).symbol, "⑮");
    EXPECT_EQ(s.line(15).items, (std::vector<int>{year.item("地代家賃"), year.item("地代家賃2")}));
    EXPECT_EQ(s.amount(26), 500);
    EXPECT_EQ(s.line(26).symbol, "ﾇ");
    EXPECT_EQ(s.amount(11), 7000);
    EXPECT_EQ(s.amount(34), 500) << "ｲ to ﾚ";
    EXPECT_EQ(s.amount(35), 14000) << "⑪ to ⑯ and ｲ to ﾚ";
    EXPECT_EQ(s.amount(10), 14320);
    EXPECT_EQ(s.amount(36), 320);
    EXPECT_EQ(s.itemTotal(year.item("地代家賃2")), 2500);
    EXPECT_EQ(s.itemTotal(cash), 0) << "balance-sheet items are not statement items";
    EXPECT_TRUE(s.itemsOnCatchAllLines().empty());

    // The fixed names and symbols, and the names of the shipped expense lines.
    const std::pair<int, std::pair<const char*, const char*>> fixed[] = {
        {1, {"売上(収入)金額", "①"}}, {4, {"計(①+②+③)", "④"}}, {5, {"期首棚卸高", "⑤"}},
        {9, {"差引原価(⑦-⑧)", "⑨"}}, {11, {"給料賃金", "⑪"}}, {17, {"租税公課", "ｲ"}},
        {28, {"", "ｦ"}}, {33, {"雑費", "ﾚ"}}, {34, {"小計(ｲ～ﾚ迄の計)", "⑰"}},
        {35, {"経費計(⑪～⑯迄の計+⑰)", "⑱"}}};
    for (const auto& [line, text] : fixed) {
        SCOPED_TRACE(line);
        EXPECT_EQ(s.line(line).name, text.first);
        EXPECT_EQ(s.line(line).symbol, text.second);
    }
    EXPECT_EQ(s.line(10).group, "差引金額(④-⑨)");
    EXPECT_EQ(s.line(36).group, "収支合計");
    EXPECT_EQ(s.line(20).group, "経費");
}

TEST(IncomeStatement, CostOfSalesWithAPurchaseReturn) {
    YearFixture year;
    const int cash = year.item("現金"), goods = year.item("商品"), purchases = year.item("仕入");
    year.addEntry(20080101, year.item("期首商品棚卸高"), goods, 1000);
    year.addEntry(20080301, purchases, cash, 5000);
    year.addEntry(20080305, cash, purchases, 500); // returned to the supplier
    year.addEntry(20081231, goods, year.item("期末商品棚卸高"), 800);
    year.addEntry(20080401, cash, year.item("売上"), 9000);
    // A second purchase item is summed on ⑥ too.
    year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, PASSWORDCHK) VALUES (10, '外注仕入', 1, 0)");
    // Reload so the new purchase item exists before it is used by name.
    year.store.loadCaches();
    year.addEntry(20080601, year.item("外注仕入"), cash, 250);

    const IncomeStatement s = statementFor(year);
    EXPECT_EQ(s.amount(5), 1000);
    EXPECT_EQ(s.amount(6), 4750);
    EXPECT_EQ(s.amount(7), 5750);
    EXPECT_EQ(s.amount(8), 800);
    EXPECT_EQ(s.amount(9), 4950);
    EXPECT_EQ(s.amount(10), 9000 - 4950);
    EXPECT_EQ(s.amount(36), 4050);
    EXPECT_EQ(s.line(6).items.size(), 2u);
}

TEST(IncomeStatement, ItemsWithoutALineOfTheirOwnAreNotLost) {
    YearFixture year;
    const int cash = year.item("現金");
    year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, PASSWORDCHK) VALUES (13, '研修費', 1, 0)");
    year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, sinkokusyo, PASSWORDCHK) VALUES (9, '補助金', 0, 7, 0)");
    year.store.loadCaches();
    year.addEntry(20080201, year.item("研修費"), cash, 3000);
    year.addEntry(20080202, year.item("雑費"), cash, 100);
    year.addEntry(20080203, cash, year.item("補助金"), 40000);
    year.addEntry(20080204, cash, year.item("雑収入"), 60);

    IncomeStatement s = statementFor(year);
    // 3,000 + the miscellaneous 100 = 3,100.
    EXPECT_EQ(s.amount(33), 3100);
    EXPECT_EQ(s.line(33).name, "雑費") << "the line keeps its own item's name";
    EXPECT_EQ(s.amount(3), 40060);
    EXPECT_EQ(s.amount(35), 3100);
    // Items placed there as a fallback are reported in this order.
    EXPECT_EQ(s.itemsOnCatchAllLines(), (std::vector<int>{year.item("補助金"), year.item("研修費")}));

    // Without its own item the catch-all line is named after the first item placed on it.
    year.db().run("DELETE FROM KamokuTable WHERE KamokuName='雑費'");
    year.store.loadCaches();
    s = statementFor(year);
    EXPECT_EQ(s.line(33).name, "研修費");
    EXPECT_EQ(s.line(33).symbol, "ﾚ");
    EXPECT_EQ(s.amount(33), 3000);

    // An expense line no item uses: no name, no symbol, 0.
    year.db().run("DELETE FROM KamokuTable WHERE KamokuName='貸倒金'");
    year.store.loadCaches();
    s = statementFor(year);
    EXPECT_EQ(s.line(14).name, "");
    EXPECT_EQ(s.line(14).symbol, "");
    EXPECT_EQ(s.amount(14), 0);
    const StatementGrid grid(&s);
    // Column 3 of the grid is the amount column, printed as "0" rather than blank.
    EXPECT_EQ(grid.cell(14, 3), "0");
}

TEST(IncomeStatement, ChartSalesEntriesAreLeftOutWholeWhileTheLinkIsOff) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), chart = year.item("治療費売上");
    year.addEntry(20080105, cash, chart, 9000);
    year.addEntry(20080106, sales, chart, 400);
    year.addEntry(20080107, cash, sales, 100);
    setChartLink(year, false);
    EXPECT_EQ(statementFor(year).amount(1), 100);
    setChartLink(year, true);
    EXPECT_EQ(statementFor(year).amount(1), 9100);
}

TEST(IncomeStatement, PeriodsAndMethods) {
    struct Case {
        int period;
        SummaryMethod method;
        DateSpan span;
        const char* caption;
        const char* print;
    };
    // Cumulative spans run from 1 January 2008 to the end of the period's month; single-month
    // spans cover only that month; period 1 is the whole year under either method.
    const Case cases[] = {
        {1, SummaryMethod::Cumulative, {20080101, 20081231}, "収支計算書　2008年 1月～2008年12月", ",2008年 1月～2008年12月"},
        {4, SummaryMethod::Cumulative, {20080101, 20080331}, "収支計算書　累計 2008年 1月～2008年 3月", "累計 ,2008年 1月～2008年 3月"},
        {4, SummaryMethod::SingleMonth, {20080301, 20080331}, "収支計算書　単月 2008年 3月度", "単月 ,2008年 3月度"},
        {14, SummaryMethod::Cumulative, {20080101, 20090131}, "収支計算書　累計 2008年 1月～2009年 1月", "累計 ,2008年 1月～2009年 1月"},
        {15, SummaryMethod::SingleMonth, {20090201, 20090228}, "収支計算書　単月 2009年 2月度", "単月 ,2009年 2月度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const StatementPeriod period = statementPeriod(2008, c.period, c.method);
        EXPECT_EQ(period.span, c.span);
        EXPECT_EQ(statementCaption(period), c.caption);
        EXPECT_EQ(statementPrintText(period), c.print);
    }

    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    year.addEntry(20080110, cash, sales, 1);
    year.addEntry(20080310, cash, sales, 10);
    year.addEntry(20080331, cash, sales, 100);
    year.addEntry(20080401, cash, sales, 1000);
    year.addEntry(20090115, cash, sales, 10000);
    // Sales amounts are powers of ten, so each sum shows which entries fell inside the span.
    auto sales1 = [&](int period, SummaryMethod method) {
        return statementFor(year, statementPeriod(2008, period, method).span).amount(1);
    };
    // January to March: 1 + 10 + 100 = 111; March alone: 10 + 100 = 110.
    EXPECT_EQ(sales1(4, SummaryMethod::Cumulative), 111);
    EXPECT_EQ(sales1(4, SummaryMethod::SingleMonth), 110);
    // January 2008 to January 2009 takes all five entries, 11,111.
    EXPECT_EQ(sales1(14, SummaryMethod::Cumulative), 11111);
    EXPECT_EQ(sales1(14, SummaryMethod::SingleMonth), 10000);
    EXPECT_EQ(sales1(1, SummaryMethod::Cumulative), 1111);
}

TEST(IncomeStatement, AnEmptyPeriodShowsZeroOnEveryLine) {
    YearFixture year;
    const IncomeStatement s = statementFor(year, {20080501, 20080531});
    const StatementGrid grid(&s);
    // No entries in May: every line reads "0", the sums included.
    for (int line = 1; line <= kStatementLines; ++line) EXPECT_EQ(grid.cell(line, 3), "0") << line;
    // Row 0 holds the column headings.
    EXPECT_EQ(grid.cell(0, 3), "金額");
}

// Checks the income statement against the aggregation list on 400 random entries with the link on.
TEST(IncomeStatement, AgreesWithTheAggregationListOnAGeneratedYear) {
    YearFixture year;
    setChartLink(year, true);
    const AccountCache& accounts = year.store.accounts();
    std::vector<int> income, expenses;
    for (const KamokuType& item : accounts.classOf(9).items) income.push_back(item.id);
    // Unnamed expense items have no column in the list, so only named ones get entries and the
    // per-column check can cover all of them.
    for (const KamokuType& item : accounts.classOf(13).items)
        if (!item.name.empty()) expenses.push_back(item.id);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> day(0, 365), amount(1, 50000);
    const int cash = year.item("現金");
    for (int i = 0; i < 400; ++i) {
        const int date = addDays(20080101, day(random));
        // Even i credits an income item, odd i debits an expense, each cycling through its list so
        // every item gets entries.
        if (i % 2 == 0) year.addEntry(date, cash, income[static_cast<size_t>(i / 2) % income.size()], amount(random));
        else year.addEntry(date, expenses[static_cast<size_t>(i / 2) % expenses.size()], cash, amount(random));
    }
    const IncomeStatement s = statementFor(year);
    const AggregationTable incomeList = aggregate(year, 9, 1), expenseList = aggregate(year, 13, 1);
    EXPECT_EQ(incomeList.amount(incomeList.totalsRow(), incomeList.columnCount() - 1), s.amount(4));
    EXPECT_EQ(expenseList.amount(expenseList.totalsRow(), expenseList.columnCount() - 1), s.amount(35));
    for (int c = 1; c + 1 < expenseList.columnCount(); ++c) {
        // Grid column c is columns()[c − 1], because column 0 is the label column; the loop stops
        // before the total column.
        const AggregationColumn& column = expenseList.columns()[static_cast<size_t>(c - 1)];
        EXPECT_EQ(expenseList.amount(expenseList.totalsRow(), c), s.itemTotal(column.itemId)) << column.name;
    }
}

TEST(IncomeStatement, ReadOutsAndGroupJumps) {
    YearFixture year;
    year.addEntry(20080110, year.item("現金"), year.item("売上"), 12345);
    const IncomeStatement s = statementFor(year);
    const StatementGrid grid(&s);
    const auto& groups = incomeStatementGroups();

    // Row 1, column 0 reads its group heading; row 10's heading has a symbol and an amount of its
    // own.
    EXPECT_EQ(statementRowReading(grid, groups, "", 1, 0), " 科目 収入金額");
    EXPECT_EQ(statementRowReading(grid, groups, "", 10, 0), " 科目 差引金額(④-⑨) 記号 ⑩ 金額 12,345");
    EXPECT_EQ(statementRowReading(grid, groups, "", 1, 1), " 科目 売上(収入)金額 記号 ① 金額 12,345");
    // Later columns read from that column onward.
    EXPECT_EQ(statementRowReading(grid, groups, "", 1, 2), " 記号 ① 金額 12,345");
    EXPECT_EQ(statementRowReading(grid, groups, "", 36, 3), " 金額 12,345");

    struct Jump {
        int row;
        bool up;
        int target;
        const char* text;
    };
    // In column 0, up and down jump between group headings at rows 1, 5, 10, 11 and 36; at either
    // end the row stays the same and a prefix is added.
    const Jump jumps[] = {
        {1, false, 5, " 科目 売上原価"},
        {3, false, 5, " 科目 売上原価"},
        {7, false, 10, " 科目 差引金額(④-⑨) 記号 ⑩ 金額 12,345"},
        {10, false, 11, " 科目 経費"},
        {20, false, 36, " 科目 収支合計 記号 ⑲ 金額 12,345"},
        {36, false, 36, "ｼﾀﾊｼ  科目 収支合計 記号 ⑲ 金額 12,345"},
        {36, true, 11, " 科目 経費"},
        {35, true, 10, " 科目 差引金額(④-⑨) 記号 ⑩ 金額 12,345"},
        {10, true, 5, " 科目 売上原価"},
        {9, true, 1, " 科目 収入金額"},
        {4, true, 4, "ｳｴﾊｼ  科目 収入金額"},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(std::to_string(j.row) + (j.up ? " up" : " down"));
        const GridReading reading = statementUpDown(grid, groups, j.row, 0, j.up);
        EXPECT_EQ(reading.row, j.target);
        EXPECT_EQ(reading.column, 0);
        EXPECT_EQ(reading.text, j.text);
    }
    // Outside column 0 one line at a time.
    EXPECT_EQ(statementUpDown(grid, groups, 4, 1, false).row, 5);
    EXPECT_EQ(statementUpDown(grid, groups, 1, 3, true).text, "ｳｴﾊｼ  金額 12,345");
    EXPECT_EQ(statementUpDown(grid, groups, 36, 2, false).text, "ｼﾀﾊｼ  記号 ⑲ 金額 12,345");
    EXPECT_EQ(statementUpDown(grid, groups, 12, 1, false).text, " 科目 減価償却費 記号 ⑬ 金額 0");

    EXPECT_EQ(statementLeftRight(grid, groups, 1, 0, true).text, "ﾋﾀﾞﾘﾊｼ 科目 収入金額");
    EXPECT_EQ(statementLeftRight(grid, groups, 1, 0, false).text, "科目 売上(収入)金額");
    EXPECT_EQ(statementLeftRight(grid, groups, 1, 1, false).text, "記号 ①");
    EXPECT_EQ(statementLeftRight(grid, groups, 1, 3, false).text, "ﾐｷﾞﾊｼ 金額 12,345");
    // A label over columns 0–1 skips the name column.
    const GridReading past = statementLeftRight(grid, groups, 10, 0, false);
    EXPECT_EQ(past.column, 2);
    EXPECT_EQ(past.text, "記号 ⑩");
    EXPECT_EQ(statementLeftRight(grid, groups, 36, 2, true).column, 0);
    EXPECT_EQ(statementLeftRight(grid, groups, 10, 1, true).column, 0);
    EXPECT_EQ(statementLeftRight(grid, groups, 10, 1, false).column, 2);
}

} // namespace
} // namespace tobira
