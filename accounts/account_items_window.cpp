/*
 * Shows the account-item editor as a modal dialog, with a class list beside an item grid whose
 * table model reads its rows straight from the AccountItemsEditor. Choosing a class loads it into
 * the editor and resets the model. Each command handler calls the editor, then resets the model
 * when the row count changed or refreshes it otherwise, recomputes the enabling through
 * accountItemsMenu and speaks the outcome through the conventions object. keyHook routes keys to
 * the list or the grid handler by the control last focused. Column widths start from measured
 * text, stored widths override them, and the frame is given saveColumnWidths to write them back.
 */
#include "accounts/account_items_window.h"

#include "cashbook/one_field_input_dialog.h"
#include "foundation/settings.h"
#include "foundation/text.h"

#include <QAction>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace words = account_items_words;

namespace {

// Passes the length explicitly, so views that are not null-terminated convert correctly.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

} // namespace

// ---- model ----

AccountItemsModel::AccountItemsModel(const AccountItemsEditor& editor, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor) {}

// The empty begin/end pair tells the view the row count may have changed, as after an add or a
// cleared delete.
void AccountItemsModel::reset() {
    beginResetModel();
    endResetModel();
}

void AccountItemsModel::refresh() {
    // For edits that keep the row count; gridRowCount is at least 1, so rowCount() - 1 is a valid
    // row even for an empty class.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int AccountItemsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : editor_.gridRowCount();
}

int AccountItemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kItemColumnCount;
}

QVariant AccountItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Model rows are 0-based, editor rows 1-based.
    const int row = index.row() + 1;
    const int column = index.column();
    const ItemRow* item = editor_.row(row);
    // Handled before the null check, so the empty row of an itemless class still reads 登録なし;
    // hidden columns read from the 状態 column.
    if (role == Qt::AccessibleTextRole)
        return q(itemRowReading(editor_, row, std::min(column, int(kItemLastVisibleColumn))));
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case kItemNo: return int(Qt::AlignRight | Qt::AlignVCenter);
        case kItemShown:
        case kItemKey:
        case kItemState: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (item == nullptr) return {};
    if (role == Qt::CheckStateRole) {
        // Only 表示 and the hidden 表示変更 column carry check states.
        if (column == kItemShown) return item->shown ? Qt::Checked : Qt::Unchecked;
        if (column == kItemDisplayChangeable) return item->displayChangeable ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
    // The number column shows the 1-based grid row, not the item id.
    case kItemNo: return row;
    case kItemName: return QString::fromStdString(item->name);
    case kItemKey: return QString::fromStdString(item->key);
    case kItemState: return q(rowStateText(item->state));
    case kItemFixed: return item->fixed ? q(words::Fixed) : QString();
    // Rows added in this window have id 0 and show a blank id.
    case kItemId: return item->id == 0 ? QString() : QString::number(item->id);
    default: return {};
    }
}

QVariant AccountItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Passes section + 1, as toggleShown does for the 表示 header.
    if (role == Qt::DisplayRole) return QString::fromStdString(item(kItemHeaders, section + 1));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

// ---- window ----

AccountItemsWindow::AccountItemsWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      editor_(program.store.db(), program.store.control().chartLink),
      model_(new AccountItemsModel(editor_, this)),
      frame_(this, program, conventions_, model_, GridRows::ProgramState), grid_(frame_.grid()),
      incomingResult_(program.state.dialogResult) {
    setModal(true);
    setWindowTitle(q(words::Caption) + q(program_.state.captionSuffix()));
    // A year that can only be viewed opens as it is: tidying it would be a write.
    if (!program_.store.readOnly()) deleteIncompleteItems(program_.store.db());

    classList_ = new QListWidget(this);
    classList_->setAccessibleName(q(words::ClassListLabel));
    // classes_ keeps the list's order, so a list row indexes it directly.
    classes_ = listedClasses(program_.store.accounts());
    for (const ListedClass& listed : classes_) classList_->addItem(QString::fromStdString(listed.name));

    // Hides 表示変更, 固定 and 科目id, which stay in the model for its data.
    for (int c = kItemDisplayChangeable; c < kItemColumnCount; ++c) grid_->setColumnHidden(c, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(classList_);
    row->addWidget(grid_, 1);
    layout->addLayout(row);
    buildMenus();
    setTabOrder(classList_, grid_);
    applyLookToControls();

    frame_.keepWidths([this] { saveColumnWidths(); });
    // keyClear and the delete caption depend on the current row, so they are recomputed on every
    // cursor move.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateMenus(); });
    connect(classList_, &QListWidget::currentRowChanged, this,
            conventions_.command([this] { loadClass(classList_->currentRow()); }));
    // A click on a 表示 box works as Space on it.
    connect(grid_, &QTableView::clicked, this, conventions_.command([this] {
                if (currentColumn() == kItemShown && menu_.editMenu) toggleShown();
            }));
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    // Escape reaches keyHook and escape() instead, which asks before dropping unregistered edits.
    conventions_.setEscapeCloses(false);
    conventions_.setEditAnnouncements(false);
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    // After a failed command the grid shows the rows as the editor holds them.
    conventions_.setRecovery([this] {
        model_->reset();
        updateMenus();
    });

    // Selecting row 0 emits currentRowChanged, which loads the first class; with no classes, class
    // 0 is loaded directly so the grid still shows its empty row.
    if (!classes_.empty()) classList_->setCurrentRow(0);
    else loadClass(-1);
    // Built-in widths first, so any stored widths applied next override them.
    setBuiltInWidths();
    applyColumnWidths();
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 700);
}

QAction* AccountItemsWindow::action(const QString& name) const { return frame_.action(name); }

int AccountItemsWindow::currentRow() const { return frame_.currentRow(); }

int AccountItemsWindow::currentColumn() const { return frame_.currentColumn(); }

void AccountItemsWindow::setCursor(int row, int column) {
    // Keeps the cursor on the visible columns and existing rows: a stored column 7 becomes 4, and
    // row 3 after a clear in a two-row class becomes 2.
    row = std::clamp(row, 1, editor_.gridRowCount());
    column = std::clamp(column, 0, int(kItemLastVisibleColumn));
    frame_.setCurrent(row, column);
    updateMenus();
}

void AccountItemsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing moves the focus to the class list.
    if (opened_) return;
    opened_ = true;
    classList_->setFocus();
}

// ---- building ----

void AccountItemsWindow::buildMenus() {
    layout()->setMenuBar(frame_.menuBar());
    // The names given here are the keys updateMenus later looks actions up by.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler) {
        return frame_.addCommand(menu, name, caption, std::move(handler));
    };
    QMenu* file = frame_.addMenu(QStringLiteral("ファイル(&F)"));
    add(file, QStringLiteral("exit"), QStringLiteral("終了(&X)"), [this] { close(); });
    editMenu_ = frame_.addMenu(QStringLiteral("編集(&E)"));
    add(editMenu_, QStringLiteral("add"), QStringLiteral("追加(&A)\tF2"), [this] { addItem(); });
    add(editMenu_, QStringLiteral("rename"), QStringLiteral("訂正\tF3"), [this] { renameItem(); });
    add(editMenu_, QStringLiteral("delete"), q(words::DeleteCommand) + QStringLiteral("\tCtrl+D"),
        [this] { deleteItem(); });
    add(editMenu_, QStringLiteral("register"), QStringLiteral("登録(&S)\tF5"), [this] { registerItems(); });
    add(editMenu_, QStringLiteral("keyClear"), QStringLiteral("アクセスキークリア  DEL"), [this] { clearKey(); });
}

void AccountItemsWindow::applyLookToControls() {
    const ProgramState& state = program_.state;
    const QFont font = programFont(state.fontSize);
    applySchemeColours(classList_, state);
    classList_->setFont(font);
    int widest = 0;
    const QFontMetrics metrics(font);
    for (const ListedClass& listed : classes_)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(listed.name)));
    // The list is as wide as its widest class name plus two full-width digits of room.
    classList_->setFixedWidth(widest + metrics.horizontalAdvance(QStringLiteral("００")));
}

void AccountItemsWindow::setBuiltInWidths() {
    // Wide enough for the widest text any listed class shows, until the user stores others.
    const QFontMetrics metrics(grid_->font());
    const QFontMetrics headerMetrics(grid_->horizontalHeader()->font());
    const int padding = metrics.horizontalAdvance(QStringLiteral("０"));
    std::vector<int> widths(kItemLastVisibleColumn + 1, 0);
    for (int c = 0; c <= kItemLastVisibleColumn; ++c)
        widths[static_cast<size_t>(c)] = headerMetrics.horizontalAdvance(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    auto fit = [&](int column, const QString& text) {
        int& width = widths[static_cast<size_t>(column)];
        width = std::max(width, metrics.horizontalAdvance(text));
    };
    // One more than the largest class's item count, so the number column fits a row added later:
    // 12 items give "13".
    int mostItems = 1;
    for (const ListedClass& listed : classes_) {
        const auto& items = program_.store.accounts().classOf(listed.number).items;
        mostItems = std::max(mostItems, static_cast<int>(items.size()) + 1);
        for (const KamokuType& item : items) fit(kItemName, QString::fromStdString(item.name));
    }
    fit(kItemNo, QString::number(mostItems));
    // One wide letter is room enough for any single-letter key.
    fit(kItemKey, QStringLiteral("W"));
    for (std::string_view state : {words::Stored, words::New, words::Changed, words::Deleted}) fit(kItemState, q(state));
    // The check box of 表示 needs room of its own.
    fit(kItemShown, QStringLiteral("００"));
    frame_.settingWidths([&] {
        for (int c = 0; c <= kItemLastVisibleColumn; ++c)
            grid_->setColumnWidth(c, widths[static_cast<size_t>(c)] + padding * 2);
    });
}

void AccountItemsWindow::applyColumnWidths() {
    const std::vector<std::string> widths = splitItems(
        readGridWidths(program_.paths.gridSizeFile(), kItemGridStoreName, kItemColumnKeys, program_.state.zoomStep));
    frame_.settingWidths([&] {
        // Stops at the shorter of the visible columns and the stored list.
        for (int c = 0; c <= kItemLastVisibleColumn && static_cast<size_t>(c) < widths.size(); ++c) {
            int width = 0;
            // Unparsable text leaves width 0, which counts as nothing stored.
            try {
                width = numberFromText(widths[static_cast<size_t>(c)]);
            } catch (const ConversionError&) {
            }
            // Nothing stored: the column keeps its built-in width.
            if (width > 0) {
                grid_->setColumnWidth(c, width);
                // Once any column has a stored width, fitName stops widening the name column.
                storedWidths_ = true;
            }
        }
    });
}

void AccountItemsWindow::fitName(const std::string& name) {
    // Stored widths are the user's choice and are left alone.
    if (storedWidths_) return;
    const QFontMetrics metrics(grid_->font());
    const int needed = metrics.horizontalAdvance(QString::fromStdString(name)) +
                       metrics.horizontalAdvance(QStringLiteral("００"));
    // Only widens: a name narrower than the column changes nothing.
    if (grid_->columnWidth(kItemName) >= needed) return;
    frame_.settingWidths([&] { grid_->setColumnWidth(kItemName, needed); });
}

void AccountItemsWindow::saveColumnWidths() {
    std::vector<std::string> widths;
    for (int c = 0; c < kItemColumnCount; ++c)
        widths.push_back(c <= kItemLastVisibleColumn ? std::to_string(grid_->columnWidth(c)) : "0");
    try {
        writeGridWidths(program_.paths.gridSizeFile(), kItemGridStoreName, kItemColumnKeys, joinItems(widths),
                        program_.state.zoomStep);
    } catch (const std::exception&) {
        // Widths are a comfort; a read-only home never interrupts the work.
    }
}

// ---- state ----

void AccountItemsWindow::updateMenus() {
    // Grid focus is judged by lastFocus_, so the commands stay enabled while the menu bar holds
    // the keyboard focus.
    menu_ = accountItemsMenu(editor_, currentRow(), lastFocus_ == grid_, program_.store.period().editable);
    editMenu_->setEnabled(menu_.editMenu);
    action(QStringLiteral("add"))->setEnabled(menu_.add);
    action(QStringLiteral("add"))->setVisible(menu_.addVisible);
    action(QStringLiteral("rename"))->setEnabled(menu_.rename);
    QAction* remove = action(QStringLiteral("delete"));
    remove->setEnabled(menu_.remove);
    remove->setVisible(menu_.removeVisible);
    remove->setText(q(menu_.removeCaption) + QStringLiteral("\tCtrl+D"));
    action(QStringLiteral("register"))->setEnabled(menu_.registerChanges);
    action(QStringLiteral("keyClear"))->setEnabled(menu_.keyClear);
    classList_->setEnabled(menu_.classList);
}

void AccountItemsWindow::loadClass(int listRow) {
    // An out-of-range row, such as -1 from an empty list, loads class 0.
    const bool listed = listRow >= 0 && listRow < static_cast<int>(classes_.size());
    const int number = listed ? classes_[static_cast<size_t>(listRow)].number : 0;
    editor_.load(number, program_.store.accounts().classOf(number).debitSide);
    // Taken before the reset so the cursor keeps its column in the new class.
    const int column = currentColumn();
    model_->reset();
    grid_->setAccessibleName(QString::fromStdString(
        (listed ? classes_[static_cast<size_t>(listRow)].name : std::string()) + std::string(words::GridPrefix)));
    setCursor(1, column);
}

void AccountItemsWindow::reloadClass() {
    // The cursor stays on its item, which the table's order may have moved (an added item has
    // no statement line and comes first); an added item is found as the new id of its name.
    const int column = currentColumn();
    int row = currentRow();
    const ItemRow* current = editor_.row(row);
    const bool onItem = current != nullptr;
    const int id = onItem ? current->id : 0;
    const std::string name = onItem ? current->name : std::string();
    // The ids present before the reload; an id missing from this list afterwards belongs to an
    // item added by registering.
    std::vector<int> known;
    for (const ItemRow& item : editor_.rows()) known.push_back(item.id);
    loadClass(classList_->currentRow());
    for (int r = 1; r <= static_cast<int>(editor_.rows().size()); ++r) {
        const ItemRow& item = *editor_.row(r);
        const bool added = std::find(known.begin(), known.end(), item.id) == known.end();
        // A stored item is found by its id; an added one as the first newly appeared row with its
        // name. With nothing found, such as a deleted item, the old row number stays and setCursor
        // clamps it.
        if (onItem && (id != 0 ? item.id == id : added && item.name == name)) {
            row = r;
            break;
        }
    }
    setCursor(row, column);
}

void AccountItemsWindow::focusChanged(QWidget* now) {
    // The menu bar takes the focus while it is used from the keyboard: its commands stay as
    // they were for the control the user came from.
    if (now != classList_ && now != grid_) return;
    // The focus coming back after a dialog or a message: the command has said what it did.
    if (now == lastFocus_) return;
    lastFocus_ = now;
    updateMenus();
    if (now == classList_) {
        if (QListWidgetItem* current = classList_->currentItem())
            conventions_.announceControl(q(words::ClassListSentence) + current->text());
    } else {
        // The grid reads its whole current row with its prefix on arrival.
        readRow(std::string(words::GridPrefix));
    }
}

void AccountItemsWindow::announce(const std::string& text) { conventions_.announce(QString::fromStdString(text)); }

void AccountItemsWindow::readRow(const std::string& prefix) {
    announce(prefix + itemRowReading(editor_, currentRow(), currentColumn()));
}

// ---- keys ----

bool AccountItemsWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    // Escape is taken first, whatever has the focus.
    if (event->key() == Qt::Key_Escape) {
        escape();
        return true;
    }
    // With no control focused (the window was not activated again after a dialog), keys go to
    // the control that had the focus last.
    if (focus == this) focus = lastFocus_;
    if (focus == classList_) return classListKey(event);
    if (focus == grid_) return gridKey(event);
    return false;
}

bool AccountItemsWindow::classListKey(QKeyEvent* event) {
    const int key = event->key();
    // Any modifier apart from the keypad one leaves the key to the list's default handling.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        grid_->setFocus();
        return true;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    const int count = classList_->count();
    // An empty list swallows the arrows.
    if (count == 0) return true;
    const EdgeStep step = stepWithin(classList_->currentRow(), 0, count - 1, key == Qt::Key_Up, kTopEdge, kBottomEdge);
    classList_->setCurrentRow(step.target);
    const QString name = classList_->currentItem()->text();
    // The list's own reading says the name; only the edge is the program's to add.
    if (step.edge.empty()) conventions_.announceControl(name);
    else announce(std::string(step.edge) + name.toStdString());
    return true;
}

bool AccountItemsWindow::gridKey(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is masked so numpad arrows and Home or End act as plain keys.
    const Qt::KeyboardModifiers raw = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = raw == Qt::ControlModifier;
    const bool none = raw == Qt::NoModifier;
    auto move = [this](const ItemGridMove& to) {
        setCursor(to.row, to.column);
        announce(to.text);
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (none) move(itemUpDown(editor_, currentRow(), currentColumn(), key == Qt::Key_Up));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (none) move(itemLeftRight(editor_, currentRow(), currentColumn(), key == Qt::Key_Left));
        return true;
    case Qt::Key_Home:
        if (none || ctrl) move(itemHome(editor_, currentRow(), ctrl));
        return true;
    case Qt::Key_End:
        if (none || ctrl) move(itemEnd(editor_, currentRow(), ctrl));
        return true;
    case Qt::Key_PageUp:
    // Swallowed so the view cannot move the cursor without a reading.
    case Qt::Key_PageDown: return true;
    case Qt::Key_F2:
        if (none && menu_.add) addItem();
        return true;
    case Qt::Key_F3:
        if (none && menu_.rename) renameItem();
        return true;
    case Qt::Key_F5:
        if (none && menu_.registerChanges) registerItems();
        return true;
    case Qt::Key_D:
        if (ctrl) {
            if (menu_.remove) deleteItem();
            return true;
        }
        // A plain D falls through to the letter handling below.
        break;
    case Qt::Key_Delete:
        if (none && menu_.keyClear) clearKey();
        return true;
    case Qt::Key_Space:
        if (none && currentColumn() == kItemShown && menu_.editMenu) toggleShown();
        return true;
    default: break;
    }
    // Only unmodified or shifted characters reach the typing rules.
    if (!none && raw != Qt::ShiftModifier) return false;
    const QString typed = event->text();
    // One ASCII letter sets the key in the KEY column and is swallowed in any other column.
    if (typed.size() == 1 && typed.at(0).unicode() < 0x80 && typed.at(0).isLetter()) {
        if (currentColumn() == kItemKey && menu_.editMenu) setKey(typed.at(0).unicode());
        return true;
    }
    // Typing would move the cursor without a word: keys without a command do nothing.
    return !typed.isEmpty() && typed.at(0).isPrint();
}

// ---- commands ----

bool AccountItemsWindow::askName(std::string& name, bool adding, int itemId) {
    ProgramState& state = program_.state;
    // Re-opens the dialog until the name fits or the user cancels; the shared program state is the
    // only channel to OneFieldInputDialog.
    for (;;) {
        state.modeText = words::NameInputMode;
        state.transferText = name;
        state.addFlag = adding;
        // Expense mode is set only for a nonzero id, which renameItem passes only in the expense
        // class.
        state.expenseMode = itemId != 0 ? std::string(words::ExpenseMode) : std::string();
        state.itemId = itemId;
        // Cleared first so a dialog closed without confirming counts as cancelled.
        state.dialogResult = false;
        {
            OneFieldInputDialog input(program_, this);
            input.exec();
        }
        // Cleared after each dialog, whatever the answer, so later uses of the state start without
        // these values.
        state.expenseMode.clear();
        state.itemId = 0;
        if (!state.dialogResult) return false;
        name = state.transferText;
        const std::string refusal = nameRefusal(name);
        if (refusal.empty()) return true;
        conventions_.message(QString::fromStdString(refusal));
    }
}

void AccountItemsWindow::addItem() {
    program_.store.requireWritable();
    std::string name;
    if (askName(name, true, 0)) {
        // Widened before the add, while the name is still in hand.
        fitName(name);
        const int row = editor_.add(std::move(name));
        // Reset because the row count grew.
        model_->reset();
        setCursor(row, currentColumn());
    }
    // Read in both cases, so a cancelled dialog also reports where the cursor is.
    readRow();
}

void AccountItemsWindow::renameItem() {
    program_.store.requireWritable();
    const int row = currentRow();
    const ItemRow* item = editor_.row(row);
    if (item == nullptr) return;
    const std::string refusal = editor_.renameRefusal(row);
    if (!refusal.empty()) {
        conventions_.message(QString::fromStdString(refusal));
        readRow();
        return;
    }
    std::string name = item->name;
    // Expense lines may lose their name, but only while no entry uses them.
    if (askName(name, false, editor_.isExpenseClass() ? item->id : 0)) {
        fitName(name);
        editor_.rename(row, std::move(name));
        // Refresh suffices since the row count is unchanged; updateMenus enables registering now
        // that the editor is dirty.
        model_->refresh();
        updateMenus();
    }
    readRow();
}

void AccountItemsWindow::deleteItem() {
    program_.store.requireWritable();
    const int row = currentRow();
    if (editor_.row(row) == nullptr) return;
    const std::string refusal = editor_.deleteRefusal(row);
    if (!refusal.empty()) {
        conventions_.message(QString::fromStdString(refusal));
        readRow();
        return;
    }
    if (conventions_.ask(QString::fromStdString(editor_.deleteQuestion(row)), Buttons::YesNo) == Answer::Yes) {
        const int column = currentColumn();
        // Only a cleared new row changes the row count and needs a reset.
        if (editor_.applyDelete(row) == AccountItemsEditor::DeleteOutcome::Cleared) model_->reset();
        else model_->refresh();
        // setCursor clamps the row, so clearing the last row moves the cursor up one.
        setCursor(row, column);
    }
    readRow();
}

void AccountItemsWindow::registerItems() {
    program_.store.requireWritable();
    if (conventions_.ask(q(words::RegisterQuestion), Buttons::YesNo) != Answer::Yes) {
        readRow();
        return;
    }
    const ItemRegisterResult result = editor_.registerChanges();
    // Read by reject to tell the caller that a registration happened.
    registered_ = true;
    // The cash book and the entry form see the new items at once.
    program_.store.loadCaches();
    // Runs after the caches reload, since loadClass takes the class's debit side from them.
    reloadClass();
    // Shown after the reload, over the grid as it now stands.
    if (const std::string report = registerReport(result); !report.empty())
        conventions_.message(QString::fromStdString(report));
    readRow();
}

void AccountItemsWindow::clearKey() {
    program_.store.requireWritable();
    // Silent when the row has no key to clear.
    if (!editor_.clearKey(currentRow())) return;
    model_->refresh();
    updateMenus();
    announce(std::string(words::KeyCleared));
}

void AccountItemsWindow::setKey(char32_t letter) {
    program_.store.requireWritable();
    if (!editor_.setKey(currentRow(), letter)) return;
    model_->refresh();
    updateMenus();
    // Announces the stored upper-case letter, not the typed one.
    announce(editor_.row(currentRow())->key);
}

void AccountItemsWindow::toggleShown() {
    program_.store.requireWritable();
    const int row = currentRow();
    if (!editor_.canToggleShown(row)) {
        // The box stays as it is; say what it holds.
        announce(itemCellReading(editor_, row, kItemShown));
        return;
    }
    // Refreshed even on refusal, since 表示 was forced off.
    const std::string refusal = editor_.toggleShown(row);
    model_->refresh();
    updateMenus();
    if (!refusal.empty()) {
        conventions_.message(QString::fromStdString(refusal));
        return;
    }
    // Says the 表示 header and the new check text.
    announce(item(kItemHeaders, kItemShown + 1) + " " +
             std::string(editor_.row(row)->shown ? kChecked : kUnchecked));
}

void AccountItemsWindow::escape() {
    // A clean editor closes at once; a dirty one asks, and Yes reloads the class to drop the edits
    // while No keeps them.
    if (!editor_.dirty()) {
        close();
        return;
    }
    if (conventions_.ask(q(words::DiscardQuestion), Buttons::YesNo) == Answer::Yes) reloadClass();
    readRow();
}

void AccountItemsWindow::reject() {
    // Closing by the exit command or the title bar also reaches here through QDialog's close
    // handling.
    if (editor_.dirty() &&
        conventions_.ask(q(words::CloseQuestion), Buttons::YesNo, q(words::CloseCaption)) != Answer::Yes) {
        readRow();
        return;
    }
    // The main menu counts the deposit items again after a registration.
    program_.state.dialogResult = incomingResult_ || registered_;
    QDialog::reject();
}

void openAccountItems(Program& program, QWidget* parent) {
    // exec blocks until the window closes, and the window lives on this stack frame.
    AccountItemsWindow window(program, parent);
    window.exec();
}

} // namespace tobira
