/*
 * Builds the period menu of the reports: one checkable, mutually exclusive entry per caption,
 * numbered from 1 like the periods.
 */
#include "reports/report_window_parts.h"

#include "reports/report_periods.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tobira {

QActionGroup* buildPeriodMenu(QMenu* menu, int dataYear, WindowConventions& conventions,
                              std::function<void(int period)> choose) {
    auto* group = new QActionGroup(menu);
    const std::vector<std::string> captions = periodMenuCaptions(dataYear);
    // Entry n is named nengetuN and hands n to choose through the window's command wrapper, so
    // nengetu1 is the year.
    for (int n = 1; n <= static_cast<int>(captions.size()); ++n) {
        QAction* entry = menu->addAction(QString::fromStdString(captions[static_cast<size_t>(n - 1)]));
        entry->setObjectName(QStringLiteral("nengetu%1").arg(n));
        entry->setCheckable(true);
        group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, menu, conventions.command([choose, n] { choose(n); }));
    }
    return group;
}

} // namespace tobira
