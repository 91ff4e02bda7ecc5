/*
 * Builds the modal contact dialog, fills it from the Zuzad ini settings and the year folders under
 * the data root, and on Send takes the form through its checks, the question, the attachment, the
 * password and the SMTP sending in that order. The constructor lays out seven label and control
 * rows, and focus changes are spoken through focusSentence. send() writes the name, reply address
 * and OS index back to the ini before the password is asked. They therefore stay stored even when
 * the password dialog is cancelled or the sending fails. Sending runs inside a NetworkWaitDialog
 * whose cancel flag goes to sendMail.
 */
#include "contact/contact_window.h"

#include "backup/data_copy.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "online/http_client.h"
#include "online/network_wait_dialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace tobira {

namespace {

// The length is passed explicitly, so the view needs no terminating null.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// toStdString gives UTF-8, the form the contact mail functions take.
std::string s(const QString& text) {
    return text.toStdString();
}

// Shown by the wait dialog for as long as sendMail runs.
const QString kSending = QStringLiteral("開発元にメールを送っています");

} // namespace

ContactMailWindow::ContactMailWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setWindowTitle(q(contact_words::Caption) + q(program_.state.captionSuffix()));
    setModal(true);
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    connect(exit, &QAction::triggered, this, [this] { close(); });

    edit1_ = new QLineEdit(this);
    edit2_ = new QLineEdit(this);
    edit3_ = new QLineEdit(this);
    memo1_ = new QPlainTextEdit(this);
    memo1_->setTabChangesFocus(true);
    edit4_ = new QLineEdit(this);
    comboBox1_ = new QComboBox(this);
    listBox1_ = new QListWidget(this);
    // The input method is off for the reply address, the port and both lists. The name, subject
    // and text keep it.
    for (QWidget* control : {static_cast<QWidget*>(edit2_), static_cast<QWidget*>(edit4_),
                             static_cast<QWidget*>(comboBox1_), static_cast<QWidget*>(listBox1_)})
        control->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The two arrays are parallel: grid row i holds labelTexts[i] and controls[i]. Editing one
    // without the other mislabels a row and the sentence spoken for it.
    const QWidget* controls[] = {edit1_, edit2_, edit3_, memo1_, edit4_, comboBox1_, listBox1_};
    const char* labelTexts[] = {"名前", "E_Mail", "件名", "本文", "ポート", "ＯＳ種別", "データ"};
    auto* layout = new QGridLayout(this);
    layout->setMenuBar(menuBar_);
    const QFont font = programFont(program_.state.fontSize);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labelTexts[i]), this);
        // Only the array is const; the widgets were created non-const above, so dropping const
        // here is allowed.
        auto* control = const_cast<QWidget*>(controls[i]);
        label->setFont(font);
        control->setFont(font);
        // focusSentence finds a control's label through buddy(), so it relies on this call linking
        // the two.
        labelControl(label, control);
        applySchemeColours(control, program_.state);
        labels_.push_back(label);
        layout->addWidget(label, i, 0, Qt::AlignTop);
        layout->addWidget(control, i, 1);
    }
    button1_ = new QPushButton(QStringLiteral("送信"), this);
    button2_ = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* button : {button1_, button2_}) {
        // With autoDefault off, neither button becomes the default, so Enter in a field does not
        // press Send.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        button->setFont(font);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    // Row 7 lies below the seven field rows 0–6 and spans both columns.
    layout->addLayout(buttons, 7, 0, 1, 2);
    resize(560, 620);

    // The combo indices are the positions in operatingSystems(), and that index is what MailOs
    // stores.
    for (const std::string& system : operatingSystems())
        comboBox1_->addItem(q(system));
    fillDataList();
    const auto zuzad = program_.zuzadIni();
    edit1_->setText(q(readSetting(zuzad, zuzad::SenderName)));
    edit2_->setText(q(readSetting(zuzad, zuzad::SenderMail)));
    edit4_->setText(q(readSetting(zuzad, zuzad::MailPort)));
    // A stored index outside the list, or none at all, selects the running system.
    const std::string stored = readSetting(zuzad, zuzad::MailOs.section, zuzad::MailOs.key, "");
    // Only all-digit text of at most three characters reaches stoi, so stoi cannot throw or
    // overflow. For example "12" gives 12, while "", "-1", "ab" or "12345" give -1 and the running
    // system is chosen.
    bool numeric = !stored.empty();
    for (char c : stored)
        numeric = numeric && c >= '0' && c <= '9';
    const int index = numeric && stored.size() < 4 ? std::stoi(stored) : -1;
    comboBox1_->setCurrentIndex(index >= 0 && index < comboBox1_->count() ? index
                                                                          : runningSystemIndex());

    connect(button1_, &QPushButton::clicked, this, conventions_.command([this] { send(); }));
    connect(button2_, &QPushButton::clicked, this, [this] { reject(); });
    connect(comboBox1_, &QComboBox::activated, this,
            [this] { conventions_.sayNow(comboBox1_->currentText()); });
    connect(listBox1_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { conventions_.sayNow(item->text()); });
    conventions_.onFocusChange([this](QWidget* now) {
        const QString sentence = focusSentence(now);
        if (sentence.isEmpty()) return;
        if (now == button1_ || now == button2_)
            conventions_.sayNow(sentence);
        else
            conventions_.announceControl(sentence);
    });
}

// Row 0 is always "添付しない", so every year folder sits at row 1 or later, which form() relies on.
// The error_code overload turns a missing or unreadable data root into a list holding only row 0,
// with no exception.
void ContactMailWindow::fillDataList() {
    listBox1_->clear();
    listBox1_->addItem(q(contact_words::NoAttachment));
    std::vector<std::string> years;
    const auto root = program_.paths.dataRoot();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        if (entry.is_directory() && isYearFolder(entry.path()))
            years.push_back(entry.path().filename().string());
    // Names are sorted as strings, so "2019" comes before "2020".
    std::sort(years.begin(), years.end());
    for (const std::string& year : years)
        listBox1_->addItem(q(year));
    listBox1_->setCurrentRow(0);
}

// Builds the label, a kind word and the current value. Buttons give their text and kConfirmWord. A
// control with no label gives an empty string, which the focus handler skips.
QString ContactMailWindow::focusSentence(QWidget* control) const {
    if (control == button1_ || control == button2_)
        return static_cast<QPushButton*>(control)->text() + kConfirmWord;
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (labels_[i]->buddy() != control) continue;
        const QString label = labels_[i]->text();
        if (control == memo1_) return label + kTextInput + memo1_->toPlainText();
        if (control == comboBox1_) return label + kSelect + comboBox1_->currentText();
        if (control == listBox1_)
            return label + kSelect +
                   (listBox1_->currentItem() ? listBox1_->currentItem()->text() : QString());
        // The only labelled controls left are the four QLineEdits, so this cast matches.
        return label + kTextInput + static_cast<QLineEdit*>(control)->text();
    }
    return {};
}

void ContactMailWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edit1_->setFocus();
}

ContactForm ContactMailWindow::form() const {
    ContactForm form;
    form.name = s(edit1_->text());
    form.mail = s(edit2_->text());
    form.subject = s(edit3_->text());
    form.text = s(memo1_->toPlainText());
    form.operatingSystem = s(comboBox1_->currentText());
    // Row 0 leaves yearFolder empty, meaning no attachment. With a row above 0, currentItem is
    // that row.
    if (listBox1_->currentRow() > 0) form.yearFolder = s(listBox1_->currentItem()->text());
    return form;
}

void ContactMailWindow::send() {
    const ContactForm contact = form();
    const std::string problem = formProblem(contact);
    if (!problem.empty()) {
        conventions_.message(q(problem));
        return;
    }
    const MailSettings settings = readMailSettings(program_.zuzadIni());
    // Both the server and the contact address must be set; the user name may stay empty.
    if (settings.server.empty() || settings.contactAddress.empty()) {
        conventions_.message(q(contact_words::NoServer));
        return;
    }
    if (conventions_.ask(q(sendQuestion(contact)), Buttons::YesNo) != Answer::Yes) return;

    OutgoingMail mail;
    mail.server = settings.server;
    // The port comes from the field as typed, not from the stored mail settings.
    mail.port = s(edit4_->text());
    mail.contactAddress = settings.contactAddress;
    mail.user = settings.user;
    mail.subject = contact.subject;
    // The cabinet is written to the home folder under the fixed name teat.cab. It is made before
    // the settings are saved and before the password is asked.
    if (!contact.yearFolder.empty()) {
        mail.attachment = program_.paths.home / std::string(contact_words::AttachmentFile);
        makeAttachment(program_.paths.dataRoot() / contact.yearFolder, program_.state.tablePassword,
                       mail.attachment, settings.attachmentPassword);
    }
    const auto zuzad = program_.zuzadIni();
    writeSetting(zuzad, zuzad::SenderName, contact.name);
    writeSetting(zuzad, zuzad::SenderMail, contact.mail);
    // The index is stored as decimal text, which the constructor parses back.
    writeSetting(zuzad, zuzad::MailOs, std::to_string(comboBox1_->currentIndex()));
    mail.text = mailText(contact, program_.state.userName, program_.state.productTitle,
                         program_.state.version);
    // The password is asked only when the settings name a user. Cancelling returns here with
    // nothing sent and the window left open.
    if (!mail.user.empty()) {
        const auto password = askPassword();
        if (!password) return;
        mail.password = *password;
    }
    try {
        // The cancel flag belongs to the wait dialog; setting it makes sendMail end with a
        // MailError.
        NetworkWaitDialog wait(program_, this, kSending);
        wait.run(
            [&](const std::atomic<bool>& cancel) { sendMail(mail, settings.network, &cancel); });
    } catch (const MailError& error) {
        // Shown plainly; the window stays open with what was typed.
        program_.prompter.message(this, q(contact_words::ErrorPrefix) + q(error.what()),
                                  q(program_.state.productTitle), BoxIcon::Error);
        return;
    }
    conventions_.message(q(contact_words::Sent));
    accept();
}

std::optional<std::string> ContactMailWindow::askPassword() {
    MailPasswordDialog dialog(program_, this);
    // nullopt only on cancel; an accepted empty field gives an empty string.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return s(dialog.field()->text());
}

MailPasswordDialog::MailPasswordDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setWindowTitle(q(contact_words::PasswordPrompt) + q(program_.state.captionSuffix()));
    setModal(true);
    auto* label = new QLabel(q(contact_words::PasswordPrompt), this);
    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password);
    field_->setAttribute(Qt::WA_InputMethodEnabled, false);
    labelControl(label, field_);
    applySchemeColours(field_, program_.state);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(field_);
    resize(360, 100);
    // Return or Enter in the field accepts the dialog. Any other key, or focus elsewhere, returns
    // false.
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) {
        if (focus != field_ || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
            return false;
        accept();
        return true;
    });
}

void MailPasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    field_->setFocus();
    // Announces the prompt and the text-input word, without the field's contents.
    conventions_.announceControl(q(contact_words::PasswordPrompt) + kTextInput);
}

void openContactMail(Program& program, QWidget* parent) {
    // The dialog lives on the stack only for the duration of exec().
    ContactMailWindow window(program, parent);
    window.exec();
}

} // namespace tobira
