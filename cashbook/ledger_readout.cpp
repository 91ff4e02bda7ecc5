/*
 * Builds the spoken text for the cash book grid: the caption with its period and entry count, a
 * row read from a given column on, and the announcement for each cursor key. Each read* function
 * works out the cell a key lands on. It returns that cell in a CursorReading together with an edge
 * word and the reading of the cell or row, so the caller can move the cursor and speak in one
 * step. Carried-forward and totals rows are read differently from entry rows because their cells
 * cover or sum several columns.
 */
#include "cashbook/ledger_readout.h"

#include "foundation/dates.h"
#include "foundation/text.h"
#include "ui/grid_reading.h"

namespace tobira {

namespace {

// The ending follows the weekday text directly; callers pass "曜 " or "曜 ～ ", so a year range reads
// as two dated ends joined by a tilde.
std::string dayWithWeekday(int date, std::string_view ending) {
    return formatDate(date, date_form::YearMonthDay) + " " + weekday(date) + std::string(ending);
}

// These are the only cells that rowReadout leaves out when empty, so an entry row reads only the
// amount side that holds a figure.
bool isAmountColumn(ColumnKey key) {
    return key == ColumnKey::Kari || key == ColumnKey::Kasi || key == ColumnKey::Kingaku;
}

// One cell as a move onto it reads it.
std::string cellReading(const LedgerPage& page, int row, int column) {
    const int last = page.columnCount() - 1;
    // A carried-forward row reads column 0 and the last column whatever column was asked for,
    // followed by the item name.
    if (page.isCarriedForwardRow(row))
        return page.cell(row, 0) + " " + page.cell(row, last) + " " + page.item().name;
    // On a totals row, column 0 is the label, the last column is read as 差額 and every other column
    // as its header plus 合計.
    if (page.isTotalsRow(row)) {
        if (column == 0) return page.cell(row, 0);
        if (column == last) return "差額 " + page.cell(row, column);
        return page.header(column) + "合計 " + page.cell(row, column);
    }
    // Entry rows read by column kind: the No cell bare, the Tukihi cell through spokenMonthDay,
    // and any other cell after its header.
    const ColumnKey key = page.columns()[static_cast<size_t>(column)];
    if (key == ColumnKey::No) return page.cell(row, column);
    if (key == ColumnKey::Tukihi) return spokenMonthDay(page.cell(row, column));
    return page.header(column) + " " + page.cell(row, column);
}

} // namespace

std::string periodText(const LedgerPage& page) {
    const DisplayRange& range = page.range();
    switch (page.kind()) {
    case ViewKind::Day: return dayWithWeekday(range.from, "曜 ");
    case ViewKind::Month: return formatDate(range.from, date_form::YearMonth) + "度 ";
    case ViewKind::Year: return dayWithWeekday(range.from, "曜 ～ ") + dayWithWeekday(range.to, "曜 ");
    }
    // A view kind outside the three cases falls through the switch to an empty period.
    return {};
}

std::string captionText(const LedgerPage& page) {
    // The entry count follows the period directly; for example, a month view with 12 entries gives
    // "2008年 3月度 12件 ".
    return periodText(page) + std::to_string(page.entryCount()) + "件 ";
}

std::string windowCaption(const LedgerPage& page, std::string_view title) {
    return captionText(page) + page.item().name + " - " + std::string(title);
}

// A row that is neither a carried-forward, totals nor entry row leaves the text empty, so the
// result is the prefix and a space.
std::string rowReadout(const LedgerPage& page, std::string_view prefix, int row, int startColumn) {
    std::string text;
    const int last = page.columnCount() - 1;
    if (page.isCarriedForwardRow(row)) {
        text = cellReading(page, row, 0);
    } else if (page.isTotalsRow(row)) {
        text = page.cell(row, 0);
        // For example, 6 columns with totalsWidth 3 read columns 3, 4 and 5 after the label, the
        // last as 差額; the columns in between are skipped.
        for (int c = page.columnCount() - page.totalsWidth(); c <= last; ++c)
            text += c == last ? concat({" 差額 ", page.cell(row, c)})
                              : concat({" ", page.header(c), "合計 ", page.cell(row, c)});
    } else if (page.isEntryRow(row)) {
        // startColumn is clamped at 0, so a negative start reads the whole row; the No cell is
        // added without a leading space.
        for (int c = std::max(0, startColumn); c <= last; ++c) {
            const ColumnKey key = page.columns()[static_cast<size_t>(c)];
            const std::string value = page.cell(row, c);
            if (key == ColumnKey::No) text += value;
            else if (isAmountColumn(key)) {
                if (!value.empty()) text += page.header(c) + " " + value;
            } else if (key == ColumnKey::Tukihi) text += concat({" ", spokenMonthDay(value)});
            else text += concat({" ", page.header(c), " ", value});
        }
    }
    return std::string(prefix) + " " + text;
}

// Vertical moves keep the column and read the whole target row from that column on, after the edge
// word stepWithin gives for rows 1 to lastRow.
CursorReading readUpDown(const LedgerPage& page, int row, int column, bool up) {
    const EdgeStep step = stepWithin(row, 1, page.lastRow(), up, kTopEdge, kBottomEdge);
    return {step.target, column, rowReadout(page, step.edge, step.target, column)};
}

CursorReading readLeftRight(const LedgerPage& page, int row, int column, bool left) {
    const int last = page.columnCount() - 1;
    std::string_view edge;
    int target = column;
    if (page.isCarriedForwardRow(row)) {
        // Two cells: the label over every column but the last, and the amount.
        if (left) {
            // Any other column jumps straight to 0, for example from 3 to 0, because the label is
            // one cell.
            if (column == 0) edge = kLeftEdge;
            else target = 0;
        } else {
            if (column == last) edge = kRightEdge;
            else target = last;
        }
    } else if (page.isTotalsRow(row)) {
        // Left from any column at or before firstTotal lands on 0, and right from before
        // firstTotal lands on firstTotal, so the columns in between are never visited: with 6
        // columns and totalsWidth 3, right from 0 goes to 3 and left from 3 goes to 0.
        const int firstTotal = page.columnCount() - page.totalsWidth();
        if (left) {
            if (column == 0) edge = kLeftEdge;
            else target = column <= firstTotal ? 0 : column - 1;
        } else {
            if (column == last) edge = kRightEdge;
            else target = column < firstTotal ? firstTotal : column + 1;
        }
    } else {
        const EdgeStep step = stepWithin(column, 0, last, left, kLeftEdge, kRightEdge);
        target = step.target;
        edge = step.edge;
    }
    // The edge word stays empty unless the move hit the end of the row; at an end, the same cell
    // is read again after it.
    return {row, target, std::string(edge) + cellReading(page, row, target)};
}

CursorReading readHome(const LedgerPage& page, int row) {
    // The carried-forward label is read without a header.
    if (page.isCarriedForwardRow(row)) return {row, 0, std::string(kLeftEdge) + page.cell(row, 0)};
    return {row, 0, std::string(kLeftEdge) + page.header(0) + " " + page.cell(row, 0)};
}

CursorReading readCtrlHome(const LedgerPage& page) {
    // Row 1 is taken as the carried-forward row, so its first cell is read without a header.
    return {1, 0, std::string(kLeftEdge) + page.cell(1, 0)};
}

CursorReading readEnd(const LedgerPage& page, int row) {
    const int last = page.columnCount() - 1;
    // End reads the last column with its header on any kind of row.
    return {row, last, std::string(kRightEdge) + page.header(last) + " " + page.cell(row, last)};
}

CursorReading readCtrlEnd(const LedgerPage& page) {
    const int last = page.columnCount() - 1;
    return {page.lastRow(), last,
            std::string(kRightEdge) + page.header(last) + " " + page.cell(page.lastRow(), last)};
}

} // namespace tobira
