/*
 * Runs the modal settlement dialog. On construction it computes the settlement from the year's
 * entries and reads the stored records, then shows three text grids (statement, employees, rents)
 * and the memo, and announces each cursor move through the window conventions. Months and memo
 * edits stay in memory and mark the window dirty until store() writes them, while a changed filing
 * date is written at once. Printing builds the form data from the shipped layout file and hands it
 * to the print preview through the program state. Column widths are stored per grid and refitted
 * whenever a grid's widths change.
 */
#include "closing/settlement_window.h"

#include "cashbook/one_field_input_dialog.h"
#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "printing/printout.h"
#include "reports/report_window_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace {

// The view's size is passed explicitly, so the text need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

struct GridStore {
    std::string_view name;
    std::string_view store;
    std::string_view keys;
};
// This table is indexed by Grid, so its order must stay Statement, Employees, Rents. It gives each
// grid its spoken name and the store and keys for its column widths.
const GridStore kGridStores[] = {
    {settlement_words::StatementGridName, settlement_words::StatementStore, settlement_words::StatementKeys},
    {settlement_words::EmployeeGridName, settlement_words::EmployeeStore, settlement_words::EmployeeKeys},
    {settlement_words::RentGridName, settlement_words::RentStore, settlement_words::RentKeys},
};

} // namespace

SettlementWindow::SettlementWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      editable_(program.store.period().editable && !program.store.readOnly()) {
    setModal(true);
    // Read first, then show: every amount from the entries, the records as stored.
    YearStore& store = program_.store;
    // Amounts are never read from storage; they are recomputed here on every opening.
    settlement_ = computeSettlement(store.db(), store.accounts(), store.period().year(), store.excludedItem());
    business_ = readBusinessRecord(store.db());
    const SettlementRecord record = readSettlementRecord(store.db());
    filingDate_ = record.filingDate;
    storedMemo_ = record.memo;
    // With no stored record, the filing date becomes today. A read-only store keeps that date only
    // for this window and creates no record.
    if (!record.stored) {
        // The filing date starts as the day the statement is first opened.
        filingDate_ = todayDateInt();
        if (!store.readOnly()) createSettlementRecord(store.db(), filingDate_);
    }
    // The three text grids point at settlement_, so a change made through setMonths shows on the
    // next refresh.
    statementText_.setSettlement(&settlement_);
    employeeText_.setSettlement(&settlement_);
    rentText_.setSettlement(&settlement_);

    setWindowTitle(q(settlementCaption(filingDate_)));
    applySchemeColours(this, program_.state);
    buildGrids();
    // buildMenus uses the layout that buildGrids set on this dialog, and updateMenus finds its
    // actions by name, so these three calls must run in this order.
    buildMenus();
    updateMenus();

    // Nothing is announced before the first show. The first focus change after showEvent is also
    // skipped when it lands on the statement, because showEvent announces the statement together
    // with the caption.
    conventions_.onFocusChange([this](QWidget* now) {
        // The statement's focus on opening is said with the caption.
        const bool opening = openingFocus_;
        openingFocus_ = false;
        if (!opened_ || (opening && now == grids_[Statement])) return;
        bool found = false;
        const Grid which = gridOf(now, &found);
        if (found) announceGrid(which, kGridStores[which].name);
        else if (now == memo_)
            conventions_.announceControl(q(settlement_words::MemoName) + memo_->toPlainText());
    });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    // The recovery callback redraws the grids and menus from the current state.
    conventions_.setRecovery([this] {
        refreshGrids();
        updateMenus();
    });
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1200, 800);
}

SettlementWindow::~SettlementWindow() {
    // The models are Qt children, deleted by the QDialog base only after the grid-text members are
    // destroyed. Detaching them first keeps them from pointing at grids that no longer exist.
    for (TextGridModel* model : models_) model->setGrid(nullptr);
}

QAction* SettlementWindow::action(const QString& name) const { return findChild<QAction*>(name); }

// Any other value, including Statement, gives the statement grid.
const GridText& SettlementWindow::gridText(Grid which) const {
    switch (which) {
    case Employees: return employeeText_;
    case Rents: return rentText_;
    default: return statementText_;
    }
}

void SettlementWindow::buildGrids() {
    auto* columns = new QHBoxLayout(this);
    // The statement sits on the left and a column holding the other grids and the memo on the
    // right, with 60 pixels kept free below.
    columns->setContentsMargins(0, 0, 0, 60);
    auto* right = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        const Grid which = static_cast<Grid>(i);
        TextGridModel::Alignment alignment;
        // Amounts align right: column 3 of the statement, and columns 3 and up of the rent grid.
        if (which == Statement)
            alignment = [](int, int column) { return column == 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter; };
        else if (which == Employees)
            alignment = [](int, int column) { return column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter; };
        else
            alignment = [](int, int column) {
                return column >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
            };
        // Each cell is shown through reading() with an empty prefix, which is the same text used
        // for announcements.
        models_[i] = new TextGridModel(
            alignment, [this, which](int row, int column) { return reading(which, "", row, column); }, this);
        models_[i]->setGrid(&gridText(which));
        frames_[i] = std::make_unique<GridWindowFrame>(this, program_, conventions_, models_[i]);
        QTableView* view = frames_[i]->grid();
        view->setAccessibleName(q(kGridStores[i].name));
        grids_[i] = view;
        // The frame calls back to store the widths after the user changes them, and to refit the
        // grid's size after a column resize.
        frames_[i]->keepWidths([this, which] { saveWidths(which); }, [this, which](int, int) { fitGrid(which); });
    }
    // One "科目" over group, name and symbol; the spoken headers stay those of each column.
    models_[Statement]->setShownHeaders({QString(), q(statement_words::ItemHeader), QString(),
                                         q(statement_words::AmountHeader)});
    QTableView* statement = grids_[Statement];
    for (const LineGroup& group : settlementGroups()) {
        if (group.labelSpansName) statement->setSpan(group.first - 1, 0, 1, 2);
        else if (group.last > group.first) statement->setSpan(group.first - 1, 0, group.last - group.first + 1, 1);
    }
    // The months command depends on the employee grid's row and column, so the menus follow that
    // grid's cursor.
    connect(grids_[Employees]->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateMenus(); });

    memo_ = new QPlainTextEdit(q(storedMemo_), this);
    memo_->setReadOnly(!editable_);
    // Tab leaves the memo, as it leaves every other control.
    memo_->setTabChangesFocus(true);
    // Input methods are enabled only when the memo can be edited.
    memo_->setAttribute(Qt::WA_InputMethodEnabled, editable_);
    memo_->setFixedSize(500, 150);
    memo_->setFont(programFont(program_.state.fontSize));
    memo_->setAccessibleName(q(trim(settlement_words::MemoName)));
    applySchemeColours(memo_, program_.state);
    // Connected after the stored text is in: every change from here on is the user's.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!editable_) return;
        memoChanged_ = true;
        updateMenus();
    });

    columns->addWidget(statement);
    right->addWidget(grids_[Employees]);
    right->addWidget(grids_[Rents]);
    right->addWidget(memo_);
    right->addStretch(1);
    columns->addLayout(right);
    columns->addStretch(1);
    // Widths are applied only once every widget is in the layout, and each grid is then refitted
    // to them.
    for (int i = 0; i < 3; ++i) applyWidths(static_cast<Grid>(i));
    setTabOrder(grids_[Statement], grids_[Employees]);
    setTabOrder(grids_[Employees], grids_[Rents]);
    setTabOrder(grids_[Rents], memo_);
}

void SettlementWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    // Each action gets an object name that action() looks it up by, and its handler runs through
    // conventions_.command.
    auto add = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        QAction* entry = menu->addAction(QString::fromUtf8(caption));
        entry->setObjectName(QString::fromUtf8(name));
        connect(entry, &QAction::triggered, this, conventions_.command(std::move(handler)));
        return entry;
    };
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, "printFront", "決算_表_印刷(&P)", [this] { printForm(1); });
    add(file, "printBack", "決算_裏ap_印刷(&P)", [this] { printForm(2); });
    add(file, "exit", "終了(&X)", [this] { close(); });
    editMenu_ = bar->addMenu(QStringLiteral("編集(&E)"));
    add(editMenu_, "months", "専従者月数変更\tF3", [this] { changeMonths(); });
    add(editMenu_, "filingDate", "申請日変更", [this] { changeFilingDate(); });
    add(editMenu_, "store", "登録\tF5", [this] { store(); });
    // A read-only window hides the edit menu. Its actions still exist, and updateMenus keeps them
    // disabled.
    editMenu_->menuAction()->setVisible(editable_);
    // layout() is the layout that buildGrids created on this dialog, so buildGrids must run first.
    layout()->setMenuBar(bar);
}

void SettlementWindow::updateMenus() {
    // employeeAt returns no value for a row without an employee, which keeps the months command
    // disabled on such a row.
    const std::optional<size_t> employee = employeeText_.employeeAt(currentRow(Employees));
    action(QStringLiteral("months"))
        ->setEnabled(editable_ && employee && currentColumn(Employees) == EmployeeGrid::kMonthsColumn);
    action(QStringLiteral("filingDate"))->setEnabled(editable_);
    action(QStringLiteral("store"))->setEnabled(editable_ && dirty());
}

int SettlementWindow::currentRow(Grid which) const {
    const QModelIndex index = grids_[which]->currentIndex();
    // Rows are 1-based, as the grid texts use them. With no current index, row 1 and column 0 are
    // reported.
    return index.isValid() ? index.row() + 1 : 1;
}

int SettlementWindow::currentColumn(Grid which) const {
    const QModelIndex index = grids_[which]->currentIndex();
    return index.isValid() ? index.column() : 0;
}

void SettlementWindow::setCursor(Grid which, int row, int column) {
    TextGridModel* model = models_[which];
    // Clamps the position into the model: row 0 becomes 1, and row 9 in a five-row grid becomes 5.
    row = std::clamp(row, 1, model->rowCount());
    column = std::clamp(column, 0, model->columnCount() - 1);
    grids_[which]->setCurrentIndex(model->index(row - 1, column));
}

// A widget that is none of the three grids gives Statement with found set to false, so callers
// must check found before using the result.
SettlementWindow::Grid SettlementWindow::gridOf(QWidget* widget, bool* found) const {
    for (int i = 0; i < 3; ++i)
        if (widget == grids_[i]) {
            *found = true;
            return static_cast<Grid>(i);
        }
    *found = false;
    return Statement;
}

std::string SettlementWindow::reading(Grid which, std::string_view prefix, int row, int column) const {
    if (which == Statement) return statementRowReading(statementText_, settlementGroups(), prefix, row, column);
    // The statement is read by its line groups; the other grids are read cell by cell.
    return gridYmiage(gridText(which), prefix, row, column);
}

void SettlementWindow::announceGrid(Grid which, std::string_view prefix) {
    conventions_.announce(q(reading(which, prefix, currentRow(which), currentColumn(which))));
}

// Each grid keeps its cursor across the refresh, and setCursor clamps a position that lies past a
// shrunken grid.
void SettlementWindow::refreshGrids() {
    for (int i = 0; i < 3; ++i) {
        const Grid which = static_cast<Grid>(i);
        const int row = currentRow(which), column = currentColumn(which);
        models_[i]->refresh();
        setCursor(which, row, column);
    }
}

void SettlementWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show places the cursors and announces; later shows leave them alone.
    if (opened_) return;
    // The statement starts at column 1, and the other grids at column 0.
    for (int i = 0; i < 3; ++i) setCursor(static_cast<Grid>(i), 1, i == Statement ? 1 : 0);
    // Set before setFocus, so the focus callback knows this focus belongs to the opening.
    openingFocus_ = true;
    grids_[Statement]->setFocus();
    // The zero-delay timer below runs after this show has been handled, so the messages and the
    // statement's announcement come once the window is up.
    opened_ = true;
    // Once the window is on screen: what the statement must say before it is read (a lowered
    // deduction, what the form leaves out), then the statement.
    QTimer::singleShot(0, this, conventions_.command([this] {
        for (const std::string& message : settlement_.openingMessages()) conventions_.message(q(message));
        announceGrid(Statement, windowTitle().toStdString() + " " + std::string(settlement_words::StatementGridName));
    }));
}

bool SettlementWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    // The keypad modifier is removed so that keypad keys count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = modifiers == Qt::NoModifier;
    // F3 and F5 are consumed even when their command is disabled.
    if (none && key == Qt::Key_F3) {
        if (action(QStringLiteral("months"))->isEnabled()) changeMonths();
        return true;
    }
    if (none && key == Qt::Key_F5) {
        if (action(QStringLiteral("store"))->isEnabled()) store();
        return true;
    }
    bool found = false;
    const Grid which = gridOf(focus, &found);
    // Outside the grids, only F3 and F5 are handled here.
    if (!found) return false;
    auto move = [this, which](const GridReading& reading) {
        setCursor(which, reading.row, reading.column);
        conventions_.announce(q(reading.text));
    };
    const GridText& text = gridText(which);
    const int row = currentRow(which), column = currentColumn(which);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrow keys with a modifier are swallowed without moving the cursor.
        if (!none) return true;
        if (which == Statement) move(statementUpDown(text, settlementGroups(), row, column, key == Qt::Key_Up));
        else move(gridUpDown(text, row, column, key == Qt::Key_Up));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!none) return true;
        if (which == Statement) {
            move(statementLeftRight(text, settlementGroups(), row, column, key == Qt::Key_Left));
            return true;
        }
        // Outside the statement, the step stays between column 0 and the last column, and
        // step.edge becomes the prefix of the text that is read.
        const EdgeStep step = stepWithin(column, 0, text.columnCount() - 1, key == Qt::Key_Left, kLeftEdge, kRightEdge);
        move({row, step.target, gridYmiage(text, step.edge, row, step.target)});
        return true;
    }
    // Home and End are consumed and do nothing.
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default: break;
    }
    // Any other key goes to typedCharacter, whose result decides whether the key is consumed.
    return typedCharacter(event);
}

// ---- commands ----

void SettlementWindow::changeMonths() {
    const std::optional<size_t> employee = employeeText_.employeeAt(currentRow(Employees));
    // The menu's conditions are checked again, so the command does nothing when the cursor is not
    // on a months cell.
    if (!editable_ || !employee || currentColumn(Employees) != EmployeeGrid::kMonthsColumn) return;
    ProgramState& state = program_.state;
    // The dialog takes its mode and starting text from the program state and returns its result
    // there. dialogResult is reset so that a cancelled dialog reads as false.
    state.modeText = "専従者";
    state.transferText = employeeText_.cell(currentRow(Employees), EmployeeGrid::kMonthsColumn);
    state.dialogResult = false;
    {
        // The block closes the dialog before its result is read.
        OneFieldInputDialog input(program_, this);
        input.exec();
    }
    if (state.dialogResult) {
        int months = 0;
        try {
            // Text that does not parse becomes -1, which the range check rejects; only values from
            // 0 to kMaximumMonths are taken.
            months = numberFromText(state.transferText);
        } catch (const ConversionError&) {
            months = -1;
        }
        if (months >= 0 && months <= kMaximumMonths) {
            // The months change only in memory; monthsChanged_ keeps the window dirty until
            // store() writes them.
            settlement_.setMonths(*employee, months);
            monthsChanged_ = true;
            refreshGrids();
            updateMenus();
            // The months stay as entered; the user hears when the deduction cannot follow them.
            if (settlement_.deduction().lowered())
                for (const std::string& message :
                     deductionMessages(settlement_.employees(), settlement_.deduction(), settlement_.dataYear()))
                    conventions_.message(q(message));
        }
    }
    // Focus returns to the employee grid, and its cell is read whether or not the months changed.
    grids_[Employees]->setFocus();
    announceGrid(Employees, "");
}

void SettlementWindow::changeFilingDate() {
    if (!editable_) return;
    ProgramState& state = program_.state;
    state.modeText = "申請日";
    // The dialog starts from the current date number as text.
    state.transferText = std::to_string(filingDate_);
    state.dialogResult = false;
    {
        OneFieldInputDialog input(program_, this);
        input.exec();
    }
    if (!state.dialogResult) return;
    int date = 0;
    try {
        date = numberFromText(state.transferText);
    } catch (const ConversionError&) {
        // A date that does not parse leaves the stored date unchanged.
        return;
    }
    program_.store.requireWritable();
    // Unlike the months and the memo, the filing date is written at once; store() also passes it
    // again.
    writeFilingDate(program_.store.db(), date);
    filingDate_ = date;
    setWindowTitle(q(settlementCaption(filingDate_)));
    conventions_.message(q(filingDateChangedMessage(filingDate_)));
}

void SettlementWindow::store() {
    if (!dirty()) return;
    // Nothing is written unless the user answers Yes. The question names what has changed.
    if (conventions_.ask(q(settlementStoreQuestion(monthsChanged_, memoChanged_)), Buttons::YesNo) != Answer::Yes)
        return;
    program_.store.requireWritable();
    std::vector<EmployeeMonths> months;
    // Months are passed only when they changed, and the memo is passed as a null pointer when it
    // did not, so storeSettlementChanges leaves those records alone.
    if (monthsChanged_)
        for (const FamilyEmployee& e : settlement_.employees()) months.push_back({e.id, e.months});
    const std::string memo = memo_->toPlainText().toStdString();
    storeSettlementChanges(program_.store.db(), months, memoChanged_ ? &memo : nullptr, filingDate_);
    monthsChanged_ = false;
    memoChanged_ = false;
    // After storing, the editor's text counts as the stored memo and both change flags are clear.
    storedMemo_ = memo;
    refreshGrids();
    updateMenus();
}

void SettlementWindow::reject() {
    // Escape, or closing with months or a memo not yet stored, asks first; any answer but Yes
    // keeps the window open.
    if (dirty() && conventions_.ask(q(settlement_words::DiscardQuestion), Buttons::YesNo,
                                    q(settlement_words::DiscardCaption)) != Answer::Yes)
        return;
    QDialog::reject();
}

FormData SettlementWindow::formData(int side) const {
    // The layout file is read and decoded from CP932 on every call.
    const std::string layout = fromCp932(readFileBytes(program_.paths.shipped(kFormLayoutFile)));
    FormInputs inputs;
    inputs.filingDate = filingDate_;
    inputs.fiscalYearStart = program_.store.period().start;
    inputs.business = business_;
    inputs.userName = program_.state.userName;
    inputs.tradeName = program_.state.tradeName;
    inputs.statement = &statementText_;
    inputs.employees = &employeeText_;
    inputs.rents = &rentText_;
    // The memo is taken from the editor whether or not it has been stored, so text not yet stored
    // is printed too.
    inputs.memo = memo_->toPlainText().toStdString();
    return settlementFormData(layout, side, inputs);
}

void SettlementWindow::printForm(int side) {
    conventions_.message(q(formPrintNotice(side)));
    const FormData data = formData(side);
    PrintRequest& request = program_.state.printRequest;
    // The request is reset first, so nothing from an earlier print remains in it.
    request = PrintRequest{};
    request.kind = std::string(kSettlementPrintKind);
    request.texts = data.text;
    request.formFields = data.fieldList;
    request.formSide = data.side;
    program_.open(WindowId::PrintPreview, this);
    // Back in the window: where the user was.
    for (int i = 0; i < 3; ++i)
        if (grids_[i]->hasFocus()) announceGrid(static_cast<Grid>(i), "");
}

// ---- column widths ----

void SettlementWindow::applyWidths(Grid which) {
    const GridStore& names = kGridStores[which];
    // A stored width of 0, or no stored entry for a column, means that column is fitted to its
    // texts.
    const std::vector<int> stored = storedWidths(program_, names.store, names.keys);
    const GridText& text = gridText(which);
    QTableView* view = grids_[which];
    frames_[which]->settingWidths([&] {
        for (int c = 0; c < text.columnCount(); ++c) {
            // The statement's column 0 is sized without a header text, since its header is shown
            // blank, so only its cells count.
            std::vector<std::string> texts{c == 0 && which == Statement ? std::string() : text.header(c)};
            for (int row = 1; row < text.rowCount(); ++row) {
                // A label over two columns needs no room of its own in the first.
                const bool spanning = which == Statement && c == 0 && (row == 10 || row >= kBeforeDeductionLine);
                if (!spanning) texts.push_back(text.cell(row, c));
            }
            // Amounts of any size the books can hold, names of the usual length.
            if (which == Statement && c == 3) texts.push_back("-999,999,999");
            if (which == Rents && c >= 3) texts.push_back("99,999,999");
            if (which != Statement && c < 3) texts.push_back("ＮＮＮＮＮＮ");
            const size_t i = static_cast<size_t>(c);
            // For example, a stored width of 40 for the statement's amount column is raised below
            // to the width of "-999,999,999", but a stored name width is kept as it is.
            int width = i < stored.size() && stored[i] > 0 ? stored[i] : fittingWidth(view, texts);
            // A stored width may cut a name, never an amount.
            if ((which == Statement && c == 3) || (which == Rents && c >= 3))
                width = std::max(width, fittingWidth(view, {texts.back()}));
            view->setColumnWidth(c, width);
        }
    });
    // Refits the grid's fixed size to the widths just set.
    fitGrid(which);
}

void SettlementWindow::fitGrid(Grid which) {
    QTableView* view = grids_[which];
    int sum = 0;
    for (int c = 0; c < models_[which]->columnCount(); ++c) sum += view->columnWidth(c);
    // The scroll bar allowance is the style's scroll bar width, with a minimum of 15 pixels.
    const int scrollBar = std::max(15, view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    view->setFixedWidth(sum + scrollBar + 2 * view->frameWidth());
    // The statement keeps the height its layout gives it.
    if (which == Statement) return;
    // The employee grid five rows high and the rent grid three, more when they hold more.
    const int rows = models_[which]->rowCount();
    const int header = view->horizontalHeader()->minimumHeight();
    // The height is the header, plus one default row height per row, plus the frames and 2 pixels.
    view->setFixedHeight(header + rows * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth() + 2);
}

void SettlementWindow::saveWidths(Grid which) {
    std::vector<int> widths;
    // The widths are read from the view in column order and stored under this grid's keys.
    for (int c = 0; c < models_[which]->columnCount(); ++c) widths.push_back(grids_[which]->columnWidth(c));
    storeWidths(program_, kGridStores[which].store, kGridStores[which].keys, widths);
}

void openSettlement(Program& program, QWidget* parent) {
    // The window lives on the stack for the modal run and is destroyed when exec returns.
    SettlementWindow window(program, parent);
    window.exec();
}

} // namespace tobira
