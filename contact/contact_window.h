// The contact window "開発元に問い合わせ": name, reply address, subject, text, port, operating
// system and an optional year of data (enciphered), sent to the maker by SMTP.
#pragma once

#include "contact/contact_mail.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace tobira {

class ContactMailWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ContactMailWindow(Program& program, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return edit1_; }
    QLineEdit* mailField() const { return edit2_; }
    QLineEdit* subjectField() const { return edit3_; }
    QPlainTextEdit* textField() const { return memo1_; }
    QLineEdit* portField() const { return edit4_; }
    QComboBox* systemList() const { return comboBox1_; }
    QListWidget* dataList() const { return listBox1_; }
    QPushButton* sendButton() const { return button1_; }
    QPushButton* cancelButton() const { return button2_; }
    QMenuBar* menuBar() const { return menuBar_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillDataList();
    QString focusSentence(QWidget* control) const;
    ContactForm form() const;
    void send();
    // The mail server's password, asked each time and never stored; nothing when cancelled.
    std::optional<std::string> askPassword();

    Program& program_;
    WindowConventions conventions_;
    QMenuBar* menuBar_;
    std::vector<QLabel*> labels_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QLineEdit* edit3_;
    QPlainTextEdit* memo1_;
    QLineEdit* edit4_;
    QComboBox* comboBox1_;
    QListWidget* listBox1_;
    QPushButton* button1_;
    QPushButton* button2_;
};

// A one-line hidden entry for the mail server's password.
class MailPasswordDialog : public QDialog {
    Q_OBJECT
  public:
    MailPasswordDialog(Program& program, QWidget* parent);
    QLineEdit* field() const { return field_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Program& program_;
    WindowConventions conventions_;
    QLineEdit* field_;
};

void openContactMail(Program& program, QWidget* parent);

} // namespace tobira
