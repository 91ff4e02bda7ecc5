#include "reports/report_window_parts.h"

#include "foundation/settings.h"
#include "foundation/text.h"
#include "reports/report_periods.h"
#include "ui/window_look.h"

#include <QAction>
#include <QActionGroup>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace tobira {

void setUpReportGrid(QTableView* grid, const ProgramState& state) {
    grid->setTabKeyNavigation(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setGridStyle(Qt::SolidLine);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    applySchemeColours(grid, state, QStringLiteral("QTableView { gridline-color: silver; }"));
    grid->setFont(programFont(state.fontSize));
    grid->horizontalHeader()->setFont(programFont(state.fontSize));
    const int fontPixels = QFontInfo(grid->font()).pixelSize();
    const int height = state.zoomStep <= 2 ? fontPixels * 3 / 2 : fontPixels * 13 / 10;
    grid->verticalHeader()->setDefaultSectionSize(height);
    grid->horizontalHeader()->setMinimumHeight(height);
}

int fittingWidth(const QTableView* grid, const std::vector<std::string>& texts) {
    const QFontMetrics metrics(grid->font());
    int widest = metrics.horizontalAdvance(QStringLiteral("００"));
    for (const std::string& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    // Cell padding and the grid line on both sides, and a character to spare.
    return widest + metrics.horizontalAdvance(QStringLiteral("０")) + 12;
}

std::vector<int> storedWidths(const Program& program, std::string_view store, std::string_view keys) {
    const std::string stored =
        readGridWidths(program.paths.gridSizeFile(), store, keys, program.state.zoomStep);
    std::vector<int> widths;
    if (stored.empty()) return widths;
    for (const std::string& text : splitItems(stored)) {
        try {
            widths.push_back(numberFromText(text));
        } catch (const ConversionError&) {
            widths.push_back(0);
        }
    }
    return widths;
}

void storeWidths(const Program& program, std::string_view store, std::string_view keys,
                 const std::vector<int>& widths) {
    std::vector<std::string> texts;
    for (int width : widths) texts.push_back(std::to_string(width));
    try {
        writeGridWidths(program.paths.gridSizeFile(), store, keys, joinItems(texts),
                        program.state.zoomStep);
    } catch (const std::exception&) {
        // Widths are a comfort; a read-only home never interrupts the work.
    }
}

QActionGroup* buildPeriodMenu(QMenu* menu, int dataYear, WindowConventions& conventions,
                              std::function<void(int period)> choose) {
    auto* group = new QActionGroup(menu);
    const std::vector<std::string> captions = periodMenuCaptions(dataYear);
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
