// The aggregation list (集計一覧表): for one account class, what moved on each of its items per
// month of the year or per day of one month, with row and column totals, and what is spoken of it.
#pragma once

#include "store/account_cache.h"
#include "store/sqlite.h"
#include "ui/grid_reading.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace aggregation_words {
inline constexpr std::string_view Total = "合計";
inline constexpr std::string_view MonthTotal = "月合計";
inline constexpr std::string_view DayTotal = "日合計";
inline constexpr std::string_view NoColumns = "データがありません";
inline constexpr std::string_view NoData = "データがありませんでした";
inline constexpr std::string_view YearPrint = "種別集計年間";
inline constexpr std::string_view MonthPrint = "種別集計月別";
} // namespace aggregation_words

// Where the column widths are kept: the label column and the width all amount columns share.
inline constexpr std::string_view kAggregationGridStore = "Syukei1";
inline constexpr std::string_view kAggregationGridKeys = "hi,kingaku";

// One item column: the item and its amount per row of the period.
struct AggregationColumn {
    int itemId = 0;
    std::string name;
    bool debitSide = false;
    std::vector<std::int64_t> amounts;
};

struct AggregationRequest {
    int classNumber = 0;
    int dataYear = 0;
    int period = 1; // 1 the year, 2–15 a month (report_periods.h)
    // Entries involving this item are left out and it gets no column (0: none).
    int excludedItem = 0;
};

// The grid as shown and read: row 0 the headers, rows 1…n the months or days, row n + 1 the
// totals; column 0 the row labels, one column per item, then "合計" when there is an item.
class AggregationTable : public GridText {
public:
    AggregationTable() = default;
    AggregationTable(bool yearView, int rows, std::vector<AggregationColumn> columns, bool hasData);

    int rowCount() const override { return rows_ + 2; }
    int columnCount() const override;
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

    bool yearView() const { return yearView_; }
    // Months or days; the totals row follows them.
    int periodRows() const { return rows_; }
    int totalsRow() const { return rows_ + 1; }
    bool hasItemColumns() const { return !columns_.empty(); }
    // Whether any entry of the class lies in the period.
    bool hasData() const { return hasData_; }
    const std::vector<AggregationColumn>& columns() const { return columns_; }
    // Amount of a grid cell (row 1…n + 1, column 1…): item columns, then the row totals.
    std::int64_t amount(int row, int column) const;
    bool isAmountColumn(int column) const { return column >= 1 && column < columnCount(); }

private:
    bool yearView_ = true;
    int rows_ = 0;
    std::vector<AggregationColumn> columns_;
    bool hasData_ = false;
};

// Reads the entries of the period and fills one column per named item of the class, in cache
// order. Each entry counts on every item of the class it names, debits as + on a debit-side item
// and − on a credit-side one, credits the other way round.
AggregationTable computeAggregation(Connection& db, const AccountCache& accounts,
                                    const AggregationRequest& request);

// "2008年 1月～2008年12月" for the year; "2008年 3月度 2008年 3月 1日～2008年 3月31日" for a month.
std::string aggregationPeriodText(int dataYear, int period);
// The caption without the product title: title + " 年間 " + period text, or title + " " + period
// text. The window adds " - " + product title; announcements use it as it is.
std::string aggregationCaption(std::string_view title, int dataYear, int period);
// The kind of printout the period makes ("種別集計年間" or "種別集計月別").
std::string aggregationPrintKind(int period);

// The row from a column on: the row label and a blank, then header, blank, amount and blank for
// every amount cell that is not empty; "データがありません" when the class has no item column.
std::string aggregationRowReading(const AggregationTable& table, std::string_view prefix, int row,
                                  int column);
// Up/Down: a step with its edge word, then the row from the cursor column.
GridReading aggregationUpDown(const AggregationTable& table, int row, int column, bool up);
// Left/Right: the header and the cell (the label alone in column 0), after the edge word.
GridReading aggregationLeftRight(const AggregationTable& table, int row, int column, bool left);

} // namespace tobira
