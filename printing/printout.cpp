/*
 * Chooses the printout for a print request by its kind and adapts a grid to the PrintTable that
 * table printouts read. makePrintout sends 決算 to the form printout without building table data;
 * the other known kinds first get tablePrintData, which is moved into their printout, and an
 * unknown kind throws PrintError naming it.
 */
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

namespace {

// Holds a reference only, so the grid must outlive the table; cells outside the grid read as empty
// text.
class GridPrintTable : public PrintTable {
  public:
    explicit GridPrintTable(const GridText& grid) : grid_(grid) {}
    int rowCount() const override { return grid_.rowCount(); }
    int columnCount() const override { return grid_.columnCount(); }
    std::string cell(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
        // Row 0 reads the headers; any other row reads grid_.cell with the same row number.
        return row == 0 ? grid_.header(column) : grid_.cell(row, column);
    }

  private:
    const GridText& grid_;
};

} // namespace

std::shared_ptr<const PrintTable> printTableOf(const GridText& grid) {
    return std::make_shared<GridPrintTable>(grid);
}

std::string printTexts(std::string_view title, std::string_view period) {
    // Example: title "経費,集計" and period "2008年" give "経費，集計,2008年", so only one ASCII comma
    // remains.
    return replaceAll(title, ",", "，") + "," + std::string(period);
}

} // namespace tobira
