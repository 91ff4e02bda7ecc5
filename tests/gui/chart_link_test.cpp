// The chart link in the main menu: the "カルテ連携" entry, its marks and messages, switching by
// keys, and the start that imports the treatment takings or says why it could not.
#include "cashbook/cash_book_window.h"
#include "chartlink/chart_database.h"
#include "chartlink/sample_chart.h"
#include "chartlink/treatment_import.h"
#include "gui_tests.h"
#include "shell/main_menu_window.h"
#include "store/control_row.h"
#include "support/as_ordinary_user.h"
#include "support/gui_support.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <sys/stat.h>

namespace tobira::testing {

namespace {

// Builds the QString from the view's pointer and its explicit length, so a view that is not
// null-terminated converts correctly; the tests compare prompts and speech with the
// chartlink_words constants through it.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The spy is attached before show() so a startupFinished emitted during show() is still caught;
// returns false if the start has not finished within 15 seconds.
bool startMainMenu(MainMenuWindow& menu) {
    QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
    menu.show();
    return waitFor([&] { return !finished.isEmpty(); }, 15000);
}

// The years as a first start and year updates make them.
void makeYears(Program& program, std::initializer_list<int> years, int selected = 0) {
    // Year n is period n, counting from 1 in the order of the list: {2008, 2009} gives periods 1
    // and 2. Each period is opened once in a throwaway store so its files exist before any window
    // starts.
    writePeriods(program.paths.dataRoot(), years, selected);
    for (int n = 1; n <= static_cast<int>(years.size()); ++n) {
        YearStore store(program.paths, kDefaultTablePassword);
        store.selectPeriod(n);
        store.openSelectedYear();
    }
}

// Opens a year of the home in a store of its own, for setting it up and looking at it.
std::unique_ptr<YearStore> openYear(Program& program, int period) {
    // A separate store from program.store, so a test reads what was written to disk rather than
    // what the window holds in memory. readControlRow and loadCaches are needed before control()
    // and accounts() are used. A temporary such as openYear(...)->control() is destroyed at the
    // end of its full expression.
    auto store = std::make_unique<YearStore>(program.paths, kDefaultTablePassword);
    store->selectPeriod(period);
    store->openSelectedYear();
    store->readControlRow();
    store->loadCaches();
    return store;
}

// Treatments in March 2008, before the day the tests start on (15 March).
const ChartContents kChart{{{1, "佐藤　花子", "さとう　はなこ", 0}, {2, "阿部　一郎", {}, 0}},
                           {{1, 20080305, 3000, std::nullopt, 500},
                            {2, 20080305, 4000, 300, std::nullopt},
                            {1, 20080312, 3000, std::nullopt, std::nullopt}}};

std::filesystem::path chartFolder(Program& program) {
    // The folder under home where writeChartDatabase puts the chart tables and where the start
    // looks for them.
    return program.paths.home / "kartedat";
}

int chartSalesEntries(Program& program) {
    // Counts the live rows in SiwakeTable whose kasikata is the chart sales item, on the window's
    // own store. An entry inserted by hand with that item, as in some tests, is counted too.
    return static_cast<int>(scalar(
        program.store.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND kasikata=" +
                                std::to_string(program.store.accounts().chartSalesItemId())));
}

QMenu* popup() {
    // Gives nullptr when no popup is open, and also when the active popup is not a QMenu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Alt+M, down to "カルテ連携", Right into it, down to the entry, Enter: as the user does.
void chooseChartLinkEntry(MainMenuWindow& menu, int tag) {
    // The window must be active for the Alt+M press to reach its menu bar. A failed QVERIFY or
    // QCOMPARE here only returns from this helper: the test is marked failed, but the caller's
    // next lines still run.
    menu.activateWindow();
    (void)QTest::qWaitForWindowActive(&menu);
    press(Qt::Key_M, Qt::AltModifier);
    QMenu* environment = popup();
    QVERIFY(environment != nullptr);
    // Two Downs from the first entry should land on the chart link submenu. The QCOMPARE makes a
    // reordered menu fail here rather than open some other entry.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(environment, Qt::Key_Down);
    QCOMPARE(environment->activeAction(), menu.chartLinkMenu()->menuAction());
    QTest::keyClick(environment, Qt::Key_Right);
    QCOMPARE(popup(), menu.chartLinkMenu());
    // Tag 1 is the first entry (switch on) and tag 2 the second (switch off); the text check makes
    // sure the right entry is active before Return.
    if (tag == 2) QTest::keyClick(popup(), Qt::Key_Down);
    QCOMPARE(popup()->activeAction()->text(),
             tag == 1 ? QStringLiteral("する") : QStringLiteral("しない"));
    QTest::keyClick(popup(), Qt::Key_Return);
    // Waits until every popup has closed, so the caller's checks run only after the menu has gone.
    QVERIFY(waitFor([] { return popup() == nullptr; }));
}

bool linkChecked(MainMenuWindow& menu) {
    const auto actions = menu.chartLinkMenu()->actions();
    // Linked means the first entry is checked and the second is not. Any other state counts as
    // unlinked, and the menu must have at least two actions.
    return actions[0]->isChecked() && !actions[1]->isChecked();
}

// The cash book on the start's day, as the main menu opens it: its first words.
std::string cashBookOpening(GuiProgram& gui) {
    // ledgerClass is set on the shared program state and stays set after this returns. The book is
    // closed and destroyed on each call, so a later call opens a fresh book and speaks the balance
    // as it is then.
    gui.program.state.ledgerClass = 1;
    CashBookWindow book(gui.program);
    book.show();
    (void)QTest::qWaitForWindowActive(&book);
    const std::string spoken = spokenAfterDelay(gui.speech);
    book.close();
    return spoken;
}

} // namespace

// Each slot is run by QtTest as a separate test. Each builds its own GuiProgram with the start day
// it needs, so no state carries over from one test to the next.
class ChartLinkTest : public QObject {
    Q_OBJECT
  private slots:
    void switchingOnSaysSoAndImportsAtTheNextStart() {
        GuiProgram gui(20080315);
        makeYears(gui.program, {2008});
        writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
        {
            // The menu is scoped so this window is gone before restart().
            MainMenuWindow menu(gui.program);
            QVERIFY(startMainMenu(menu));
            QVERIFY(menu.chartLinkMenu()->menuAction()->isVisible());
            QVERIFY(!linkChecked(menu));
            const std::string before = cashBookOpening(gui);
            // With the link off, the carried balance is 0 even though the chart holds three
            // treatments.
            QCOMPARE(before, std::string("2008年 3月15日 土曜 0件  繰越金額 0 現金"));
            chooseChartLinkEntry(menu, 1);
            QCOMPARE(gui.prompter.lastText(), q(chartlink_words::SwitchedOn));
            QVERIFY(linkChecked(menu));
            QVERIFY(gui.program.store.control().chartLink);
            // The switch is written to the year on disk at once, not just to the window's control
            // row.
            QCOMPARE(openYear(gui.program, 1)->control().chartLink, true);
            // Nothing arrives until the next start.
            QCOMPARE(chartSalesEntries(gui.program), 0);
            QCOMPARE(cashBookOpening(gui), before);
            menu.close();
        }
        // Cleared so the empty() check after the restart sees only the prompts of the new start.
        gui.prompter.clear();
        auto program = gui.restart();
        MainMenuWindow menu(*program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.booksOpen());
        QVERIFY(gui.prompter.shown().empty());
        QVERIFY(linkChecked(menu));
        // All three treatments in kChart are imported, one entry each, and the import shows no
        // prompt.
        QCOMPARE(chartSalesEntries(*program), 3);
        QCOMPARE(program->store.control().chartLink, true);
    }

    void switchingOffTakesEffectForBalancesAtOnce() {
        GuiProgram gui(20080315);
        makeYears(gui.program, {2008});
        // The link is written straight into the year's file before the start, so the import runs
        // during startMainMenu.
        writeChartLink(openYear(gui.program, 1)->db(), true);
        writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(linkChecked(menu));
        // 3,500 + 4,300 + 3,000 imported.
        QCOMPARE(cashBookOpening(gui),
                 std::string("2008年 3月15日 土曜 0件  繰越金額 10,800 現金"));
        chooseChartLinkEntry(menu, 2);
        QCOMPARE(gui.prompter.lastText(), q(chartlink_words::SwitchedOff));
        QVERIFY(!linkChecked(menu));
        // Switching off drops the balance to 0 in the same session, with no restart.
        QCOMPARE(cashBookOpening(gui), std::string("2008年 3月15日 土曜 0件  繰越金額 0 現金"));
        QCOMPARE(openYear(gui.program, 1)->control().chartLink, false);
        // The entries stay; they only stop counting.
        QCOMPARE(chartSalesEntries(gui.program), 3);
    }

    void entryHiddenWithoutAChartAndALinkLeftOnSwitchedOff() {
        GuiProgram gui(20080315);
        makeYears(gui.program, {2008});
        {
            MainMenuWindow menu(gui.program);
            QVERIFY(startMainMenu(menu));
            // Without a chart folder the entry is hidden and the start stays silent.
            QVERIFY(!menu.chartLinkMenu()->menuAction()->isVisible());
            QVERIFY(gui.prompter.shown().empty());
            menu.close();
        }
        writeChartLink(openYear(gui.program, 1)->db(), true);
        auto program = gui.restart();
        MainMenuWindow menu(*program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.booksOpen());
        QVERIFY(!menu.chartLinkMenu()->menuAction()->isVisible());
        // With the link on but no chart, the start shows exactly one confirmation and turns the
        // link off both in memory and in the year's file.
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        QCOMPARE(gui.prompter.lastText(), q(chartlink_words::ChartMissing));
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("確認"));
        QVERIFY(!program->store.control().chartLink);
        QCOMPARE(openYear(gui.program, 1)->control().chartLink, false);
    }

    void readOnlyYearWithTheLinkOnOpensForViewing() {
        // The whole scenario runs twice: once without a chart database and once with one.
        for (const bool chartThere : {false, true}) {
            GuiProgram gui(20080315);
            makeYears(gui.program, {2008});
            {
                auto year = openYear(gui.program, 1);
                writeChartLink(year->db(), true);
                // One chart sales entry of 7,000 is in the year before the start. The final count
                // checks that it is the only live entry.
                insertEntry(year->db(),
                            {0, 20080301, 2, year->accounts().chartSalesItemId(), 7000, "前回"},
                            20080301);
            }
            if (chartThere)
                writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
            const auto yearFolder = gui.program.paths.dataRoot() / "2008";
            // The year's files become read-only and its folder loses write permission. These modes
            // only hold back a user without root rights, hence the ordinary user below.
            for (const auto& entry : std::filesystem::directory_iterator(yearFolder))
                ::chmod(entry.path().c_str(), 0444);
            ::chmod(yearFolder.c_str(), 0555);
            {
                // Started by a user who may read the books but not write them.
                AsOrdinaryUser ordinary;
                MainMenuWindow menu(gui.program);
                QVERIFY(startMainMenu(menu));
                QVERIFY2(menu.booksOpen(), "the year opens for viewing");
                QVERIFY(gui.program.store.readOnly());
                // The entry is shown only when the chart database exists, even in a read-only
                // year.
                QCOMPARE(menu.chartLinkMenu()->menuAction()->isVisible(), chartThere);
                if (chartThere) {
                    QCOMPARE(gui.prompter.shown().size(), size_t(1));
                    QCOMPARE(gui.prompter.lastText(), q(chartlink_words::ReadOnlyYearNotImported));
                    QVERIFY(linkChecked(menu));
                    // Switching is refused in words, and nothing is written.
                    chooseChartLinkEntry(menu, 2);
                    QCOMPARE(gui.prompter.lastText(), q(kReadOnlyYearMessage));
                    QVERIFY(linkChecked(menu));
                } else {
                    QVERIFY(gui.prompter.shown().empty());
                }
                // In both runs the link stays on in memory, neither imported nor switched off.
                QVERIFY(gui.program.store.control().chartLink);
                menu.close();
            }
            ::chmod(yearFolder.c_str(), 0755);
            auto year = openYear(gui.program, 1);
            QCOMPARE(year->control().chartLink, true);
            // Still exactly one live entry, the pre-inserted one: nothing was imported or removed
            // on disk.
            QCOMPARE(scalar(year->db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 1);
        }
    }

    void closedYearIsNeitherImportedIntoNorSwitched() {
        GuiProgram gui(20090315);
        makeYears(gui.program, {2008, 2009}, 1);
        writeChartLink(openYear(gui.program, 1)->db(), false);
        writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QCOMPARE(gui.program.store.period().yearName, std::string("2008"));
        QVERIFY(menu.chartLinkMenu()->menuAction()->isVisible());
        chooseChartLinkEntry(menu, 1);
        // Switching on is refused with a message; the menu and the year's file both stay off, and
        // nothing is imported.
        QCOMPARE(gui.prompter.lastText(), q(chartlink_words::ClosedYearNotSwitched));
        QVERIFY(!linkChecked(menu));
        QCOMPARE(openYear(gui.program, 1)->control().chartLink, false);
        QCOMPARE(chartSalesEntries(gui.program), 0);
    }

    void failedImportKeepsTheEntriesAndTheStartGoesOn() {
        GuiProgram gui(20080315);
        makeYears(gui.program, {2008});
        {
            auto year = openYear(gui.program, 1);
            writeChartLink(year->db(), true);
            insertEntry(year->db(),
                        {0, 20080301, 2, year->accounts().chartSalesItemId(), 7000, "前回"},
                        20080301);
        }
        // The chart program keeps its tables under a password of its own.
        writeChartDatabase(chartFolder(gui.program), "karte-pw", kChart);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(menu.booksOpen());
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        const auto box = gui.prompter.shown().back();
        QCOMPARE(box.caption, QStringLiteral("エラー"));
        QVERIFY2(box.text.contains(QString::fromStdString(chartFolder(gui.program).string())),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("パスワードが違います")), qPrintable(box.text));
        QVERIFY2(box.text.contains(q(chartlink_words::PreviousEntriesKept)), qPrintable(box.text));
        // The count of 1 is the pre-inserted entry: a failed import neither removes it nor adds
        // any.
        QCOMPARE(chartSalesEntries(gui.program), 1);
        QVERIFY(linkChecked(menu));
        // The main menu goes on to its first button.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("現金出納帳の 確認"));
    }

    void anImportThatTakesLongerThanAMomentIsSpoken() {
        GuiProgram gui(20080315);
        makeYears(gui.program, {2008});
        writeChartLink(openYear(gui.program, 1)->db(), true);
        writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
        // The chart program holds its treatments while writing: the import waits for it.
        Connection chartProgram;
        // A second connection attaches the treatment table file with the same key and takes an
        // exclusive lock.
        chartProgram.run(
            "ATTACH DATABASE ? AS chart KEY ?",
            {(chartFolder(gui.program) / kTreatmentTableFile).string(), kDefaultTablePassword});
        chartProgram.exec("BEGIN EXCLUSIVE");
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        // The lock is released only after startMainMenu returns, so the start can only finish
        // because the import stops waiting while the lock is still held. It then reports the table
        // as in use and opens the books anyway.
        chartProgram.exec("ROLLBACK");
        const auto spoken = gui.speech.spoken();
        // Importing only has to appear somewhere among the spoken words, not last.
        QVERIFY(std::find(spoken.begin(), spoken.end(), std::string(chartlink_words::Importing)) !=
                spoken.end());
        QVERIFY2(gui.prompter.lastText().contains(QStringLiteral("使用中")),
                 qPrintable(gui.prompter.lastText()));
        QVERIFY(menu.booksOpen());
    }

    void switchingYearShowsThatYearsLinkWithoutImporting() {
        GuiProgram gui(20090315);
        makeYears(gui.program, {2008, 2009});
        writeChartLink(openYear(gui.program, 1)->db(), true);
        writeChartDatabase(chartFolder(gui.program), kDefaultTablePassword, kChart);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        // The start opens 2009, whose link was never written, so the entry is unchecked.
        QVERIFY(!linkChecked(menu));
        // ファイル → データ変更 → 2008年度.
        press(Qt::Key_F, Qt::AltModifier);
        QVERIFY(popup() != nullptr);
        QTest::keyClick(popup(), Qt::Key_Right);
        QCOMPARE(popup(), menu.yearMenu());
        // Return picks the first year in the submenu; the wait expects it to be 2008.
        QTest::keyClick(popup(), Qt::Key_Return);
        QVERIFY(waitFor([&] { return gui.program.store.period().yearName == "2008"; }));
        QVERIFY(linkChecked(menu));
        // After the switch, the menu shows 2008's link as on, but changing year does not run the
        // import.
        QCOMPARE(chartSalesEntries(gui.program), 0);
    }
};

// Registered under this name at static initialisation, so the GUI test runner can find and run the
// class.
static RegisterGuiTest<ChartLinkTest> registerChartLinkTest("ChartLinkTest");

} // namespace tobira::testing

#include "chart_link_test.moc"
