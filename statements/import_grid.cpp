/*
 * Presents an import plan as a GridText so the grid reading code can speak it like any other grid.
 * Row 0 is the headers and row n is the plan's line n - 1. The grid keeps references to the plan
 * and the account cache, which must outlive it. stateWords fills the State column and tickedCount
 * counts the lines marked for import.
 */
#include "statements/import_grid.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <algorithm>

namespace tobira {

std::string_view stateWords(const PlannedLine& line) {
    // Duplicate wins over outside-year, and both win over a missing counter item.
    if (line.state == LineState::Duplicate) return bank_statement_words::Duplicate;
    if (line.state == LineState::OutsideYear) return bank_statement_words::OutsideYear;
    if (line.counterItem == 0) return bank_statement_words::NoItem;
    return {};
}

int tickedCount(const ImportPlan& plan) {
    return static_cast<int>(std::count_if(plan.lines.begin(), plan.lines.end(),
                                          [](const PlannedLine& l) { return l.ticked; }));
}

std::string ImportGrid::header(int column) const {
    switch (column) {
    case Tick: return "取込";
    case Date: return "日付";
    case Description: return "摘要";
    case In: return "入金";
    case Out: return "出金";
    case Counter: return "相手科目";
    case State: return "状態";
    default: return {};
    }
}

std::string ImportGrid::cell(int row, int column) const {
    if (row == 0) return header(column);
    // Negative rows and rows past the plan read empty.
    if (row < 1 || row > static_cast<int>(plan_.lines.size())) return {};
    const PlannedLine& line = plan_.lines[static_cast<size_t>(row - 1)];
    switch (column) {
    // An unticked line has empty text, which spokenCell reads as unchecked.
    case Tick: return line.ticked ? std::string(kCheckMark) : std::string();
    case Date: return formatDate(line.line.date, date_form::YearMonthDay);
    case Description: return line.line.description;
    case In: return formatAmount(line.line.in, false);
    case Out: return formatAmount(line.line.out, false);
    case Counter: {
        // Item 0, or a number the cache does not know, shows an empty name.
        const KamokuType* item = accounts_.findItem(line.counterItem);
        return item ? item->name : std::string();
    }
    case State: return std::string(stateWords(line));
    default: return {};
    }
}

} // namespace tobira
