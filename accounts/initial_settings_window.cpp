/*
 * Builds the first-start dialog that offers one or two fiscal years and, after 登録 and a
 * confirmation, creates the chosen year's folder under the data root and writes the first period
 * file for that year. The constructor lays out the controls at fixed positions and routes their
 * spoken announcements through the window conventions. showEvent then puts the focus on the year
 * list. registerYear does the writing and closes the dialog with a true result, or keeps it open
 * and shows the error.
 */
#include "accounts/initial_settings_window.h"

#include "foundation/clock.h"
#include "foundation/files.h"
#include "store/fiscal_periods.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tobira {

// today is read as a yyyymmdd number: 20240310 leaves 310, which is not past 314, so {2023, 2024}
// is offered; 20240315 leaves 315, so only {2024} is offered.
std::vector<int> offeredYears(int today) {
    const int year = today / 10000;
    if (today % 10000 > 314) return {year};
    return {year - 1, year};
}

InitialSettingsWindow::InitialSettingsWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setWindowTitle(QStringLiteral("初期設定"));
    setModal(true);
    QFont font = programFont(program_.state.fontSize);
    font.setPixelSize(19);

    label2_ = new QLabel(QStringLiteral("年度"), this);
    comboBox2_ = new QComboBox(this);
    comboBox2_->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (int year : offeredYears(todayDateInt())) comboBox2_->addItem(QString::number(year));
    // Selects the last entry, which is the current year whether one or two years are offered.
    comboBox2_->setCurrentIndex(comboBox2_->count() - 1);

    // The kind of return is always the white form; the list stays hidden.
    label1_ = new QLabel(QStringLiteral("申告種類"), this);
    comboBox1_ = new QComboBox(this);
    comboBox1_->addItems({QStringLiteral("白色申告"), QStringLiteral("青色申告　単式簿記(控除10万円)"),
                          QStringLiteral("青色申告　複式簿記(控除65万円)")});
    label1_->hide();
    comboBox1_->hide();

    button1_ = new QPushButton(QStringLiteral("登録"), this);
    button2_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Only the year label and the year list get the 19-pixel font; the buttons keep the dialog's
    // default font.
    for (QWidget* widget : {static_cast<QWidget*>(label2_), static_cast<QWidget*>(comboBox2_)})
        widget->setFont(font);
    applySchemeColours(comboBox2_, program_.state);
    applySchemeColours(comboBox1_, program_.state);
    label2_->setGeometry(20, 20, 80, 32);
    comboBox2_->setGeometry(110, 20, 140, 32);
    button1_->setGeometry(20, 80, 110, 40);
    button2_->setGeometry(140, 80, 110, 40);
    labelControl(label2_, comboBox2_);
    labelControl(label1_, comboBox1_);
    setFixedSize(270, 140);
    setTabOrder(comboBox2_, button1_);
    setTabOrder(button1_, button2_);

    connect(button1_, &QPushButton::clicked, this, conventions_.command([this] { registerYear(); }));
    connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
    connect(comboBox2_, &QComboBox::activated, this,
            // Screen readers here stay silent on a combo box changed by the arrow keys.
            [this] { conventions_.announce(comboBox2_->currentText()); });
    conventions_.onFocusChange([this](QWidget* now) {
        if (now == comboBox2_)
            conventions_.announceControl(label2_->text() + QStringLiteral("の 選択 ") +
                                         comboBox2_->currentText());
        else if (now == button1_ || now == button2_)
            conventions_.sayNow(static_cast<QPushButton*>(now)->text() + kConfirmWordNarrow);
    });
}

void InitialSettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    comboBox2_->setFocus();
}

void InitialSettingsWindow::registerYear() {
    if (conventions_.ask(QStringLiteral("この設定でデータを作成しますか"), Buttons::YesNo) != Answer::Yes)
        return;
    const int year = comboBox2_->currentText().toInt();
    try {
        // The year folder is made before the period file is written. An exception from either step
        // is shown, and the dialog stays open with no result set; if makeFolders throws, no period
        // file is written.
        makeFolders(program_.paths.dataRoot() / std::to_string(year));
        writeFirstPeriodFile(program_.paths.dataRoot(), year);
    } catch (const std::exception& error) {
        conventions_.message(QString::fromStdString(error.what()));
        return;
    }
    // These flags are set only after both writes have succeeded, and dialogResult is set before
    // accept so that it already holds when the modal dialog returns.
    program_.store.control().chartLink = false;
    program_.state.dialogResult = true;
    accept();
}

} // namespace tobira
