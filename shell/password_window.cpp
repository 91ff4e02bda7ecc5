/*
 * A modal dialog that checks, sets, changes or removes the start-up password, talking to its
 * opener through program_.state.transferText. Opened with kPasswordCheckMode, it only verifies.
 * Otherwise, with no stored password the first field takes the new one; with one stored, the first
 * field takes the old password and, if correct, reveals the second field and the removal button.
 * Enter in a non-empty field drives every step through keyHook. A success writes the hash in the
 * control row, or clears it, reloads the row, mirrors it in program_.state and leaves a result
 * text in transferText; any other close clears that text.
 */
#include "shell/password_window.h"

#include "shell/password_hash.h"
#include "store/control_row.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tobira {

namespace {

QLineEdit* passwordField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // At most kPasswordMaxLength (six) characters, matching the older plain form.
    edit->setMaxLength(kPasswordMaxLength);
    edit->setEchoMode(QLineEdit::Password);
    // No input method: a password is typed in plain letters and digits.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

} // namespace

PasswordWindow::PasswordWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      checkMode_(program.state.transferText == kPasswordCheckMode) {
    setWindowTitle(kPasswordCaption);
    setModal(true);
    const bool hasPassword = !program_.state.startupPassword.empty();
    label1_ = new QLabel(checkMode_     ? QStringLiteral("パスワード")
                         : hasPassword ? QStringLiteral("更新パスワード")
                                       : QStringLiteral("新規パスワード"),
                         this);
    QFont labelFont = programFont(program_.state.fontSize);
    labelFont.setPixelSize(21);
    label1_->setFont(labelFont);
    edit1_ = passwordField(this);
    label2_ = new QLabel(QStringLiteral("新規パスワード"), this);
    label2_->setFont(labelFont);
    edit2_ = passwordField(this);
    button1_ = new QPushButton(QStringLiteral("パスワードの解除"), this);
    label1_->setGeometry(10, 10, 200, 30);
    edit1_->setGeometry(10, 45, 200, 30);
    label2_->setGeometry(10, 85, 200, 30);
    edit2_->setGeometry(10, 120, 200, 30);
    button1_->setGeometry(10, 160, 200, 40);
    labelControl(label1_, edit1_);
    labelControl(label2_, edit2_);
    label2_->hide();
    edit2_->hide();
    button1_->hide();
    // Tall enough for the first field only: 45 + 100 = 145. enterInFirstField enlarges it to 160 +
    // 100 = 260.
    setFixedSize(230, edit1_->geometry().top() + 100);
    for (QWidget* widget : {static_cast<QWidget*>(label1_), static_cast<QWidget*>(edit1_),
                            static_cast<QWidget*>(label2_), static_cast<QWidget*>(edit2_)})
        applySchemeColours(widget, program_.state);

    // The conventions do not announce the edits; the fields are spoken as stars by showEvent
    // instead.
    conventions_.setEditAnnouncements(false);
    // keyHook returns true only for an Enter it handled; every other key is left to the
    // conventions.
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    connect(button1_, &QPushButton::clicked, this, conventions_.command([this] { removePassword(); }));
    conventions_.onFocusChange([this](QWidget* now) {
        if (now == edit1_) conventions_.announceControl(label1_->text() + QStringLiteral("の　文字入力"));
        else if (now == edit2_) conventions_.announceControl(label2_->text() + QStringLiteral("の　文字入力"));
        else if (now == button1_) conventions_.announceControl(button1_->text() + kConfirmWord);
    });
}

QString PasswordWindow::stars(const QLineEdit* edit) const {
    // The field is spoken as stars: a password never reaches the speech or its log.
    return QString(edit->text().size(), QLatin1Char('*'));
}

void PasswordWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Speech still running from the opener is stopped before the field is announced.
    program_.speech.stop();
    edit1_->setFocus();
    conventions_.announceControl(label1_->text() + kTextInput + stars(edit1_));
}

bool PasswordWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) return false;
    // Enter in an empty field is not taken.
    if (focus == edit1_ && !edit1_->text().isEmpty()) {
        enterInFirstField();
        return true;
    }
    if (focus == edit2_ && !edit2_->text().isEmpty()) {
        setPassword(edit2_->text());
        return true;
    }
    return false;
}

void PasswordWindow::enterInFirstField() {
    const std::string stored = program_.state.startupPassword;
    if (stored.empty()) {
        setPassword(edit1_->text());
        return;
    }
    // Trimmed here as setPassword trims before hashing, so surrounding spaces never count.
    if (!verifyPassword(edit1_->text().trimmed().toStdString(), stored)) {
        conventions_.message(QStringLiteral("パスワードが違います"));
        edit1_->clear();
        edit1_->setFocus();
        return;
    }
    // In check mode a right password closes the dialog with success.
    if (checkMode_) {
        finish(kPasswordSetResult);
        return;
    }
    // The old password was right: ask for the new one, or offer removal.
    label2_->show();
    edit2_->show();
    button1_->show();
    // The verified first field is locked while the new password is asked for.
    edit1_->setEnabled(false);
    setFixedSize(230, button1_->geometry().top() + 100);
    edit2_->setFocus();
}

void PasswordWindow::setPassword(const QString& text) {
    if (conventions_.ask(QStringLiteral("新規パスワードを設定しますか"), Buttons::YesNo) == Answer::Yes) {
        // Checked before anything is written.
        program_.store.requireWritable();
        const std::string stored = hashPassword(text.trimmed().toStdString());
        writeStoredPassword(program_.store.db(), stored);
        // The row is reread, so the store's copy matches what was written before state is updated.
        program_.store.readControlRow();
        program_.state.startupPassword = stored;
        finish(kPasswordSetResult);
        return;
    }
    // Answering No closes the dialog; done() then clears transferText.
    reject();
}

void PasswordWindow::removePassword() {
    // Yes removes the password, No closes the dialog, and anything else leaves it open.
    switch (conventions_.ask(QStringLiteral("パスワードを解除しますか"), Buttons::YesNoCancel)) {
    case Answer::Yes:
        program_.store.requireWritable();
        clearStoredPassword(program_.store.db());
        program_.store.readControlRow();
        program_.state.startupPassword.clear();
        finish(kPasswordRemovedResult);
        break;
    case Answer::No:
        reject();
        break;
    default:
        break;
    }
}

void PasswordWindow::finish(std::string_view result) {
    // Set before accept(), so done() keeps the result in transferText.
    succeeded_ = true;
    program_.state.transferText = std::string(result);
    accept();
}

void PasswordWindow::done(int result) {
    // Every close without success clears the transfer text: the opener reads that as "no".
    if (!succeeded_) program_.state.transferText.clear();
    QDialog::done(result);
}

} // namespace tobira
