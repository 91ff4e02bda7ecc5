// What the two report windows share: the grid's look, the period menu and stored widths.
#pragma once

#include "ui/program.h"
#include "ui/window_conventions.h"

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

class QActionGroup;
class QMenu;
class QTableView;

namespace tobira {

// A read-only grid that moves only by the window's keys; colours, font and row height of the
// zoom step and colour scheme.
void setUpReportGrid(QTableView* grid, const ProgramState& state);
// The widest of the texts in the grid's font, with room for the cell margins.
int fittingWidth(const QTableView* grid, const std::vector<std::string>& texts);
// Widths stored under the grid's name for the zoom step; empty when none are stored, 0 for an
// unreadable one.
std::vector<int> storedWidths(const Program& program, std::string_view store, std::string_view keys);
// Writes the widths; a home that cannot be written never interrupts the work.
void storeWidths(const Program& program, std::string_view store, std::string_view keys,
                 const std::vector<int>& widths);
// Entries "年間", "2008年 1月" … named "nengetu1" … "nengetu15", checkable, one checked at a time.
// Choosing an entry runs choose(n) inside the window's guard.
QActionGroup* buildPeriodMenu(QMenu* menu, int dataYear, WindowConventions& conventions,
                              std::function<void(int period)> choose);

} // namespace tobira
