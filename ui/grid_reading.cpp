/*
 * Turns grid cursor moves into the new row and column and the text to announce. stepWithin moves
 * the cursor or holds it at an edge, and the readings build their text from GridText, with
 * spokenCell standing in for check columns.
 */
#include "ui/grid_reading.h"

#include "foundation/text.h"

namespace tobira {

EdgeStep stepWithin(int position, int first, int last, bool backward, std::string_view firstEdge,
                    std::string_view lastEdge) {
    // Example: with rows 1 to 4, row 1 moving up stays at 1 with the top edge word, and row 3
    // moving up gives 2 and no edge.
    if (backward) return position <= first ? EdgeStep{position, firstEdge} : EdgeStep{position - 1, {}};
    return position >= last ? EdgeStep{position, lastEdge} : EdgeStep{position + 1, {}};
}

std::string spokenCell(const GridText& grid, int row, int column) {
    const std::string text = grid.cell(row, column);
    if (!grid.isCheckColumn(column)) return text;
    return std::string(text == kCheckMark || text == "1" || text == "True" ? kChecked : kUnchecked);
}

std::string gridYmiage(const GridText& grid, std::string_view prefix, int row, int column) {
    std::string result;
    for (int c = column; c < grid.columnCount(); ++c)
        result += concat({" ", grid.header(c), " ", spokenCell(grid, row, c)});
    return std::string(prefix) + " " + result;
}

GridReading gridUpDown(const GridText& grid, int row, int column, bool up) {
    // Row 0 holds the headers, so data moves stay between 1 and rowCount()-1.
    const EdgeStep step = stepWithin(row, 1, grid.rowCount() - 1, up, kTopEdge, kBottomEdge);
    return {step.target, column, gridYmiage(grid, step.edge, step.target, column)};
}

GridReading gridLeftRigth(const GridText& grid, int row, int column, bool left) {
    const EdgeStep step = stepWithin(column, 0, grid.columnCount() - 1, left, kLeftEdge, kRightEdge);
    return {row, step.target,
            std::string(step.edge) + grid.header(step.target) + " " + spokenCell(grid, row, step.target)};
}

} // namespace tobira
