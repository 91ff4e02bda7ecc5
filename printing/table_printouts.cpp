/*
 * Lays out a table's cells at fixed positions on an A4 page in tenths of a millimetre, reading
 * every cell through TablePrintData, which gives an empty string outside the table. pageCount
 * splits the ledger entries or the aggregation item columns into pages of a fixed size. drawPage
 * draws one page: beginTablePage first sets the screen colours, then a PageDrawer on the same
 * canvas draws the texts, frames and lines. The ledger settles its layout (expense or ledger
 * widths, dated or not, the 摘要 column) once in its constructor, and drawPage and the accessors
 * read it from there.
 */
#include "printing/table_printouts.h"

#include "foundation/dates.h"
#include "foundation/text.h"
#include "printing/page_drawing.h"

#include <algorithm>

namespace tobira {

namespace {

constexpr int kHeadFont = 35;
constexpr int kTitleFont = 50;
constexpr int kPeriodFont = 30;
constexpr int kTradeNameWidth = 1000;

// Rounds up, with a floor of one page: 45 entries at 22 a page give (45 + 21) / 22 = 3, and 0
// entries still give 1.
int pagesFor(int count, int perPage) { return std::max(1, (count + perPage - 1) / perPage); }

// Page 2 of 3 gives "2/3ページ".
std::string pageOf(int page, int count) {
    return std::to_string(page) + "/" + std::to_string(count) + "ページ";
}

// The display colours of a page on screen; the printer keeps the paper and its black ink.
void beginTablePage(PageCanvas& canvas, PageColours colours) {
    // Printer colours leave the page unfilled and the ink unchanged.
    if (colours == PageColours::Printer) return;
    const bool inverted = colours == PageColours::Inverted;
    canvas.fillPage(inverted ? Ink::Black : Ink::White);
    canvas.setInk(inverted ? Ink::White : Ink::Black);
}

void pageNumber(PageDrawer& d, int page) {
    d.text(1600, 100, 250, "ページ" + std::to_string(page), TextAlign::Right, kHeadFont);
}

void tradeName(PageDrawer& d, const TablePrintData& data, int x, int y) {
    d.text(x, y, kTradeNameWidth, data.tradeName, TextAlign::Left, kHeadFont);
}

void periodLine(PageDrawer& d, const TablePrintData& data, int pageWidth, int y) {
    d.text(0, y, pageWidth, "期間 " + data.period, TextAlign::Centre, kPeriodFont);
}

// Column widths for the four layouts. The dated ones have an extra 110 column second, so a ledger
// is 1710 dated or 1600 undated and an expense ledger 1460 or 1350.
const std::vector<int> kLedgerDated{90, 110, 310, 450, 250, 250, 250};
const std::vector<int> kLedgerUndated{90, 310, 450, 250, 250, 250};
const std::vector<int> kExpenseDated{90, 110, 310, 450, 250, 250};
const std::vector<int> kExpenseUndated{90, 310, 450, 250, 250};

} // namespace

int TablePrintData::columnCount() const {
    // With no table there are no columns, so every loop over the columns does nothing.
    return table ? table->columnCount() : 0;
}

std::string TablePrintData::cell(int row, int column) const {
    // rowCount is 0 without a table, so the table is dereferenced only when one is present.
    if (row < 0 || row >= rowCount() || column < 0) return {};
    return table->cell(row, column);
}

TablePrintData tablePrintData(const PrintRequest& request, const PrintContext& context) {
    TablePrintData data;
    data.kind = request.kind;
    data.table = request.table;
    data.title = item(request.texts, 1);
    data.period = item(request.texts, 2);
    data.tradeName = context.tradeName;
    data.today = context.today;
    return data;
}

std::string printDateText(int today) {
    // An invalid date still gives the label and its trailing space, with no era text.
    if (!isValidDate(today)) return "印刷日 ";
    return "印刷日 " + eraName(today) + std::to_string(eraYear(today)) + "年" +
           std::to_string(monthOf(today)) + "月" + std::to_string(dayOf(today)) + "日";
}

// ---- ledger ----

LedgerPrintout::LedgerPrintout(TablePrintData data) : data_(std::move(data)) {
    // The 経費帳 layout is chosen when any caption in row 0 reads exactly 金額, or when the kind is the
    // expense ledger.
    bool singleAmount = false;
    for (int c = 0; c < data_.columnCount(); ++c)
        if (data_.cell(0, c) == "金額") singleAmount = true;
    expense_ = singleAmount || data_.kind == print_kinds::ExpenseLedger;
    const int columns = data_.columnCount();
    // The column count picks the widths: 7 for a ledger or 6 for an expense table gives the dated
    // list, and any other count the undated one.
    if (expense_) widths_ = columns == 6 ? kExpenseDated : kExpenseUndated;
    else widths_ = columns == 7 ? kLedgerDated : kLedgerUndated;
    // dated_ is read back from the chosen list's length, so it is true only when a dated list was
    // picked.
    dated_ = widths_.size() == (expense_ ? kExpenseDated.size() : kLedgerDated.size());
    // 摘要 is column 3 when dated, since the date column comes second, and column 2 otherwise;
    // drawPage also wraps the column just before it.
    description_ = dated_ ? 3 : 2;
    for (int width : widths_) tableWidth_ += width;
    // Centres the table on the page; with integer division an odd remainder puts the extra unit on
    // the right.
    left_ = (kA4Width - tableWidth_) / 2;
}

// Row 0 is the captions, row 1 is drawn in the first page's head and the last row as totals. The
// entries are the rows in between, so a table of three rows or fewer has none.
int LedgerPrintout::entryCount() const { return std::max(0, data_.rowCount() - 3); }

int LedgerPrintout::pageCount() const { return pagesFor(entryCount(), kLedgerEntriesPerPage); }

// Adds the widths of the columns before this one to left_; columnX of the column count is the
// table's right edge.
int LedgerPrintout::columnX(int column) const {
    int x = left_;
    for (int c = 0; c < column; ++c) x += widths_[static_cast<size_t>(c)];
    return x;
}

std::string LedgerPrintout::caption(int page) const {
    return data_.title + "印刷 " + pageOf(page, pageCount());
}

void LedgerPrintout::drawPage(int page, PageCanvas& canvas, PageColours colours) const {
    beginTablePage(canvas, colours);
    PageDrawer d(canvas);
    const int columns = static_cast<int>(widths_.size());
    const int last = columns - 1;
    const int L = left_, T = tableWidth_;
    auto width = [this](int c) { return widths_[static_cast<size_t>(c)]; };

    pageNumber(d, page);
    // The caption band runs from 350 to 400 on every page.
    d.frame(L, 350, T, 50, kThickPen);
    for (int c = 0; c < columns; ++c) {
        const int x = columnX(c);
        d.text(x, 360, width(c), data_.cell(0, c), TextAlign::Centre, kHeadFont);
        d.verticalLine(x, 350, 400, kThinPen);
    }
    // Only page 1 has the head texts and row 1, in a band from 400 to 450, which pushes its
    // entries down by 50.
    if (page == 1) {
        d.text(0, 100, kA4Width, data_.title, TextAlign::Centre, kTitleFont);
        d.text(1600, 160, 250, printDateText(data_.today), TextAlign::Right, kHeadFont);
        tradeName(d, data_, L + 50, 190);
        periodLine(d, data_, kA4Width, 270);
        // The first cell of row 1 spans every column but the last; its last cell sits
        // right-aligned in the last column.
        d.text(L, 410, T - width(last), data_.cell(1, 0), TextAlign::Centre, kHeadFont);
        d.verticalLine(columnX(last), 400, 450, kThinPen);
        d.text(columnX(last), 410, width(last) - 8, data_.cell(1, last), TextAlign::Right, kHeadFont);
    }

    const int entriesTop = page == 1 ? 450 : 400;
    int y = entriesTop;
    // Entry k is table row k + 1. Page 2 at 22 entries a page covers entries 23 to 44, which are
    // rows 24 to 45.
    const int first = (page - 1) * kLedgerEntriesPerPage + 1;
    // Clamped to the entry count, so a page past the last entry draws no entry rows.
    const int lastEntry = std::min(page * kLedgerEntriesPerPage, entryCount());
    for (int k = first; k <= lastEntry; ++k) {
        const int row = k + 1;
        for (int c = 0; c < columns; ++c) {
            const int x = columnX(c);
            const std::string& text = data_.cell(row, c);
            // The date is centred, 摘要 and the column before it wrap within a box 70 high, and
            // every other cell is right-aligned 8 in from its right line.
            if (dated_ && c == 1) d.text(x, y + 20, width(c), text, TextAlign::Centre, kHeadFont);
            else if (c == description_ - 1 || c == description_)
                d.wrappedText(x + 5, y + 10, width(c) - 5, 70, text, kHeadFont);
            else d.text(x, y + 20, width(c) - 8, text, TextAlign::Right, kHeadFont);
        }
        // Each entry row is 100 high, with a thin line along its top.
        d.horizontalLine(L, y, T, kThinPen);
        y += 100;
    }

    const int yEnd = y;
    // Pages before the last close their frame under the last entry and have no totals row.
    if (page < pageCount()) {
        d.verticalLine(L, 350, yEnd, kThickPen);
        d.verticalLine(L + T, 350, yEnd, kThickPen);
        d.horizontalLine(L, yEnd, T, kThickPen);
        // From the page's first entry row, so later pages have their column lines in full.
        for (int c = 0; c < last; ++c) d.verticalLine(columnX(c + 1), entriesTop, yEnd, kThinPen);
        return;
    }
    // The last page adds a totals row 50 high under the entries and carries the outer frame down
    // to it.
    d.verticalLine(L, 350, yEnd + 50, kThickPen);
    d.verticalLine(L + T, 350, yEnd + 50, kThickPen);
    d.horizontalLine(L, yEnd + 50, T, kThickPen);
    d.horizontalLine(L, yEnd, T, kThickPen);
    // Column lines up to 摘要's left edge stop at the totals row, so the label can span those
    // columns; the lines from 摘要's right edge onward run through it.
    for (int c = 0; c < last; ++c)
        d.verticalLine(columnX(c + 1), 350, c < description_ ? yEnd : yEnd + 50, kThinPen);
    // The totals row: its label across the columns up to 摘要 (the grid may hold it in the
    // first column, spanning those columns), the totals right of it.
    const int totals = data_.rowCount() - 1;
    // The last row is printed as totals only when it is row 2 or later, so row 0 or row 1 is never
    // drawn there.
    if (totals >= 2) {
        std::string label = data_.cell(totals, description_);
        // The label is the 摘要 cell, or failing that the first non-empty cell to its left.
        for (int c = 0; label.empty() && c < description_; ++c) label = data_.cell(totals, c);
        d.text(L, yEnd + 8, columnX(description_ + 1) - L, label, TextAlign::Centre, kHeadFont);
        for (int c = description_ + 1; c < columns; ++c)
            d.text(columnX(c), yEnd + 8, width(c) - 8, data_.cell(totals, c), TextAlign::Right, kHeadFont);
    }
}

// ---- yearly aggregation ----

int YearAggregationPrintout::pageCount() const {
    // Column 0 holds the row names. The item columns go 26 to a page, 13 in each block, so 30 item
    // columns give 2 pages.
    return pagesFor(data_.columnCount() - 1, 2 * kYearBlockColumns);
}

std::string YearAggregationPrintout::caption(int page) const {
    return data_.kind + "の印刷　" + pageOf(page, pageCount());
}

void YearAggregationPrintout::drawPage(int page, PageCanvas& canvas, PageColours colours) const {
    beginTablePage(canvas, colours);
    PageDrawer d(canvas);
    // The page is landscape, so kA4Height is its width.
    d.text(0, 150, kA4Height, data_.title, TextAlign::Centre, kTitleFont);
    tradeName(d, data_, 250, 150);
    periodLine(d, data_, kA4Height, 270);
    const int itemColumns = data_.columnCount() - 1;
    int first = (page - 1) * 2 * kYearBlockColumns + 1;
    // Up to two blocks a page, with tops at 400 and 1190. The loop stops once no item columns are
    // left, and the second block may be narrower.
    for (const int top : {400, 1190}) {
        const int columns = std::min(kYearBlockColumns, itemColumns - first + 1);
        if (columns <= 0) break;
        drawBlock(canvas, top, first, columns);
        first += columns;
    }
}

void YearAggregationPrintout::drawBlock(PageCanvas& canvas, int top, int firstColumn, int columns) const {
    PageDrawer d(canvas);
    const std::string_view font = kGothicFont;
    // 100 for the name column and 190 for each item column: 13 columns give 2570.
    const int blockWidth = 100 + 190 * columns;
    const int lastColumn = data_.columnCount() - 1;
    d.frame(200, top, blockWidth, 740, kThickPen);
    for (int j = 0; j < columns; ++j) d.verticalLine(300 + 190 * j, top, top + 740, kThinPen);
    int y = top;
    // At most rows 0 to 13 are printed; the 740 frame is 90 for the caption row plus 13 × 50.
    for (int row = 0; row <= 13 && row < data_.rowCount(); ++row) {
        d.text(200, y + 8, 100, data_.cell(row, 0), TextAlign::Centre, 30, font);
        d.horizontalLine(200, y, blockWidth, kThinPen);
        for (int j = 0; j < columns; ++j) {
            const int x = 300 + 190 * j;
            const int column = firstColumn + j;
            const std::string& text = data_.cell(row, column);
            // Data rows are right-aligned. In row 0 the table's last column is centred on one
            // line, and every other caption wraps within 90.
            if (row != 0) d.text(x, y + 8, 185, text, TextAlign::Right, 30, font);
            else if (column == lastColumn) d.text(x + 5, top + 20, 185, text, TextAlign::Centre, 30, font);
            else d.wrappedText(x + 5, top + 10, 185, 90, text, 30, font);
        }
        y += row == 0 ? 90 : 50;
    }
}

// ---- monthly aggregation ----

int MonthAggregationPrintout::pageCount() const {
    // Seven item columns go to each page.
    return pagesFor(data_.columnCount() - 1, kMonthPageColumns);
}

std::string MonthAggregationPrintout::caption(int page) const {
    return data_.kind + "の印刷　" + pageOf(page, pageCount());
}

void MonthAggregationPrintout::drawPage(int page, PageCanvas& canvas, PageColours colours) const {
    beginTablePage(canvas, colours);
    PageDrawer d(canvas);
    pageNumber(d, page);
    d.text(0, 150, kA4Width, data_.title, TextAlign::Centre, kTitleFont);
    tradeName(d, data_, 200, 240);
    periodLine(d, data_, kA4Width, 320);

    const int first = (page - 1) * kMonthPageColumns + 1;
    // columnCount() − first is the number of item columns left; it is clamped at zero for a page
    // past the end.
    const int columns = std::max(0, std::min(kMonthPageColumns, data_.columnCount() - first));
    // Row 0 is 100 high and each further row 60: 13 rows give 12 × 60 + 100 = 820.
    const int height = (data_.rowCount() - 1) * 60 + 100;
    const int frameWidth = 100 + 240 * columns;
    d.frame(150, 400, frameWidth, height - 10, kThickPen);
    int y = 400;
    for (int row = 0; row < data_.rowCount(); ++row) {
        d.text(155, y + 3, 90, data_.cell(row, 0), TextAlign::Centre, 30);
        for (int j = 0; j < columns; ++j) {
            const int x = 250 + 240 * j;
            const std::string& text = data_.cell(row, first + j);
            if (row == 0) d.wrappedText(x + 5, y + 6, 235, 70, text, 30);
            else d.text(x + 5, y + 5, 230, text, TextAlign::Right, 30);
        }
        // Each row's bottom line is drawn 10 above the next row's top, which is why the frame is
        // 10 shorter than height.
        y += row == 0 ? 100 : 60;
        d.horizontalLine(150, y - 10, frameWidth, kThinPen);
    }
    // The column lines run from 400 down to the frame's bottom at 390 + height.
    for (int j = 0; j < columns; ++j) d.verticalLine(250 + 240 * j, 400, 390 + height, kThinPen);
}

// ---- income and expenditure statement ----

std::string StatementPrintout::caption(int page) const {
    return data_.kind + "の印刷　" + pageOf(page, pageCount());
}

// There is one page only, so the page number is ignored.
void StatementPrintout::drawPage(int, PageCanvas& canvas, PageColours colours) const {
    beginTablePage(canvas, colours);
    PageDrawer d(canvas);
    // Left edge of a 900 wide table centred on the page.
    constexpr int L = (kA4Width - 900) / 2;
    d.text(0, 80, kA4Width, std::string(print_kinds::Statement), TextAlign::Centre, kTitleFont);
    d.text(0, 210, kA4Width, data_.title + " " + data_.period, TextAlign::Centre, kPeriodFont);
    tradeName(d, data_, 650, 340);
    d.text(L + 300, 410, 245, "科    目", TextAlign::Left, 30);
    d.text(L + 700, 410, 245, "金    額", TextAlign::Left, 30);

    const int last = data_.rowCount() - 1;
    // Row 1's top is at 450 and each later row is 60 lower, so row 10 starts at 990.
    auto top = [](int line) { return 450 + 60 * (line - 1); };
    for (int r = 1; r <= last; ++r) {
        const int y = top(r);
        // Row 10 and the last row take the name from column 0 when column 1 is empty.
        if (r == 10 || r == last) {
            // ⑩ and the balance carry their name across the group and name columns on screen;
            // it is printed in the free width of the row.
            const std::string& name = data_.cell(r, 1).empty() ? data_.cell(r, 0) : data_.cell(r, 1);
            d.text(L + 5, y + 15, 515, name, TextAlign::Centre, 30);
        } else {
            d.text(L + 75, y + 15, 445, data_.cell(r, 1), TextAlign::Centre, 30);
        }
        d.text(L + 525, y + 15, 95, data_.cell(r, 2), TextAlign::Centre, 30);
        d.text(L + 620, y + 15, 245, data_.cell(r, 3), TextAlign::Right, 30);
        // Rows 1, 4, 10 and 11 and the last row get a full-width line. The others start at L + 70,
        // leaving the first 70 open for the vertical group labels.
        const bool across = r == 1 || r == 4 || r == 10 || r == 11 || r == last;
        if (across) d.horizontalLine(L, y, 900, kThinPen);
        else d.horizontalLine(L + 70, y, 830, kThinPen);
        // At row 10 the group column's line is drawn from 450 down to that row's top, closing the
        // group for rows 1 to 9.
        if (r == 10) d.verticalLine(L + 70, 450, y, kThinPen);
    }
    const int yEnd = top(last + 1);
    d.horizontalLine(L, 400, 900, kThickPen);
    d.verticalLine(L, 400, yEnd, kThickPen);
    d.verticalLine(L + 900, 400, yEnd, kThickPen);
    // The group column's second line runs from row 11 to the last row's top, so the last row spans
    // it.
    d.verticalLine(L + 70, top(11), yEnd - 60, kThinPen);
    d.verticalLine(L + 520, 450, yEnd, kThinPen);
    d.verticalLine(L + 620, 400, yEnd, kThinPen);
    d.horizontalLine(L, yEnd, 900, kThickPen);
    // The vertical group labels sit at fixed heights in the 70 wide group column.
    d.verticalText(L + 60, 460, "収入金額", kVerticalGothicFont, 40);
    d.verticalText(L + 60, 730, "売上原価", kVerticalGothicFont, 40);
    d.verticalText(L + 60, 1500, "経        費", kVerticalGothicFont, 40);
}

} // namespace tobira
