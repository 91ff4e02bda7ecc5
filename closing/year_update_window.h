// The year update window (年度更新): says which period is open and which the update makes,
// asks, runs the update with a progress display while the year is copied, and switches the
// program to the new year.
#pragma once

#include "closing/year_update.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace tobira {

class YearUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit YearUpdateWindow(Program& program, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* cancelButton() const { return cancel_; }
    const YearUpdatePlan& plan() const { return plan_; }
    // Called as each stage of the update begins (tests make it fail there).
    void setStepHook(std::function<void(YearUpdateStep)> hook) { stepHook_ = std::move(hook); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run();
    // A question was answered: the main menu then builds its year list again.
    void answered();

    Program& program_;
    WindowConventions conventions_;
    YearUpdatePlan plan_;
    QPlainTextEdit* memo_;
    QPushButton* run_;
    QPushButton* cancel_;
    std::function<void(YearUpdateStep)> stepHook_;
    bool opened_ = false;
    bool openingFocus_ = false;
};

void openYearUpdate(Program& program, QWidget* parent);

} // namespace tobira
