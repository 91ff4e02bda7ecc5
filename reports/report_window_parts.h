// What the report and closing windows share beyond the kit's grid window: the period menu.
#pragma once

#include "ui/grid_window.h"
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

// Entries "年間", "2008年 1月" … named "nengetu1" … "nengetu15", checkable, one checked at a time.
// Choosing an entry runs choose(n) inside the window's guard.
QActionGroup* buildPeriodMenu(QMenu* menu, int dataYear, WindowConventions& conventions,
                              std::function<void(int period)> choose);

} // namespace tobira
