/*
 * Sets up the read-only grids of the program's windows and keeps their column widths across runs.
 * Free functions apply the look and measure widths, and spanHeader swaps in SpanningHeaderView.
 * GridWindowFrame makes a ReadOutGrid owned by the window and adds menu commands run through
 * WindowConventions::command. It maps grid rows counted from 1 onto model rows counted from 0, and
 * turns header resizes into one delayed save through a single-shot timer, which stays quiet while
 * settingWidths runs.
 */
#include "ui/grid_window.h"

#include "foundation/settings.h"
#include "foundation/text.h"
#include "ui/window_look.h"
#include "ui/grid_accessibility.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

namespace tobira {

namespace {

int widestOf(const QFontMetrics& metrics, const std::vector<std::string>& texts) {
    // The floor of two full-width digits keeps a short column readable; one more full-width digit
    // and 12 pixels are then added to the widest text.
    int widest = metrics.horizontalAdvance(QStringLiteral("００"));
    for (const std::string& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    // Cell padding and the grid line on both sides, and a character to spare.
    return widest + metrics.horizontalAdvance(QStringLiteral("０")) + 12;
}

void applyGridLook(QTableView* grid, const ProgramState& state, GridRows rows) {
    applySchemeColours(grid, state, QStringLiteral("QTableView { gridline-color: silver; }"));
    grid->setFont(programFont(state.fontSize));
    grid->horizontalHeader()->setFont(programFont(state.fontSize));
    if (rows == GridRows::ZoomStep) {
        const int height = zoomRowHeight(grid, state);
        grid->verticalHeader()->setDefaultSectionSize(height);
        grid->horizontalHeader()->setMinimumHeight(height);
    } else if (rows == GridRows::ProgramState) {
        grid->verticalHeader()->setDefaultSectionSize(state.rowHeight);
    }
}

// Paints a group of sections as one: each section of the group draws the whole group's
// rectangle, clipped to itself, so the text stands once, centred over all of them.
class SpanningHeaderView : public QHeaderView {
public:
    explicit SpanningHeaderView(QHeaderView* original)
        : QHeaderView(Qt::Horizontal, original->parentWidget()) {
        setSectionResizeMode(QHeaderView::Interactive);
        setHighlightSections(original->highlightSections());
        setDefaultAlignment(original->defaultAlignment());
        setMinimumHeight(original->minimumHeight());
        setFont(original->font());
    }
    void addGroup(int first, int last) { groups_.push_back({first, last}); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        for (const auto& [first, last] : groups_) {
            if (logicalIndex < first || logicalIndex > last) continue;
            QRect whole = rect;
            // Example: first at viewport x 100 with width 80 and last at 180 with width 60;
            // painting last with its rect at 180 gives whole from 100 to 239, and the clip keeps
            // 180 to 239, so each section draws its share of one box.
            whole.setLeft(rect.left() + sectionViewportPosition(first) - sectionViewportPosition(logicalIndex));
            whole.setRight(whole.left() - 1 + sectionViewportPosition(last) + sectionSize(last) -
                           sectionViewportPosition(first));
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = whole;
            option.section = first;
            option.text = model()->headerData(first, Qt::Horizontal, Qt::DisplayRole).toString();
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            painter->save();
            painter->setClipRect(rect);
            style()->drawControl(QStyle::CE_Header, &option, painter, this);
            painter->restore();
            // Only the first group that holds the section paints it; a section outside every group
            // falls through to the normal painting.
            return;
        }
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }

private:
    std::vector<std::pair<int, int>> groups_;
};

} // namespace

void spanHeader(QTableView* grid, int first, int last) {
    // Only the first call replaces the header; later calls find the SpanningHeaderView and add
    // another group, so one grid can have several spans.
    auto* header = dynamic_cast<SpanningHeaderView*>(grid->horizontalHeader());
    if (header == nullptr) {
        header = new SpanningHeaderView(grid->horizontalHeader());
        grid->setHorizontalHeader(header);
    }
    header->addGroup(first, last);
}

void setUpGrid(QTableView* grid, const ProgramState& state, GridRows rows) {
    // Tab leaves the grid instead of moving between cells, and with no edit triggers no cell can
    // be edited in place.
    grid->setTabKeyNavigation(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setGridStyle(Qt::SolidLine);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    applyGridLook(grid, state, rows);
}

int zoomRowHeight(const QTableView* grid, const ProgramState& state) {
    const int fontPixels = QFontInfo(grid->font()).pixelSize();
    // Example: a 16 px font gives 24 at zoom step 2 or lower and 20 above it, because integer
    // division drops the fraction of 20.8.
    return state.zoomStep <= 2 ? fontPixels * 3 / 2 : fontPixels * 13 / 10;
}

int fittingWidth(const QTableView* grid, const std::vector<std::string>& texts) {
    return widestOf(QFontMetrics(grid->font()), texts);
}

int fittingHeaderWidth(const QTableView* grid, const std::vector<std::string>& texts) {
    return widestOf(QFontMetrics(grid->horizontalHeader()->font()), texts);
}

std::vector<int> storedWidths(const Program& program, std::string_view store, std::string_view keys) {
    const std::string stored =
        readGridWidths(program.paths.gridSizeFile(), store, keys, program.state.zoomStep);
    std::vector<int> widths;
    if (stored.empty()) return widths;
    // An unreadable item becomes 0 rather than being dropped, so each width keeps the position of
    // its column.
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

// ---- the frame ----

GridWindowFrame::GridWindowFrame(QWidget* window, Program& program, WindowConventions& conventions,
                                 QAbstractItemModel* model, GridRows rows,
                                 QAbstractItemView::SelectionMode selection)
    : window_(window), program_(program), conventions_(conventions), grid_(new ReadOutGrid(window)),
      rows_(rows) {
    // The grid was made with the window as its parent, so the window, not the frame, deletes it.
    grid_->setModel(model);
    setUpGrid(grid_, program_.state, rows_);
    // This comes after setUpGrid, which always sets single selection, so the caller's mode wins.
    grid_->setSelectionMode(selection);
    // Restarted by each resize, the single-shot timer fires 300 ms after the last one, so a drag
    // is saved once.
    widthSaver_.setSingleShot(true);
    widthSaver_.setInterval(300);
}

GridWindowFrame::~GridWindowFrame() {
    // The grid goes later, with the window's children: its header must not reach this frame.
    QObject::disconnect(resizing_);
}

QMenuBar* GridWindowFrame::menuBar() {
    if (menuBar_ == nullptr) menuBar_ = new QMenuBar(window_);
    return menuBar_;
}

QMenu* GridWindowFrame::addMenu(const QString& caption) { return menuBar()->addMenu(caption); }

QAction* GridWindowFrame::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                     std::function<void()> handler) {
    QAction* entry = menu->addAction(caption);
    // action() finds the entry by this name among the window's descendants.
    entry->setObjectName(name);
    QObject::connect(entry, &QAction::triggered, window_, conventions_.command(std::move(handler)));
    return entry;
}

QAction* GridWindowFrame::action(const QString& name) const { return window_->findChild<QAction*>(name); }

int GridWindowFrame::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    // Model rows count from 0 and frame rows from 1, hence the shift; with no current cell the
    // first row is reported.
    return index.isValid() ? index.row() + 1 : 1;
}

int GridWindowFrame::currentColumn(int emptyColumn) const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? index.column() : emptyColumn;
}

void GridWindowFrame::setCurrent(int row, int column) {
    grid_->setCurrentIndex(grid_->model()->index(row - 1, column));
}

void GridWindowFrame::applyLook() { applyGridLook(grid_, program_.state, rows_); }

void GridWindowFrame::keepWidths(std::function<void()> save, std::function<void(int, int)> resized) {
    save_ = std::move(save);
    resized_ = std::move(resized);
    // The delayed save goes through conventions_.command, the same guard as the menu commands.
    QObject::connect(&widthSaver_, &QTimer::timeout, window_, conventions_.command([this] { save_(); }));
    resizing_ = QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, window_,
                     [this](int column, int, int width) {
                         if (settingWidths_) return;
                         if (resized_) resized_(column, width);
                         widthSaver_.start();
                     });
}

void GridWindowFrame::settingWidths(const std::function<void()>& set) {
    // The previous flag is restored rather than cleared, so a nested call leaves the outer one
    // still muting resizes.
    const bool outer = settingWidths_;
    settingWidths_ = true;
    set();
    settingWidths_ = outer;
}

void GridWindowFrame::saveWidthsNow() {
    // Only a save the timer still holds is run; stopping the timer keeps it from running a second
    // time.
    if (!widthSaver_.isActive()) return;
    widthSaver_.stop();
    if (save_) save_();
}

} // namespace tobira
