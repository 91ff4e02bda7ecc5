// What every grid window shares (the cash book, the account items, the opening balances, the
// reports and the closing windows): one grid that moves only by the window's keys, a menu bar
// whose commands run inside the window's guard, the look of the zoom step and colour scheme,
// the grid cursor counted in grid rows, and the column widths a user drags, kept per zoom step
// in the grid-size store.
#pragma once

#include "ui/program.h"
#include "ui/window_conventions.h"

#include <QAbstractItemView>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemModel;
class QAction;
class QMenu;
class QMenuBar;
class QTableView;

namespace tobira {

// How tall the grid's rows are.
enum class GridRows {
    ZoomStep,    // one and a half lines of the zoom step's font (1.3 from 拡大2 on)
    ProgramState, // the program's row height of the zoom step
    Window        // set by the window itself
};

// A read-only grid that moves only by the window's keys, with the colours, font and row height
// of the zoom step and colour scheme.
void setUpGrid(QTableView* grid, const ProgramState& state, GridRows rows = GridRows::ZoomStep);
// The row height of the zoom step's font on the grid.
int zoomRowHeight(const QTableView* grid, const ProgramState& state);
// The widest of the texts in the grid's font, with room for the cell margins.
int fittingWidth(const QTableView* grid, const std::vector<std::string>& texts);
// The same for the grid's header font.
int fittingHeaderWidth(const QTableView* grid, const std::vector<std::string>& texts);
// Widths stored under the grid's name for the zoom step; empty when none are stored, 0 for an
// unreadable one.
std::vector<int> storedWidths(const Program& program, std::string_view store, std::string_view keys);
// Writes the widths; a home that cannot be written never interrupts the work.
void storeWidths(const Program& program, std::string_view store, std::string_view keys,
                 const std::vector<int>& widths);

// One header over the columns first … last (the text of the first), as a paper ledger heads
// two amount columns with one word. The model's own headers stay what is spoken for each column.
void spanHeader(QTableView* grid, int first, int last);

// The shared part of a grid window, held as a member after the window's WindowConventions.
class GridWindowFrame {
public:
    GridWindowFrame(QWidget* window, Program& program, WindowConventions& conventions,
                    QAbstractItemModel* model, GridRows rows = GridRows::ZoomStep,
                    QAbstractItemView::SelectionMode selection = QAbstractItemView::SingleSelection);
    ~GridWindowFrame();
    GridWindowFrame(const GridWindowFrame&) = delete;
    GridWindowFrame& operator=(const GridWindowFrame&) = delete;

    QTableView* grid() const { return grid_; }
    // Made on first use; the window puts it in its layout (QLayout::setMenuBar).
    QMenuBar* menuBar();
    QMenu* addMenu(const QString& caption);
    // A menu entry named for action(), run inside the window's guard.
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        std::function<void()> handler);
    QAction* action(const QString& name) const;

    // The grid cursor in grid rows (1 = the first row under the headers); emptyColumn when the
    // grid has no current cell.
    int currentRow() const;
    int currentColumn(int emptyColumn = 0) const;
    void setCurrent(int row, int column);

    // The scheme's colours and the zoom step's font and row height, again (after a change).
    void applyLook();

    // Column widths. A drag by the user runs resized(column, width) at once and save() once the
    // drag has ended; widths the window sets itself inside settingWidths are neither.
    void keepWidths(std::function<void()> save, std::function<void(int column, int width)> resized = {});
    void settingWidths(const std::function<void()>& set);
    bool settingWidths() const { return settingWidths_; }
    // A drag that has just ended is kept before widths are read back.
    void saveWidthsNow();

private:
    QWidget* window_;
    Program& program_;
    WindowConventions& conventions_;
    QTableView* grid_;
    QMenuBar* menuBar_ = nullptr;
    GridRows rows_;
    QTimer widthSaver_;
    std::function<void()> save_;
    std::function<void(int, int)> resized_;
    bool settingWidths_ = false;
    QMetaObject::Connection resizing_;
};

} // namespace tobira
