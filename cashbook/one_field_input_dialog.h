// The one-field input dialog: a label and a field, its behaviour chosen by the mode text.
#pragma once

#include "cashbook/one_field_input.h"
#include "ui/window_conventions.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tobira {

class OneFieldInputDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the mode text, the transfer text and, for account names, the add flag, the expense
    // mode and the item id from the program's state. On confirmation the transfer text holds
    // the value and the dialog result is true.
    explicit OneFieldInputDialog(Program& program, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* label() const { return label_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void enter();

    Program& program_;
    WindowConventions conventions_;
    const OneFieldMode* mode_;
    std::string initialText_;
    QLabel* label_;
    QLineEdit* field_;
};

} // namespace tobira
