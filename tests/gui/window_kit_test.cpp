// The window kit every window stands on: Enter on buttons, the guard around commands, start-up
// failures, announcements and modal boxes, the speech policy, zoom widths and the visible focus.
#include "accounts/initial_settings_window.h"
#include "cashbook/cash_book_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "shell/main_menu_window.h"
#include "shell/sub_menu_window.h"
#include "shell/window_registry.h"
#include "support/gui_support.h"

#include <sqlcipher/sqlite3.h>

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>

namespace tobira::testing {

namespace {

bool startMainMenu(MainMenuWindow& menu) {
    QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
    menu.show();
    return waitFor([&] { return !finished.isEmpty(); }) && QTest::qWaitForWindowActive(&menu);
}

void makeYears(GuiProgram& gui, std::initializer_list<int> years) {
    writePeriods(gui.program.paths.dataRoot(), years);
    for (int n = 1; n <= static_cast<int>(years.size()); ++n) {
        YearStore store(gui.program.paths, kDefaultTablePassword);
        store.selectPeriod(n);
        store.openSelectedYear();
    }
}

// Another program holding a year table for writing: nobody else reads or writes it meanwhile.
class TableLock {
public:
    explicit TableLock(const std::filesystem::path& file) {
        sqlite3_open(file.string().c_str(), &db_);
        sqlite3_key(db_, kDefaultTablePassword, 7);
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TableLock() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// "Zuzad.ini" that cannot be read or written, whoever runs the program (root included): a folder
// where the file should be.
void breakSettingsFile(GuiProgram& gui) {
    std::filesystem::remove(gui.program.zuzadIni());
    std::filesystem::create_directories(gui.program.zuzadIni());
}

QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The widget drawn as it is on screen.
QImage picture(QWidget* widget) { return widget->grab().toImage(); }

} // namespace

class WindowKitTest : public QObject {
    Q_OBJECT
private slots:
    void enterClicksTheFocusedButtonOfAMainWindowAndADialog() {
        GuiProgram gui;
        makeYears(gui, {2008});
        int ledgers = 0;
        gui.program.windows[WindowId::CashBook] = [&](QWidget*) { ++ledgers; };
        std::vector<std::string> opened;
        gui.program.windows[WindowId::AccountItems] = [&](QWidget*) {
            opened.push_back(gui.program.state.transferText);
        };
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QCOMPARE(QApplication::focusWidget(), menu.buttons().front());
        press(Qt::Key_Return);
        QCOMPARE(ledgers, 1);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ledgers, 2);

        // 各種設定 opens its sub-menu, whose first button opens 科目設定 on Enter too.
        QPushButton* settings = menu.findChild<QPushButton*>(QStringLiteral("B1"));
        settings->setFocus();
        auto entered = whenModal<SubMenuWindow>([](SubMenuWindow* subMenu) {
            subMenu->buttons().front()->setFocus();
            press(Qt::Key_Return);
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QVERIFY(*entered);
        QCOMPARE(opened, std::vector<std::string>({"科目設定"}));
        menu.close();
    }

    void subMenuButtonsNameThemselvesWhenTheirWindowIsMissing() {
        GuiProgram gui;
        makeYears(gui, {2008});
        openYears(gui.program, {2008});
        gui.program.state.selectionNumber = 11;
        gui.program.state.transferText = "各種設定";
        SubMenuWindow subMenu(gui.program);
        subMenu.show();
        QVERIFY(QTest::qWaitForWindowActive(&subMenu));
        const QString names[] = {QStringLiteral("事業所設定"), QStringLiteral("扶養家族設定"),
                                 QStringLiteral("地代家賃設定")};
        for (int i = 0; i < 3; ++i) {
            subMenu.buttons()[static_cast<size_t>(i + 2)]->setFocus();
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("「%1」は、このバージョンではまだ使えません。").arg(names[i]));
        }
    }

    void keysMenusAndButtonsSurviveALockedYear() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        const QString before = book.windowTitle();
        {
            TableLock lock(gui.program.store.yearFolder() / kEntryTableFile);
            QVERIFY(lock.locked());
            // A key: the page move fails, is said, and the window keeps its page.
            press(Qt::Key_PageDown);
            QVERIFY2(gui.prompter.lastText().contains(QStringLiteral("使用中")), qPrintable(gui.prompter.lastText()));
            QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("エラー"));
            QCOMPARE(gui.speech.lastSpoken(), gui.prompter.lastText().toStdString());
            QVERIFY(book.isVisible());
            QCOMPARE(book.windowTitle(), before);
            // A menu entry: the view switch fails the same way.
            gui.prompter.clear();
            book.action(QStringLiteral("kind2"))->trigger();
            QVERIFY(gui.prompter.lastText().contains(QStringLiteral("使用中")));
            QCOMPARE(book.session().kind(), ViewKind::Day);
            QVERIFY2(book.action(QStringLiteral("kind1"))->isChecked(), "the menu shows the view there is");
        }
        // The lock is gone: the same key works.
        press(Qt::Key_PageDown);
        QVERIFY(waitFor([&] { return book.windowTitle() != before; }));
        QVERIFY(book.windowTitle().startsWith(QStringLiteral("2008年 3月 6日")));

        // A button: the main menu's ledger button cannot open the cash book of a locked year.
        gui.program.windows.clear();
        registerWindows(gui.program);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        gui.prompter.clear();
        {
            TableLock lock(gui.program.store.yearFolder() / kEntryTableFile);
            menu.buttons().front()->setFocus();
            press(Qt::Key_Return);
        }
        QVERIFY(gui.prompter.lastText().contains(QStringLiteral("使用中")));
        QVERIFY(menu.isVisible());
        QVERIFY(menu.booksOpen());
        menu.close();
    }

    void settingsThatCannotBeWrittenAreReportedNotFatal() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        breakSettingsFile(gui);
        const int step = gui.program.state.zoomStep;
        press(Qt::Key_F6);
        QVERIFY(book.isVisible());
        QCOMPARE(gui.program.state.zoomStep, step);
        QVERIFY2(gui.prompter.lastText().contains(QStringLiteral("Zuzad.ini")), qPrintable(gui.prompter.lastText()));
        gui.prompter.clear();
        book.action(QStringLiteral("color5"))->trigger();
        QVERIFY(gui.prompter.lastText().contains(QStringLiteral("Zuzad.ini")));
        QVERIFY(!book.action(QStringLiteral("color5"))->isChecked());
        // The window still answers keys.
        press(Qt::Key_Up);
        QCOMPARE(spokenAfterDelay(gui.speech).rfind("ｳｴﾊｼ", 0), size_t(0));
    }

    void aYearThatCannotBeOpenedLeavesTheMainMenuWithTheBooksClosed() {
        GuiProgram gui;
        makeYears(gui, {2007, 2008});
        bool backedUp = false;
        gui.program.automaticBackup = [&](QWidget*) { backedUp = true; };
        writeBytes(gui.program.paths.dataRoot() / "2008" / kEntryTableFile, std::string(4096, 'x'));
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.isVisible());
        QVERIFY(!menu.booksOpen());
        QCOMPARE(gui.prompter.shown().front().caption, QStringLiteral("エラー"));
        QVERIFY(gui.prompter.shown().front().text.contains(QStringLiteral("SiwakeTable.dat")));
        // The ledger button is there, says why it cannot be used, and refuses in words.
        QCOMPARE(menu.buttons().front()->text(), QStringLiteral("現金出納帳"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("現金出納帳の 確認 帳簿が開かれていないため使えません"));
        press(Qt::Key_Return);
        QVERIFY(gui.prompter.lastText().startsWith(QStringLiteral("帳簿のデータが開かれていないため、「現金出納帳」は使えません。")));
        QVERIFY(!menu.passwordAction()->isEnabled());
        // Switching to a year that opens brings the books back.
        QList<QAction*> years = menu.yearMenu()->actions();
        QCOMPARE(years.size(), 2);
        years[0]->trigger();
        QVERIFY(menu.booksOpen());
        QCOMPARE(gui.program.store.period().yearName, std::string("2007"));
        QVERIFY(menu.buttons().size() > 5);
        QVERIFY(menu.passwordAction()->isEnabled());
        menu.close();
        QVERIFY(backedUp);

        // Closing while the books are closed makes no automatic backup.
        backedUp = false;
        auto program = gui.restart();
        program->automaticBackup = [&](QWidget*) { backedUp = true; };
        MainMenuWindow again(*program);
        QVERIFY(startMainMenu(again));
        QVERIFY(!again.booksOpen());
        again.close();
        QVERIFY(!backedUp);
    }

    void announcementsNeverSpeakOverABoxOpenedAfterThem() {
        GuiProgram gui;
        makeYears(gui, {2007, 2008});
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        settleAnnouncements();
        gui.prompter.holdBoxesOpen(200);
        gui.speech.clear();
        // Focus comes back to a button as the menu closes, then the year's message opens.
        menu.buttons()[1]->setFocus();
        menu.yearMenu()->actions()[0]->trigger();
        settleAnnouncements();
        const std::vector<SpeechEvent> events = gui.speech.events();
        const auto box = std::find(events.begin(), events.end(),
                                   SpeechEvent{SpeechEvent::Speak, "2007年度 この年度は編集ができません。"});
        QVERIFY(box != events.end());
        // Nothing cut the box's text while it was open: the next words are the new year's first
        // button, after the box closed.
        const std::vector<SpeechEvent> after(box + 1, events.end());
        QCOMPARE(after, std::vector<SpeechEvent>({{SpeechEvent::Stop, ""},
                                                  {SpeechEvent::Speak, "現金出納帳の 確認"}}));
        gui.prompter.holdBoxesOpen(0);
        menu.close();
    }

    void withAScreenReaderTheProgramLeavesTheControlsToIt() {
        GuiProgram gui(20080305);
        makeYears(gui, {2008});
        gui.voice.setScreenReaderActive(true);
        gui.speech.setChannelUsable(false);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        settleAnnouncements();
        // Buttons are the reader's: the program says nothing on focus, and the name is there.
        QVERIFY(gui.speech.spoken().empty());
        QCOMPARE(accessible(menu.buttons().front())->text(QAccessible::Name), QStringLiteral("現金出納帳"));
        // A message box is the reader's too.
        gui.program.prompter.message(&menu, QStringLiteral("預金の設定がありません"));
        QVERIFY(gui.speech.spoken().empty());
        menu.close();

        // The grid's read-outs are the program's, and its cells say the same.
        gui.program.store.selectPeriod(1);
        gui.program.store.openSelectedYear();
        gui.program.store.readControlRow();
        gui.program.store.loadCaches();
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        settleAnnouncements();
        QCOMPARE(gui.speech.lastSpoken(), std::string("2008年 3月 5日 水曜 0件  繰越金額 0 現金"));
        QCOMPARE(accessible(book.grid())->text(QAccessible::Name), QStringLiteral("現金"));
        // The window is named by its ledger, not by its title: the reader's opening words are not
        // the page's date and count the program reads.
        QCOMPARE(accessible(&book)->text(QAccessible::Name), QStringLiteral("現金出納帳"));
        const QModelIndex cell = book.model()->index(0, 0);
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QStringLiteral(" 繰越金額 0 現金"));

        // Without one, the program speaks everything, the second channel's texts included.
        gui.voice.setScreenReaderActive(false);
        gui.speech.clear();
        gui.voice.say("の 確認");
        QCOMPARE(gui.speech.spoken(), std::vector<std::string>({"の 確認"}));
        QVERIFY(gui.voice.channelUsable());
    }

    void comboBoxesCarryTheirLabelAndValueAndChangesAreHeard() {
        GuiProgram gui(20090314);
        gui.voice.setScreenReaderActive(true);
        gui.speech.setChannelUsable(false);
        InitialSettingsWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QComboBox* years = window.yearList();
        QCOMPARE(QApplication::focusWidget(), years);
        QCOMPARE(accessible(years)->text(QAccessible::Name), QStringLiteral("年度 2009"));
        QCOMPARE(accessible(years)->text(QAccessible::Value), QStringLiteral("2009"));
        QCOMPARE(accessible(years)->role(), QAccessible::ComboBox);
        // The value is its text as well: Orca reads a combo box's value from there.
        auto valueText = [&] {
            QAccessibleTextInterface* text = accessible(years)->textInterface();
            return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
        };
        QCOMPARE(valueText(), QStringLiteral("2009"));
        // Changed with the arrow keys: the reader stays silent there, so the program says it.
        press(Qt::Key_Up);
        QCOMPARE(years->currentText(), QStringLiteral("2008"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("2008"));
        QCOMPARE(accessible(years)->text(QAccessible::Name), QStringLiteral("年度 2008"));
        QCOMPARE(valueText(), QStringLiteral("2008"));
        window.reject();
    }

    void zoomedColumnsFitTheWidestAmountAndHeadersGrow() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        Connection& db = gui.program.store.db();
        const int cash = gui.program.store.accounts().classOf(1).items.front().id;
        const int sales = gui.program.store.accounts().classOf(9).items.front().id;
        insertEntry(db, {0, 20080305, cash, sales, 1234567890, "売上"}, 20080301);
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        const int headerAtStep1 = book.grid()->horizontalHeader()->sizeHint().height();
        press(Qt::Key_F6);
        press(Qt::Key_F6);
        QCOMPARE(gui.program.state.zoomStep, 3);
        const QFontMetrics metrics(book.grid()->font());
        const LedgerPage& page = book.session().page();
        for (int c = 0; c < page.columnCount(); ++c) {
            const ColumnKey key = page.columns()[static_cast<size_t>(c)];
            if (key != ColumnKey::Kari && key != ColumnKey::Kasi && key != ColumnKey::Zan) continue;
            for (int row = 1; row < page.rowCount(); ++row) {
                const QString text = QString::fromStdString(page.cell(row, c));
                QVERIFY2(metrics.horizontalAdvance(text) < book.grid()->columnWidth(c),
                         qPrintable(QStringLiteral("%1 in column %2").arg(text).arg(c)));
            }
        }
        QCOMPARE(book.grid()->horizontalHeader()->font().pointSize(), book.grid()->font().pointSize());
        QVERIFY(book.grid()->horizontalHeader()->sizeHint().height() > headerAtStep1);
    }

    void focusIsVisibleOnEveryButtonInEveryScheme() {
        GuiProgram gui;
        makeYears(gui, {2008});
        for (int scheme = 1; scheme <= kColourSchemes; ++scheme) {
            writeSetting(gui.program.zuzadIni(), zuzad::ColourScheme, std::to_string(scheme));
            MainMenuWindow menu(gui.program);
            QVERIFY(startMainMenu(menu));
            for (QPushButton* button : {static_cast<QPushButton*>(menu.buttons().front()),
                                        static_cast<QPushButton*>(menu.buttons().back())}) {
                menu.buttons()[1]->setFocus();
                const QImage plain = picture(button);
                button->setFocus();
                const QImage focused = picture(button);
                QVERIFY2(plain != focused, qPrintable(QStringLiteral("scheme %1, %2").arg(scheme).arg(button->text())));
            }
            menu.close();
        }
    }
};

static RegisterGuiTest<WindowKitTest> registerWindowKitTest("WindowKitTest");

} // namespace tobira::testing

#include "window_kit_test.moc"
