#include "printing/printout.h"

#include "foundation/text.h"
#include "printing/form_printout.h"
#include "printing/table_printouts.h"

namespace tobira {

std::unique_ptr<Printout> makePrintout(const PrintRequest& request, const PrintContext& context) {
    const std::string& kind = request.kind;
    if (kind == print_kinds::Settlement) return makeFormPrintout(request, context);
    TablePrintData data = tablePrintData(request, context);
    if (kind == print_kinds::Ledger || kind == print_kinds::ExpenseLedger)
        return std::make_unique<LedgerPrintout>(std::move(data));
    if (kind == print_kinds::YearAggregation) return std::make_unique<YearAggregationPrintout>(std::move(data));
    if (kind == print_kinds::MonthAggregation) return std::make_unique<MonthAggregationPrintout>(std::move(data));
    if (kind == print_kinds::Statement) return std::make_unique<StatementPrintout>(std::move(data));
    throw PrintError("この印刷の種類はありません: " + kind);
}

std::vector<std::vector<std::string>> printGridOf(const GridText& grid) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int c = 0; c < grid.columnCount(); ++c) cells.push_back(row == 0 ? grid.header(c) : grid.cell(row, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string printTexts(std::string_view title, std::string_view period) {
    return replaceAll(title, ",", "，") + "," + std::string(period);
}

} // namespace tobira
