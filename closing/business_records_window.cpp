/*
 * Modal dialog for three kinds of record, chosen from state.selectionNumber clamped to 1..3.
 * Business mode shows six line edits. Dependants and rent modes show a grid whose TextGridModel
 * reads a DependantList or RentList through gridText_. Edits mark the window dirty. The store
 * command asks, writes to the database and accepts the dialog, while closing a dirty window asks
 * before discarding. Editing is possible only when the period is editable and the store is not
 * read-only, and keyHook maps F2, F3, F5 and Ctrl+D onto the named menu actions and drives spoken
 * cursor moves in the grid.
 */
#include "closing/business_records_window.h"

#include "closing/record_entry_dialogs.h"
#include "foundation/text.h"
#include "reports/report_window_parts.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Indexed by the mode; entry 0 is never used because mode_ comes from a value clamped to 1..3.
constexpr const char* kCaptions[] = {"", "事業所設定", "扶養家族設定", "地代家賃設定"};
// Read with item(list, i + 1), so both comma lists are taken 1-based and their order matches
// Field.
constexpr const char* kFieldLabels = "住所,氏名,自宅電話,事務所電話,業種名,屋号";
constexpr const char* kFieldNames = "jyusyo,namae,tel1,tel2,gyosyu,houjin";
// The 0-based positions of the six fields in the lists above and in fields_ and labels_.
enum Field { Address, Name, HomePhone, OfficePhone, BusinessType, TradeName };

const QString kStoreQuestion = QStringLiteral("登録しますか");
const QString kDiscardQuestion = QStringLiteral("変更を破棄して閉じますか");

// Phone fields get no input method and have non-numeric keys refused in keyHook.
bool isPhone(int index) { return index == HomePhone || index == OfficePhone; }

} // namespace

BusinessRecordsWindow::BusinessRecordsWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      mode_(static_cast<Mode>(std::clamp(program.state.selectionNumber, 1, 3))),
      editable_(program.store.period().editable && !program.store.readOnly()) {
    setModal(true);
    caption_ = QString::fromUtf8(kCaptions[static_cast<int>(mode_)]);
    setWindowTitle(caption_ + q(program_.state.captionSuffix()));
    applySchemeColours(this, program_.state);
    // The layout is owned by the dialog, and later code casts layout() back to QVBoxLayout.
    new QVBoxLayout(this);
    // The menu is built first because updateMenus and keyHook look the actions up by object name.
    buildMenu();
    if (mode_ == Mode::Business) buildFields();
    else buildGrid();
    updateMenus();

    conventions_.onFocusChange([this](QWidget* now) {
        // The first field's focus on opening is said with the caption.
        const bool opening = openingFocus_;
        openingFocus_ = false;
        // On opening, showEvent has already announced the first field together with the caption,
        // so that announcement is not repeated here.
        if (opening && !fields_.empty() && now == fields_.front()) return;
        for (size_t i = 0; i < fields_.size(); ++i)
            if (now == fields_[i]) conventions_.announceControl(labels_[i]->text() + kTextInput + fields_[i]->text());
    });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    // After a failed command the grid and menus show what the window holds.
    conventions_.setRecovery([this] {
        // model_ stays null in business mode.
        if (model_) model_->refresh();
        updateMenus();
    });
}

BusinessRecordsWindow::~BusinessRecordsWindow() {
    // The view may ask the model once more while the dialog goes: it must not read freed rows.
    if (model_) model_->setGrid(nullptr);
}

QLineEdit* BusinessRecordsWindow::field(int index) const {
    // Out-of-range indexes give null; in grid modes fields_ is empty, so the phone checks in
    // keyHook never match.
    return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[static_cast<size_t>(index)] : nullptr;
}

QAction* BusinessRecordsWindow::action(const QString& name) const { return findChild<QAction*>(name); }

void BusinessRecordsWindow::buildMenu() {
    menuBar_ = new QMenuBar(this);
    // Each action's object name is what action() finds it by; its handler runs through
    // conventions_.command.
    auto add = [this](const char* name, const char* caption, std::function<void()> handler) {
        QAction* entry = menuBar_->addAction(QString::fromUtf8(caption));
        entry->setObjectName(QString::fromUtf8(name));
        connect(entry, &QAction::triggered, this, conventions_.command(std::move(handler)));
    };
    add("add", "データ追加(&A)", [this] { addDependant(); });
    add("correct", "データ訂正(&U)", [this] { correctRow(); });
    add("store", "登録", [this] { store(); });
    add("delete", "削除", [this] { deleteRow(); });
    add("exit", "終了(&X)", [this] { close(); });
    layout()->setMenuBar(menuBar_);
}

void BusinessRecordsWindow::buildFields() {
    const BusinessRecord record = readBusinessRecord(program_.store.db());
    // The name and trade name are taken from program state, not from the stored record.
    const std::string values[] = {record.address,      program_.state.userName, record.homePhone,
                                  record.officePhone,  record.businessType,     program_.state.tradeName};
    auto* form = new QGridLayout;
    QFont font = programFont(program_.state.fontSize);
    // The fixed pixel size overrides the size of the program font.
    font.setPixelSize(21);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(q(item(kFieldLabels, i + 1)), this);
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(q(values[i]), this);
        edit->setObjectName(q(item(kFieldNames, i + 1)));
        edit->setFont(font);
        // The address field is twice as wide as the others.
        edit->setMinimumWidth(i == Address ? 560 : 280);
        edit->setReadOnly(!editable_);
        // Names and addresses are typed in Japanese; telephone numbers and a closed year not.
        edit->setAttribute(Qt::WA_InputMethodEnabled, editable_ && !isPhone(i));
        applySchemeColours(edit, program_.state);
        labelControl(label, edit);
        form->addWidget(label, i, 0);
        form->addWidget(edit, i, 1, Qt::AlignLeft);
        // Tab moves through the fields in list order.
        if (!fields_.empty()) setTabOrder(fields_.back(), edit);
        labels_.push_back(label);
        fields_.push_back(edit);
        // textEdited fires only on user edits, so filling the fields above does not mark the
        // window dirty.
        connect(edit, &QLineEdit::textEdited, this, [this] { setDirty(); });
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(form);
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
}

void BusinessRecordsWindow::buildGrid() {
    Connection& db = program_.store.db();
    if (mode_ == Mode::Dependants) {
        // The dependant list is given the period's year along with the rows read from the
        // database.
        dependants_ = std::make_unique<DependantList>(readDependants(db), program_.store.period().year());
        gridText_ = std::make_unique<DependantGrid>(*dependants_);
    } else {
        rents_ = std::make_unique<RentList>(readRentRecords(db));
        gridText_ = std::make_unique<RentGrid>(*rents_);
    }
    // The first column is left-aligned and the rest centred; cell text comes from gridYmiage with
    // an empty prefix.
    model_ = new TextGridModel(
        [](int, int column) { return column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter; },
        [this](int row, int column) { return gridYmiage(gridText(), "", row, column); }, this);
    // The model reads through this pointer, which the destructor clears before gridText_ is freed.
    model_->setGrid(gridText_.get());
    frame_ = std::make_unique<GridWindowFrame>(this, program_, conventions_, model_);
    grid_ = frame_->grid();
    grid_->setAccessibleName(caption_);
    static_cast<QVBoxLayout*>(layout())->addWidget(grid_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateMenus(); });

    // The frame calls saveWidths whenever it keeps the widths.
    frame_->keepWidths([this] { saveWidths(); });
    applyWidths();
    resize(900, 400);
}

const GridText& BusinessRecordsWindow::gridText() const { return *gridText_; }

int BusinessRecordsWindow::currentRow() const {
    const QModelIndex index = grid_ ? grid_->currentIndex() : QModelIndex();
    // Rows are 1-based: model row 0 gives 1, and no current index also gives 1.
    return index.isValid() ? index.row() + 1 : 1;
}

int BusinessRecordsWindow::currentColumn() const {
    const QModelIndex index = grid_ ? grid_->currentIndex() : QModelIndex();
    return index.isValid() ? index.column() : 0;
}

void BusinessRecordsWindow::setCursor(int row, int column) {
    // With three rows, a request for row 5 is clamped to row 3, which is model index 2.
    if (grid_ == nullptr || model_->rowCount() == 0) return;
    row = std::clamp(row, 1, model_->rowCount());
    column = std::clamp(column, 0, model_->columnCount() - 1);
    grid_->setCurrentIndex(model_->index(row - 1, column));
}

void BusinessRecordsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sets focus and speaks.
    if (opened_) return;
    opened_ = true;
    if (grid_) {
        grid_->setFocus();
        setCursor(1, 0);
        // The first reading is prefixed with the caption.
        readRow(caption_.toStdString());
    } else {
        // The flag is set before setFocus so that the focus handler skips the announcement made
        // just below.
        openingFocus_ = true;
        fields_.front()->setFocus();
        conventions_.announceControl(caption_ + QLatin1Char(' ') + labels_.front()->text() + kTextInput +
                                     fields_.front()->text());
    }
}

void BusinessRecordsWindow::readRow(const std::string& prefix) {
    conventions_.announce(q(gridYmiage(gridText(), prefix, currentRow(), currentColumn())));
}

void BusinessRecordsWindow::setDirty() {
    // Keeping a read-only window clean means that store stays disabled and closing never asks.
    if (!editable_) return;
    dirty_ = true;
    updateMenus();
}

void BusinessRecordsWindow::updateMenus() {
    const bool grid = mode_ != Mode::Business;
    // Rent mode always counts as having rows; dependants mode counts only when the list has some.
    const bool rows = mode_ == Mode::Rent || (dependants_ && dependants_->hasRows());
    action(QStringLiteral("add"))->setVisible(mode_ == Mode::Dependants);
    action(QStringLiteral("add"))->setEnabled(editable_);
    action(QStringLiteral("correct"))->setVisible(grid);
    action(QStringLiteral("correct"))->setEnabled(editable_ && rows);
    action(QStringLiteral("store"))->setEnabled(dirty_);
    QAction* remove = action(QStringLiteral("delete"));
    // The delete action's text follows the command for the current row, and it is enabled only
    // when that command is not None.
    const DeleteCommand command = dependants_ ? dependants_->deleteCommand(currentRow()) : DeleteCommand::None;
    remove->setVisible(mode_ == Mode::Dependants && editable_ && rows);
    remove->setEnabled(command != DeleteCommand::None);
    if (command != DeleteCommand::None) remove->setText(q(deleteCaption(command)));
}

bool BusinessRecordsWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = modifiers == Qt::NoModifier;
    // It returns true even when the action is hidden or disabled, so these keys are always
    // consumed.
    auto run = [this](const QString& name) {
        QAction* entry = action(name);
        if (entry->isVisible() && entry->isEnabled()) entry->trigger();
        return true;
    };
    if (none && key == Qt::Key_F2) return run(QStringLiteral("add"));
    if (none && key == Qt::Key_F3) return run(QStringLiteral("correct"));
    if (none && key == Qt::Key_F5) return run(QStringLiteral("store"));
    if (modifiers == Qt::ControlModifier && key == Qt::Key_D) return run(QStringLiteral("delete"));
    for (int i : {HomePhone, OfficePhone})
        if (focus == field(i) && numericKeyRefused(event, true)) return true;
    // Outside the grid, other keys fall through to the default handling.
    if (grid_ == nullptr || focus != grid_) return false;
    auto move = [this](const GridReading& reading) {
        setCursor(reading.row, reading.column);
        conventions_.announce(q(reading.text));
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down with modifiers are swallowed without moving.
        if (none) move(gridUpDown(gridText(), currentRow(), currentColumn(), key == Qt::Key_Up));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!none) return true;
        // The row from the new column on, as Up and Down read it.
        const EdgeStep step = stepWithin(currentColumn(), 0, gridText().columnCount() - 1,
                                         key == Qt::Key_Left, kLeftEdge, kRightEdge);
        move({currentRow(), step.target, gridYmiage(gridText(), step.edge, currentRow(), step.target)});
        return true;
    }
    case Qt::Key_Space:
        // Space toggles only on the check column of the dependants grid and is swallowed
        // elsewhere.
        if (none && mode_ == Mode::Dependants && currentColumn() == DependantGrid::kCheckColumn)
            toggleFamilyEmployee();
        return true;
    // Home and End are swallowed so that the cursor does not move silently.
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default: break;
    }
    // Typing in the grid would move the cursor without a word.
    return typedCharacter(event);
}

// ---- commands ----

void BusinessRecordsWindow::addDependant() {
    if (mode_ != Mode::Dependants || !editable_) return;
    // Opens the entry dialog with empty initial values.
    DependantEntryDialog entry(program_, {}, this);
    entry.exec();
    // Focus goes back to the grid before the row is read, confirmed or not.
    grid_->setFocus();
    if (!entry.confirmed()) {
        readRow("");
        return;
    }
    // add returns the new 1-based row, which the cursor moves to.
    const int row = dependants_->add(entry.values());
    model_->refresh();
    setCursor(row, 0);
    setDirty();
    readRow("");
}

void BusinessRecordsWindow::correctRow() {
    if (!editable_ || grid_ == nullptr) return;
    const int row = currentRow();
    bool confirmed = false;
    if (mode_ == Mode::Dependants) {
        // A row that the list does not hold leaves the window unchanged.
        if (dependants_->row(row) == nullptr) return;
        DependantEntryDialog entry(program_, dependants_->valuesOf(row), this);
        entry.exec();
        confirmed = entry.confirmed();
        if (confirmed) dependants_->change(row, entry.values());
    } else {
        RentEntryDialog entry(program_, rents_->row(row).values, this);
        entry.exec();
        confirmed = entry.confirmed();
        if (confirmed) rents_->change(row, entry.values());
    }
    grid_->setFocus();
    if (confirmed) {
        model_->refresh();
        setCursor(row, 0);
        setDirty();
    }
    readRow("");
}

void BusinessRecordsWindow::deleteRow() {
    if (!dependants_ || !editable_) return;
    const int row = currentRow();
    const DeleteCommand command = dependants_->deleteCommand(row);
    if (command == DeleteCommand::None) return;
    if (conventions_.ask(q(deleteCaption(command)) + QStringLiteral("しますか"), Buttons::YesNo) != Answer::Yes) {
        readRow("");
        return;
    }
    const int column = currentColumn();
    dependants_->applyDelete(row);
    model_->refresh();
    // The row is limited to the row count so the cursor stays inside the list, and the column is
    // kept.
    setCursor(std::min(row, dependants_->rowCount()), column);
    setDirty();
    readRow("");
}

void BusinessRecordsWindow::toggleFamilyEmployee() {
    if (!dependants_ || !editable_ || dependants_->row(currentRow()) == nullptr) return;
    const int row = currentRow(), column = currentColumn();
    // The new state is returned and spoken as checked or unchecked.
    const bool checked = dependants_->toggleFamilyEmployee(row);
    model_->refresh();
    setCursor(row, column);
    setDirty();
    conventions_.announce(q(checked ? kChecked : kUnchecked));
}

void BusinessRecordsWindow::store() {
    // A clean window ignores the command, even when F5 reaches it.
    if (!dirty_) return;
    if (mode_ == Mode::Business) {
        // Business mode validates and writes on its own, and accepts only when that succeeds.
        if (storeBusiness()) accept();
        return;
    }
    // A duplicated spouse blocks storing before the question is asked.
    if (dependants_ && dependants_->spouseDuplicated()) {
        conventions_.message(q(record_words::DuplicateSpouse));
        return;
    }
    if (conventions_.ask(kStoreQuestion, Buttons::YesNo) != Answer::Yes) {
        readRow("");
        return;
    }
    // Checked again just before the database is written.
    program_.store.requireWritable();
    // Dependants write their changes, while rent writes every record.
    if (dependants_) storeDependants(program_.store.db(), dependants_->changes());
    else storeRentRecords(program_.store.db(), rents_->records());
    dirty_ = false;
    updateMenus();
    accept();
}

bool BusinessRecordsWindow::storeBusiness() {
    auto text = [this](int i) { return fields_[static_cast<size_t>(i)]->text().toStdString(); };
    for (int i : {Address, HomePhone, OfficePhone, BusinessType}) {
        // Only these four fields are length-checked; focus moves to the first one that is too
        // long.
        if (const auto message = tooLongMessage(item(kFieldLabels, i + 1), text(i))) {
            conventions_.message(q(*message));
            fields_[static_cast<size_t>(i)]->setFocus();
            return false;
        }
    }
    if (const auto message = nameCommaMessage(text(Name))) {
        conventions_.message(q(*message));
        fields_[Name]->setFocus();
        return false;
    }
    if (conventions_.ask(kStoreQuestion, Buttons::YesNo) != Answer::Yes) {
        // After a No answer, the focused field is announced again.
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->hasFocus())
                conventions_.announceControl(labels_[i]->text() + kTextInput + fields_[i]->text());
        return false;
    }
    program_.store.requireWritable();
    const BusinessRecord record{text(Address), text(HomePhone), text(OfficePhone), text(BusinessType),
                                {text(Name), text(TradeName)}};
    writeBusinessRecord(program_.store.db(), record);
    // The proprietor is the program's user name and trade name from now on.
    loadProprietor(program_.store.db(), program_.state);
    dirty_ = false;
    updateMenus();
    return true;
}

void BusinessRecordsWindow::reject() {
    // Closing a dirty window asks first; No keeps it open and re-reads the current row.
    if (dirty_ && conventions_.ask(kDiscardQuestion, Buttons::YesNo) != Answer::Yes) {
        if (grid_) readRow("");
        return;
    }
    QDialog::reject();
}

// ---- column widths ----

void BusinessRecordsWindow::applyWidths() {
    const bool dependants = mode_ == Mode::Dependants;
    const std::string_view store = dependants ? record_words::DependantStore : record_words::RentStore;
    const std::string_view keys = dependants ? record_words::DependantKeys : record_words::RentKeys;
    // A positive stored width for a column wins; otherwise the column is fitted to its header, its
    // cells and a sample.
    const std::vector<int> stored = storedWidths(program_, store, keys);
    const GridText& text = gridText();
    frame_->settingWidths([&] {
        for (int c = 0; c < text.columnCount(); ++c) {
            std::vector<std::string> texts{text.header(c)};
            for (int row = 1; row < text.rowCount(); ++row) texts.push_back(text.cell(row, c));
            // Room for what the columns will hold: a name, an era date, an age, a state.
            const char* samples[] = {"ＮＮＮＮＮＮＮＮ", "ＮＮＮＮ", "令和10年10月10日", "100才", "ＮＮ", "削除取り消し"};
            if (dependants) texts.push_back(samples[c]);
            else texts.push_back(c == 3 ? "ＮＮ" : "ＮＮＮＮＮＮＮＮＮＮ");
            const size_t i = static_cast<size_t>(c);
            grid_->setColumnWidth(c, i < stored.size() && stored[i] > 0 ? stored[i] : fittingWidth(grid_, texts));
        }
    });
}

void BusinessRecordsWindow::saveWidths() {
    const bool dependants = mode_ == Mode::Dependants;
    std::vector<int> widths;
    // Saves the current widths of all columns in column order.
    for (int c = 0; c < model_->columnCount(); ++c) widths.push_back(grid_->columnWidth(c));
    storeWidths(program_, dependants ? record_words::DependantStore : record_words::RentStore,
                dependants ? record_words::DependantKeys : record_words::RentKeys, widths);
}

void openBusinessRecords(Program& program, QWidget* parent) {
    // exec blocks until the dialog closes, and the window is destroyed when this returns.
    BusinessRecordsWindow window(program, parent);
    window.exec();
}

} // namespace tobira
