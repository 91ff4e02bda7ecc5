/*
 * Runs the modal form that adds or corrects one cash-book entry: date, side, class and item lists,
 * description and amount. The lists come from classLines and itemLines, and the items are refilled
 * when the user picks another class. keyHook, set as the conventions' key handler, routes Enter,
 * Escape, F5, Ctrl+F4, the Ctrl edit keys and item access keys. focusChanged keeps the title,
 * menus and speech in step. registerEntry checks, asks, saves through saveEntry and leaves its
 * outcome in result_ and program_.state, and reject asks before unsaved changes are dropped.
 * program_.state.transferText brings a word back from the word list and carries the saved
 * description out.
 */
#include "cashbook/entry_form_window.h"

#include "cashbook/word_list_window.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "store/fiscal_periods.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tobira {

namespace {

constexpr int kDescriptionMaxChars = 100;
constexpr int kAmountMaxChars = 13;
// Index 0 is empty, so a field number 1–6 (date, side, class, item, description, amount) picks its
// label directly; fieldNumber and fieldLabel use the same numbering.
const char* const kLabels[] = {"", "日付", "種別", "科目分類", "科目", "摘要", "金額"};

QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

EntryFormWindow::EntryFormWindow(Program& program, const EntryFormRequest& request, QWidget* parent)
    : QDialog(parent), program_(program), request_(request), conventions_(this, program),
      modeWord_(request.adding ? QStringLiteral("追加 ") : QStringLiteral("訂正 ")) {
    setModal(true);
    const ProgramState& state = program_.state;
    QFont labelFont = programFont(state.fontSize);
    // The labels and all six controls use this 21-pixel font, whatever size the program's font
    // setting gives.
    labelFont.setPixelSize(21);

    dateField_ = new QLineEdit(this);
    dateField_->setReadOnly(true);
    // The user cannot type here; in this form the date text changes only through setText and
    // clear.
    dateField_->setAttribute(Qt::WA_InputMethodEnabled, false);
    kindList_ = new QComboBox(this);
    kindList_->addItems({QStringLiteral("入金"), QStringLiteral("出金")});
    classList_ = new QComboBox(this);
    itemList_ = new QComboBox(this);
    descriptionField_ = new QLineEdit(this);
    descriptionField_->setMaxLength(kDescriptionMaxChars);
    amountField_ = new QLineEdit(this);
    amountField_->setMaxLength(kAmountMaxChars);
    amountField_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Digits only, whatever way text arrives; letters never reach the amount.
    amountField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), amountField_));
    // With no context menu and no drag or drop, text reaches the amount only by typing, which
    // keyHook filters, or by runEdit's paste, which checks the clipboard first.
    amountField_->setContextMenuPolicy(Qt::NoContextMenu);
    amountField_->setDragEnabled(false);
    amountField_->setAcceptDrops(false);
    registerButton_ = new QPushButton(QStringLiteral("登録"), this);
    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Neither button is auto-default, so Enter in a field never clicks 登録; keyHook handles Enter
    // there instead.
    registerButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    // Slot 0 is empty so these indices match kLabels and fieldNumber; each field takes layout row
    // field - 1 across two columns, and both buttons sit on row 6.
    QWidget* controls[] = {nullptr, dateField_, kindList_, classList_, itemList_, descriptionField_, amountField_};
    for (int field = 1; field <= 6; ++field) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[field]), this);
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls[field]->setFont(labelFont);
        applySchemeColours(controls[field], state);
        labelControl(label, controls[field]);
        layout->addWidget(label, field - 1, 0);
        layout->addWidget(controls[field], field - 1, 1, 1, 2);
        labels_.push_back(label);
    }
    dateField_->setMinimumWidth(420);
    layout->addWidget(registerButton_, 6, 1);
    layout->addWidget(cancelButton_, 6, 2);
    // Tab order follows the field numbering: date through amount, then 登録 and キャンセル.
    for (int field = 1; field < 6; ++field) setTabOrder(controls[field], controls[field + 1]);
    setTabOrder(amountField_, registerButton_);
    setTabOrder(registerButton_, cancelButton_);

    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    // The shortcut in each caption is only text; no key sequence is bound, and keyHook runs F5,
    // Ctrl+F4 and the Ctrl edit keys itself.
    wordListAction_ = file->addAction(QStringLiteral("単語リストを開く(&T)      Ctrl+F4"));
    registerAction_ = file->addAction(QStringLiteral("登録(&S)    F5"));
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    editMenu_ = bar->addMenu(QStringLiteral("編集(&E)"));
    cutAction_ = editMenu_->addAction(QStringLiteral("切り取り(&T)      Ctrl+X"));
    copyAction_ = editMenu_->addAction(QStringLiteral("コピー(&C)         Ctrl+C"));
    pasteAction_ = editMenu_->addAction(QStringLiteral("貼り付け(&P)      Ctrl+V"));
    selectAllAction_ = editMenu_->addAction(QStringLiteral("すべて選択(&S)   Ctrl+A"));
    connect(wordListAction_, &QAction::triggered, this, conventions_.command([this] { openWordList(); }));
    connect(registerAction_, &QAction::triggered, this, conventions_.command([this] { registerEntry(); }));
    // Exit goes through the overridden reject, so unsaved changes are still asked about;
    // transferText is cleared even if the user then chooses to stay.
    connect(exit, &QAction::triggered, this, [this] {
        program_.state.transferText.clear();
        reject();
    });
    connect(cutAction_, &QAction::triggered, this, [this] { runEdit(Edit::Cut); });
    connect(copyAction_, &QAction::triggered, this, [this] { runEdit(Edit::Copy); });
    connect(pasteAction_, &QAction::triggered, this, [this] { runEdit(Edit::Paste); });
    connect(selectAllAction_, &QAction::triggered, this, [this] { runEdit(Edit::SelectAll); });
    // The edit actions are enabled afresh each time the menu opens, from the current field's
    // selection and the clipboard.
    connect(editMenu_, &QMenu::aboutToShow, this, &EntryFormWindow::updateEditMenu);
    connect(registerButton_, &QPushButton::clicked, this, conventions_.command([this] { registerEntry(); }));
    connect(cancelButton_, &QPushButton::clicked, this, &EntryFormWindow::reject);

    // Opening: lists, the date, the side, the description and amount being corrected.
    program_.speech.stop();
    // Correcting is !adding, so the last counter item's class is preselected only in a correction.
    // An empty list gives index -1 and no current line.
    const ListChoice classes = classLines(program_.store.accounts(), request_.item.id,
                                          !request_.adding, request_.lastCounterItem);
    classLines_ = classes.lines;
    for (const ListLine& line : classLines_) classList_->addItem(q(line.caption));
    classList_->setCurrentIndex(classes.selected);
    if (!request_.adding) {
        descriptionField_->setText(q(request_.description));
        amountField_->setText(QString::number(request_.amount));
    }
    dateField_->setText(q(formatDate(request_.date, date_form::YearMonthDay)));
    // Any side other than 1 starts on 入金.
    kindList_->setCurrentIndex(request_.side == 1 ? 1 : 0);
    fillItems();
    setWindowTitle(QStringLiteral(" ") + modeWord_ + QStringLiteral("日付"));
    // Registering starts off and only changed() turns it on, once a field has had focus and both
    // date and amount hold text.
    registerButton_->setEnabled(false);
    registerAction_->setEnabled(false);
    program_.state.transferText.clear();
    // reject compares against this snapshot, which is taken after every field has been filled.
    opened_ = fields();

    // These connections come after the filling above, so setting the fields during construction
    // never calls changed().
    connect(dateField_, &QLineEdit::textChanged, this, &EntryFormWindow::changed);
    connect(descriptionField_, &QLineEdit::textChanged, this, &EntryFormWindow::changed);
    connect(amountField_, &QLineEdit::textChanged, this, &EntryFormWindow::changed);
    for (QComboBox* list : {kindList_, classList_, itemList_}) {
        // activated fires on a user's choice, not on setCurrentIndex, so only a class the user
        // picks refills the items here.
        connect(list, &QComboBox::activated, this, [this, list] {
            if (list == classList_) fillItems();
            changed();
            // Screen readers here stay silent on a combo box changed by the arrow keys.
            conventions_.announce(list->currentText());
        });
    }
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    // Escape is not left to the window kit: keyHook chooses between clearing a selection and
    // calling reject.
    conventions_.setEditAnnouncements(false);
    conventions_.setEscapeCloses(false);
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

void EntryFormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set before setFocus so that focusChanged stays silent on the date field; the sentence below
    // speaks the mode word and the date instead.
    openingFocus_ = true;
    dateField_->setFocus();
    conventions_.announceControl(modeWord_ + QStringLiteral(" 日付") + kTextInput + dateField_->text());
}

bool EntryFormWindow::registerEnabled() const { return registerButton_->isEnabled(); }

// Holds list indices and raw texts, compared with opened_ through the defaulted operator==.
// Picking another class and then the first one again counts as unchanged.
EntryFormFields EntryFormWindow::fields() const {
    return {dateField_->text().toStdString(), kindList_->currentIndex(), classList_->currentIndex(),
            itemList_->currentIndex(), descriptionField_->text().toStdString(),
            amountField_->text().toStdString()};
}

void EntryFormWindow::fillItems() {
    // With no valid class line, the item list stays empty and disabled, and registerEntry then
    // finds no counter item.
    itemList_->clear();
    itemLines_.clear();
    const int line = classList_->currentIndex();
    if (line >= 0 && line < static_cast<int>(classLines_.size())) {
        const ListChoice items = itemLines(program_.store.accounts(), classLines_[static_cast<size_t>(line)].classNumber,
                                           request_.item.id, request_.lastCounterItem);
        itemLines_ = items.lines;
        for (const ListLine& item : itemLines_) itemList_->addItem(q(item.caption));
        itemList_->setCurrentIndex(items.selected);
    }
    itemList_->setEnabled(!itemLines_.empty());
}

// Numbers 1–6 are the fields in kLabels order, and 7 and 8 are the 登録 and キャンセル buttons; any other
// widget, such as the menu bar, gives 0.
int EntryFormWindow::fieldNumber(QWidget* widget) const {
    const QWidget* fields[] = {dateField_, kindList_, classList_, itemList_, descriptionField_,
                               amountField_, registerButton_, cancelButton_};
    for (int i = 0; i < 8; ++i)
        if (widget == fields[i]) return i + 1;
    return 0;
}

QString EntryFormWindow::fieldLabel(int field) const {
    return field >= 1 && field <= 6 ? QString::fromUtf8(kLabels[field]) : QString();
}

QString EntryFormWindow::fieldText(int field) const {
    switch (field) {
    case 1: return dateField_->text();
    case 2: return kindList_->currentText();
    case 3: return classList_->currentText();
    case 4: return itemList_->currentText();
    case 5: return descriptionField_->text();
    case 6: return amountField_->text();
    default: return {};
    }
}

void EntryFormWindow::announceField(int field) {
    if (field >= 1 && field <= 6) {
        // Date, description and amount are read as text inputs and the lists as selections. For
        // example, field 5 while adding gives "追加 摘要", then kTextInput, then the description.
        const bool textField = field == 1 || field == 5 || field == 6;
        conventions_.announceControl(modeWord_ + fieldLabel(field) + (textField ? kTextInput : kSelect) + fieldText(field));
    }
}

void EntryFormWindow::focusChanged(QWidget* now) {
    const int field = fieldNumber(now);
    if (field == 0) return;
    // The first focus on any field or button turns tracking_ on; from then on, changed() may
    // enable registering.
    tracking_ = true;
    // currentField_ is not updated for the buttons, so it keeps the last field for reject's
    // announcement and for the edit commands.
    if (field >= 7) {
        wordListAction_->setEnabled(false);
        editMenu_->setEnabled(false);
        // A screen reader reads a button itself: the sentence goes where the policy sends it.
        conventions_.sayNow(static_cast<QPushButton*>(now)->text() + kConfirmWord);
        return;
    }
    currentField_ = field;
    setWindowTitle(QStringLiteral(" ") + modeWord_ + fieldLabel(field));
    // The word list serves the description, where its word goes in at the caret.
    wordListAction_->setEnabled(field == 5);
    editMenu_->setEnabled(field == 5 || field == 6);
    // Deselecting on arrival keeps a typed key from replacing text that tab focus would have
    // selected whole.
    if (auto* edit = qobject_cast<QLineEdit*>(now)) edit->deselect();
    // The opening sentence stands for the date field's first focus.
    if (openingFocus_ && field == 1) {
        openingFocus_ = false;
        return;
    }
    openingFocus_ = false;
    announceField(field);
}

void EntryFormWindow::changed() {
    if (!tracking_) return;
    // Description and item are not required here; a missing counter item is caught by
    // registerRefusal at register time.
    const bool ready = !dateField_->text().isEmpty() && !amountField_->text().isEmpty();
    registerButton_->setEnabled(ready);
    registerAction_->setEnabled(ready);
}

bool EntryFormWindow::editEnabled(Edit edit) const {
    // Edits apply only to the description (5) and the amount (6); for any other current field,
    // every edit is off.
    const QLineEdit* field = currentField_ == 5 ? descriptionField_ : currentField_ == 6 ? amountField_ : nullptr;
    if (field == nullptr) return false;
    switch (edit) {
    case Edit::Cut:
    case Edit::Copy: return field->hasSelectedText();
    case Edit::Paste: return !QApplication::clipboard()->text().isEmpty();
    // Select all is offered only while part of the text is unselected: with "1200" and "12"
    // selected, 2 < 4 enables it.
    case Edit::SelectAll: return field->selectedText().size() < field->text().size();
    }
    return false;
}

void EntryFormWindow::updateEditMenu() {
    cutAction_->setEnabled(editEnabled(Edit::Cut));
    copyAction_->setEnabled(editEnabled(Edit::Copy));
    pasteAction_->setEnabled(editEnabled(Edit::Paste));
    selectAllAction_->setEnabled(editEnabled(Edit::SelectAll));
}

void EntryFormWindow::runEdit(Edit edit) {
    // Both the menu and the Ctrl keys pass through this check. Once fields 5 and 6 are ruled in,
    // anything but 5 means the amount.
    if (!editEnabled(edit)) return;
    QLineEdit* field = currentField_ == 5 ? descriptionField_ : amountField_;
    switch (edit) {
    case Edit::Cut:
        field->cut();
        conventions_.announce(edit_words::Cut);
        break;
    case Edit::Copy:
        field->copy();
        conventions_.announce(edit_words::Copy);
        break;
    case Edit::Paste:
        // Checking the clipboard first gives a spoken refusal and leaves the amount as it was,
        // rather than leaving the paste to the digits-only validator.
        if (field == amountField_ && !allDigits(QApplication::clipboard()->text().toStdString())) {
            conventions_.announce(entry_words::NotANumber);
            return;
        }
        field->paste();
        conventions_.announce(edit_words::Paste);
        break;
    case Edit::SelectAll:
        field->selectAll();
        conventions_.announce(edit_words::SelectAll);
        break;
    }
}

void EntryFormWindow::enterInField(int field) {
    if (field == 1) {
        // The period's year is passed to the parser; 0 means the text could not be read, and the
        // field keeps it for another try.
        const int date = generalDateInput(dateField_->text().toStdString(), program_.store.period().year());
        if (date == 0) {
            conventions_.message(QString::fromUtf8(kDateInputError.data(), static_cast<int>(kDateInputError.size())));
        } else if (!periodContains(program_.store.period(), date)) {
            conventions_.message(q(periodCheckMessage(program_.store.period())));
            // A date outside the period is cleared, and registering is turned off at once.
            dateField_->clear();
            registerButton_->setEnabled(false);
            registerAction_->setEnabled(false);
        } else {
            // Only here does request_.date change, and registerEntry saves request_.date, not the
            // field's text: a date counts once Enter has accepted it.
            request_.date = date;
            dateField_->setText(q(formatDate(date, date_form::YearMonthDay)));
        }
    }
    // Enter in any field reads back its label and value, after any rewrite of the date above.
    conventions_.announce(fieldLabel(field) + " " + fieldText(field));
}

void EntryFormWindow::accessKey(char32_t typed) {
    const int found = accessKeySearch(itemLines_, itemList_->currentIndex(), typed);
    // setCurrentIndex does not emit activated, so changed() is called here directly. A match on
    // the current line leaves the selection as it is.
    if (found >= 0 && found != itemList_->currentIndex()) {
        itemList_->setCurrentIndex(found);
        changed();
    }
    conventions_.announce(itemList_->currentText());
}

bool EntryFormWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int field = fieldNumber(focus);
    const int key = event->key();
    // Keypad keys count as unmodified, so keypad Enter and digits act like the main keys. control
    // means Ctrl alone.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (field >= 1 && field <= 6) {
            enterInField(field);
            return true;
        }
        // On the buttons the window kit clicks.
        return false;
    }
    if (key == Qt::Key_Escape) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        // Escape on a text field with a selection only clears the selection; otherwise the form
        // closes through reject, which may still ask.
        if ((field == 1 || field == 5 || field == 6) && edit && edit->hasSelectedText()) {
            edit->deselect();
            conventions_.announce(edit_words::ClearSelection);
        } else {
            reject();
        }
        return true;
    }
    // F5 is consumed even while registering is off, so it never reaches the focused control.
    if (key == Qt::Key_F5 && modifiers == Qt::NoModifier) {
        if (registerEnabled()) registerEntry();
        return true;
    }
    if (key == Qt::Key_F4 && control) {
        if (wordListAction_->isEnabled()) openWordList();
        return true;
    }
    if (control && (field == 5 || field == 6)) {
        const std::pair<int, Edit> edits[] = {{Qt::Key_X, Edit::Cut}, {Qt::Key_C, Edit::Copy},
                                              {Qt::Key_V, Edit::Paste}, {Qt::Key_A, Edit::SelectAll}};
        for (const auto& [editKey, edit] : edits) {
            if (key != editKey) continue;
            runEdit(edit);
            return true;
        }
    }
    // The amount takes digits and Backspace only.
    if (field == 6 && numericKeyRefused(event, false)) return true;
    if (field == 4 && modifiers == Qt::NoModifier) {
        const QString typed = event->text();
        // Only a single ASCII letter or digit typed on the item list counts as an access key; it
        // is consumed, so the combo box never sees it.
        if (typed.size() == 1 && typed.at(0).isLetterOrNumber() && typed.at(0).unicode() < 0x80) {
            accessKey(typed.at(0).toUpper().unicode());
            return true;
        }
    }
    return false;
}

void EntryFormWindow::openWordList() {
    // The mode text is set before the word list opens. The list lives in its own scope, so it is
    // destroyed before transferText is read.
    program_.state.modeText = std::string(kWordListMode);
    {
        WordListWindow words(program_, this);
        words.exec();
    }
    const QString word = q(program_.state.transferText);
    // Cleared right away so the word does not stay in the shared state.
    program_.state.transferText.clear();
    descriptionField_->setFocus();
    // insert puts the word at the caret, replacing any selection; an empty transfer leaves the
    // description as it is.
    if (!word.isEmpty()) descriptionField_->insert(word);
    conventions_.announce(fieldLabel(5) + " " + descriptionField_->text());
}

void EntryFormWindow::registerEntry() {
    if (!registerEnabled()) return;
    int counterItem = 0;
    // With no item line selected, the counter item stays 0 and registerRefusal refuses.
    if (!itemLines_.empty() && itemList_->currentIndex() >= 0)
        counterItem = itemLines_[static_cast<size_t>(itemList_->currentIndex())].itemId;
    // Only the counter item matters to registerRefusal, so the other members are left zero or
    // empty.
    if (const std::string refusal = registerRefusal({request_.adding, 0, 0, 0, counterItem, {}, {}});
        !refusal.empty()) {
        conventions_.message(q(refusal));
        return;
    }
    const QString question = QStringLiteral("データを") +
                             (request_.adding ? QStringLiteral("登録") : QStringLiteral("更新")) +
                             QStringLiteral("しますか");
    // Any answer but Yes leaves the form open and unchanged.
    if (conventions_.ask(question, Buttons::YesNo) != Answer::Yes) return;
    EntryInput input;
    input.adding = request_.adding;
    input.entryId = request_.entryId;
    input.date = request_.date;
    input.side = kindList_->currentIndex() == 1 ? 1 : 0;
    input.counterItem = counterItem;
    input.amountText = amountField_->text().toStdString();
    input.description = descriptionField_->text().toStdString();
    try {
        // todayDateInt() becomes the registration or update date. On an exception, the error is
        // shown and the form stays open with its fields as they were.
        const std::int64_t amount = saveEntry(program_.store.db(), request_.item, input, todayDateInt());
        result_ = {true, input.side, counterItem, input.description, amount};
    } catch (const std::exception& error) {
        program_.prompter.ask(this, QStringLiteral("エラー"), q(error.what()), Buttons::Ok, BoxIcon::Error);
        return;
    }
    // On success, the counter item is kept as the last one used, the outcome is flagged, and the
    // saved description is left in transferText.
    program_.state.lastCounterItem = counterItem;
    program_.state.dialogResult = true;
    program_.state.transferText = input.description;
    // With registering off, a further F5 or click returns at registerEntry's first guard.
    registerButton_->setEnabled(false);
    registerAction_->setEnabled(false);
    accept();
}

void EntryFormWindow::reject() {
    // Something changed and was not saved (a description typed without an amount too): ask
    // before it is lost.
    if ((registerEnabled() || fields() != opened_) &&
        conventions_.ask(entry_words::DiscardQuestion, Buttons::YesNo, entry_words::DiscardCaption) != Answer::Yes) {
        // On any answer but Yes, the form stays open and the last field is read again, even when
        // focus is on a button.
        announceField(currentField_);
        return;
    }
    QDialog::reject();
}

} // namespace tobira
