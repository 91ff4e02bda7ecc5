/*
 * Shows one account class's aggregation table in a modal dialog with a file menu, a period menu
 * and keyboard read-outs. The constructor computes the year table. changePeriod recomputes the
 * table for another period, and display then rebinds the model, title, widths, cursor and print
 * action. The model reads table_ through the pointer display sets and the destructor clears, so
 * table_ must be replaced before display runs. Widths are kept as two values, one for the label
 * column and one shared by every amount column, and dragging one amount column resizes the others.
 */
#include "reports/aggregation_list_window.h"

#include "reports/report_periods.h"
#include "printing/printout.h"
#include "reports/report_window_parts.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace {

// Converts a UTF-8 std::string to a QString.
QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// Member order matters: conventions_ and model_ are made before frame_, which takes both. The
// alignment lambda centres the label column and right-aligns amounts, and the reading lambda reads
// table_ with no prefix.
AggregationListWindow::AggregationListWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      classNumber_(program.state.selectionNumber), title_(program.state.transferText),
      dataYear_(program.store.period().year()),
      model_(new TextGridModel(
          [](int, int column) { return column == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter; },
          [this](int row, int column) { return aggregationRowReading(table_, "", row, column); }, this)),
      frame_(this, program, conventions_, model_) {
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_.grid());
    buildMenus();

    // Every amount column takes the width the user gives one; the widths are kept once the
    // drag has ended.
    frame_.keepWidths([this] { saveWidths(); }, [this](int column, int width) { amountResized(column, width); });
    // A failed period change leaves the table as it was; the menu shows that period again.
    conventions_.setRecovery([this] {
        // period_ still holds the old period here, because changePeriod assigns it only after the
        // query returns.
        if (QAction* entry = action(QStringLiteral("nengetu%1").arg(period_))) entry->setChecked(true);
    });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });

    // period_ starts at 1, the year, so the first table has month rows.
    table_ = computeAggregation(program_.store.db(), program_.store.accounts(),
                                {classNumber_, dataYear_, period_, program_.store.excludedItem()});
    action(QStringLiteral("nengetu1"))->setChecked(true);
    display();
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 700);
}

AggregationListWindow::~AggregationListWindow() {
    // The grid outlives the table while the dialog goes: it must not read what is freed.
    model_->setGrid(nullptr);
}

QAction* AggregationListWindow::action(const QString& name) const { return frame_.action(name); }

void AggregationListWindow::buildMenus() {
    QMenu* file = frame_.addMenu(QStringLiteral("ファイル(&F)"));
    frame_.addCommand(file, QStringLiteral("print"), QStringLiteral("印刷(&P)"), [this] { print(); });
    frame_.addCommand(file, QStringLiteral("exit"), QStringLiteral("終了(&X)"), [this] { close(); });
    periodMenu_ = frame_.addMenu(QStringLiteral("期間変更(&K)"));
    // Each period entry calls changePeriod with its number.
    periodGroup_ = buildPeriodMenu(periodMenu_, dataYear_, conventions_,
                                   [this](int n) { changePeriod(n); });
    layout()->setMenuBar(frame_.menuBar());
}

void AggregationListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show focuses the grid, puts the cursor on row 1, column 0, and announces the
    // caption; later shows change nothing.
    if (opened_) return;
    opened_ = true;
    grid()->setFocus();
    setCursor(1, 0);
    readOutCaption();
}

int AggregationListWindow::currentRow() const { return frame_.currentRow(); }

int AggregationListWindow::currentColumn() const { return frame_.currentColumn(); }

void AggregationListWindow::setCursor(int row, int column) {
    // Clamping keeps the cursor off the header row and inside the current table, which matters
    // after a change to a month with fewer days.
    row = std::clamp(row, 1, table_.totalsRow());
    column = std::clamp(column, 0, table_.columnCount() - 1);
    frame_.setCurrent(row, column);
}

std::string AggregationListWindow::caption() const {
    return aggregationCaption(title_, dataYear_, period_);
}

std::string AggregationListWindow::printText() const {
    return title_ + "," + aggregationPeriodText(dataYear_, period_);
}

std::vector<int> AggregationListWindow::columnWidths() const {
    std::vector<int> widths;
    // Widths are taken from the grid as shown, one for each table column including the label
    // column.
    for (int c = 0; c < table_.columnCount(); ++c) widths.push_back(grid()->columnWidth(c));
    return widths;
}

void AggregationListWindow::display() {
    // The cursor is read before the model changes, so the same cell, clamped to the new table, is
    // restored afterwards.
    const int row = currentRow(), column = currentColumn();
    model_->setGrid(&table_);
    setWindowTitle(q(caption() + program_.state.captionSuffix()));
    grid()->setAccessibleName(q(title_));
    applyWidths();
    setCursor(row, column);
    // Printing needs at least one item column.
    action(QStringLiteral("print"))->setEnabled(printable());
}

void AggregationListWindow::print() {
    if (!printable()) return;
    PrintRequest& request = program_.state.printRequest;
    // The shared request is reset first, so nothing from an earlier printout carries over.
    request = PrintRequest{};
    request.kind = printKind();
    request.table = printTableOf(table_);
    request.texts = printText();
    program_.open(WindowId::PrintPreview, this);
    conventions_.announce(q(aggregationRowReading(table_, "", currentRow(), currentColumn())));
}

void AggregationListWindow::applyWidths() {
    frame_.saveWidthsNow();
    const std::vector<int> stored = storedWidths(program_, kAggregationGridStore, kAggregationGridKeys);
    // A missing or non-positive stored width counts as unset and is fitted to the content instead.
    int label = stored.size() > 0 ? stored[0] : 0;
    int amount = stored.size() > 1 ? stored[1] : 0;
    if (label <= 0) {
        std::vector<std::string> labels;
        for (int row = 1; row <= table_.totalsRow(); ++row) labels.push_back(table_.cell(row, 0));
        label = fittingWidth(grid(), labels);
    }
    std::vector<std::string> amounts, headers;
    // Headers and the amount texts of every amount column, totals row included, are gathered for
    // fitting.
    for (int c = 1; c < table_.columnCount(); ++c) {
        headers.push_back(table_.header(c));
        for (int row = 1; row <= table_.totalsRow(); ++row) amounts.push_back(table_.cell(row, c));
    }
    if (amount <= 0) {
        // With no stored amount width, headers are fitted too, so item names show in full.
        amounts.insert(amounts.end(), headers.begin(), headers.end());
        amount = fittingWidth(grid(), amounts);
    } else {
        // A stored width may cut a name, never an amount of this period.
        amount = std::max(amount, fittingWidth(grid(), amounts));
    }
    frame_.settingWidths([&] {
        grid()->setColumnWidth(0, label);
        // Every amount column gets the same width.
        for (int c = 1; c < table_.columnCount(); ++c) grid()->setColumnWidth(c, amount);
    });
}

void AggregationListWindow::amountResized(int column, int width) {
    // A drag on the label column does not spread. A drag on an amount column gives every other
    // amount column its width, so dragging column 2 to 80 sets columns 1 and 3 to 80.
    if (!table_.isAmountColumn(column)) return;
    frame_.settingWidths([&] {
        for (int c = 1; c < table_.columnCount(); ++c)
            if (c != column) grid()->setColumnWidth(c, width);
    });
}

void AggregationListWindow::saveWidths() {
    int amount = 0;
    if (table_.hasItemColumns()) {
        // All amount columns share one width, so column 1 stands for them.
        amount = grid()->columnWidth(1);
    } else {
        // Only the label column was resized: the amount width stays as stored.
        const std::vector<int> stored = storedWidths(program_, kAggregationGridStore, kAggregationGridKeys);
        // 64 is used when no amount width has been stored yet.
        amount = stored.size() > 1 && stored[1] > 0 ? stored[1] : 64;
    }
    storeWidths(program_, kAggregationGridStore, kAggregationGridKeys, {grid()->columnWidth(0), amount});
}

void AggregationListWindow::readOutCaption() {
    // The caption and a blank come before the row reading.
    conventions_.announce(q(aggregationRowReading(table_, caption() + " ", currentRow(), currentColumn())));
}

void AggregationListWindow::changePeriod(int period) {
    // Read first: a failed query leaves the window as it was.
    const AggregationRequest request{classNumber_, dataYear_, period, program_.store.excludedItem()};
    AggregationTable next = computeAggregation(program_.store.db(), program_.store.accounts(), request);
    // Only after the query has returned are the period and the table replaced.
    period_ = period;
    table_ = std::move(next);
    // The menu entry is checked here, so a change made with PageUp or PageDown also shows in the
    // menu.
    action(QStringLiteral("nengetu%1").arg(period_))->setChecked(true);
    display();
    // The no-data message appears only for a month; an empty year is shown without it.
    if (period_ != kYearPeriod && !table_.hasData())
        conventions_.message(q(std::string(aggregation_words::NoData)));
    readOutCaption();
}

bool AggregationListWindow::keyHook(QKeyEvent* event, QWidget*) {
    const int key = event->key();
    // The keypad modifier is dropped, so keypad arrows count as unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = modifiers == Qt::NoModifier;
    auto move = [this](const GridReading& reading) {
        setCursor(reading.row, reading.column);
        conventions_.announce(q(reading.text));
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (none) move(aggregationUpDown(table_, currentRow(), currentColumn(), key == Qt::Key_Up));
        // Arrows with modifiers are swallowed without moving the cursor.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (none) move(aggregationLeftRight(table_, currentRow(), currentColumn(), key == Qt::Key_Left));
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!none) return true;
        // PageDown asks steppedPeriod for the next period and PageUp for the previous one.
        const int next = steppedPeriod(period_, key == Qt::Key_PageDown);
        // At the first or last period nothing changes; the user hears where the list stands.
        if (next == period_) readOutCaption();
        else changePeriod(next);
        return true;
    }
    case Qt::Key_F1:
        // F1 with a modifier goes on to the default handling.
        if (!none) return false;
        conventions_.openHelp();
        conventions_.announce(q(aggregationRowReading(table_, "", currentRow(), currentColumn())));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The grid would move silently.
        return true;
    default: break;
    }
    // Typing in the grid would move the cursor without a word.
    return typedCharacter(event);
}

void openAggregationList(Program& program, QWidget* parent) {
    // The window lives on the stack only while exec runs, so the dialog and its table are gone
    // when this returns.
    AggregationListWindow window(program, parent);
    window.exec();
}

} // namespace tobira
