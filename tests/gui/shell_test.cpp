/*
 * GUI tests for the main menu's start-up sequence and the shell helpers around it. They cover the
 * first start through initial settings and the start-up password being set, asked, changed and
 * removed. They also cover year and chart-link checks at start, the deposit ledger, switching
 * years, sub-menu buttons, coalesced announcements, spoken message boxes, and grid and caret
 * reading through WindowConventions. Answers are queued on the prompter and modal handlers are
 * registered with whenModal before the call that opens the dialog. GuiProgram::restart hands out a
 * new program over the same home, so later starts see what earlier ones stored.
 */
#include "accounts/initial_settings_window.h"
#include "gui_tests.h"
#include "shell/main_menu_window.h"
#include "shell/password_hash.h"
#include "shell/password_window.h"
#include "shell/sub_menu_window.h"
#include "store/control_row.h"
#include "support/gui_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

namespace tobira::testing {

namespace {

// Starts the main menu and waits until the start-up sequence has run.
bool startMainMenu(MainMenuWindow& menu) {
    // The spy is made before show(), so a startupFinished emitted during or soon after show is not
    // missed.
    QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
    menu.show();
    return waitFor([&] { return !finished.isEmpty(); });
}

// Registers the first start through the initial settings window.
void registerFirstYear(ScriptedPrompter& prompter) {
    // The queued Yes answers the confirmation prompt that the first start shows after Register is
    // clicked.
    prompter.expect(Answer::Yes);
    whenModal<InitialSettingsWindow>([](InitialSettingsWindow* window) { window->registerButton()->click(); });
}

// A home with the given years, made the way a first start and year updates make them.
void makeYears(GuiProgram& gui, std::initializer_list<int> years) {
    // Writes the period list first, then opens each period by its number from 1, so every listed
    // year gets its files.
    writePeriods(gui.program.paths.dataRoot(), years);
    for (int n = 1; n <= static_cast<int>(years.size()); ++n) {
        // Each store is destroyed at the end of its loop pass, before the next year is opened.
        YearStore store(gui.program.paths, kDefaultTablePassword);
        store.selectPeriod(n);
        store.openSelectedYear();
    }
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    // This run's constructor argument makes the year list offer 2008 and 2009, with 2009 selected.
    // The created files land in the 2009 folder.
    void firstStartRunsInitialSettingsThenShowsTheMainMenu() {
        GuiProgram gui(20090314);
        bool backedUp = false;
        // The automatic backup is replaced by a recorder, so the end of the program can be checked
        // without making a backup.
        gui.program.automaticBackup = [&](QWidget*) { backedUp = true; };
        QStringList offered;
        gui.prompter.expect(Answer::Yes);
        whenModal<InitialSettingsWindow>([&](InitialSettingsWindow* window) {
            for (int i = 0; i < window->yearList()->count(); ++i) offered << window->yearList()->itemText(i);
            QCOMPARE(window->yearList()->currentText(), QStringLiteral("2009"));
            window->registerButton()->click();
        });
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.started());
        QCOMPARE(offered, QStringList({QStringLiteral("2008"), QStringLiteral("2009")}));
        QCOMPARE(gui.prompter.shown().front().text, QStringLiteral("この設定でデータを作成しますか"));
        const auto root = gui.program.paths.dataRoot();
        QVERIFY(std::filesystem::exists(root / "SuitouSet.ini"));
        for (const char* file : {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile})
            QVERIFY(std::filesystem::exists(root / "2009" / file));

        // One button per shown class, then the four command buttons.
        int shown = 0;
        // shown counts the classes that have a main-menu button, and four command buttons follow
        // them.
        for (int c = 1; c <= kClassCount; ++c) shown += gui.program.store.accounts().classOf(c).shown;
        QCOMPARE(static_cast<int>(menu.buttons().size()), shown + 4);
        QCOMPARE(menu.buttons()[0]->text(), QStringLiteral("現金出納帳"));
        QCOMPARE(menu.buttons()[0]->tag(), 1);
        QCOMPARE(menu.buttons()[1]->text(), QString::fromStdString(gui.program.store.accounts().classOf(2).name));
        QCOMPARE(menu.buttons()[1]->tag(), 2);
        QCOMPARE(menu.buttons()[shown]->text(), QStringLiteral("各種設定"));
        // The first command button is the settings button, and it sits at index shown. The last
        // command button has tag 100.
        QCOMPARE(menu.buttons()[shown]->objectName(), QStringLiteral("B1"));
        QCOMPARE(menu.buttons()[shown + 3]->tag(), 100);
        // Buttons are 160 by 60 and placed 80 apart, starting at (20, 20). The second button's top
        // is 20 + 80 = 100, and button shown + 2 sits in the second column at top 20 + 2 × 80 =
        // 180.
        QCOMPARE(menu.buttons()[0]->geometry(), QRect(20, 20, 160, 60));
        QCOMPARE(menu.buttons()[1]->geometry().top(), 100);
        QCOMPARE(menu.buttons()[shown + 2]->geometry(), QRect(200, 180, 160, 60));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("現金出納帳の 確認"));
        // With one year, the year menu stays hidden.
        QVERIFY2(!menu.yearMenu()->menuAction()->isVisible(), "one year: no year list");

        // "終了" ends the program, with the automatic backup.
        menu.buttons()[shown + 3]->click();
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        QVERIFY(backedUp);
    }

    // Cancelling or pressing Esc in the initial settings ends the start. No backup runs and the
    // data root stays empty.
    void cancellingTheInitialSettingsCreatesNothing() {
        GuiProgram gui;
        bool backedUp = false;
        gui.program.automaticBackup = [&](QWidget*) { backedUp = true; };
        whenModal<InitialSettingsWindow>([](InitialSettingsWindow* window) { window->cancelButton()->click(); });
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(!menu.started());
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        QVERIFY(menu.skippedBackup());
        QVERIFY(!backedUp);
        QVERIFY(folderEntries(gui.program.paths.dataRoot()).empty());

        // Esc closes the window the same way.
        whenModal<InitialSettingsWindow>([](InitialSettingsWindow*) { press(Qt::Key_Escape); });
        MainMenuWindow again(gui.program);
        QVERIFY(startMainMenu(again));
        QVERIFY(!again.started());
        QVERIFY(folderEntries(gui.program.paths.dataRoot()).empty());
    }

    // The password is hashed before it is stored, is never spoken, and is asked for at the next
    // start.
    void passwordSetThenAskedAtEveryStart() {
        GuiProgram gui;
        registerFirstYear(gui.prompter);
        {
            MainMenuWindow menu(gui.program);
            QVERIFY(startMainMenu(menu));
            gui.prompter.expect(Answer::Yes);
            whenModal<PasswordWindow>([](PasswordWindow* window) {
                QCOMPARE(window->label1()->text(), QStringLiteral("新規パスワード"));
                // Seven characters are typed but the field keeps six, so the seventh is dropped.
                type(QStringLiteral("abc1234"));
                QCOMPARE(window->edit1()->text(), QStringLiteral("abc123"));
                press(Qt::Key_Return);
            });
            menu.setStartupPassword();
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("新規パスワードを設定しますか"));
            // The stored value is in digest form rather than the typed text.
            QVERIFY(isDigestForm(gui.program.store.control().storedPassword));
            menu.close();
        }
        // None of the spoken text contains the typed password.
        for (const SpeechEvent& event : gui.speech.events())
            QVERIFY2(event.text.find("abc") == std::string::npos, event.text.c_str());

        // The next start asks; a wrong password clears the field and asks again.
        auto program = gui.restart();
        gui.prompter.clear();
        bool askedTwice = false;
        // A wrong password shows a message, empties the field and keeps the window open. The right
        // password then lets the start continue.
        whenModal<PasswordWindow>([&](PasswordWindow* window) {
            QCOMPARE(window->label1()->text(), QStringLiteral("パスワード"));
            type(QStringLiteral("wrong"));
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("パスワードが違います"));
            QVERIFY(window->edit1()->text().isEmpty());
            QVERIFY(window->isVisible());
            askedTwice = true;
            type(QStringLiteral("abc123"));
            press(Qt::Key_Return);
        });
        MainMenuWindow menu(*program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(askedTwice);
        QVERIFY(menu.started());
        menu.close();

        // Esc at the password ends the program.
        auto third = gui.restart();
        whenModal<PasswordWindow>([](PasswordWindow*) { press(Qt::Key_Escape); });
        MainMenuWindow refused(*third);
        QVERIFY(startMainMenu(refused));
        QVERIFY(!refused.started());
        QVERIFY(waitFor([&] { return !refused.isVisible(); }));
    }

    // The old password is stored directly and copied into startupPassword, so the menu treats a
    // password as already set.
    void passwordChangedAndRemovedFromTheMenu() {
        GuiProgram gui;
        registerFirstYear(gui.prompter);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        writeStoredPassword(gui.program.store.db(), hashPassword("old", 1000));
        gui.program.store.readControlRow();
        gui.program.state.startupPassword = gui.program.store.control().storedPassword;

        // Answering No to the new password keeps the old one.
        gui.prompter.expect(Answer::No);
        // After the old password is accepted, the second field and the button appear and the first
        // field is disabled. The new password is then confirmed, and the queued No keeps the old
        // one.
        whenModal<PasswordWindow>([](PasswordWindow* window) {
            QCOMPARE(window->label1()->text(), QStringLiteral("更新パスワード"));
            type(QStringLiteral("old"));
            press(Qt::Key_Return);
            QVERIFY(window->edit2()->isVisible());
            QVERIFY(window->button1()->isVisible());
            QVERIFY(!window->edit1()->isEnabled());
            type(QStringLiteral("new"));
            press(Qt::Key_Return);
        });
        menu.setStartupPassword();
        QVERIFY(verifyPassword("old", gui.program.store.control().storedPassword));

        // Removal: Cancel stays, Yes removes.
        gui.prompter.expect(Answer::Cancel);
        gui.prompter.expect(Answer::Yes);
        whenModal<PasswordWindow>([](PasswordWindow* window) {
            type(QStringLiteral("old"));
            press(Qt::Key_Return);
            window->button1()->click();
            QVERIFY(window->isVisible());
            window->button1()->click();
        });
        menu.setStartupPassword();
        // Removal leaves kPasswordRemovedResult in transferText and an empty stored password, so
        // the next start asks for nothing.
        QCOMPARE(gui.program.state.transferText, std::string(kPasswordRemovedResult));
        QVERIFY(gui.program.store.control().storedPassword.empty());
        menu.close();
        auto program = gui.restart();
        MainMenuWindow next(*program);
        QVERIFY(startMainMenu(next));
        QVERIFY2(next.started(), "no password asked");
    }

    // A plain password stored in the etc column of the row with PASSWORDCHK=1 is still accepted
    // when the same text is typed.
    void olderPlainPasswordStillOpens() {
        GuiProgram gui;
        makeYears(gui, {2008});
        {
            YearStore store(gui.program.paths, kDefaultTablePassword);
            store.selectPeriod(1);
            store.openSelectedYear();
            store.db().run("UPDATE SiwakeTable SET etc='tobira' WHERE PASSWORDCHK=1");
        }
        whenModal<PasswordWindow>([](PasswordWindow*) {
            type(QStringLiteral("tobira"));
            press(Qt::Key_Return);
        });
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.started());
    }

    // A control row dated to a different year than the setting stops the start, shows both years
    // and closes the menu.
    void yearMismatchStopsTheStart() {
        GuiProgram gui;
        makeYears(gui, {2008});
        {
            YearStore store(gui.program.paths, kDefaultTablePassword);
            store.selectPeriod(1);
            store.openSelectedYear();
            store.db().run("UPDATE SiwakeTable SET Hizuke=2007 WHERE PASSWORDCHK=1");
        }
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(!menu.started());
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("データの年度(2007年度)と\r\n設定の年度(2008年度)が違います。"));
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
    }

    void depositLedgerNeedsItemsAndEntriesWithoutItemsGo() {
        GuiProgram gui;
        makeYears(gui, {2008});
        {
            YearStore store(gui.program.paths, kDefaultTablePassword);
            store.selectPeriod(1);
            store.openSelectedYear();
            // Deleting every class-2 item leaves the deposit ledger with no items. The entry
            // inserted next refers to item 2.
            store.db().run("DELETE FROM KamokuTable WHERE Kamokubun=2");
            store.db().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
                           " VALUES (20080301, 0, 2, 100, 0)");
        }
        bool opened = false;
        gui.program.windows[WindowId::CashBook] = [&](QWidget*) { opened = true; };
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        // Button 1 stands for ledger class 2. Clicking it shows the no-deposit message and opens
        // nothing.
        QCOMPARE(menu.ledgerClasses().at(1), 2);
        menu.buttons()[1]->click();
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("預金の設定がありません"));
        QVERIFY(!opened);
        menu.buttons()[0]->click();
        QVERIFY(opened);
        // The cash book button sets ledgerClass to 1 before the window factory runs.
        QCOMPARE(gui.program.state.ledgerClass, 1);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("現金出納帳の 確認"));
        // After the start, no rows with PASSWORDCHK=0 remain, so the inserted entry naming a
        // deleted item is gone.
        Statement count = gui.program.store.db().prepare("SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
        count.step();
        QCOMPARE(count.integer(0), 0);
    }

    // Two years show the year menu, with the last year checked. Switching to the first year
    // changes the open store for this run only.
    void yearListSwitchesForTheRunOnly() {
        GuiProgram gui;
        makeYears(gui, {2008, 2009});
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.yearMenu()->menuAction()->isVisible());
        const auto actions = menu.yearMenu()->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("2008年度"));
        QCOMPARE(actions[1]->objectName(), QStringLiteral("data2"));
        QVERIFY(actions[1]->isChecked());
        menu.switchYear(1);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("2008年度 この年度は編集ができません。"));
        QCOMPARE(gui.program.store.period().yearName, std::string("2008"));
        QVERIFY(actions[0]->isChecked());
        QVERIFY(!actions[1]->isChecked());
        // The stored start period stays 2, so the next start opens the last year again.
        QCOMPARE(startPeriodNumber(gui.program.paths.dataRoot()), 2);
    }

    // The chart-link menu appears only when the chart data file exists. A link left on is switched
    // off at a start where the file is missing.
    void chartLinkEntryFollowsTheChartDatabase() {
        GuiProgram gui;
        makeYears(gui, {2008});
        writeBytes(gui.home / "kartedat/sejyutuTable.dat", "");
        {
            MainMenuWindow menu(gui.program);
            QVERIFY(startMainMenu(menu));
            QVERIFY(menu.chartLinkMenu()->menuAction()->isVisible());
            QVERIFY(menu.chartLinkMenu()->actions()[1]->isChecked());
            // Choosing the second action turns the link on and writes it to the control row.
            menu.setChartLink(1);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("カルテ連携機能を開始します。\r\n取り込み機能が有効になり\r\n次回起動時に治療費売上が転記されます"));
            QVERIFY(gui.program.store.control().chartLink);
            menu.close();
        }
        // The chart program is gone: the link is switched off at the next start.
        std::filesystem::remove_all(gui.home / "kartedat");
        auto program = gui.restart();
        MainMenuWindow menu(*program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(!menu.chartLinkMenu()->menuAction()->isVisible());
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("連携先のとびらのカルテが見つからないので連携を解除します"));
        // The control row is re-read so the check sees the flag the start wrote, not a cached
        // value.
        program->store.readControlRow();
        QVERIFY(!program->store.control().chartLink);
    }

    // subMenuButtons builds captions from the group and the class names. The boolean decides
    // whether the year-update button appears under Closing.
    void subMenuButtonsFollowThePeriodAndTheClasses() {
        YearFixture year({2008, 2009});
        const AccountCache& accounts = year.store.accounts();
        auto captions = [](const std::vector<SubMenuButton>& buttons) {
            std::vector<std::string> out;
            for (const auto& b : buttons) out.push_back(b.caption);
            return out;
        };
        QCOMPARE(captions(subMenuButtons(SubMenuGroup::Closing, accounts, true)),
                 std::vector<std::string>({"決算書", "年度更新"}));
        QCOMPARE(captions(subMenuButtons(SubMenuGroup::Closing, accounts, false)),
                 std::vector<std::string>({"決算書"}));
        QCOMPARE(subMenuButtons(SubMenuGroup::Settings, accounts, true).size(), size_t(5));
        const auto totals = subMenuButtons(SubMenuGroup::Totals, accounts, true);
        QCOMPARE(totals.back().caption, std::string("収支計算書"));
        QCOMPARE(totals.front().caption, accounts.classOf(9).name + "\r\n集計");
        QCOMPARE(totals.front().classNumber, 9);

        // In the window: focus says the caption with its line break; each class button opens
        // its own class's list, the last the statement.
        GuiProgram gui;
        makeYears(gui, {2008});
        gui.program.store.selectPeriod(1);
        gui.program.store.openSelectedYear();
        gui.program.store.loadCaches();
        std::vector<std::pair<WindowId, int>> opened;
        for (WindowId id : {WindowId::AggregationList, WindowId::IncomeStatement})
            gui.program.windows[id] = [&, id](QWidget*) {
                opened.emplace_back(id, gui.program.state.selectionNumber);
            };
        gui.program.state.selectionNumber = 12;
        gui.program.state.transferText = "集計";
        SubMenuWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("集計"));
        window.buttons()[0]->setFocus();
        QCOMPARE(gui.speech.said().back(), accounts.classOf(9).name + "\r\n集計の 確認");
        const int count = static_cast<int>(window.buttons().size());
        // buttonClick numbers buttons from 1. The first opens class 9's list and the last opens
        // the statement with selection 0.
        for (int p = 1; p <= count; ++p) window.buttonClick(p);
        QCOMPARE(static_cast<int>(opened.size()), count);
        QCOMPARE(opened.front(), std::make_pair(WindowId::AggregationList, 9));
        QCOMPARE(opened.back(), std::make_pair(WindowId::IncomeStatement, 0));
        QCOMPARE(gui.program.state.transferText, std::string("収支計算書"));
        window.buttonClick(1);
        // For a class button, the caption's line break becomes ・ in transferText. For the
        // statement, the caption is copied as it is.
        QCOMPARE(gui.program.state.transferText, accounts.classOf(9).name + "・集計");
    }

    // Announcements are held back. When several arrive close together, only a stop and the last
    // one are spoken after they settle.
    void announcementsWithin50msReplaceEachOther() {
        RecordingSpeech speech;
        Announcer announcer(speech);
        announcer.announce(QStringLiteral("一"));
        announcer.announce(QStringLiteral("二"));
        announcer.announce(QStringLiteral("三"));
        QVERIFY2(speech.events().empty(), "nothing is spoken at once");
        settleAnnouncements();
        QCOMPARE(speech.events(), std::vector<SpeechEvent>({{SpeechEvent::Stop, ""},
                                                            {SpeechEvent::Speak, "三"}}));
    }

    // ask returns the queued answer and speaks the message after a stop. It also records the
    // caption for later checks.
    void messageBoxesAreSpoken() {
        RecordingSpeech speech;
        ScriptedPrompter prompter(speech);
        prompter.expect(Answer::Yes);
        QCOMPARE(prompter.ask(nullptr, QStringLiteral("削除確認"), QStringLiteral("削除しますか"),
                              Buttons::YesNo),
                 Answer::Yes);
        QCOMPARE(speech.events(), std::vector<SpeechEvent>({{SpeechEvent::Stop, ""},
                                                            {SpeechEvent::Speak, "削除しますか"}}));
        QCOMPARE(prompter.shown().back().caption, QStringLiteral("削除確認"));
    }

    // WindowConventions makes a grid in its window speak on key presses without any code of its
    // own in the grid.
    void gridsAreReadByTheSharedKeyHook() {
        GuiProgram gui;
        QDialog window;
        WindowConventions conventions(&window, gui.program);
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("科目"), QStringLiteral("表示")});
        // The UserRole value "check" on the header makes column 1 read with check words instead of
        // cell text: ● reads as checked and an empty cell as not checked.
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("check"), Qt::UserRole);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("現金")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("●")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("預金")));
        model.setItem(1, 1, new QStandardItem(QString()));
        auto* grid = new QTableView(&window);
        grid->setModel(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        press(Qt::Key_Up);
        // At the top row, Up reads the top-edge word, then each header with its cell.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("ｳｴﾊｼ   科目 現金 表示 ﾁｪｯｸ "));
        press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("  科目 預金 表示 ﾁｪｯｸ ﾅｼ "));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), 1);
        // Right past the last column reads the right-edge word and only the current column.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("ﾐｷﾞﾊｼ 表示 ﾁｪｯｸ ﾅｼ "));
    }

    // Caret keys in a line edit speak the edge words and the character under the caret. Esc first
    // clears a selection and only then closes.
    void caretReadingInAFieldWithDoubleByteCharacters() {
        GuiProgram gui;
        QDialog window;
        WindowConventions conventions(&window, gui.program);
        auto* edit = new QLineEdit(QStringLiteral("現金a"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->setCursorPosition(0);
        gui.speech.clear();
        press(Qt::Key_Left);
        // Left at position 0 pauses, says the line-start word in mode 0, then says the first
        // character in kCharacterMode.
        QCOMPARE(gui.speech.events(), std::vector<SpeechEvent>({{SpeechEvent::Pause, ""},
                                                                {SpeechEvent::Say, "行頭 ", 0},
                                                                {SpeechEvent::Say, "現", kCharacterMode}}));
        edit->setCursorPosition(3);
        gui.speech.clear();
        press(Qt::Key_Right);
        // Position 3 is the end of the three-character text, so Right says the line-end word and
        // then an empty character.
        QCOMPARE(gui.speech.said(), std::vector<std::string>({"行末 ", ""}));
        edit->setCursorPosition(0);
        gui.speech.clear();
        press(Qt::Key_Right, Qt::ShiftModifier);
        // Shift+Right selects the first character and speaks it.
        QCOMPARE(gui.speech.said().back(), std::string("現"));
        gui.speech.clear();
        press(Qt::Key_Escape);
        QVERIFY(!edit->hasSelectedText());
        QVERIFY2(window.isVisible(), "Esc with a selection only clears it");
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("範囲　クリア "));
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

// Registers ShellTest under its name with the GUI test runner.
static RegisterGuiTest<ShellTest> registerShellTest("ShellTest");

} // namespace tobira::testing

#include "shell_test.moc"
