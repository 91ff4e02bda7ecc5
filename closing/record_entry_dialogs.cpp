/*
 * Provides modal entry dialogs for one dependant or one rented property, built on a shared base
 * that lays out labelled controls in a grid above an OK button. The base chains the tab order and
 * speaks a sentence for each focused control through WindowConventions. It also takes over Enter
 * inside fields, so only pressing OK can confirm. OK stays disabled until the first change. When
 * pressed, it runs the subclass's acceptValues checks, and only if they pass does it set
 * confirmed_ and accept. The dependant dialog adds an editable relationship list, era-form birth
 * date parsing on Enter and a family-employee check box.
 */
#include "closing/record_entry_dialogs.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tobira {

namespace {

// The length is passed explicitly, so the view need not end in a NUL.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

const QString kSelectNarrow = QStringLiteral("の 選択 ");
const QString kSwitch = QStringLiteral("の切り替え ");

QString checkWord(bool checked) { return q(checked ? kChecked : kUnchecked); }

} // namespace

RecordEntryDialog::RecordEntryDialog(Program& program, const QString& caption, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    setWindowTitle(caption + q(program_.state.captionSuffix()));
    applySchemeColours(this, program_.state);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // Without auto-default the button does not become the default when focused, so Enter in a
    // field cannot press it implicitly.
    ok_->setAutoDefault(false);
    ok_->setEnabled(false);
    ok_->setFont(programFont(12));
    applySchemeColours(ok_, program_.state);
    connect(ok_, &QPushButton::clicked, this, conventions_.command([this] { pressOk(); }));
    // The opening flag is cleared on the first focus change, so only the focus that showEvent
    // gives the first field is kept silent; that sentence is already said there together with the
    // caption.
    conventions_.onFocusChange([this](QWidget* now) {
        const bool opening = openingFocus_;
        openingFocus_ = false;
        // Compares label texts, so this assumes the first field has been added before the dialog
        // is shown.
        if (opening && !labelOf(now).isEmpty() && labelOf(now) == fields_.front().first->text()) return;
        if (now == ok_) conventions_.sayNow(QStringLiteral("OK") + kConfirmWordNarrow);
        else if (!labelOf(now).isEmpty()) conventions_.announceControl(sentence(now));
    });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

void RecordEntryDialog::addField(const QString& label, QWidget* control, bool wide) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    // The grid layout is created on the first addField call and reused for every later one.
    if (grid == nullptr) grid = new QGridLayout(this);
    auto* caption = new QLabel(label, this);
    QFont labelFont = programFont(program_.state.fontSize);
    // The family comes from the program font, but labels and controls use a fixed 21-pixel size.
    labelFont.setPixelSize(21);
    caption->setFont(labelFont);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control->setFont(labelFont);
    control->setMinimumWidth(wide ? 480 : 240);
    applySchemeColours(control, program_.state);
    labelControl(caption, control);
    // Each field takes the next grid row, with its label in column 0 and the control in column 1.
    const int row = static_cast<int>(fields_.size());
    grid->addWidget(caption, row, 0);
    grid->addWidget(control, row, 1);
    // Chains tab order in the order the fields were added.
    if (!fields_.empty()) setTabOrder(fields_.back().second, control);
    fields_.emplace_back(caption, control);
}

// Must follow the last addField: it uses the layout and fields_.back(), and places OK in the row
// after the fields.
void RecordEntryDialog::finishLayout() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    grid->addWidget(ok_, static_cast<int>(fields_.size()), 1, Qt::AlignLeft);
    setTabOrder(fields_.back().second, ok_);
}

// Returns empty for any control that is not a field or inside one, such as OK; keyHook and the
// focus sentences rely on that.
QString RecordEntryDialog::labelOf(QWidget* control) const {
    // An editable list's own text field counts as the list.
    for (const auto& [label, field] : fields_)
        if (control != nullptr && (field == control || field->isAncestorOf(control))) return label->text();
    return {};
}

QString RecordEntryDialog::sentence(QWidget* control) const {
    // A line edit's sentence adds kTextInput and the field's current text, for example the label,
    // that word and the typed name.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return labelOf(control) + kTextInput + edit->text();
    return labelOf(control);
}

// OK is never disabled again once a field has changed.
void RecordEntryDialog::changed() { ok_->setEnabled(true); }

void RecordEntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* first = fields_.front().second;
    // Set before setFocus so the focus callback it triggers is skipped.
    openingFocus_ = true;
    first->setFocus();
    conventions_.announceControl(windowTitle() + QLatin1Char(' ') + sentence(first));
}

bool RecordEntryDialog::keyHook(QKeyEvent* event, QWidget* focus) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Outside the fields, the key is left to the button that has focus.
    if (labelOf(focus).isEmpty()) return false; // the kit presses a focused button
    enterIn(focus);
    // Enter never confirms from a field: OK is pressed on purpose.
    return true;
}

void RecordEntryDialog::pressOk() {
    // A rejected check leaves the dialog open with its values; confirmed_ is set only before
    // accept.
    if (!ok_->isEnabled() || !acceptValues()) return;
    confirmed_ = true;
    accept();
}

// ---- one dependant ----

DependantEntryDialog::DependantEntryDialog(Program& program, const DependantValues& initial, QWidget* parent)
    : RecordEntryDialog(program, QStringLiteral("扶養家族設定入力"), parent), values_(initial),
      shownBirthDate_(isValidDate(initial.birthDate) ? initial.birthDate : 0) {
    name_ = new QLineEdit(q(initial.name), this);
    relationship_ = new QComboBox(this);
    // Typed text is not added to the list, but currentText still returns it, so any relationship
    // can be entered.
    relationship_->setEditable(true);
    relationship_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& entry : splitItems(record_words::Relationships)) relationship_->addItem(q(entry));
    // A relationship typed earlier that the list lacks is offered too.
    if (!initial.relationship.empty() && relationship_->findText(q(initial.relationship)) < 0)
        relationship_->addItem(q(initial.relationship));
    relationship_->setCurrentText(q(initial.relationship));
    // An invalid initial date is shown as formatDate of 0.
    birth_ = new QLineEdit(q(formatDate(shownBirthDate_, date_form::Era)), this);
    // The date field takes direct keyboard input, with the input method turned off.
    birth_->setAttribute(Qt::WA_InputMethodEnabled, false);
    employee_ = new QCheckBox(this);
    employee_->setChecked(initial.familyEmployee);
    addField(QStringLiteral("氏名"), name_);
    addField(QStringLiteral("続柄"), relationship_);
    addField(QStringLiteral("生年月日"), birth_);
    addField(QStringLiteral("事業専従者"), employee_);
    finishLayout();

    // textEdited fires only for the user's typing, so enterIn's setText calls changed() itself.
    connect(name_, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(birth_, &QLineEdit::textEdited, this, [this] { changed(); });
    // Connected after setCurrentText, so the initial value does not enable OK.
    connect(relationship_, &QComboBox::editTextChanged, this, [this] { changed(); });
    connect(relationship_, &QComboBox::activated, this, [this] {
        changed();
        // The new value of a list moved by the arrow keys.
        conventions_.sayNow(relationship_->currentText());
    });
    connect(employee_, &QCheckBox::toggled, this, [this](bool checked) {
        changed();
        conventions_.announceControl(checkWord(checked));
    });
}

QString DependantEntryDialog::sentence(QWidget* control) const {
    // isAncestorOf covers the list's own text field, so both get the list's sentence.
    if (control == relationship_ || relationship_->isAncestorOf(control)) return labelOf(control) + kSelectNarrow + relationship_->currentText();
    if (control == employee_) return labelOf(control) + kSwitch + checkWord(employee_->isChecked());
    return RecordEntryDialog::sentence(control);
}

bool DependantEntryDialog::enterIn(QWidget* control) {
    if (control != birth_) return false;
    const int date = eraDateInput(birth_->text().toStdString());
    // An unparsable date stays in the field as typed, with a message.
    if (!isValidDate(date)) {
        conventions_.message(q(kDateInputError), QString());
        return true;
    }
    // Remembering the parsed date lets birthDate() take the formatted text back without parsing it
    // again.
    shownBirthDate_ = date;
    birth_->setText(q(formatDate(date, date_form::Era)));
    changed();
    conventions_.announce(birth_->text());
    return true;
}

std::optional<int> DependantEntryDialog::birthDate() {
    const std::string text = trim(birth_->text().toStdString());
    // An empty field means no birth date and is stored as 0.
    if (text.empty()) return 0;
    // If the text still equals the formatted shown date, that date is returned unparsed; any other
    // text is parsed anew.
    if (shownBirthDate_ != 0 && text == formatDate(shownBirthDate_, date_form::Era)) return shownBirthDate_;
    const int date = eraDateInput(text);
    if (!isValidDate(date)) {
        conventions_.message(q(kDateInputError), QString());
        birth_->setFocus();
        return std::nullopt;
    }
    return date;
}

bool DependantEntryDialog::acceptValues() {
    const std::string name = name_->text().toStdString();
    const std::string relationship = relationship_->currentText().toStdString();
    const struct {
        const char* label;
        const std::string& text;
        QWidget* control;
    } fields[] = {{"氏名", name, name_}, {"続柄", relationship, relationship_}};
    // Name is checked before relationship, and the first field that is too long gets the message
    // and the focus.
    for (const auto& field : fields) {
        if (const auto message = tooLongMessage(field.label, field.text)) {
            conventions_.message(q(*message));
            field.control->setFocus();
            return false;
        }
    }
    // The birth date is checked last and reports its own error.
    const std::optional<int> birth = birthDate();
    if (!birth) return false;
    values_ = {name, relationship, *birth, employee_->isChecked()};
    return true;
}

// ---- one rented property ----

RentEntryDialog::RentEntryDialog(Program& program, const RentRecord& initial, QWidget* parent)
    : RecordEntryDialog(program, QStringLiteral("地代家賃設定入力"), parent), values_(initial) {
    name_ = new QLineEdit(q(initial.name), this);
    address_ = new QLineEdit(q(initial.address), this);
    property_ = new QLineEdit(q(initial.property), this);
    addField(QStringLiteral("氏名"), name_);
    addField(QStringLiteral("住所"), address_, true);
    addField(QStringLiteral("賃貸物件"), property_);
    finishLayout();
    for (QLineEdit* field : {name_, address_, property_})
        connect(field, &QLineEdit::textEdited, this, [this] { changed(); });
}

bool RentEntryDialog::acceptValues() {
    // Fields are checked in screen order; the first one that is too long stops the check and takes
    // focus.
    const std::pair<QLineEdit*, const char*> fields[] = {{name_, "氏名"}, {address_, "住所"}, {property_, "賃貸物件"}};
    for (const auto& [field, label] : fields) {
        if (const auto message = tooLongMessage(label, field->text().toStdString())) {
            conventions_.message(q(*message));
            field->setFocus();
            return false;
        }
    }
    // Only the three texts are replaced, so the id from the initial record is kept for storing.
    values_.name = name_->text().toStdString();
    values_.address = address_->text().toStdString();
    values_.property = property_->text().toStdString();
    return true;
}

} // namespace tobira
