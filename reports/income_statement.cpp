/*
 * Builds the income statement and serves it as grid text with grouped keyboard readings.
 * itemMovements collects each statement item's net movement over a span. buildIncomeStatement
 * places every item on a fixed line through statementLineOf and derives the computed lines last.
 * Income and expense items without a valid line of their own go to catch-all lines. The readings
 * use incomeStatementGroups: in column 0, Up and Down jump from group to group, and in groups
 * whose label spans the name column, Left and Right skip that column.
 */
#include "reports/income_statement.h"

#include "foundation/dates.h"
#include "foundation/text.h"
#include "reports/entry_sums.h"

#include <algorithm>

namespace tobira {

namespace {

constexpr int kIncomeClass = 9;
constexpr int kPurchaseClass = 10;
constexpr int kOpeningInventoryClass = 11;
constexpr int kClosingInventoryClass = 12;
constexpr int kExpenseClass = 13;

constexpr std::string_view kIncomeNames = "売上(収入)金額,家事消費,その他収入,計(①+②+③)";
constexpr std::string_view kCostNames = "期首棚卸高,仕入金額,小計(⑤+⑥),期末棚卸高,差引原価(⑦-⑧)";
constexpr std::string_view kIncomeSymbols = "①,②,③,④";
constexpr std::string_view kCostSymbols = "⑤,⑥,⑦,⑧,⑨";
constexpr std::string_view kExpenseSymbols =
    "⑪,⑫,⑬,⑭,⑮,⑯,ｲ,ﾛ,ﾊ,ﾆ,ﾎ,ﾍ,ﾄ,ﾁ,ﾘ,ﾇ,ﾙ,ｦ,ﾜ,ｶ,ﾖ,ﾀ,ﾚ,⑰";

constexpr std::string_view kIncomeGroup = "収入金額";
constexpr std::string_view kCostGroup = "売上原価";
constexpr std::string_view kDifferenceLabel = "差引金額(④-⑨)";
constexpr std::string_view kExpenseGroup = "経費";
constexpr std::string_view kBalanceLabel = "収支合計";

bool isExpenseLine(int line) { return line >= kFirstExpenseLine && line <= kLastExpenseLine; }

// Lines, names, symbols and groups before any item is placed.
std::array<StatementLine, kStatementLines + 1> layout() {
    // Index 0 stays empty, so line numbers index the array directly.
    std::array<StatementLine, kStatementLines + 1> lines{};
    for (int n = 1; n <= 4; ++n) {
        lines[n].group = kIncomeGroup;
        lines[n].name = item(kIncomeNames, n);
        lines[n].symbol = item(kIncomeSymbols, n);
    }
    for (int n = 5; n <= 9; ++n) {
        lines[n].group = kCostGroup;
        lines[n].name = item(kCostNames, n - 4);
        lines[n].symbol = item(kCostSymbols, n - 4);
    }
    lines[10].group = kDifferenceLabel;
    lines[10].name = kDifferenceLabel;
    lines[10].symbol = "⑩";
    for (int n = kFirstExpenseLine; n <= 35; ++n) lines[n].group = kExpenseGroup;
    lines[34].name = "小計(ｲ～ﾚ迄の計)";
    lines[34].symbol = "⑰";
    lines[35].name = "経費計(⑪～⑯迄の計+⑰)";
    lines[35].symbol = "⑱";
    lines[36].group = kBalanceLabel;
    lines[36].name = kBalanceLabel;
    lines[36].symbol = "⑲";
    // Computed lines get their amounts only from the sums at the end of buildIncomeStatement.
    for (int n : {4, 7, 9, 10, 34, 35, 36}) lines[n].computed = true;
    return lines;
}

} // namespace

int statementLineOf(const KamokuType& item) {
    switch (item.classNumber) {
    case kIncomeClass:
        return item.statementLine >= 1 && item.statementLine <= 3 ? item.statementLine
                                                                  : kIncomeCatchAllLine;
    // The purchase and inventory classes map to fixed cost lines, whatever the item's own line.
    case kPurchaseClass: return 6;
    case kOpeningInventoryClass: return 5;
    case kClosingInventoryClass: return 8;
    case kExpenseClass:
        return isExpenseLine(item.statementLine) ? item.statementLine : kExpenseCatchAllLine;
    // Items of other classes are on no line (0).
    default: return 0;
    }
}

std::int64_t IncomeStatement::itemTotal(int itemId) const {
    const auto found = itemTotals_.find(itemId);
    return found == itemTotals_.end() ? 0 : found->second;
}

std::map<int, std::int64_t> itemMovements(Connection& db, const AccountCache& accounts,
                                          const DateSpan& span, int excludedItem) {
    std::map<int, const KamokuType*> statementItems;
    for (int number = kIncomeClass; number <= kClassCount; ++number)
        for (const KamokuType& item : accounts.classOf(number).items) statementItems[item.id] = &item;
    std::map<int, std::int64_t> totals;
    // Month grouping lets whole months come from the stored monthly totals.
    for (const PairSum& sum : entrySums(db, span.from, span.to, SumGrouping::Month)) {
        if (excludedItem != 0 && (sum.debitItem == excludedItem || sum.creditItem == excludedItem))
            continue;
        for (const bool debit : {true, false}) {
            const auto found = statementItems.find(debit ? sum.debitItem : sum.creditItem);
            if (found == statementItems.end()) continue;
            // An entry between two statement items counts on both, with the same side rule as the
            // aggregation list: it adds on the item's own side and subtracts otherwise.
            const bool grows = debit == found->second->debitSide;
            totals[found->first] += grows ? sum.amount : -sum.amount;
        }
    }
    return totals;
}

IncomeStatement buildIncomeStatement(const AccountCache& accounts,
                                     const std::map<int, std::int64_t>& itemTotals) {
    IncomeStatement statement;
    auto& lines = statement.lines_;
    lines = layout();
    statement.itemTotals_ = itemTotals;
    auto totalOf = [&](int id) {
        const auto found = itemTotals.find(id);
        return found == itemTotals.end() ? std::int64_t{0} : found->second;
    };
    auto place = [&](const KamokuType& item, int line) {
        StatementLine& target = lines[static_cast<size_t>(line)];
        // An expense line is named after the first item that feeds it.
        if (isExpenseLine(line) && target.items.empty()) {
            target.name = item.name;
            target.symbol = tobira::item(kExpenseSymbols, line - 10);
        }
        target.items.push_back(item.id);
        // Items without a movement add 0.
        target.amount += totalOf(item.id);
    };
    for (int number = kIncomeClass; number <= kExpenseClass; ++number) {
        // Items with a line of their own first, so the catch-all line keeps its own item's name.
        std::vector<const KamokuType*> catchAll;
        for (const KamokuType& item : accounts.classOf(number).items) {
            const int line = statementLineOf(item);
            // Income and expense items stand on their own line only when statementLineOf kept
            // their statementLine; items of other classes always do.
            const bool ownLine = (number == kIncomeClass && line == item.statementLine) ||
                                 (number == kExpenseClass && line == item.statementLine) ||
                                 (number != kIncomeClass && number != kExpenseClass);
            if (ownLine) place(item, line);
            else catchAll.push_back(&item);
        }
        for (const KamokuType* item : catchAll) {
            // Catch-all items are placed after the rest of their class and are recorded in
            // catchAll_.
            place(*item, statementLineOf(*item));
            statement.catchAll_.push_back(item->id);
        }
    }

    auto amount = [&](int n) -> std::int64_t& { return lines[static_cast<size_t>(n)].amount; };
    amount(4) = amount(1) + amount(2) + amount(3);
    amount(7) = amount(5) + amount(6);
    amount(9) = amount(7) - amount(8);
    amount(10) = amount(4) - amount(9);
    amount(34) = 0;
    for (int n = 17; n <= kLastExpenseLine; ++n) amount(34) += amount(n);
    amount(35) = 0;
    for (int n = kFirstExpenseLine; n <= kLastExpenseLine; ++n) amount(35) += amount(n);
    // The balance is the difference minus all expenses, so 750 − 300 gives 450.
    amount(36) = amount(10) - amount(35);
    return statement;
}

IncomeStatement computeIncomeStatement(Connection& db, const AccountCache& accounts,
                                       const DateSpan& span, int excludedItem) {
    return buildIncomeStatement(accounts, itemMovements(db, accounts, span, excludedItem));
}

StatementPeriod statementPeriod(int dataYear, int period, SummaryMethod method) {
    const DateSpan year = reportPeriodSpan(dataYear, kYearPeriod);
    auto yearMonth = [](int date) { return formatDate(date, date_form::YearMonth); };
    // The year uses the whole year span and has no prefix.
    if (period == kYearPeriod) return {year, "", yearMonth(year.from) + "～" + yearMonth(year.to)};
    const DateSpan month = reportPeriodSpan(dataYear, period);
    // Cumulative runs from the start of the year to the end of the month; otherwise the span is
    // the month alone.
    if (method == SummaryMethod::Cumulative)
        return {{year.from, month.to}, std::string(statement_words::Cumulative),
                yearMonth(year.from) + "～" + yearMonth(month.to)};
    return {month, std::string(statement_words::SingleMonth), yearMonth(month.from) + "度"};
}

std::string statementCaption(const StatementPeriod& period) {
    return std::string(statement_words::CaptionStart) + period.prefix + period.text;
}

std::string statementPrintText(const StatementPeriod& period) { return period.prefix + "," + period.text; }

std::string StatementGrid::header(int column) const {
    switch (column) {
    case 0:
    case 1: return std::string(statement_words::ItemHeader);
    case 2: return std::string(statement_words::SymbolHeader);
    case 3: return std::string(statement_words::AmountHeader);
    default: return {};
    }
}

std::string StatementGrid::cell(int row, int column) const {
    // Rows outside the statement lines read as headers, so row 0 gives the header texts.
    if (row < 1 || row > kStatementLines) return header(column);
    // Without a statement every line reads as empty.
    if (statement_ == nullptr) return {};
    const StatementLine& line = statement_->line(row);
    switch (column) {
    case 0: return line.group;
    case 1: return line.name;
    case 2: return line.symbol;
    case 3: return formatAmount(line.amount, true);
    default: return {};
    }
}

const std::vector<LineGroup>& incomeStatementGroups() {
    static const std::vector<LineGroup> groups{
        {1, 4, false}, {5, 9, false}, {10, 10, true}, {11, 35, false}, {36, 36, true}};
    return groups;
}

namespace {

// The group holding the row; the first group for a row before all.
size_t groupIndex(const std::vector<LineGroup>& groups, int row) {
    for (size_t g = 0; g < groups.size(); ++g)
        if (row >= groups[g].first && row <= groups[g].last) return g;
    // A row in no group falls back to the first group.
    return 0;
}

bool spansName(const std::vector<LineGroup>& groups, int row) {
    return groups[groupIndex(groups, row)].labelSpansName;
}

std::string symbolReading(const GridText& grid, int row) {
    return std::string(statement_words::SymbolHeader) + " " + grid.cell(row, 2);
}

} // namespace

std::string statementRowReading(const GridText& grid, const std::vector<LineGroup>& groups,
                                std::string_view prefix, int row, int column) {
    std::string text(prefix);
    if (column == 0) {
        // Column 0 reads the group label. A spanning group also reads its symbol and amount,
        // because its name column is never visited on its own.
        text += concat({" ", grid.header(0), " ", grid.cell(row, 0)});
        if (spansName(groups, row))
            text += concat({" ", symbolReading(grid, row), " ", grid.header(3), " ", grid.cell(row, 3)});
        return text;
    }
    // Every column from the cursor column on is read; column 2 reads as the symbol header and the
    // symbol.
    for (int c = column; c < grid.columnCount(); ++c)
        text += c == 2 ? concat({" ", symbolReading(grid, row)})
                       : concat({" ", grid.header(c), " ", grid.cell(row, c)});
    return text;
}

GridReading statementUpDown(const GridText& grid, const std::vector<LineGroup>& groups, int row,
                            int column, bool up) {
    const int lastRow = grid.rowCount() - 1;
    std::string_view edge;
    int target = row;
    if (column == 0) {
        // In column 0 the step goes to the first row of the neighbouring group. At the first or
        // last group the row stays and the edge word is read.
        const size_t g = groupIndex(groups, row);
        if (up && g == 0) edge = kTopEdge;
        else if (!up && g + 1 >= groups.size()) edge = kBottomEdge;
        else target = groups[up ? g - 1 : g + 1].first;
    } else {
        const EdgeStep step = stepWithin(row, 1, lastRow, up, kTopEdge, kBottomEdge);
        target = step.target;
        edge = step.edge;
    }
    // A group jump may end on a row a narrower grid lacks; stay inside.
    target = std::clamp(target, 1, lastRow);
    return {target, column, statementRowReading(grid, groups, edge, target, column)};
}

GridReading statementLeftRight(const GridText& grid, const std::vector<LineGroup>& groups, int row,
                               int column, bool left) {
    std::vector<int> columns{0, 1, 2, 3};
    // A spanning group skips the name column, so Left and Right move among columns 0, 2 and 3.
    if (spansName(groups, row)) columns = {0, 2, 3};
    // The cursor may stand in the name column of a spanning label after Up/Down.
    auto at = std::lower_bound(columns.begin(), columns.end(), column);
    int position = static_cast<int>(at - columns.begin());
    // For a column that is not in the list, position is set so the step lands on the neighbour in
    // the direction moved. Column 1 in {0, 2, 3} gives index 1: Left steps from 1 to 0 (column 0),
    // and Right from 0 to 1 (column 2).
    if (at == columns.end() || *at != column) position = left ? position : position - 1;
    const EdgeStep step = stepWithin(position, 0, static_cast<int>(columns.size()) - 1, left,
                                     kLeftEdge, kRightEdge);
    const int last = static_cast<int>(columns.size()) - 1;
    const int target = columns[static_cast<size_t>(std::clamp(step.target, 0, last))];
    std::string text(step.edge);
    // Column 2 reads as the symbol header and the symbol; other columns read their header, then
    // the cell.
    text += target == 2 ? symbolReading(grid, row) : grid.header(target) + " " + grid.cell(row, target);
    return {row, target, text};
}

} // namespace tobira
