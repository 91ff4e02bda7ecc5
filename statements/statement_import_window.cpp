/*
 * Runs the statement import. importStatementInto asks for a CSV file and reads it with any saved
 * column profile. When no usable mapping results, it asks through ColumnChoiceDialog, then shows
 * StatementImportWindow modally and reports whether entries were written. The window holds an
 * ImportPlan from planImport, and an ImportGrid made from that plan feeds the TextGridModel shown
 * in the table. The class and item combo boxes edit the counter item of the current plan line, and
 * the syncing_ flag keeps programmatic combo and selection changes from echoing back into the
 * plan. Each import rebuilds the plan with replan, then saves the remembered choices and the
 * column profile.
 */
#include "statements/statement_import_window.h"

#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "ui/file_chooser_dialog.h"
#include "ui/window_look.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace {

// Passes the view's explicit length, so a string_view that is not null-terminated still converts
// correctly from UTF-8.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

} // namespace

StatementImportWindow::StatementImportWindow(Program& program, const LedgerItem& item,
                                             const BankStatement& statement, std::string fileName,
                                             QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), item_(item),
      statement_(statement), fileName_(std::move(fileName)) {
    setModal(true);
    setWindowTitle(q(std::string(statement_window_words::Caption) + " " + item_.name +
                     program_.state.captionSuffix()));
    // The first lambda right-aligns the In and Out amount columns. The second builds each cell's
    // accessible text as its column header plus the spoken cell, read through gridText_, which
    // replan sets.
    model_ = new TextGridModel(
        [](int, int column) {
            return column == ImportGrid::In || column == ImportGrid::Out
                       ? Qt::AlignRight | Qt::AlignVCenter
                       : Qt::AlignLeft | Qt::AlignVCenter;
        },
        [this](int row, int column) {
            return gridText_->header(column) + " " + spokenCell(*gridText_, row, column);
        },
        this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    // Tab moves focus out of the grid instead of between cells. Cells cannot be edited, and only
    // one cell is selected at a time.
    grid_->setTabKeyNavigation(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setFont(programFont(program_.state.fontSize));
    applySchemeColours(grid_, program_.state);
    grid_->setAccessibleName(q(std::string(statement_window_words::Caption) + " " + item_.name));

    classBox_ = new QComboBox(this);
    itemBox_ = new QComboBox(this);
    auto* classLabel = new QLabel(QStringLiteral("科目分類"), this);
    auto* itemLabel = new QLabel(QStringLiteral("科目"), this);
    labelControl(classLabel, classBox_);
    labelControl(itemLabel, itemBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(classLabel);
    layout->addWidget(classBox_);
    layout->addWidget(itemLabel);
    layout->addWidget(itemBox_);
    resize(1000, 700);

    // classChosen and itemChosen return early while syncing_ is set, so the refills done by
    // showRowItem do not write back into the plan.
    connect(classBox_, &QComboBox::currentIndexChanged, this,
            conventions_.command([this] { classChosen(); }));
    connect(itemBox_, &QComboBox::currentIndexChanged, this,
            conventions_.command([this] { itemChosen(); }));
    // Escape does not close directly: keyHook routes it to askToClose, which asks before dropping
    // ticked lines.
    conventions_.setEscapeCloses(false);
    conventions_.setKeyHandler(
        [this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    // replan runs before currentRowChanged is connected, so its initial setCurrentIndex does not
    // trigger showRowItem; replan calls showRowItem itself at the end.
    replan();
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            conventions_.command([this] { showRowItem(); }));
}

// Detaches the model before the members go: gridText_ is destroyed right after this body, but
// model_ is a Qt child deleted later by the QDialog base, so it must not keep pointing at the
// freed grid text.
StatementImportWindow::~StatementImportWindow() { model_->setGrid(nullptr); }

// Gives 0 when no cell is current, including when the plan is empty, so callers that index
// plan_.lines check for an empty plan first.
int StatementImportWindow::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? index.row() : 0;
}

// Rebuilds the plan from the store, reading the keyword rules and remembered choices fresh from
// the home folder. The current row and column are kept, with the row clamped to the last line: row
// 7 in a new plan of 5 lines becomes row 4.
void StatementImportWindow::replan() {
    const ProgramPaths& paths = program_.paths;
    const int row = currentRow();
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    plan_ = planImport(program_.store, item_.id, statement_,
                       CounterItemProposer(program_.store, item_.id, loadRules(paths.home),
                                           loadChoices(paths.home)));
    gridText_ = std::make_unique<ImportGrid>(plan_, program_.store.accounts());
    model_->setGrid(gridText_.get());
    grid_->resizeColumnsToContents();
    // An empty plan leaves no current cell, and currentRow then falls back to 0.
    if (!plan_.lines.empty())
        grid_->setCurrentIndex(
            model_->index(std::min(row, static_cast<int>(plan_.lines.size()) - 1), column));
    showRowItem();
}

// The announcement is made only on the first show. It gives the caption, the line and ticked
// counts, the numbers of lines that could not be read, and then the text gridYmiage builds for the
// grid.
void StatementImportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    grid_->setFocus();
    std::string text = std::string(statement_window_words::Caption) + " " + item_.name + " " +
                       std::to_string(plan_.lines.size()) + "行 チェック " +
                       std::to_string(tickedCount(plan_)) + "行";
    if (!plan_.malformed.empty()) {
        text += " 読めない行 ";
        for (const MalformedLine& line : plan_.malformed)
            text += std::to_string(line.lineNumber) + "行目 ";
    }
    if (!plan_.lines.empty()) text += concat({" ", gridYmiage(*gridText_, "", 1, 0)});
    conventions_.announce(q(text));
}

// Returns true for the keys it handles, so conventions_ stops processing them; every other key
// goes on to normal handling.
bool StatementImportWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    // Masking KeypadModifier lets a key reported from the numeric keypad still match the
    // NoModifier tests below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F5 && modifiers == Qt::NoModifier) {
        importNow();
        return true;
    }
    // Escape is taken with any modifiers, so no form of it closes the dialog without going through
    // askToClose.
    if (key == Qt::Key_Escape) {
        askToClose();
        return true;
    }
    if (key == Qt::Key_Space && focus == grid_ && modifiers == Qt::NoModifier) {
        toggleCurrent();
        return true;
    }
    // In the item box, a single typed letter or digit is upper-cased and handed to accessKey,
    // replacing the combo's own prefix search.
    if (focus == itemBox_ && modifiers == Qt::NoModifier) {
        const QString text = event->text();
        if (text.size() == 1 && text[0].isLetterOrNumber()) {
            accessKey(text[0].toUpper().unicode());
            return true;
        }
    }
    return false;
}

// Lines dated outside the book's year cannot be toggled at all. An unticked line needs a counter
// item before it can be ticked, but a ticked line can always be unticked.
void StatementImportWindow::toggleCurrent() {
    if (plan_.lines.empty()) return;
    PlannedLine& line = plan_.lines[static_cast<size_t>(currentRow())];
    if (line.state == LineState::OutsideYear) {
        conventions_.announce(q(statement_window_words::OutsideYear));
        return;
    }
    if (!line.ticked && line.counterItem == 0) {
        conventions_.announce(q(statement_window_words::ChooseItemFirst));
        return;
    }
    line.ticked = !line.ticked;
    refreshKeeping();
    conventions_.announce(q(line.ticked ? kChecked : kUnchecked));
}

// Refreshes the model and puts the current cell back at the same row and column. syncing_ is held
// so the currentRowChanged that this causes does not make showRowItem refill the combo boxes.
void StatementImportWindow::refreshKeeping() {
    const QModelIndex current = grid_->currentIndex();
    syncing_ = true;
    model_->refresh();
    if (current.isValid()) grid_->setCurrentIndex(model_->index(current.row(), current.column()));
    syncing_ = false;
}

// Writes the ticked lines with today's date and the file name, adds their count to imported_ and
// merges this plan's counter items into the remembered choices. When the statement has a balance
// column, the balance check is added to the announcement.
void StatementImportWindow::importNow() {
    if (tickedCount(plan_) == 0) {
        conventions_.message(q(statement_window_words::NothingTicked));
        return;
    }
    const int count = importTicked(program_.store, plan_, fileName_, todayDateInt());
    imported_ += count;
    // The choices are taken from plan_ before replan replaces it; rebuilding first would lose the
    // counter items that were just used.
    RememberedChoices choices = loadChoices(program_.paths.home);
    rememberChoices(choices, program_.store.accounts(), plan_);
    std::string text = std::to_string(count) + "件取り込みました。";
    if (plan_.hasBalance)
        text += balanceCheckText(checkBalance(program_.store, item_.id, statement_));
    replan();
    conventions_.announce(q(text));
    // The choices are a comfort for next time: a home folder that cannot be written does not
    // undo an import that is stored.
    try {
        saveChoices(program_.paths.home, choices);
        // The column mapping in use is stored under the plan's source, so readStatementFor can
        // apply it to the next file from the same source.
        saveProfile(program_.paths.home, plan_.source, {statement_.header, statement_.mapping});
    } catch (const std::exception&) {
    }
}

// Closes at once when nothing is ticked; otherwise only a Yes answer discards the ticked lines.
void StatementImportWindow::askToClose() {
    if (tickedCount(plan_) > 0 &&
        conventions_.ask(q(statement_window_words::DiscardQuestion), Buttons::YesNo) != Answer::Yes)
        return;
    reject();
}

// Fills the class box for the current line's counter item, selects the class that holds it, then
// fills the item box. syncing_ stops the combo changes this causes from reaching classChosen and
// itemChosen, and stops re-entry from refreshKeeping.
void StatementImportWindow::showRowItem() {
    if (syncing_) return;
    syncing_ = true;
    const AccountCache& accounts = program_.store.accounts();
    const int counter =
        plan_.lines.empty() ? 0 : plan_.lines[static_cast<size_t>(currentRow())].counterItem;
    const ListChoice classes = classLines(accounts, item_.id, false, counter);
    classLines_ = classes.lines;
    classBox_->clear();
    for (const ListLine& line : classLines_) classBox_->addItem(q(line.caption));
    int classLine = classes.selected;
    // When the counter item exists, its class overrides the selection classLines proposed; for 0
    // or an unknown id, classes.selected stands.
    if (const KamokuType* found = accounts.findItem(counter))
        for (size_t i = 0; i < classLines_.size(); ++i)
            if (classLines_[i].classNumber == found->classNumber) classLine = static_cast<int>(i);
    classBox_->setCurrentIndex(classLine);
    fillItems(counter);
    syncing_ = false;
}

// Lists the items of the chosen class and selects the one whose id equals counter. If none
// matches, index -1 leaves the box without a current item, which is what classChosen gets by
// passing 0.
void StatementImportWindow::fillItems(int counter) {
    itemBox_->clear();
    itemLines_.clear();
    const int line = classBox_->currentIndex();
    // Nothing is listed when the class box has no valid line, for example while it is empty.
    if (line < 0 || line >= static_cast<int>(classLines_.size())) return;
    const ListChoice items = itemLines(program_.store.accounts(),
                                       classLines_[static_cast<size_t>(line)].classNumber,
                                       item_.id, counter);
    itemLines_ = items.lines;
    for (const ListLine& item : itemLines_) itemBox_->addItem(q(item.caption));
    int selected = -1;
    for (size_t i = 0; i < itemLines_.size(); ++i)
        if (itemLines_[i].itemId == counter) selected = static_cast<int>(i);
    itemBox_->setCurrentIndex(selected);
}

// A class chosen by the user lists that class's items with none selected. The line's counter item
// therefore changes only once an item is picked.
void StatementImportWindow::classChosen() {
    if (syncing_) return;
    syncing_ = true;
    fillItems(0);
    syncing_ = false;
    conventions_.sayNow(classBox_->currentText());
}

// Writes the chosen item's id into the current plan line. An index out of range, such as -1 after
// the box is cleared, changes nothing.
void StatementImportWindow::itemChosen() {
    if (syncing_ || plan_.lines.empty()) return;
    const int index = itemBox_->currentIndex();
    if (index < 0 || index >= static_cast<int>(itemLines_.size())) return;
    PlannedLine& line = plan_.lines[static_cast<size_t>(currentRow())];
    line.counterItem = itemLines_[static_cast<size_t>(index)].itemId;
    // A line ready to go is ticked once it has its item; duplicates wait for Space.
    if (line.state == LineState::New) line.ticked = true;
    refreshKeeping();
    conventions_.sayNow(itemBox_->currentText());
}

// Searches itemLines_ from the current index. The box is changed only when a different item is
// found, and that change goes through itemChosen into the plan line. The current text is announced
// either way.
void StatementImportWindow::accessKey(char32_t typed) {
    const int found = accessKeySearch(itemLines_, itemBox_->currentIndex(), typed);
    if (found >= 0 && found != itemBox_->currentIndex()) itemBox_->setCurrentIndex(found);
    conventions_.announce(itemBox_->currentText());
}

namespace {
// The roles in the order the dialog asks for them, as ColumnMapping members.
constexpr std::array<std::pair<const char*, int ColumnMapping::*>, 5> kRoles{{
    {"日付", &ColumnMapping::date},
    {"摘要", &ColumnMapping::description},
    {"入金", &ColumnMapping::in},
    {"出金", &ColumnMapping::out},
    {"残高", &ColumnMapping::balance},
}};
} // namespace

// Builds one combo box per role, in kRoles order. Entry 0 of each box is the no-column choice and
// entry c+1 is header cell c, shown with its 1-based number.
ColumnChoiceDialog::ColumnChoiceDialog(Program& program, const std::vector<std::string>& header,
                                       QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    setWindowTitle(q(statement_window_words::ChooseColumns) + q(program_.state.captionSuffix()));
    auto* layout = new QVBoxLayout(this);
    for (size_t r = 0; r < kRoles.size(); ++r) {
        auto* label = new QLabel(q(kRoles[r].first), this);
        auto* box = new QComboBox(this);
        box->addItem(q(statement_window_words::NoColumn));
        for (size_t c = 0; c < header.size(); ++c)
            box->addItem(QString::number(c + 1) + QStringLiteral("列目 ") + q(header[c]));
        labelControl(label, box);
        layout->addWidget(label);
        layout->addWidget(box);
        boxes_[r] = box;
    }
    auto* decide = new QPushButton(QStringLiteral("決定"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    layout->addWidget(decide);
    layout->addWidget(cancel);
    connect(decide, &QPushButton::clicked, this, conventions_.command([this] { this->decide(); }));
    connect(cancel, &QPushButton::clicked, this, conventions_.command([this] { reject(); }));
}

// Puts focus on the date box and announces it on the first show only.
void ColumnChoiceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    boxes_[0]->setFocus();
    conventions_.announce(q(statement_window_words::ChooseColumns) + QStringLiteral(" ") +
                          q(kRoles[0].first) + QStringLiteral("の 選択 ") +
                          boxes_[0]->currentText());
}

// Subtracts one to get a 0-based column, so なし at index 0 becomes -1. Choosing "3列目" (index 3)
// maps the role to column 2.
ColumnMapping ColumnChoiceDialog::mapping() const {
    ColumnMapping mapping;
    for (size_t r = 0; r < kRoles.size(); ++r) mapping.*kRoles[r].second = boxes_[r]->currentIndex() - 1;
    return mapping;
}

// While mapping() is not usable, the dialog shows a message and stays open, so accept is reached
// only with a usable mapping.
void ColumnChoiceDialog::decide() {
    if (!mapping().usable()) {
        conventions_.message(q(statement_window_words::ColumnsIncomplete));
        return;
    }
    accept();
}

// Offers only .csv files, starting in the home folder; the source path from itemPath keys the
// saved profile. When neither the header names nor a profile give a usable mapping, the same bytes
// are read again with the user's mapping. Cancelling either dialog returns false.
bool importStatementInto(Program& program, const LedgerItem& item, QWidget* parent) {
    ChooserRequest request;
    request.kind = ChooserRequest::Kind::OpenFile;
    request.prompt = QString::fromUtf8(statement_window_words::ChooseFile);
    request.start = program.paths.home;
    request.extensions = {".csv"};
    const auto file = choosePath(program, parent, request);
    if (!file) return false;
    const std::string source = itemPath(program.store.accounts(), item.id);
    const std::string bytes = readFileBytes(*file);
    BankStatement statement = readStatementFor(program.paths.home, source, bytes);
    if (!statement.mapping.usable()) {
        // Header names this program does not know: the user says which column is which.
        ColumnChoiceDialog choice(program, statement.header, parent);
        if (choice.exec() != QDialog::Accepted) return false;
        statement = readStatement(bytes, choice.mapping());
    }
    // Only the file's name, without its folder, is handed to the window to be stored with the
    // import.
    StatementImportWindow window(program, item, statement, file->filename().string(), parent);
    window.exec();
    return window.imported() > 0;
}

// A LastImport number of 0 means no import is recorded. Otherwise the question names the file, the
// source and the entry count before undoLastImport removes them. Returns true only when some
// entries were removed.
bool undoStatementImport(Program& program, WindowConventions& conventions) {
    const LastImport last = lastImport(program.store.db());
    if (last.number == 0) {
        conventions.message(q(statement_window_words::NoImportToUndo));
        return false;
    }
    const std::string question = "最後の取り込み（" + last.fileName + "、" + last.source + "、" +
                                 std::to_string(last.entries) + "件）を取り消しますか？";
    if (conventions.ask(q(question), Buttons::YesNo) != Answer::Yes) return false;
    const int removed = undoLastImport(program.store);
    conventions.announce(q(std::to_string(removed) + "件の仕訳を取り消しました。"));
    return removed > 0;
}

} // namespace tobira
