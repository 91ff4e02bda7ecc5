/*
 * Builds and runs the main menu. The constructor builds the menu bar, and the first show schedules
 * the start-up sequence: read settings, finish work a crash cut short, offer initial settings when
 * the data root has no folders, open the starting year, check the password, then build the
 * buttons. The buttons are rebuilt from scratch after each open, failed open or year switch, and
 * booksOpen_ decides which of them work. Commands pass their choice to the windows they open
 * through program_.state (selectionNumber, transferText, dialogResult, yearListChanged) and read
 * the answer back from the same fields once the modal window closes.
 */
#include "shell/main_menu_window.h"

#include "accounts/initial_settings_window.h"
#include "backup/backup_folders.h"
#include "backup/data_backup.h"
#include "backup/data_restore.h"
#include "chartlink/chart_link_menu.h"
#include "closing/records_store.h"
#include "closing/year_update.h"
#include "foundation/desktop.h"
#include "foundation/files.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "shell/password_window.h"
#include "shell/sub_menu_window.h"
#include "store/control_row.h"
#include "store/entries.h"
#include "ui/error_report.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace tobira {

namespace {

// Tag of the 終了 button: the one button available() allows while the books are closed, and the one
// buttonClick answers by closing the window.
constexpr int kEndTag = 100;
// Paired by index with the captions in kCommandCaptions: 11 to 13 open the sub menu and 100 ends.
// Ledger buttons take tags from 1 upward.
constexpr int kCommandTags[] = {11, 12, 13, kEndTag};
const QString kUnavailableWords = QStringLiteral("帳簿が開かれていないため使えません");
constexpr const char* kCommandCaptions = "各種設定,集計,決算,終了";

// The size is passed explicitly, so the view needs no terminating NUL.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

} // namespace

// tag is what buttonClick looks the button up by; classNumber is the account class for a ledger
// button and 0 for a command button.
MainMenuButton::MainMenuButton(const QString& caption, int tag, int classNumber, QWidget* parent)
    : QPushButton(caption, parent), tag_(tag), classNumber_(classNumber) {
    setAccessibleName(caption);
}

void MainMenuButtons::clear() {
    // Deleted on a later event-loop pass rather than at once, so no button is destroyed while an
    // event for it is still being handled.
    for (MainMenuButton* button : buttons_) button->deleteLater();
    buttons_.clear();
}

MainMenuWindow::MainMenuWindow(Program& program)
    : program_(program), conventions_(this, program) {
    setWindowTitle(q(program_.state.productTitle) + QStringLiteral(" - メイン画面"));
    // Closing the main menu ends the program, so Esc must not do it by accident.
    conventions_.setEscapeCloses(false);
    board_ = new QWidget(this);
    setCentralWidget(board_);
    // Only main menu buttons are announced here, through focusSentence, so a button that cannot be
    // used also says so.
    conventions_.onFocusChange([this](QWidget* now) {
        if (auto* button = qobject_cast<MainMenuButton*>(now))
            conventions_.announceControl(focusSentence(button));
    });
    buildMenus();
    resize(400, 420);
}

void MainMenuWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    // Hidden until buildYearMenu finds more than one year.
    yearMenu_ = file->addMenu(QStringLiteral("データ変更"));
    yearMenu_->menuAction()->setVisible(false);
    yearGroup_ = new QActionGroup(this);
    exitAction_ = file->addAction(QStringLiteral("終了(&X)"));
    // Exit goes through close(), so closeEvent decides about the automatic backup as it does for
    // every other close.
    connect(exitAction_, &QAction::triggered, this, [this] { close(); });

    QMenu* environment = bar->addMenu(QStringLiteral("環境設定(&M)"));
    QMenu* backup = environment->addMenu(QStringLiteral("バックアップ･復元(&B)"));
    // Both restore entries open the same window and differ only in selectionNumber: 0 for the
    // backup, 1 for the automatic restore, 2 for the manual restore.
    const std::pair<const char*, WindowId> backupEntries[] = {
        {"バックアップ", WindowId::Backup},
        {"自動バックアップから復元 (&A)", WindowId::Restore},
        {"手動バックアップから復元 (&M)", WindowId::Restore}};
    int backupTag = 0;
    for (const auto& [caption, window] : backupEntries) {
        QAction* action = backup->addAction(QString::fromUtf8(caption));
        const int tag = backupTag++;
        const WindowId id = window;
        // Present from the start; enabled once the data-safety windows are there.
        action->setEnabled(program_.windows.count(id) != 0);
        connect(action, &QAction::triggered, this, conventions_.command([this, tag, id] {
            program_.state.selectionNumber = tag;
            program_.state.transferText.clear();
            program_.windows.at(id)(this);
            // transferText is cleared just before the window opens, so only a window that leaves
            // 復元 in it ends the program here.
            if (program_.state.transferText == "復元") endProgram(false);
        }));
    }
    passwordAction_ = environment->addAction(QStringLiteral("起動パスワード設定(&P)"));
    connect(passwordAction_, &QAction::triggered, this, conventions_.command([this] { setStartupPassword(); }));
    chartLink_ = new ChartLinkMenu(program_, conventions_, environment, this);

    QMenu* information = bar->addMenu(QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"));
    information->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + q(program_.state.versionText()) + " " +
                           q(kVersionDate));
    QMenu* online = information->addMenu(QStringLiteral("オンライン(&O)"));
    const std::pair<const char*, WindowId> onlineEntries[] = {
        {"ソフトウェア開発部　ホームページを開く(&W)", WindowId::Online},
        {"バージョンアップ(&V)", WindowId::Online},
        {"ヘルプ更新(&H)", WindowId::Online},
        {"開発元に問い合わせ", WindowId::ContactMail}};
    // Numbered from 1: the three Online entries differ only in selectionNumber 1, 2 and 3, and the
    // contact entry gets 4.
    int onlineTag = 1;
    for (const auto& [caption, window] : onlineEntries) {
        QAction* action = online->addAction(QString::fromUtf8(caption));
        const int tag = onlineTag++;
        const WindowId id = window;
        action->setEnabled(program_.windows.count(id) != 0);
        connect(action, &QAction::triggered, this, conventions_.command([this, tag, id] {
            program_.state.selectionNumber = tag;
            program_.windows.at(id)(this);
        }));
    }
    QAction* helpText = information->addAction(QStringLiteral("ヘルプテキストファイルを開く(&M)"));
    connect(helpText, &QAction::triggered, this, conventions_.command([this] {
        // The help text is the shipped file named helpBaseName plus ".txt".
        const auto file = program_.paths.shipped(program_.state.helpBaseName + ".txt");
        if (!std::filesystem::exists(file)) {
            conventions_.openHelp(); // says that the file is missing
            return;
        }
        openDocument(QString::fromStdString(file.string()));
    }));
    QAction* help = information->addAction(QStringLiteral("ヘルプを開く(&H)      F1"));
    connect(help, &QAction::triggered, this, [this] { conventions_.openHelp(); });
}

void MainMenuWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent runs on every show; the flag keeps the start-up sequence to the first one.
    if (startupScheduled_) return;
    startupScheduled_ = true;
    // After the window is on screen, as the sequence opens modal windows of its own.
    QTimer::singleShot(0, this, [this] {
        // started_ is also true when the books stay closed; it is false only when the sequence
        // ended the program.
        const bool ok = runStartup();
        started_ = ok;
        emit startupFinished(ok);
    });
}

bool MainMenuWindow::runStartup() {
    ProgramState& state = program_.state;
    const auto zuzad = program_.zuzadIni();
    // A hand-edited setting that is no number keeps its default.
    auto number = [&](const SettingKey& key) {
        try {
            return numberFromText(readSetting(zuzad, key));
        } catch (const ConversionError&) {
            return numberFromText(key.fallback);
        }
    };
    // settingsRead is false when the guarded block failed. The colours are applied in either case,
    // so even a window with closed books is drawn.
    const bool settingsRead = conventions_.guard([&] {
        state.automaticBackup = readSetting(zuzad, zuzad::AutoBackup) == "する";
        state.setColourScheme(number(zuzad::ColourScheme));
        state.setZoomStep(number(zuzad::ZoomStep));
    });
    applySchemeColours(board_, state);
    if (!settingsRead) {
        closeBooks(QStringLiteral("設定ファイルを読めません。"));
        // True, because the window stays open with closed books rather than ending the program.
        return true;
    }

    // Work a crash cut short (a restore, a year update, a backup) is finished or undone before
    // the books are looked at; what that changed is said.
    conventions_.guard([&] {
        std::vector<std::string> notes = finishInterruptedRestores(program_.paths.dataRoot());
        for (std::string& note : finishInterruptedYearUpdates(program_.paths.dataRoot()))
            notes.push_back(std::move(note));
        // The automatic backups under the home folder are always recovered; a manual folder only
        // when the setting names one.
        finishInterruptedBackups(automaticLocation(program_.paths.home));
        const std::string manual = readSetting(zuzad, zuzad::BackupFolder);
        if (!manual.empty()) finishInterruptedBackups(manual);
        for (const std::string& note : notes)
            conventions_.message(q(note));
    });

    // With no year folders the initial settings run first. dialogResult is reset so that a window
    // closed without confirming counts as cancelled, which ends the program with the backup
    // skipped.
    if (folderEntries(program_.paths.dataRoot()).empty()) {
        state.dialogResult = false;
        InitialSettingsWindow initial(program_, this);
        initial.exec();
        if (!state.dialogResult) {
            endProgram(true);
            return false;
        }
    }
    // Starts as Closed, so an exception anywhere in the try keeps that outcome with failure set.
    // End means the year opened but must not be used.
    enum class Outcome { Open, End, Closed } outcome = Outcome::Closed;
    std::string failure;
    try {
        // The password and the data year both come from the control row, so the row is read after
        // the year is opened and before either is checked.
        program_.store.selectPeriod(startPeriodNumber(program_.paths.dataRoot()));
        buildYearMenu();
        program_.store.openSelectedYear();
        program_.store.readControlRow();
        state.startupPassword = program_.store.control().storedPassword;
        const int dataYear = program_.store.control().dataYear;
        // A year folder whose control row names another year ends the program, e.g. a folder
        // chosen for 2008 holding data for 2007.
        if (dataYear != program_.store.period().year()) {
            conventions_.message(QStringLiteral("データの年度(%1年度)と\r\n設定の年度(%2年度)が違います。")
                                     .arg(dataYear)
                                     .arg(q(program_.store.period().yearName)));
            outcome = Outcome::End;
        } else if (!askPassword()) {
            outcome = Outcome::End;
        } else {
            program_.store.loadCaches();
            loadProprietor(program_.store.db(), state);
            chartLink_->atStart();
            // A year that can only be viewed is not tidied: that would be a write.
            if (!program_.store.readOnly()) deleteEntriesWithoutItems(program_.store.db());
            outcome = Outcome::Open;
        }
    } catch (...) {
        failure = errorReport(std::current_exception()).text;
    }
    // booksOpen_ is still false here, so closeEvent makes no backup even though skipBackup is
    // false.
    if (outcome == Outcome::End) {
        endProgram(false);
        return false;
    }
    if (outcome == Outcome::Closed) {
        // The books stay closed, the window open: switching year, restoring a backup and help
        // remain within reach.
        program_.prompter.ask(this, QString::fromUtf8(kErrorCaption), q(failure), Buttons::Ok,
                              BoxIcon::Error);
        closeBooks(q(failure));
        return true;
    }
    // booksOpen_ becomes true only here and in switchYear.
    booksOpen_ = true;
    closedReason_.clear();
    buildButtons();
    focusFirstButton();
    return true;
}

void MainMenuWindow::closeBooks(const QString& reason) {
    booksOpen_ = false;
    closedReason_ = reason;
    // The password entry is disabled and the chart link hidden while closed; switchYear enables
    // the password entry again.
    passwordAction_->setEnabled(false);
    chartLink_->hide();
    buildButtons();
    focusFirstButton();
}

bool MainMenuWindow::askPassword() {
    // With no stored password the start needs no check.
    if (program_.state.startupPassword.empty()) return true;
    // Check mode makes PasswordWindow only verify. Its done() clears transferText on any close
    // that is not a success, so a non-empty text means the password was right.
    program_.state.transferText = std::string(kPasswordCheckMode);
    PasswordWindow password(program_, this);
    password.exec();
    return !program_.state.transferText.empty();
}

QMenu* MainMenuWindow::chartLinkMenu() const {
    return chartLink_->menu();
}

void MainMenuWindow::setChartLink(int tag) {
    chartLink_->switchLink(tag);
}

void MainMenuWindow::buildButtons() {
    buttonList_.clear();
    ledgerClasses_.clear();
    const AccountCache& accounts = program_.store.accounts();
    // Items of class 2, counted so buttonClick can refuse the deposit ledger when there are none;
    // 0 while the books are closed.
    depositItemCount_ = booksOpen_ ? static_cast<int>(accounts.classOf(2).items.size()) : 0;
    const ProgramState& state = program_.state;
    // Tags run 1, 2, 3 over the shown classes only, so a tag need not equal its class number; the
    // rows are 80 pixels apart.
    int tag = 1, top = 20;
    for (int number = 1; number <= kClassCount; ++number) {
        // With the books closed the classes are unknown: the cash book stands for them all.
        if (booksOpen_ ? !accounts.classOf(number).shown : number != 1) continue;
        const QString caption = number == 1 ? QStringLiteral("現金出納帳") : q(accounts.classOf(number).name);
        auto* button = new MainMenuButton(caption, tag++, number, board_);
        button->setGeometry(20, top, 160, 60);
        button->setFlat(true);
        button->setAutoFillBackground(true);
        applySchemeColours(button, state);
        buttonList_.add(button);
        ledgerClasses_.push_back(number);
        top += 80;
    }
    // The command column sits at x 200. The captions are indexed into kCommandTags, so the two
    // lists have to keep the same count.
    const std::vector<std::string> captions = splitItems(kCommandCaptions);
    for (size_t i = 0; i < captions.size(); ++i) {
        auto* button = new MainMenuButton(q(captions[i]), kCommandTags[i], 0, board_);
        // Object names B1 to B4, one per command in caption order.
        button->setObjectName(QStringLiteral("B%1").arg(i + 1));
        button->setGeometry(200, 20 + static_cast<int>(i) * 80, 160, 60);
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: black; color: white; } ") +
                              focusStyleSheet(Qt::white, Qt::black));
        buttonList_.add(button);
    }
    for (MainMenuButton* button : buttonList_.buttons()) {
        button->setFont(programFont(12));
        if (!available(button)) button->setAccessibleDescription(kUnavailableWords);
        button->show();
        // Every button is new on each build, so connections never pile up on an old button.
        connect(button, &QPushButton::clicked, this,
                conventions_.command([this, button] { buttonClick(button->tag()); }));
    }
    // Tab order follows build order: down the ledger column, then down the commands.
    for (size_t i = 1; i < buttons().size(); ++i) setTabOrder(buttons()[i - 1], buttons()[i]);
    // E.g. three ledger buttons give top 20 + 3×80 = 260, while the four commands need 20 + 4×80 =
    // 340; the larger wins, plus the menu bar and a 20-pixel margin. The window only ever grows.
    const int height = std::max(top, 20 + 4 * 80) + menuBar()->sizeHint().height() + 20;
    resize(std::max(width(), 400), std::max(this->height(), height));
}

bool MainMenuWindow::available(const MainMenuButton* button) const {
    // While the books are closed, only 終了 works.
    return booksOpen_ || button->tag() == kEndTag;
}

QString MainMenuWindow::focusSentence(const MainMenuButton* button) const {
    const QString sentence = button->text() + kConfirmWordNarrow;
    return available(button) ? sentence : sentence + QLatin1Char(' ') + kUnavailableWords;
}

void MainMenuWindow::focusFirstButton() {
    if (buttons().empty()) return;
    buttons().front()->setFocus();
    // Said whether or not the window has the keyboard yet: the user must hear where they are.
    conventions_.announceControl(focusSentence(buttons().front()));
}

void MainMenuWindow::announceFocusedButton() {
    // Nothing is said when focus is outside the buttons.
    for (MainMenuButton* button : buttons())
        if (button->hasFocus()) conventions_.announceControl(focusSentence(button));
}

void MainMenuWindow::buttonClick(int tag) {
    ProgramState& state = program_.state;
    const auto found = std::find_if(buttons().begin(), buttons().end(),
                                    [tag](MainMenuButton* b) { return b->tag() == tag; });
    // A tag no current button carries is ignored.
    if (found == buttons().end()) return;
    MainMenuButton* button = *found;
    if (!available(button)) {
        conventions_.message(QStringLiteral("帳簿のデータが開かれていないため、「%1」は使えません。\r\n%2")
                                 .arg(button->text(), closedReason_));
        return;
    }
    state.selectionNumber = tag;
    // The opened window receives the button's caption as well as its tag.
    state.transferText = button->text().toStdString();
    if (tag == kEndTag) {
        close();
        return;
    }
    // Ledger buttons are the ones with tags 1 to 10 and a non-zero class number.
    if (tag >= 1 && tag <= 10 && button->classNumber() != 0) {
        // The deposit ledger needs at least one deposit item.
        if (button->classNumber() == 2 && depositItemCount_ == 0) {
            conventions_.message(QStringLiteral("預金の設定がありません"));
            return;
        }
        state.ledgerClass = button->classNumber();
        // Every ledger class uses the cash book window, told which class by ledgerClass; nothing
        // opens if that window is not registered.
        if (const auto window = program_.windows.find(WindowId::CashBook); window != program_.windows.end())
            window->second(this);
    } else if (tag >= 11 && tag <= 13) {
        // Reset, so that only what this sub menu sets is read afterwards.
        state.dialogResult = false;
        state.yearListChanged = false;
        {
            // Scoped so the sub menu is gone before its results are read.
            SubMenuWindow subMenu(program_, this);
            subMenu.exec();
        }
        // After accepted settings (tag 11) the deposit items may differ, so they are counted
        // again.
        if (state.dialogResult && tag == 11)
            depositItemCount_ = static_cast<int>(program_.store.accounts().classOf(2).items.size());
        if (state.yearListChanged) buildYearMenu();
    }
    // closing_ is set when the program is ending during the sub window; focus and speech are then
    // left alone.
    if (closing_) return;
    button->setFocus();
    announceFocusedButton();
}

void MainMenuWindow::buildYearMenu() {
    yearMenu_->clear();
    for (QAction* action : yearGroup_->actions()) yearGroup_->removeAction(action);
    const auto years = listYears(program_.paths.dataRoot(), program_.store.period());
    for (const YearListEntry& entry : years) {
        QAction* action = yearMenu_->addAction(q(entry.caption));
        // data holds the period, so checkSelectedYear can match the entry against the store's
        // selected period.
        action->setObjectName(QStringLiteral("data%1").arg(entry.period));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        action->setData(entry.period);
        yearGroup_->addAction(action);
        const int period = entry.period;
        connect(action, &QAction::triggered, this, conventions_.command([this, period] { switchYear(period); }));
    }
    // The menu shows only when there is a year to switch to.
    yearMenu_->menuAction()->setVisible(years.size() > 1);
}

void MainMenuWindow::checkSelectedYear() {
    for (QAction* action : yearMenu_->actions())
        action->setChecked(action->data().toInt() == program_.store.period().selected);
}

void MainMenuWindow::switchYear(int period) {
    const auto years = listYears(program_.paths.dataRoot(), program_.store.period());
    const auto entry = std::find_if(years.begin(), years.end(),
                                    [period](const YearListEntry& e) { return e.period == period; });
    // A period not in the current list does nothing.
    if (entry == years.end()) return;
    conventions_.message(q(switchYearMessage(program_.paths.dataRoot(), *entry)));
    // The check mark stays on the open year until the new one is open.
    checkSelectedYear();
    program_.store.switchToYear(period);
    checkSelectedYear();
    program_.state.startupPassword = program_.store.control().storedPassword;
    // A wrong password for the new year ends the program.
    if (!askPassword()) {
        endProgram(false);
        return;
    }
    // The switch loaded the new year's caches with it.
    loadProprietor(program_.store.db(), program_.state);
    chartLink_->yearOpened();
    booksOpen_ = true;
    closedReason_.clear();
    // Enabled again, as closeBooks may have disabled it.
    passwordAction_->setEnabled(true);
    buildButtons();
    focusFirstButton();
}

void MainMenuWindow::setStartupPassword() {
    // Empty transferText means no check mode, so the dialog sets, changes or removes the password.
    program_.state.transferText.clear();
    PasswordWindow password(program_, this);
    password.exec();
    announceFocusedButton();
}

void MainMenuWindow::endProgram(bool skipBackup) {
    // closing_ is set at once, so a buttonClick returning from a modal window does not move the
    // focus.
    skipBackup_ = skipBackup;
    closing_ = true;
    // Closed from the event loop: a modal window may still be on its way out.
    QTimer::singleShot(0, this, [this] { close(); });
}

void MainMenuWindow::closeEvent(QCloseEvent* event) {
    // The window counts as closing from here on, whichever path called close().
    closing_ = true;
    // Books that could not be opened are never backed up: the copy would push a good one out.
    if (!skipBackup_ && booksOpen_ && program_.state.automaticBackup && program_.automaticBackup)
        program_.automaticBackup(this);
    event->accept();
}

} // namespace tobira
