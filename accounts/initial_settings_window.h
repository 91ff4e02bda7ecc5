// The first start: the fiscal year to keep books for, the period file and the year folder.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tobira {

// The years offered on a day: from 15 March only that year, before it the previous one too.
std::vector<int> offeredYears(int today);

class InitialSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit InitialSettingsWindow(Program& program, QWidget* parent = nullptr);

    QComboBox* yearList() const { return comboBox2_; }
    QPushButton* registerButton() const { return button1_; }
    QPushButton* cancelButton() const { return button2_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void registerYear();

    Program& program_;
    WindowConventions conventions_;
    QLabel* label2_;
    QComboBox* comboBox2_;
    QLabel* label1_;
    QComboBox* comboBox1_;
    QPushButton* button1_;
    QPushButton* button2_;
};

} // namespace tobira
