/*
 * Turns a grid's text into what is spoken while moving through it. spokenCell replaces a check
 * column's text with the checked or unchecked word, and gridYmiage reads a row from a column to
 * the end, each header before its value. gridUpDown and gridLeftRigth pick the next cell; at an
 * edge they stay put and put the edge word in front.
 */
#include "speech/grid_reading.h"

namespace tobira {

std::string spokenCell(const GridText& grid, int row, int column) {
    const std::string text = grid.cell(row, column);
    if (!grid.isCheckColumn(column)) return text;
    // Anything but the check mark, "1" or "True", the empty text included, reads as unchecked.
    return std::string(text == kCheckMark || text == "1" || text == "True" ? kChecked : kUnchecked);
}

std::string gridYmiage(const GridText& grid, std::string_view prefix, int row, int column) {
    std::string result;
    for (int c = column; c < grid.columnCount(); ++c)
        result += " " + grid.header(c) + " " + spokenCell(grid, row, c);
    return std::string(prefix) + " " + result;
}

GridReading gridUpDown(const GridText& grid, int row, int column, bool up) {
    const int last = grid.rowCount() - 1;
    std::string_view prefix;
    int target = row;
    if (up) {
        // Row 0 holds the headers, so row 1 is the top edge.
        if (row <= 1) prefix = kTopEdge;
        else target = row - 1;
    } else {
        if (row >= last) prefix = kBottomEdge;
        else target = row + 1;
    }
    return {target, column, gridYmiage(grid, prefix, target, column)};
}

GridReading gridLeftRigth(const GridText& grid, int row, int column, bool left) {
    const int last = grid.columnCount() - 1;
    std::string_view prefix;
    int target = column;
    if (left) {
        if (column <= 0) prefix = kLeftEdge;
        else target = column - 1;
    } else {
        if (column >= last) prefix = kRightEdge;
        else target = column + 1;
    }
    // Only the one cell is read, and the edge word runs into the header without a space.
    return {row, target,
            std::string(prefix) + grid.header(target) + " " + spokenCell(grid, row, target)};
}

} // namespace tobira
