/*
 * Shows the modal year update dialog and runs the update from it. The memo text and the plan both
 * come from planYearUpdate over the store's current period, fixed when the window is built, so
 * what the user reads is what runYearUpdate is given. run checks for an existing new-year folder,
 * asks up to two questions, then runs the update behind a progress dialog fed by the copy
 * callback, and on success switches the store to the new period. showEvent and the focus handler
 * share opened_ and openingFocus_ so that the opening focus is spoken only once.
 */
#include "closing/year_update_window.h"

#include "closing/records_store.h"
#include "foundation/clock.h"
#include "store/default_chart.h"
#include "ui/error_report.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// yearUpdateMemo joins its lines with CR LF; the edit box gets plain LF so each line shows once.
QString shown(std::string_view text) { return q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

YearUpdateWindow::YearUpdateWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      plan_(planYearUpdate(program.store.period())) {
    setModal(true);
    setWindowTitle(q(year_update_words::Caption) + q(program_.state.captionSuffix()));
    applySchemeColours(this, program_.state);
    memo_ = new QPlainTextEdit(shown(yearUpdateMemo(plan_)), this);
    memo_->setReadOnly(true);
    memo_->setTabChangesFocus(true);
    memo_->setFont(programFont(program_.state.fontSize));
    memo_->setAccessibleName(q(year_update_words::Caption));
    memo_->setMinimumSize(520, 300);
    applySchemeColours(memo_, program_.state);
    run_ = new QPushButton(q(year_update_words::Run), this);
    cancel_ = new QPushButton(q(year_update_words::Cancel), this);
    // With autoDefault off, focusing either button does not make it the dialog's default button.
    for (QPushButton* button : {run_, cancel_}) {
        button->setAutoDefault(false);
        button->setFont(programFont(12));
        button->setMinimumSize(160, 60);
        applySchemeColours(button, program_.state, QStringLiteral("QPushButton:hover { background-color: aqua; }"));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setTabOrder(memo_, run_);
    setTabOrder(run_, cancel_);

    connect(run_, &QPushButton::clicked, this, conventions_.command([this] { run(); }));
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    // showEvent sets openingFocus_ just before focusing 更新, so that one focus change is skipped
    // here; the flag clears on the first change either way, and nothing is spoken before opened_
    // is set.
    conventions_.onFocusChange([this](QWidget* now) {
        // The button's focus on opening is said with the memo.
        const bool opening = openingFocus_;
        openingFocus_ = false;
        if (!opened_ || (opening && now == run_)) return;
        if (now == memo_) conventions_.sayNow(memo_->toPlainText());
        else if (auto* button = qobject_cast<QPushButton*>(now)) conventions_.sayNow(button->text() + kConfirmWordNarrow);
    });
}

void YearUpdateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The show event also comes when the window is shown again; the opening focus and announcement
    // happen only the first time.
    if (opened_) return;
    openingFocus_ = true;
    run_->setFocus();
    opened_ = true;
    // The memo says what the update will do; the focus is on 更新.
    conventions_.announce(memo_->toPlainText() + QLatin1Char(' ') + run_->text() + kConfirmWordNarrow);
}

void YearUpdateWindow::answered() { program_.state.yearListChanged = true; }

void YearUpdateWindow::run() {
    YearStore& store = program_.store;
    // Checked before any question so the user is not asked in vain; runYearUpdate checks again and
    // throws YearFolderExistsError if the folder appears meanwhile.
    if (newYearFolderExists(store.dataRoot(), plan_)) {
        conventions_.message(q(yearFolderExistsMessage(plan_)));
        return;
    }
    if (updateIsMidPeriod(plan_, todayDateInt())) {
        const Answer answer = conventions_.ask(q(year_update_words::MidPeriodQuestion), Buttons::YesNo,
                                               q(year_update_words::MidPeriodCaption));
        // Called after every answer, yes or no.
        answered();
        if (answer != Answer::Yes) return;
    }
    const Answer answer =
        conventions_.ask(q(year_update_words::RunQuestion), Buttons::YesNo, q(year_update_words::RunCaption));
    answered();
    // Declining here closes the window, while declining the mid-period question leaves it open.
    if (answer != Answer::Yes) {
        accept();
        return;
    }

    // The bar runs 0 to 1000, so the copy's share is shown in thousandths.
    QProgressDialog progress(q(year_update_words::Copying), q(year_update_words::Cancel), 0, 1000, this);
    progress.setWindowTitle(q(year_update_words::Caption));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    conventions_.announce(q(year_update_words::Copying));
    YearUpdateRequest request{store.dataRoot(), program_.state.tablePassword,
                              program_.paths.shipped(kChartFileName), plan_, {}, stepHook_};
    request.progress = [&progress](std::uintmax_t done, std::uintmax_t total) {
        // For example 250 of 1000 bytes copied gives 250; a total of 0 shows the bar full instead
        // of dividing by zero.
        progress.setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
        // The copy runs on this thread, so events are pumped here for the bar to redraw and the
        // cancel button to be clicked.
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    // Only a cancel and an existing folder end quietly here; any other YearUpdateError leaves run
    // uncaught.
    try {
        runYearUpdate(request);
    } catch (const YearUpdateCancelled& stopped) {
        progress.close();
        conventions_.message(q(stopped.what()));
        return;
    } catch (const YearFolderExistsError& exists) {
        progress.close();
        conventions_.message(q(exists.what()));
        return;
    }
    progress.close();

    // The new year is in place and named in the settings: the program works in it from now on.
    try {
        // The update has already written the settings, so a failure here cannot undo it: the old
        // period is reopened and the user is told to restart.
        store.switchToYear(plan_.newPeriod);
    } catch (...) {
        // The old year stays open, now closed as the settings say.
        store.selectPeriod(plan_.oldPeriod);
        conventions_.message(QStringLiteral("年度更新は終わりましたが、新しい年度を開けませんでした。"
                                            "プログラムを起動し直してください。\r\n") +
                                 q(errorReport(std::current_exception()).text),
                             QString::fromUtf8(kErrorCaption));
        accept();
        return;
    }
    // The new control row holds no stored password, as checkStagedYear requires, so the startup
    // password is cleared for the new year.
    program_.state.startupPassword = store.control().storedPassword;
    loadProprietor(store.db(), program_.state);
    conventions_.message(q(yearUpdateDoneMessage(plan_)));
    accept();
}

// exec blocks until the dialog is closed.
void openYearUpdate(Program& program, QWidget* parent) {
    YearUpdateWindow window(program, parent);
    window.exec();
}

} // namespace tobira
