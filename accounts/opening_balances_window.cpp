/*
 * Shows the opening balances of the balance-sheet items in a grid, lets the user change one item's
 * debit or credit amount at a time through a one-field input dialog, and writes every change to
 * the database with the register command. The window owns the OpeningBalanceSheet and the model
 * only reads it by reference, so each change to the sheet must be followed by refresh(). An amount
 * passes to and from the input dialog through program_.state (modeText, transferText,
 * dialogResult). Keys come through keyHook, and clicks come through cursorMoved; both end in
 * setCursor and a spoken position. Column widths come from the contents first, then from the
 * grid-size store, and user resizes are written back.
 */
#include "accounts/opening_balances_window.h"

#include "cashbook/one_field_input_dialog.h"
#include "foundation/settings.h"
#include "foundation/text.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace words = opening_balance_words;

namespace {

// Uses the view's explicit size, so the text need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

} // namespace

// ---- model ----

OpeningBalancesModel::OpeningBalancesModel(const OpeningBalanceSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(sheet) {}

// The sheet is edited outside the model, so views learn of a change only through this signal,
// which covers every cell.
void OpeningBalancesModel::refresh() {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int OpeningBalancesModel::rowCount(const QModelIndex& parent) const {
    // Sheet row 0 never appears as a model row. A sheet of 10 rows gives 9 model rows, which are
    // grid rows 1 to 9.
    return parent.isValid() ? 0 : sheet_.rowCount() - 1;
}

int OpeningBalancesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kBalanceColumnCount;
}

QVariant OpeningBalancesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Converts the model row to the sheet's grid row. Model row 0 is grid row 1, the first item.
    const int row = index.row() + 1;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(sheet_.cell(row, column));
    case Qt::AccessibleTextRole:
        // The column is clamped, so a cell in a hidden column is read as the last visible column.
        return QString::fromStdString(
            balancePositionReading(sheet_, row, std::min(column, int(kBalanceLastVisibleColumn))));
    case Qt::TextAlignmentRole:
        // The group column is centred and both amount columns are right-aligned; every other
        // column is left-aligned.
        if (column == kBalanceGroup) return int(Qt::AlignCenter);
        if (column == kBalanceDebit || column == kBalanceCredit) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant OpeningBalancesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column headers have text; row headers get nothing.
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(sheet_.header(section));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

// ---- window ----

OpeningBalancesWindow::OpeningBalancesWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), sheet_(program.store.accounts()),
      model_(new OpeningBalancesModel(sheet_, this)),
      frame_(this, program, conventions_, model_, GridRows::ProgramState),
      incomingResult_(program.state.dialogResult) {
    // The member initialisers run in declaration order. sheet_ is built from the store's accounts
    // before model_ takes a reference to it, and frame_ receives the model. incomingResult_ keeps
    // the dialog result the caller had, and reject() passes it back on.
    setModal(true);
    setWindowTitle(q(words::Caption) + q(program_.state.captionSuffix()));
    QTableView* view = grid();
    view->setAccessibleName(q(words::Caption));
    // "期首残高" once, over the debit and the credit column.
    spanHeader(view, kBalanceDebit, kBalanceCredit);
    // Columns from kBalanceMark on stay in the model but are never shown.
    for (int c = kBalanceMark; c < kBalanceColumnCount; ++c) view->setColumnHidden(c, true);
    // The total row is grid row totalRow(), which is model row totalRow() - 1. Its group cell
    // spans two columns.
    view->setSpan(sheet_.totalRow() - 1, kBalanceGroup, 1, 2);
    const ProgramState& state = program_.state;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    buildMenus();

    // Hands frame_ the callback that saves widths and the one that keeps the two amount columns
    // equal when one is resized.
    frame_.keepWidths([this] { saveColumnWidths(); }, [this](int column, int width) { amountResized(column, width); });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) { cursorMoved(now, before); });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    conventions_.setEditAnnouncements(false);
    conventions_.setRecovery([this] {
        model_->refresh();
        updateMenus();
    });

    // The order matters. Widths are first computed from the contents. Stored widths then override
    // them and set storedWidths_. fitAmounts acts only when no stored width was found.
    setBuiltInWidths();
    applyColumnWidths();
    fitAmounts();
    int width = 0;
    for (int c = 0; c <= kBalanceLastVisibleColumn; ++c) width += view->columnWidth(c);
    // The width is the sum of the visible columns plus 60. The height is (rows + 3) × rowHeight,
    // clamped to 400–800. With 30 rows at 20 pixels this gives 660; with 50 rows it gives 1060,
    // clamped to 800.
    resize(width + 60, std::max(400, std::min(800, (sheet_.rowCount() + 3) * state.rowHeight)));
    updateMenus();
}

QAction* OpeningBalancesWindow::action(const QString& name) const { return frame_.action(name); }

int OpeningBalancesWindow::currentRow() const { return frame_.currentRow(); }

int OpeningBalancesWindow::currentColumn() const { return frame_.currentColumn(); }

void OpeningBalancesWindow::setCursor(int row, int column) {
    // Row 0 and hidden columns can never become the cursor position.
    row = std::clamp(row, 1, sheet_.totalRow());
    column = std::clamp(column, 0, int(kBalanceLastVisibleColumn));
    // guiding_ marks this move as made by the program. The currentChanged signal that setCurrent
    // raises then reaches cursorMoved, which only updates the menus and does not guide the move a
    // second time.
    guiding_ = true;
    frame_.setCurrent(row, column);
    guiding_ = false;
    updateMenus();
}

void OpeningBalancesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs only on the first show, so a later show event keeps the cursor where it was.
    if (opened_) return;
    opened_ = true;
    grid()->setFocus();
    setCursor(1, kBalanceGroup);
    readPosition(std::string(words::Caption) + " ");
}

void OpeningBalancesWindow::buildMenus() {
    layout()->setMenuBar(frame_.menuBar());
    QMenu* file = frame_.addMenu(QStringLiteral("ファイル(&F)"));
    // The names given here are the keys action() looks up, and updateMenus depends on them.
    auto add = [this, file](const QString& name, const QString& caption, std::function<void()> handler) {
        frame_.addCommand(file, name, caption, std::move(handler));
    };
    add(QStringLiteral("change"), q(words::ChangeCommand), [this] { changeAmount(); });
    add(QStringLiteral("register"), q(words::RegisterCommand), [this] { registerBalances(); });
    add(QStringLiteral("exit"), QStringLiteral("終了(&X)"), [this] { close(); });
}

void OpeningBalancesWindow::updateMenus() {
    const int row = currentRow(), column = currentColumn();
    // Change is enabled only on an amount cell of an item row, in an editable period of a writable
    // store. Register is enabled only while the sheet holds unregistered changes.
    const bool onAmount = sheet_.isItemRow(row) && (column == kBalanceDebit || column == kBalanceCredit);
    action(QStringLiteral("change"))->setEnabled(onAmount && program_.store.period().editable &&
                                                 !program_.store.readOnly());
    action(QStringLiteral("register"))->setEnabled(sheet_.dirty());
}

void OpeningBalancesWindow::setBuiltInWidths() {
    // Wide enough for every text the grid shows at the zoom step's font.
    const QFontMetrics metrics(grid()->font());
    const QFontMetrics headerMetrics(grid()->horizontalHeader()->font());
    // One full-width zero is added on each side of the widest text.
    const int padding = metrics.horizontalAdvance(QStringLiteral("０"));
    frame_.settingWidths([&] {
        // Every column from group to name gets the width of its widest text, taken over the header
        // and grid rows 1 to totalRow.
        for (int c = kBalanceGroup; c <= kBalanceName; ++c) {
            int width = headerMetrics.horizontalAdvance(QString::fromStdString(sheet_.header(c)));
            for (int row = 1; row <= sheet_.totalRow(); ++row)
                width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(sheet_.cell(row, c))));
            grid()->setColumnWidth(c, width + padding * 2);
        }
        // Both amount columns share one width: the larger of the widest amount and the debit
        // header plus padding.
        const int amounts = std::max(amountColumnWidth(), headerMetrics.horizontalAdvance(QString::fromStdString(
                                                              sheet_.header(kBalanceDebit))) + padding * 2);
        grid()->setColumnWidth(kBalanceDebit, amounts);
        grid()->setColumnWidth(kBalanceCredit, amounts);
    });
}

int OpeningBalancesWindow::amountColumnWidth() const {
    const QFontMetrics metrics(grid()->font());
    // The widest amount the sheet shows plus two full-width zeros.
    return metrics.horizontalAdvance(QString::fromStdString(sheet_.widestAmountText())) +
           metrics.horizontalAdvance(QStringLiteral("００"));
}

void OpeningBalancesWindow::fitAmounts() {
    // Widths from the store are the user's, so they are never widened.
    if (storedWidths_) return;
    const int needed = amountColumnWidth();
    if (grid()->columnWidth(kBalanceDebit) >= needed && grid()->columnWidth(kBalanceCredit) >= needed) return;
    // Not the user's choice of width: it is not stored.
    frame_.settingWidths([&] {
        grid()->setColumnWidth(kBalanceDebit, std::max(needed, grid()->columnWidth(kBalanceDebit)));
        // Credit copies debit's final width so the pair stays equal. With debit at 120, credit at
        // 90 and 100 needed, both become 120.
        grid()->setColumnWidth(kBalanceCredit, grid()->columnWidth(kBalanceDebit));
    });
}

void OpeningBalancesWindow::applyColumnWidths() {
    // The stored widths are kept per grid and per zoom step, as one joined item list.
    const std::vector<std::string> widths = splitItems(readGridWidths(
        program_.paths.gridSizeFile(), kBalanceGridStoreName, kBalanceColumnKeys, program_.state.zoomStep));
    frame_.settingWidths([&] {
        // Only visible columns that have an entry are set; any column past the end of the list
        // keeps its built-in width.
        for (int c = 0; c <= kBalanceLastVisibleColumn && static_cast<size_t>(c) < widths.size(); ++c) {
            int width = 0;
            // An unreadable entry leaves width at 0. A width of 0 or less is skipped, so that
            // column keeps its built-in width.
            try {
                width = numberFromText(widths[static_cast<size_t>(c)]);
            } catch (const ConversionError&) {
            }
            if (width > 0) {
                grid()->setColumnWidth(c, width);
                // A single usable stored width is enough to turn off fitAmounts for the rest of
                // the session.
                storedWidths_ = true;
            }
        }
    });
}

void OpeningBalancesWindow::amountResized(int column, int width) {
    // The two amount columns stand under one header: they keep one width.
    if (column != kBalanceDebit && column != kBalanceCredit) return;
    frame_.settingWidths(
        [&] { grid()->setColumnWidth(column == kBalanceDebit ? kBalanceCredit : kBalanceDebit, width); });
}

void OpeningBalancesWindow::saveColumnWidths() {
    std::vector<std::string> widths;
    // Widths are saved for every visible column in column order, which is the order
    // applyColumnWidths reads them back.
    for (int c = 0; c <= kBalanceLastVisibleColumn; ++c) widths.push_back(std::to_string(grid()->columnWidth(c)));
    try {
        writeGridWidths(program_.paths.gridSizeFile(), kBalanceGridStoreName, kBalanceColumnKeys,
                        joinItems(widths), program_.state.zoomStep);
    } catch (const std::exception&) {
        // Widths are a comfort; a read-only home never interrupts the work.
    }
}

void OpeningBalancesWindow::cursorMoved(const QModelIndex& now, const QModelIndex& before) {
    // Moves the program made and moves to an invalid index only refresh the menus.
    if (guiding_ || !now.isValid()) {
        updateMenus();
        return;
    }
    // A click or any other move: the cursor still never rests on the column that does not apply.
    const int row = now.row() + 1;
    // The first move has no previous position, so the new position stands in for it. When
    // guidedColumn picks another column, setCursor moves there with guiding_ set, so this handler
    // does not run its check again.
    const int guided = guidedColumn(sheet_, before.isValid() ? before.row() + 1 : row,
                                    before.isValid() ? before.column() : now.column(), row, now.column());
    if (guided != now.column()) setCursor(row, guided);
    else updateMenus();
}

void OpeningBalancesWindow::announce(const std::string& text) {
    conventions_.announce(QString::fromStdString(text));
}

void OpeningBalancesWindow::readPosition(const std::string& prefix) {
    announce(prefix + balancePositionReading(sheet_, currentRow(), currentColumn()));
}

bool OpeningBalancesWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    // The keypad modifier is removed so that keypad arrows and digits count as unmodified keys.
    const Qt::KeyboardModifiers raw = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = raw == Qt::NoModifier;
    // F3 and F5 work whatever control has focus. They call the commands directly, so the commands
    // must make their own checks.
    if (none && key == Qt::Key_F3) {
        changeAmount();
        return true;
    }
    if (none && key == Qt::Key_F5) {
        registerBalances();
        return true;
    }
    // With no control focused (the window was not activated again after a dialog), keys go to
    // the grid, the window's only control.
    if (focus != grid() && focus != this) return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows with a modifier are still consumed, but they do nothing.
        if (none) {
            // The sheet decides the target cell and the words spoken for the move.
            const BalanceMove move = balanceUpDown(sheet_, currentRow(), currentColumn(), key == Qt::Key_Up);
            setCursor(move.row, move.column);
            announce(move.text);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (none) {
            const BalanceMove move =
                balanceLeftRight(sheet_, currentRow(), currentColumn(), key == Qt::Key_Left);
            setCursor(move.row, move.column);
            announce(move.text);
        }
        return true;
    // The grid would move by these without a word.
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: break;
    }
    // Keys with Ctrl, Alt or similar modifiers pass on to the grid unchanged; Shift is treated
    // like no modifier.
    if (!none && raw != Qt::ShiftModifier) return false;
    // Typing would move the cursor without a word: keys without a command do nothing.
    const QString typed = event->text();
    return !typed.isEmpty() && typed.at(0).isPrint();
}

void OpeningBalancesWindow::changeAmount() {
    const int row = currentRow(), column = currentColumn();
    const bool onAmount = sheet_.isItemRow(row) && (column == kBalanceDebit || column == kBalanceCredit);
    // A closed year keeps its balances, whichever way the command comes.
    if (!onAmount || !program_.store.period().editable) {
        readPosition();
        return;
    }
    // Refused before anything is typed: an amount typed into a year that cannot be written
    // would be lost at registration.
    program_.store.requireWritable();
    ProgramState& state = program_.state;
    state.modeText = words::InputMode;
    // The input dialog starts from the row's current amount text. dialogResult is cleared so that
    // only a confirmed dialog leaves it true.
    state.transferText = sheet_.inputText(row);
    state.dialogResult = false;
    {
        OneFieldInputDialog input(program_, this);
        input.exec();
    }
    if (state.dialogResult) {
        // takeAnswer returns an empty string when it accepts the answer; otherwise the returned
        // text is shown as a message.
        const std::string refusal = sheet_.takeAnswer(row, state.transferText);
        if (!refusal.empty()) conventions_.message(QString::fromStdString(refusal));
        model_->refresh();
        // A new amount may be wider than any shown before, so the amount columns may need to grow.
        fitAmounts();
        updateMenus();
    }
    readPosition();
}

void OpeningBalancesWindow::registerBalances() {
    program_.store.requireWritable();
    // Declining reads the position, with a leading space, and leaves the sheet's changes in place.
    if (conventions_.ask(q(words::RegisterQuestion), Buttons::YesNo) != Answer::Yes) {
        readPosition(" ");
        return;
    }
    // registerChanges returns a list of names, and balanceRegisterReport turns it into a message;
    // an empty report means nothing is shown.
    const std::vector<std::string> missing = sheet_.registerChanges(program_.store.db());
    // Set before close(), because QDialog's close goes through reject(), which turns registered_
    // into a true dialog result for the caller.
    registered_ = true;
    // The cash book's running balances and the deletion check of the items see the new values.
    program_.store.loadCaches();
    if (const std::string report = balanceRegisterReport(missing); !report.empty())
        conventions_.message(QString::fromStdString(report));
    close();
}

void OpeningBalancesWindow::reject() {
    // With unregistered changes, answering No keeps the window open and reads the position.
    if (sheet_.dirty() && conventions_.ask(q(words::CloseQuestion), Buttons::YesNo) != Answer::Yes) {
        readPosition();
        return;
    }
    // The caller sees true when it already had true or when balances were registered in this
    // window.
    program_.state.dialogResult = incomingResult_ || registered_;
    QDialog::reject();
}

void openOpeningBalances(Program& program, QWidget* parent) {
    // The window lives on the stack; exec() blocks until it closes.
    OpeningBalancesWindow window(program, parent);
    window.exec();
}

} // namespace tobira
