/*
 * Shows the income statement in a modal dialog as a read-only grid, with menus to pick the period
 * and how a month is summed, and keys that move the cursor and speak what it lands on. Every
 * change of period or method goes through showStatement, which computes the new statement first
 * and only then swaps it into statement_, the grid texts and the model, rebuilds spans and widths,
 * and puts the cursor back. The model reads gridText_, which points at statement_, so the three
 * must stay in step. Every read-out is built by statementRowReading with this window's line
 * groups.
 */
#include "reports/income_statement_window.h"

#include "reports/report_periods.h"
#include "printing/printout.h"
#include "reports/report_window_parts.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTableView>

namespace tobira {

namespace {

// Converts through fromStdString, which reads the bytes as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

const std::vector<LineGroup>& groups() { return incomeStatementGroups(); }

} // namespace

// Members are initialised in declaration order, so gridText_ exists before the model's reading
// lambda can reach it, and model_ exists before frame_ is given it. Column 3 (amounts) is
// right-aligned, the other columns centred.
IncomeStatementWindow::IncomeStatementWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      dataYear_(program.store.period().year()),
      model_(new TextGridModel(
          [](int, int column) { return column == 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter; },
          [this](int row, int column) { return statementRowReading(gridText_, groups(), "", row, column); },
          this)),
      frame_(this, program, conventions_, model_) {
    setModal(true);
    // One "科目" over group, name and symbol; the spoken headers stay those of each column.
    model_->setShownHeaders({QString(), q(std::string(statement_words::ItemHeader)), QString(),
                             q(std::string(statement_words::AmountHeader))});
    grid()->setAccessibleName(q(std::string(statement_words::PrintKind)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid());
    layout->addStretch(1);
    buildMenus();

    frame_.keepWidths([this] { saveWidths(); }, [this](int, int) { fitGridWidth(); });
    // A failed change leaves the statement as it was; the menus show it again.
    conventions_.setRecovery([this] { checkMenus(); });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });

    // The window opens on the year; the method only matters once a month is chosen.
    showStatement(kYearPeriod, SummaryMethod::Cumulative);
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 700);
}

IncomeStatementWindow::~IncomeStatementWindow() {
    // The grid outlives the table while the dialog goes: it must not read what is freed.
    model_->setGrid(nullptr);
}

QAction* IncomeStatementWindow::action(const QString& name) const { return frame_.action(name); }

void IncomeStatementWindow::buildMenus() {
    QMenu* file = frame_.addMenu(QStringLiteral("ファイル(&F)"));
    frame_.addCommand(file, QStringLiteral("print"), QStringLiteral("印刷(&P)"), [this] { print(); });
    frame_.addCommand(file, QStringLiteral("exit"), QStringLiteral("終了(&X)"), [this] { close(); });

    periodMenu_ = frame_.addMenu(QStringLiteral("期間選択(&K)"));
    buildPeriodMenu(periodMenu_, dataYear_, conventions_, [this](int n) { changePeriod(n); });

    methodMenu_ = frame_.addMenu(QStringLiteral("集計方法(&H)"));
    auto* methods = new QActionGroup(this);
    const std::pair<const char*, SummaryMethod> entries[] = {{"累計集計", SummaryMethod::Cumulative},
                                                             {"単月集計", SummaryMethod::SingleMonth}};
    for (const auto& [caption, method] : entries) {
        QAction* entry = methodMenu_->addAction(QString::fromUtf8(caption));
        entry->setObjectName(method == SummaryMethod::Cumulative ? QStringLiteral("ruikei")
                                                                 : QStringLiteral("tangetu"));
        entry->setCheckable(true);
        methods->addAction(entry);
        const SummaryMethod chosen = method;
        connect(entry, &QAction::triggered, this,
                conventions_.command([this, chosen] { changeMethod(chosen); }));
    }
    layout()->setMenuBar(frame_.menuBar());
}

void IncomeStatementWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    fitGridWidth();
    grid()->setFocus();
    setCursor(1, 1);
    readOutCaption();
}

int IncomeStatementWindow::currentRow() const { return frame_.currentRow(); }

int IncomeStatementWindow::currentColumn() const { return frame_.currentColumn(1); }

void IncomeStatementWindow::setCursor(int row, int column) {
    row = std::clamp(row, 1, kStatementLines);
    column = std::clamp(column, 0, gridText_.columnCount() - 1);
    frame_.setCurrent(row, column);
}

std::vector<int> IncomeStatementWindow::columnWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < gridText_.columnCount(); ++c) widths.push_back(grid()->columnWidth(c));
    return widths;
}

void IncomeStatementWindow::showStatement(int period, SummaryMethod method) {
    // Read first: a failed query leaves the window as it was.
    const StatementPeriod next = tobira::statementPeriod(dataYear_, period, method);
    IncomeStatement computed = computeIncomeStatement(program_.store.db(), program_.store.accounts(),
                                                      next.span, program_.store.excludedItem());
    // The cursor is taken before the model reset so the same cell can be selected again on the new
    // statement.
    const int row = currentRow(), column = currentColumn();
    period_ = period;
    method_ = method;
    shown_ = next;
    statement_ = std::move(computed);
    // The grid texts point at statement_, whose address never changes; handing the grid to the
    // model again resets it so the new amounts show.
    gridText_.setStatement(&statement_);
    model_->setGrid(&gridText_);
    setSpans();
    applyWidths();
    setWindowTitle(q(statementCaption(shown_)));
    checkMenus();
    setCursor(row, column);
}

// Line n sits at view row n − 1. A spanning label (⑩, ⑲) joins columns 0 and 1 of its row; a group
// of several lines joins column 0 over its rows, e.g. 売上原価 5–9 spans rows 4–8; a single line
// without a spanning label gets no span.
void IncomeStatementWindow::setSpans() {
    grid()->clearSpans();
    for (const LineGroup& group : groups()) {
        if (group.labelSpansName) grid()->setSpan(group.first - 1, 0, 1, 2);
        else if (group.last > group.first)
            grid()->setSpan(group.first - 1, 0, group.last - group.first + 1, 1);
    }
}

void IncomeStatementWindow::checkMenus() {
    // The period entry is found by the nengetu name buildPeriodMenu gives it; the entries sit in
    // exclusive action groups, so checking one clears the others.
    if (QAction* entry = action(QStringLiteral("nengetu%1").arg(period_))) entry->setChecked(true);
    action(method_ == SummaryMethod::Cumulative ? QStringLiteral("ruikei") : QStringLiteral("tangetu"))
        ->setChecked(true);
    // How a month is summed means nothing for the year.
    methodMenu_->menuAction()->setVisible(period_ != kYearPeriod);
}

// Each column gets its stored width when one above 0 is kept, otherwise the width that fits its
// texts.
void IncomeStatementWindow::applyWidths() {
    frame_.saveWidthsNow();
    const std::vector<int> stored = storedWidths(program_, kStatementGridStore, kStatementGridKeys);
    std::vector<std::vector<std::string>> texts(4);
    for (int row = 1; row <= kStatementLines; ++row) {
        const bool spanning = row == 10 || row == 36;
        if (!spanning) texts[0].push_back(gridText_.cell(row, 0));
        for (int c = 1; c < 4; ++c) texts[static_cast<size_t>(c)].push_back(gridText_.cell(row, c));
    }
    texts[0].push_back(std::string(statement_words::ItemHeader));
    // The amount column must fit this sample even if no line is that wide; its floor is measured
    // before the header joins the texts, so the header alone cannot raise it.
    texts[3].push_back("-99,999,999");
    const int amounts = fittingWidth(grid(), texts[3]);
    texts[3].push_back(std::string(statement_words::AmountHeader));
    frame_.settingWidths([&] {
        for (int c = 0; c < 4; ++c) {
            const size_t i = static_cast<size_t>(c);
            int width = i < stored.size() && stored[i] > 0 ? stored[i] : fittingWidth(grid(), texts[i]);
            // A stored width may cut a name, never an amount.
            if (c == 3) width = std::max(width, amounts);
            grid()->setColumnWidth(c, width);
        }
    });
    fitGridWidth();
}

// Fixing the grid to its columns' width leaves the rest of the row to the layout's stretch. E.g.
// columns 80 + 200 + 40 + 100 = 420, a 17-pixel scroll bar and a frame of 1 give 420 + 17 + 2 =
// 439.
void IncomeStatementWindow::fitGridWidth() {
    int sum = 0;
    for (int width : columnWidths()) sum += width;
    // The columns and the room of a vertical scroll bar (15 at the least), no more.
    const int scrollBar = std::max(15, grid()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    grid()->setFixedWidth(sum + scrollBar + 2 * grid()->frameWidth());
}

void IncomeStatementWindow::saveWidths() {
    storeWidths(program_, kStatementGridStore, kStatementGridKeys, columnWidths());
}

// The caption leads the reading, so a new period is heard together with the cell under the cursor.
void IncomeStatementWindow::readOutCaption() {
    conventions_.announce(q(statementRowReading(gridText_, groups(), statementCaption(shown_),
                                                currentRow(), currentColumn())));
}

// The shared print request is cleared before it is filled, so nothing from an earlier printout is
// carried over; once the preview has been opened the current cell is read again.
void IncomeStatementWindow::print() {
    PrintRequest& request = program_.state.printRequest;
    request = PrintRequest{};
    request.kind = std::string(statement_words::PrintKind);
    request.table = printTableOf(gridText_);
    request.texts = printText();
    program_.open(WindowId::PrintPreview, this);
    conventions_.announce(q(statementRowReading(gridText_, groups(), "", currentRow(), currentColumn())));
}

void IncomeStatementWindow::changePeriod(int period) {
    showStatement(period, method_);
    readOutCaption();
}

void IncomeStatementWindow::changeMethod(SummaryMethod method) {
    showStatement(period_, method);
    readOutCaption();
}

// Returning true keeps the key from the grid. Keypad arrows count as plain keys because the keypad
// modifier is masked out; an arrow with Shift, Ctrl or Alt is swallowed without moving.
bool IncomeStatementWindow::keyHook(QKeyEvent* event, QWidget*) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = modifiers == Qt::NoModifier;
    auto move = [this](const GridReading& reading) {
        setCursor(reading.row, reading.column);
        conventions_.announce(q(reading.text));
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (none)
            move(statementUpDown(gridText_, groups(), currentRow(), currentColumn(),
                                 key == Qt::Key_Up));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (none)
            move(statementLeftRight(gridText_, groups(), currentRow(), currentColumn(),
                                    key == Qt::Key_Left));
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!none) return true;
        // steppedPeriod keeps the period within 1–15, so Page Up on the year gives 1 again.
        const int next = steppedPeriod(period_, key == Qt::Key_PageDown);
        // At the first or last period nothing changes; the user hears where the statement stands.
        if (next == period_) readOutCaption();
        else changePeriod(next);
        return true;
    }
    case Qt::Key_F1:
        // F1 with a modifier is not taken here.
        if (!none) return false;
        conventions_.openHelp();
        conventions_.announce(
            q(statementRowReading(gridText_, groups(), "", currentRow(), currentColumn())));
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

// The dialog lives on the stack; exec runs it modally, and it is destroyed when exec returns.
void openIncomeStatement(Program& program, QWidget* parent) {
    IncomeStatementWindow window(program, parent);
    window.exec();
}

} // namespace tobira
