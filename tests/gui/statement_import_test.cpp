// The import window: what it says on opening, Space on the grid, the counter item chosen with
// the class and item lists and an access key, F5 importing the ticked lines, Esc asking.
#include "gui_tests.h"
#include "statements/statement_import_window.h"
#include "statements/statement_settings.h"
#include "support/gui_support.h"

#include <QComboBox>
#include <QTableView>

namespace tobira::testing {

namespace {

// Builds the QString from the view's own length rather than a terminating null, so it can wrap the
// window's word constants for comparison with the texts the prompter recorded.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Scans classes 1 through kClassCount and returns the id of the first item whose name matches, or
// 0 if no class has one; the fixture assumes the named items exist.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

// The condition is pasted into the SQL as written; the default "1" counts every entry with
// PASSWORDCHK=0.
std::int64_t entries(Program& program, const std::string& where = "1") {
    return scalar(program.store.db(),
                  "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND " + where);
}

// Three lines: one a rule knows, one nobody knows, one already in the books.
const char* const kStatement = "日付,摘要,お支払金額,お預り金額,残高\r\n"
                               "2008/03/03,ｶｰﾄﾞ ｱﾏｿﾞﾝ,2000,,98000\r\n"
                               "2008/03/04,ﾅｿﾞﾉｼﾊﾗｲ,500,,97500\r\n"
                               "2008/03/05,家賃,80000,,17500\r\n";

// Sets up the three statement cases: the saved rule makes "ｱﾏｿﾞﾝ" known, nothing matches
// "ﾅｿﾞﾉｼﾊﾗｲ", and the booked rent entry makes the third line a duplicate.
struct ImportFixture {
    ImportFixture() {
        openYears(gui.program, {2008});
        bank = itemId(gui.program, "普通預金");
        rent = itemId(gui.program, "地代家賃");
        gui.program.store.db().run("UPDATE KamokuTable SET KisyuKingaku1=100000 WHERE Kamokuid=?",
                                   {bank});
        // Reloads the caches after the direct UPDATE so the new opening balance of 100000 is used
        // when balances are worked out.
        gui.program.store.loadCaches();
        // The entry is the same date, amount and items as the statement's third line, 80000 on
        // 2008/03/05.
        insertEntry(gui.program.store.db(), {0, 20080305, rent, bank, 80000, "家賃"}, 20080305);
        saveRules(gui.program.paths.home, {{"ｱﾏｿﾞﾝ", "経費:消耗品費"}});
    }
    // The result of qWaitForWindowActive is cast away, so an inactive window does not fail here.
    std::unique_ptr<StatementImportWindow> open() {
        const LedgerItem item{2, bank, "普通預金", true};
        auto window = std::make_unique<StatementImportWindow>(gui.program, item,
                                                              readStatement(kStatement), "march.csv");
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        return window;
    }
    GuiProgram gui;
    int bank = 0, rent = 0;
};

} // namespace

class StatementImportTest : public QObject {
    Q_OBJECT
  private slots:
    // "3行 チェック 1行" means only the first line starts ticked: the second has no counter item and the
    // third is a duplicate.
    void opensReadingTheStatementAndTheFirstLine() {
        ImportFixture f;
        auto window = f.open();
        const std::string spoken = spokenAfterDelay(f.gui.speech);
        QVERIFY2(spoken.find("明細取り込み 普通預金 3行 チェック 1行") == 0, spoken.c_str());
        QVERIFY2(spoken.find("摘要 ｶｰﾄﾞ ｱﾏｿﾞﾝ") != std::string::npos, spoken.c_str());
        QCOMPARE(QApplication::focusWidget(), window->grid());
        // The third line is in the books already.
        QCOMPARE(window->plan().lines[2].state, LineState::Duplicate);
        QVERIFY(!window->plan().lines[2].ticked);
    }

    void spaceTicksAndTheItemListsChooseTheCounterItem() {
        ImportFixture f;
        auto window = f.open();
        settleAnnouncements();
        // The first Space unticks the ruled line and the second ticks it again, so the plan ends
        // up as it started.
        press(Qt::Key_Space);
        QCOMPARE(spokenAfterDelay(f.gui.speech), std::string(kUnchecked));
        QVERIFY(!window->plan().lines[0].ticked);
        press(Qt::Key_Space);
        QCOMPARE(spokenAfterDelay(f.gui.speech), std::string(kChecked));
        press(Qt::Key_Down);
        QCOMPARE(window->currentRow(), 1);
        // An unknown line cannot be ticked until it has a counter item, so this Space is refused
        // in words.
        press(Qt::Key_Space);
        QCOMPARE(spokenAfterDelay(f.gui.speech), std::string(statement_window_words::ChooseItemFirst));
        // Tab to 科目分類, down to 経費, Tab to 科目, the access key Z: 雑費.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->classBox());
        // The 20-press bound makes a missing 経費 fail at the QCOMPARE below instead of looping
        // forever.
        for (int i = 0; i < 20 && window->classBox()->currentText() != QStringLiteral("経費"); ++i)
            press(Qt::Key_Down);
        QCOMPARE(window->classBox()->currentText(), QStringLiteral("経費"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->itemBox());
        // Typing "z" in the item list jumps by access key, and choosing an item also ticks the
        // line.
        type(QStringLiteral("z"));
        QVERIFY2(spokenAfterDelay(f.gui.speech).find("雑費") != std::string::npos,
                 f.gui.speech.lastSpoken().c_str());
        QCOMPARE(window->plan().lines[1].counterItem, itemId(f.gui.program, "雑費"));
        QVERIFY(window->plan().lines[1].ticked);

        // F5 writes both ticked lines and says how many, with the balance check.
        press(Qt::Key_F5);
        const std::string said = spokenAfterDelay(f.gui.speech);
        // Only the two ticked lines are written. The balance after them is 100000 − 2000 − 500 −
        // 80000 = 17500, the statement's last balance, because the rent is already booked.
        QVERIFY2(said.find("2件取り込みました。") == 0, said.c_str());
        QVERIFY2(said.find("2008年 3月 5日の残高は明細と一致しました。17,500円です。") !=
                     std::string::npos,
                 said.c_str());
        QCOMPARE(entries(f.gui.program, "Tekiyou='ﾅｿﾞﾉｼﾊﾗｲ'"), std::int64_t(1));
        QCOMPARE(window->imported(), 2);
        // Imported lines are duplicates now: nothing is ticked and Esc closes without asking.
        QCOMPARE(tickedCount(window->plan()), 0);
        // With no line ticked, F5 writes nothing and shows the NothingTicked box instead.
        press(Qt::Key_F5);
        QCOMPARE(f.gui.prompter.shown().back().text, q(statement_window_words::NothingTicked));
        // The box count is kept so that closing with Esc can be shown to open no further box.
        const auto boxes = f.gui.prompter.shown().size();
        press(Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !window->isVisible(); }));
        QCOMPARE(f.gui.prompter.shown().size(), boxes);
    }

    void escapeAsksBeforeDiscardingTickedLines() {
        ImportFixture f;
        auto window = f.open();
        settleAnnouncements();
        const std::int64_t before = entries(f.gui.program);
        // The answer is queued before the key that opens the modal question.
        f.gui.prompter.expect(Answer::No);
        press(Qt::Key_Escape);
        QCOMPARE(f.gui.prompter.shown().back().text, q(statement_window_words::DiscardQuestion));
        QVERIFY(window->isVisible());
        f.gui.prompter.expect(Answer::Yes);
        press(Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !window->isVisible(); }));
        // Answering Yes discards the ticked line, so the entry count is unchanged and nothing
        // counts as imported.
        QCOMPARE(entries(f.gui.program), before);
        QCOMPARE(window->imported(), 0);
    }

    // Headers the program does not recognise are mapped by hand. The opening speech names the
    // first box, 日付, with nothing selected.
    void unknownHeadersAreChosenByTheUser() {
        GuiProgram gui;
        ColumnChoiceDialog dialog(gui.program, {"Date", "Memo", "Withdrawal", "Deposit"});
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY2(spokenAfterDelay(gui.speech).find("明細の列を選んでください 日付の 選択 なし") == 0,
                 gui.speech.lastSpoken().c_str());
        // 決定 without a date column: the dialog says what is missing and stays.
        for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), q(statement_window_words::ColumnsIncomplete));
        QVERIFY(dialog.isVisible());
        // 日付 1列目, 摘要 2列目, 入金 4列目, 出金 3列目, 残高 none; Tab to 決定, Enter.
        dialog.box(0)->setFocus();
        // Each count is how many Down presses a box gets. n presses pick header n−1 and 0 leaves
        // 残高 unset, so 入金's 4 presses give Deposit, index 3, as the mapping below expects.
        const int downs[] = {1, 2, 4, 3, 0};
        for (int n : downs) {
            for (int i = 0; i < n; ++i) press(Qt::Key_Down);
            press(Qt::Key_Tab);
        }
        press(Qt::Key_Return);
        QVERIFY(waitFor([&] { return !dialog.isVisible(); }));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.mapping() == (ColumnMapping{0, 1, 3, 2, -1}));
    }
};

// Registers the test class under its name with the GUI test runner.
static RegisterGuiTest<StatementImportTest> registerStatementImportTest("StatementImportTest");

} // namespace tobira::testing

#include "statement_import_test.moc"
