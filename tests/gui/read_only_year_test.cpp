// A year that can only be viewed (its files read-only for the user): every window that writes
// opens it for viewing, asks the year before a write and refuses edits in the cash book's words.

#include "accounts/account_items_window.h"
#include "accounts/opening_balances_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "gui_tests.h"
#include "store/store_errors.h"
#include "support/as_ordinary_user.h"
#include "support/gui_support.h"

#include <QAction>
#include <QTableView>
#include <filesystem>
#include <sys/stat.h>

namespace tobira::testing {

namespace {

QString refusal() { return QString::fromUtf8(kReadOnlyYearMessage.data(), int(kReadOnlyYearMessage.size())); }

// The open year made read-only for an ordinary user and opened again as one; undone on leaving.
class ReadOnlyYear {
public:
    explicit ReadOnlyYear(Program& program) : folder_(program.store.yearFolder()) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) ::chmod(entry.path().c_str(), 0444);
        ::chmod(folder_.c_str(), 0555);
        AsOrdinaryUser ordinary;
        program.store.selectPeriod(1);
        program.store.openSelectedYear();
        program.store.readControlRow();
        program.store.loadCaches();
    }
    ~ReadOnlyYear() {
        ::chmod(folder_.c_str(), 0755);
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) ::chmod(entry.path().c_str(), 0644);
    }

private:
    std::filesystem::path folder_;
};

} // namespace

class ReadOnlyYearTest : public QObject {
    Q_OBJECT
private slots:
    void accountItemsOpenForViewingAndRefuseEveryEdit() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        // A row an interrupted addition left: tidied away when the year can be written.
        gui.program.store.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName) VALUES (3, '途中')");
        const std::int64_t rows = scalar(gui.program.store.db(), "SELECT count(*) FROM KamokuTable");
        ReadOnlyYear readOnly(gui.program);
        QVERIFY(gui.program.store.readOnly());
        AccountItemsWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(scalar(gui.program.store.db(), "SELECT count(*) FROM KamokuTable"), rows);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.grid()));
        // Should an input open after all, it is closed and counted.
        auto inputOpened = whenModal<OneFieldInputDialog>([](OneFieldInputDialog* input) { input->close(); }, 300);
        struct Edit {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int column;
        };
        // Add, rename, delete, show or hide, give an access key.
        const Edit edits[] = {{Qt::Key_F2, Qt::NoModifier, kItemName},
                              {Qt::Key_F3, Qt::NoModifier, kItemName},
                              {Qt::Key_D, Qt::ControlModifier, kItemName},
                              {Qt::Key_Space, Qt::NoModifier, kItemShown},
                              {Qt::Key_Q, Qt::NoModifier, kItemKey}};
        int boxes = 0;
        for (const Edit& edit : edits) {
            window.setCursor(1, edit.column);
            press(edit.key, edit.modifiers);
            ++boxes;
            QCOMPARE(int(gui.prompter.shown().size()), boxes);
            QCOMPARE(gui.prompter.lastText(), refusal());
        }
        QTest::qWait(350);
        QVERIFY(!*inputOpened);
        QCOMPARE(scalar(gui.program.store.db(), "SELECT count(*) FROM KamokuTable"), rows);
        window.reject();
    }

    void openingBalancesRefuseF3AndF5BeforeAnythingIsTyped() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        ReadOnlyYear readOnly(gui.program);
        OpeningBalancesWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.setCursor(1, kBalanceDebit);
        QVERIFY(!window.action(QStringLiteral("change"))->isEnabled());
        QVERIFY(!window.action(QStringLiteral("register"))->isEnabled());
        auto inputOpened = whenModal<OneFieldInputDialog>([](OneFieldInputDialog* input) { input->close(); }, 300);
        press(Qt::Key_F3);
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        QCOMPARE(gui.prompter.lastText(), refusal());
        press(Qt::Key_F5);
        // No question before the refusal.
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(gui.prompter.lastText(), refusal());
        QTest::qWait(350);
        QVERIFY(!*inputOpened);
        window.reject();
    }
};

static RegisterGuiTest<ReadOnlyYearTest> registerReadOnlyYearTest("ReadOnlyYearTest");

} // namespace tobira::testing

#include "read_only_year_test.moc"
