// The table printouts on blank A4 pages: the ledger of the cash book (元帳 and 経費帳 layouts),
// the yearly and the monthly aggregation, and the income and expenditure statement. Each prints
// the cells of the window's table exactly as they stand on screen, in a fixed layout with its
// own column widths; nothing is computed again.
#pragma once

#include "printing/printout.h"

#include <string>
#include <vector>

namespace tobira {

inline constexpr int kLedgerEntriesPerPage = 22;
inline constexpr int kYearBlockColumns = 13;
inline constexpr int kMonthPageColumns = 7;

// The table and the head texts of a table printout.
struct TablePrintData {
    std::string kind;
    std::shared_ptr<const PrintTable> table;
    std::string title;  // item 1 of the print texts
    std::string period; // item 2 of the print texts
    std::string tradeName;
    int today = 0;

    int rowCount() const { return table ? table->rowCount() : 0; }
    // The widest row: the caption row of every table the program prints.
    int columnCount() const;
    // Empty outside the table.
    std::string cell(int row, int column) const;
};

TablePrintData tablePrintData(const PrintRequest& request, const PrintContext& context);

// "印刷日 " + today as an era date without leading zeros.
std::string printDateText(int today);

class LedgerPrintout : public Printout {
public:
    explicit LedgerPrintout(TablePrintData data);
    PageOrientation orientation() const override { return PageOrientation::Portrait; }
    int pageCount() const override;
    void drawPage(int page, PageCanvas& canvas, PageColours colours) const override;
    std::string caption(int page) const override;
    std::string documentName() const override { return data_.title.empty() ? data_.kind : data_.title; }

    // The 経費帳 layout: a single 金額 column in the captions, or the kind asks for it.
    bool expenseLayout() const { return expense_; }
    const std::vector<int>& widths() const { return widths_; }
    int tableWidth() const { return tableWidth_; }
    int left() const { return left_; }
    // Rows 2 to n − 2 of the table.
    int entryCount() const;

private:
    int columnX(int column) const;
    TablePrintData data_;
    bool expense_ = false;
    std::vector<int> widths_;
    int tableWidth_ = 0;
    int left_ = 0;
    bool dated_ = false;
    int description_ = 2;
};

class YearAggregationPrintout : public Printout {
public:
    explicit YearAggregationPrintout(TablePrintData data) : data_(std::move(data)) {}
    PageOrientation orientation() const override { return PageOrientation::Landscape; }
    int pageCount() const override;
    void drawPage(int page, PageCanvas& canvas, PageColours colours) const override;
    std::string caption(int page) const override;
    std::string documentName() const override { return data_.title.empty() ? data_.kind : data_.title; }

private:
    void drawBlock(PageCanvas& canvas, int top, int firstColumn, int columns) const;
    TablePrintData data_;
};

class MonthAggregationPrintout : public Printout {
public:
    explicit MonthAggregationPrintout(TablePrintData data) : data_(std::move(data)) {}
    PageOrientation orientation() const override { return PageOrientation::Portrait; }
    int pageCount() const override;
    void drawPage(int page, PageCanvas& canvas, PageColours colours) const override;
    std::string caption(int page) const override;
    std::string documentName() const override { return data_.title.empty() ? data_.kind : data_.title; }

private:
    TablePrintData data_;
};

class StatementPrintout : public Printout {
public:
    explicit StatementPrintout(TablePrintData data) : data_(std::move(data)) {}
    PageOrientation orientation() const override { return PageOrientation::Portrait; }
    int pageCount() const override { return 1; }
    void drawPage(int page, PageCanvas& canvas, PageColours colours) const override;
    std::string caption(int page) const override;
    std::string documentName() const override { return data_.title.empty() ? data_.kind : data_.title; }

private:
    TablePrintData data_;
};

} // namespace tobira
