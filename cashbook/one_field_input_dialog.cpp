/*
 * Shows a modal dialog with one label and one line edit; the caption, width, length limit,
 * input-method state and key filter come from the mode named in the program state. The constructor
 * lays the widgets out by hand, showing the dialog focuses the field and announces it, and the key
 * hook sends Enter to enter(). enter() asks confirmOneField for the outcome. A confirmed value is
 * written to the transfer text and the dialog result before the dialog accepts.
 */
#include "cashbook/one_field_input_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tobira {

OneFieldInputDialog::OneFieldInputDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      mode_(oneFieldMode(program.state.modeText)) {
    // An unknown mode text falls back to this static plain mode with an empty label, so mode_ is
    // never null afterwards.
    static const OneFieldMode fallback{"", "", 250, 0, InputMethod::Off, KeyFilter::None};
    if (mode_ == nullptr) mode_ = &fallback;
    setModal(true);
    setWindowTitle(QString::fromStdString(oneFieldCaption(*mode_, program_.state.productTitle)));
    label_ = new QLabel(QString::fromUtf8(mode_->label.data(), static_cast<int>(mode_->label.size())), this);
    QFont labelFont = programFont(program_.state.fontSize);
    labelFont.setPixelSize(21);
    label_->setFont(labelFont);
    field_ = new QLineEdit(this);
    QFont fieldFont = programFont(program_.state.fontSize);
    fieldFont.setPixelSize(27);
    field_->setFont(fieldFont);
    // The initial text is kept so that a refused account-name clearing can put it back.
    initialText_ = oneFieldInitialText(*mode_, program_.state.transferText);
    field_->setText(QString::fromStdString(initialText_));
    if (mode_->maxLength > 0) field_->setMaxLength(mode_->maxLength);
    // Off and disabled both keep the input method closed; only names are typed in Japanese.
    field_->setAttribute(Qt::WA_InputMethodEnabled, mode_->inputMethod == InputMethod::On);
    applySchemeColours(label_, program_.state);
    applySchemeColours(field_, program_.state);
    labelControl(label_, field_);

    // Layout is absolute: the field starts 10 pixels right of the sized label and the dialog width
    // follows the field; for example, a 250-wide field at x 100 has right() 349, giving a width of
    // 369.
    label_->adjustSize();
    label_->move(10, 10);
    const int fieldLeft = label_->geometry().right() + 10;
    field_->setGeometry(fieldLeft, 8, mode_->fieldWidth, 36);
    setFixedSize(field_->geometry().right() + 20, 60);
    field_->deselect();

    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

void OneFieldInputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Pending speech stops, then the cursor goes to the end of any initial text before the
    // announcement.
    program_.speech.stop();
    field_->setFocus();
    field_->deselect();
    field_->setCursorPosition(static_cast<int>(field_->text().size()));
    QString word;
    // Only the account-name mode says first whether it adds or corrects, chosen by the add flag.
    if (mode_->modeText == "科目設定")
        word = program_.state.addFlag ? QStringLiteral("追加 ") : QStringLiteral("訂正");
    conventions_.announceControl(word + label_->text() + kTextInput + field_->text());
}

bool OneFieldInputDialog::keyHook(QKeyEvent* event, QWidget* focus) {
    // Enter is consumed here; any other key reaches numericKeyRefused only when the mode has a
    // filter.
    if (focus != field_) return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enter();
        return true;
    }
    if (mode_->filter == KeyFilter::None) return false;
    return numericKeyRefused(event, mode_->filter == KeyFilter::DigitsAndMinus);
}

void OneFieldInputDialog::enter() {
    OneFieldContext context;
    // The transfer text is copied first because context holds only a string_view, and the transfer
    // text is overwritten on confirmation.
    const std::string transfer = program_.state.transferText;
    context.transferText = transfer;
    context.fiscalYear = program_.store.period().year();
    context.expenseMode = program_.state.expenseMode;
    context.itemId = program_.state.itemId;
    // Without an open store the database is null, so a blank account name is refused outright.
    context.db = program_.store.isOpen() ? &program_.store.db() : nullptr;
    const OneFieldOutcome outcome = confirmOneField(*mode_, field_->text().toStdString(), context);
    if (outcome.confirmed) {
        program_.state.transferText = outcome.value;
        program_.state.dialogResult = true;
        accept();
        return;
    }
    // An outcome with no message leaves the dialog exactly as it is.
    if (outcome.message.empty()) return;
    conventions_.message(QString::fromStdString(outcome.message), QString::fromStdString(outcome.caption));
    if (outcome.restoreInitial) field_->setText(QString::fromStdString(initialText_));
    field_->setFocus();
}

} // namespace tobira
