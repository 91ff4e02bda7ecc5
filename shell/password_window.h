// The start-up password window: checks the password at start and on a change of year, and sets,
// changes or removes it from the menu.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tobira {

inline const QString kPasswordCaption = QStringLiteral("起動パスワード");
// Transfer text that opens the window in check mode.
inline constexpr std::string_view kPasswordCheckMode = "パスワード";
inline constexpr std::string_view kPasswordSetResult = "パスワード設定 ";
inline constexpr std::string_view kPasswordRemovedResult = "パスワード解除 ";

class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(Program& program, QWidget* parent = nullptr);

    QLineEdit* edit1() const { return edit1_; }
    QLineEdit* edit2() const { return edit2_; }
    QPushButton* button1() const { return button1_; }
    QLabel* label1() const { return label1_; }
    WindowConventions& conventions() { return conventions_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void enterInFirstField();
    void setPassword(const QString& text);
    void removePassword();
    void finish(std::string_view result);
    QString stars(const QLineEdit* edit) const;

    Program& program_;
    WindowConventions conventions_;
    bool checkMode_;
    bool succeeded_ = false;
    QLabel* label1_;
    QLineEdit* edit1_;
    QLabel* label2_;
    QLineEdit* edit2_;
    QPushButton* button1_;
};

} // namespace tobira
