// The income and expenditure statement (収支計算書): the numbered lines of the white-form income
// statement, filled from the movements of the items of classes 9 to 13 over a span of dates.
//
// The settlement statement is built on the same computation, so that both show the same lines:
//   const DateSpan year = reportPeriodSpan(store.period().year(), kYearPeriod);
//   IncomeStatement s = computeIncomeStatement(store.db(), store.accounts(), year,
//                                              store.excludedItem());
// gives lines ① to ⑲ for the year, each item's movement (itemTotal) for the rent detail and the
// year totals, and the items that had to be placed on a catch-all line.
//
// Which line an item feeds (statementLineOf):
//   class 9  (income)            its `sinkokusyo` 1, 2 or 3 (①–③); any other value: ③ その他収入
//   class 10 (purchases)         ⑥, whatever its `sinkokusyo`
//   class 11 (opening inventory) ⑤
//   class 12 (closing inventory) ⑧
//   class 13 (expenses)          its `sinkokusyo` 11–33 (⑪–⑯, ｲ–ﾚ); any other value: ﾚ (line 33)
//   other classes                no line
// A line shows the sum of every item that feeds it. An item's movement follows its own debit-side
// flag: debits minus credits for a debit-side item, credits minus debits otherwise (as the
// aggregation list counts it). While the chart link is off, entries that involve the chart-sales
// item are left out whole.
//
// Derived lines: ④ = ①+②+③, ⑦ = ⑤+⑥, ⑨ = ⑦−⑧, ⑩ = ④−⑨, ⑰ (line 34) = ｲ…ﾚ (lines 17–33),
// ⑱ (line 35) = ⑪…ﾚ (lines 11–33), ⑲ (line 36) = ⑩−⑱.
#pragma once

#include "reports/report_periods.h"
#include "store/account_cache.h"
#include "store/sqlite.h"
#include "ui/grid_reading.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr int kStatementLines = 36;
inline constexpr int kFirstExpenseLine = 11;
inline constexpr int kLastExpenseLine = 33;
// Where expense items without a line of their own are counted (ﾚ, 雑費 in the shipped chart),
// and income items without one (③ その他収入).
inline constexpr int kExpenseCatchAllLine = 33;
inline constexpr int kIncomeCatchAllLine = 3;

inline constexpr std::string_view kStatementGridStore = "syusikeisan";
inline constexpr std::string_view kStatementGridKeys = "bun,kamoku,kigou,kingaku";

namespace statement_words {
inline constexpr std::string_view WindowTitle = "期間月別収支計算表";
inline constexpr std::string_view CaptionStart = "収支計算書　";
inline constexpr std::string_view PrintKind = "収支計算書";
inline constexpr std::string_view Cumulative = "累計 ";
inline constexpr std::string_view SingleMonth = "単月 ";
inline constexpr std::string_view ItemHeader = "科目";
inline constexpr std::string_view SymbolHeader = "記号";
inline constexpr std::string_view AmountHeader = "金額";
} // namespace statement_words

struct StatementLine {
    std::string group;  // column 0; on lines 10 and 36 the label over columns 0–1
    std::string name;   // column 1
    std::string symbol; // column 2
    bool computed = false;
    // The items that feed the line, in cache order.
    std::vector<int> items;
    std::int64_t amount = 0;
};

class IncomeStatement {
public:
    // Lines 1–36.
    const StatementLine& line(int n) const { return lines_.at(static_cast<size_t>(n)); }
    std::int64_t amount(int n) const { return line(n).amount; }
    // The movement of an item of class 9 or above over the span; 0 for any other id.
    std::int64_t itemTotal(int itemId) const;
    const std::map<int, std::int64_t>& itemTotals() const { return itemTotals_; }
    // Items of classes 9 and 13 whose `sinkokusyo` names no line, counted on the catch-all line.
    const std::vector<int>& itemsOnCatchAllLines() const { return catchAll_; }

private:
    friend IncomeStatement buildIncomeStatement(const AccountCache& accounts,
                                                const std::map<int, std::int64_t>& itemTotals);
    std::array<StatementLine, kStatementLines + 1> lines_{};
    std::map<int, std::int64_t> itemTotals_;
    std::vector<int> catchAll_;
};

// The line an item feeds (see above); 0 for an item of no statement class.
int statementLineOf(const KamokuType& item);

// Each item's movement over the span, for the items of classes 9 and above.
std::map<int, std::int64_t> itemMovements(Connection& db, const AccountCache& accounts,
                                          const DateSpan& span, int excludedItem);
// The lines from the items' movements.
IncomeStatement buildIncomeStatement(const AccountCache& accounts,
                                     const std::map<int, std::int64_t>& itemTotals);
IncomeStatement computeIncomeStatement(Connection& db, const AccountCache& accounts,
                                       const DateSpan& span, int excludedItem);

// How a month period is summed: from the start of the year, or the month alone.
enum class SummaryMethod { Cumulative = 1, SingleMonth = 2 };

struct StatementPeriod {
    DateSpan span;
    std::string prefix; // "", "累計 " or "単月 "
    std::string text;   // "2008年 1月～2008年 3月" or "2008年 3月度"
};
StatementPeriod statementPeriod(int dataYear, int period, SummaryMethod method);
// "収支計算書　" + prefix + period text.
std::string statementCaption(const StatementPeriod& period);
// The text the printout is headed with: prefix + "," + period text.
std::string statementPrintText(const StatementPeriod& period);

// The statement as a grid: row 0 the headers, rows 1–36 the lines; columns group, line name,
// symbol, amount. Every amount shows, "0" included.
class StatementGrid : public GridText {
public:
    explicit StatementGrid(const IncomeStatement* statement = nullptr) : statement_(statement) {}
    void setStatement(const IncomeStatement* statement) { statement_ = statement; }
    int rowCount() const override { return kStatementLines + 1; }
    int columnCount() const override { return 4; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

private:
    const IncomeStatement* statement_;
};

// The groups of a statement grid's column 0, in row order. A label that spans the name column
// (lines ⑩ and ⑲) makes a group of one line.
struct LineGroup {
    int first = 0;
    int last = 0;
    bool labelSpansName = false;
};
// 収入金額 1–4, 売上原価 5–9, ⑩, 経費 11–35, ⑲.
const std::vector<LineGroup>& incomeStatementGroups();

// Readings of a statement grid (column 2 the symbol, column 3 the amount), shared with the
// settlement statement, which passes its own groups:
// - column 0: " 科目 " + group, and for a spanning label " 記号 " + symbol + " 金額 " + amount;
// - columns 1–3: from the column on, " 記号 " + symbol, otherwise " " + header + " " + cell.
std::string statementRowReading(const GridText& grid, const std::vector<LineGroup>& groups,
                                std::string_view prefix, int row, int column);
// Up/Down: one line in columns 1–3; in column 0 from group to group (to the group's first line).
GridReading statementUpDown(const GridText& grid, const std::vector<LineGroup>& groups, int row,
                            int column, bool up);
// Left/Right: header and cell ("記号 " + symbol); a spanning label skips the name column.
GridReading statementLeftRight(const GridText& grid, const std::vector<LineGroup>& groups, int row,
                               int column, bool left);

} // namespace tobira
