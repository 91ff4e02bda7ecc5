/*
 * Builds the aggregation grid and its spoken readings. computeAggregation turns per-pair entry
 * sums into one amount vector per named item of a class, and AggregationTable serves those vectors
 * as grid text. Rows and columns are grid coordinates: row 0 and column 0 are labels, rows 1…n are
 * the period, row n + 1 is the totals, and column columns_.size() + 1 is the row total. The
 * caption and reading functions reach the table only through header, cell and columnCount, so they
 * follow whatever shape it reports.
 */
#include "reports/aggregation_list.h"

#include "foundation/dates.h"
#include "foundation/text.h"
#include "reports/entry_sums.h"
#include "reports/report_periods.h"

#include <algorithm>
#include <unordered_map>

namespace tobira {

AggregationTable::AggregationTable(bool yearView, int rows, std::vector<AggregationColumn> columns,
                                   bool hasData)
    : yearView_(yearView), rows_(rows), columns_(std::move(columns)), hasData_(hasData) {}

int AggregationTable::columnCount() const {
    // With no item column only the label column exists; otherwise there is a label column, one
    // column per item and a total column, so three items give 5.
    return columns_.empty() ? 1 : static_cast<int>(columns_.size()) + 2;
}

std::string AggregationTable::header(int column) const {
    // Column 0 has no header here, and any column outside the grid gives an empty string.
    if (column <= 0 || column >= columnCount()) return {};
    // Column is already below columnCount, so any column past the items is the total column.
    if (column > static_cast<int>(columns_.size())) return std::string(aggregation_words::Total);
    return columns_[static_cast<size_t>(column - 1)].name;
}

std::int64_t AggregationTable::amount(int row, int column) const {
    // Rows outside 1…totalsRow and the label column read as 0 instead of indexing out of range.
    if (row < 1 || row > totalsRow() || !isAmountColumn(column)) return 0;
    auto columnAmount = [&](const AggregationColumn& c) {
        // A period row reads its stored amount. The totals row sums the whole vector, so rows
        // holding 5, −2 and 0 give 3.
        if (row <= rows_) return c.amounts[static_cast<size_t>(row - 1)];
        std::int64_t total = 0;
        for (std::int64_t a : c.amounts) total += a;
        return total;
    };
    if (column <= static_cast<int>(columns_.size()))
        return columnAmount(columns_[static_cast<size_t>(column - 1)]);
    // The total column adds each item's amount for the row, so in the totals row it gives the
    // grand total of all items.
    std::int64_t total = 0;
    for (const AggregationColumn& c : columns_) total += columnAmount(c);
    return total;
}

std::string AggregationTable::cell(int row, int column) const {
    if (row < 1 || row > totalsRow()) return {};
    if (column == 0) {
        if (row == totalsRow())
            return std::string(yearView_ ? aggregation_words::MonthTotal : aggregation_words::DayTotal);
        return std::to_string(row) + (yearView_ ? "月" : "日");
    }
    // The second argument to formatAmount is false here, while the income statement grid passes
    // true.
    return isAmountColumn(column) ? formatAmount(amount(row, column), false) : std::string();
}

AggregationTable computeAggregation(Connection& db, const AccountCache& accounts,
                                    const AggregationRequest& request) {
    // kYearPeriod gives one row per month. Any other period gives one row per day of the month
    // span.from falls in, for example 29 for February 2008.
    const bool yearView = request.period == kYearPeriod;
    const DateSpan span = reportPeriodSpan(request.dataYear, request.period);
    const int rows = yearView ? 12 : daysInMonth(yearOf(span.from), monthOf(span.from));

    std::vector<AggregationColumn> columns;
    // Item id → its column (or -1 for an item of the class without one).
    std::unordered_map<int, int> columnOf;
    // Columns follow the cache order of the class items. An unnamed or excluded item still gets a
    // map entry (−1), so its entries set hasData without filling a column.
    for (const KamokuType& item : accounts.classOf(request.classNumber).items) {
        if (item.name.empty() || item.id == request.excludedItem) {
            columnOf[item.id] = -1;
            continue;
        }
        columnOf[item.id] = static_cast<int>(columns.size());
        columns.push_back({item.id, item.name, item.debitSide,
                           std::vector<std::int64_t>(static_cast<size_t>(rows), 0)});
    }

    bool hasData = false;
    const SumGrouping grouping = yearView ? SumGrouping::Month : SumGrouping::Day;
    for (const PairSum& sum : entrySums(db, span.from, span.to, grouping)) {
        if (request.excludedItem != 0 &&
            (sum.debitItem == request.excludedItem || sum.creditItem == request.excludedItem))
            continue;
        // slot is yyyymm or yyyymmdd, so its last two digits are the row: 200803 gives row 3 and
        // 20080315 gives row 15. Anything outside 1…rows is dropped.
        const int row = sum.slot % 100;
        if (row < 1 || row > rows) continue;
        // An entry between two items of the class counts on both.
        for (const bool debit : {true, false}) {
            const auto found = columnOf.find(debit ? sum.debitItem : sum.creditItem);
            if (found == columnOf.end()) continue;
            // hasData becomes true for any entry that touches an item of the class, even an item
            // without a column.
            hasData = true;
            if (found->second < 0) continue;
            AggregationColumn& column = columns[static_cast<size_t>(found->second)];
            // An amount adds when it falls on the item's own side and subtracts otherwise, so a
            // 500 credit to a debit-side item gives −500.
            const bool grows = debit == column.debitSide;
            column.amounts[static_cast<size_t>(row - 1)] += grows ? sum.amount : -sum.amount;
        }
    }
    return AggregationTable(yearView, rows, std::move(columns), hasData);
}

std::string aggregationPeriodText(int dataYear, int period) {
    const DateSpan span = reportPeriodSpan(dataYear, period);
    // The year reads as its first and last month. A month reads as its month with a suffix, then
    // its first and last day.
    if (period == kYearPeriod)
        return formatDate(span.from, date_form::YearMonth) + "～" +
               formatDate(span.to, date_form::YearMonth);
    return formatDate(span.from, date_form::YearMonth) + "度 " +
           formatDate(span.from, date_form::YearMonthDay) + "～" +
           formatDate(span.to, date_form::YearMonthDay);
}

std::string aggregationCaption(std::string_view title, int dataYear, int period) {
    return std::string(title) + (period == kYearPeriod ? " 年間 " : " ") +
           aggregationPeriodText(dataYear, period);
}

std::string aggregationPrintKind(int period) {
    return std::string(period == kYearPeriod ? aggregation_words::YearPrint
                                             : aggregation_words::MonthPrint);
}

std::string aggregationRowReading(const AggregationTable& table, std::string_view prefix, int row,
                                  int column) {
    // With no item column the reading is the prefix plus the no-columns word, whatever row or
    // column is given.
    if (!table.hasItemColumns()) return std::string(prefix) + std::string(aggregation_words::NoColumns);
    std::string text = std::string(prefix) + table.cell(row, 0) + " ";
    // Reading starts at the cursor column but never before column 1, so the label column reads the
    // whole row. Empty cells are skipped.
    for (int c = std::max(column, 1); c < table.columnCount(); ++c) {
        const std::string value = table.cell(row, c);
        if (!value.empty()) text += table.header(c) + " " + value + " ";
    }
    return text;
}

GridReading aggregationUpDown(const AggregationTable& table, int row, int column, bool up) {
    // Steps between row 1 and the totals row. The edge text stepWithin returns becomes the prefix
    // of the row reading.
    const EdgeStep step = stepWithin(row, 1, table.totalsRow(), up, kTopEdge, kBottomEdge);
    return {step.target, column, aggregationRowReading(table, step.edge, step.target, column)};
}

GridReading aggregationLeftRight(const AggregationTable& table, int row, int column, bool left) {
    const EdgeStep step = stepWithin(column, 0, table.columnCount() - 1, left, kLeftEdge, kRightEdge);
    std::string text(step.edge);
    // The label column reads its cell alone; other columns read their header, then the cell.
    if (step.target == 0) text += table.cell(row, 0);
    else text += table.header(step.target) + " " + table.cell(row, step.target);
    return {row, step.target, text};
}

} // namespace tobira
