/*
 * Drives the account-item window and the opening-balances window by keyboard, the way a user
 * would, and checks three things: what each window announces, which questions the prompter is
 * asked, and what ends up in KamokuTable. The file-local helpers read stored rows straight from
 * the database and the cache. They also answer the one-field input dialog and open either window
 * shown and active. Each slot builds its own GuiProgram and years, so the tests share no state.
 * Order matters in every test: answerInput or whenModal, and prompter.expect, must come before the
 * key press that opens the dialog or asks the question.
 */
#include "accounts/account_items_window.h"
#include "accounts/opening_balances_window.h"
#include "cashbook/cash_book_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "foundation/settings.h"
#include "shell/sub_menu_window.h"
#include "shell/window_registry.h"
#include "gui_tests.h"
#include "store/control_row.h"
#include "support/gui_support.h"

#include <QAction>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tobira::testing {

namespace {

// Walks every class from 1 to kClassCount in the account cache and returns the id of the first
// item whose name matches exactly, or 0 when none does. The cache only knows what the last
// loadCaches read, so rows written straight to the table appear here only after a reload.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

// Every stored item as id, name, shown, key: compared before and after edits.
std::vector<std::string> storedItems(Program& program) {
    // Reads the table, not the cache, so it shows only what was really written. The ordering by
    // Kamokuid lets two snapshots be compared with ==. IFNULL makes a NULL key and an empty key
    // read the same.
    Statement rows = program.store.db().prepare(
        "SELECT Kamokuid, KamokuName, HyoujiChk, IFNULL(\"Key\",'') FROM KamokuTable ORDER BY Kamokuid");
    std::vector<std::string> out;
    while (rows.step()) out.push_back(rows.text(0) + "," + rows.text(1) + "," + rows.text(2) + "," + rows.text(3));
    return out;
}

// Reads the stored opening amount of the item with this name. A NULL amount reads as 0, so an
// unset balance and a zero balance compare alike.
std::int64_t storedBalance(Program& program, std::string_view name) {
    Statement row = program.store.db().prepare("SELECT IFNULL(KisyuKingaku1,0) FROM KamokuTable WHERE KamokuName=?");
    row.bind(1, std::string(name)).step();
    return row.integer(0);
}

// Types text as the user does: ASCII key by key, anything else as the input method commits it.
void typeText(QWidget* field, const QString& text) {
    // ASCII characters go through toLatin1 as single key clicks. Every other character is sent as
    // its own input-method commit, so "立替金" arrives as three commit events.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

// Answers the next one-field input dialog: replaces its text (as typing or pasting would) and
// presses Enter, or Esc when text is null.
std::shared_ptr<bool> answerInput(std::optional<QString> text, QString* initial = nullptr) {
    // The handler is registered now and runs when the next OneFieldInputDialog is shown modally,
    // so the call must come before the F2 or F3 that opens it. The lambda copies text and the
    // pointer by value; the QString that initial points to must outlive the dialog.
    return whenModal<OneFieldInputDialog>([=](OneFieldInputDialog* input) {
        // Captures what the field offered on opening, before it is cleared. Tests use this to
        // check the value a cell handed to the dialog.
        if (initial) *initial = input->field()->text();
        if (!text) {
            // Esc on a selection would only clear it.
            input->field()->deselect();
            press(Qt::Key_Escape);
            return;
        }
        // Clearing first makes the typed text replace the offered value instead of being appended
        // to it.
        input->field()->clear();
        typeText(input->field(), *text);
        press(Qt::Key_Return);
    });
}


// The account-item window, shown and active, with the focus in the class list.
struct OpenAccountItems {
    // The result of the activation wait is ignored. The first spoken() in a test reads what the
    // window announced on opening.
    explicit OpenAccountItems(GuiProgram& gui) : gui(gui) {
        window = std::make_unique<AccountItemsWindow>(gui.program);
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        settleAnnouncements();
    }
    // Selects the class in the list and moves to the grid with Enter.
    void openClass(std::string_view name) {
        // A QVERIFY or QCOMPARE failing here returns from this helper only. The failure is still
        // recorded, and the calling slot goes on.
        QListWidget* list = window->classList();
        list->setFocus();
        const auto found = list->findItems(QString::fromUtf8(name.data(), int(name.size())), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.front());
        // Enter on the class list moves the focus into the grid; the check below confirms the
        // move.
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->grid());
    }
    int rowOf(std::string_view name) const {
        // Rows are numbered from 1, and 0 means the name is absent. The first match wins, which is
        // why rowOf("") finds the first unnamed line.
        for (int r = 1; r <= static_cast<int>(window->editor().rows().size()); ++r)
            if (window->editor().row(r)->name == name) return r;
        return 0;
    }
    // Dereferences what editor().row returns, so r must name an existing row.
    const ItemRow& row(int r) const { return *window->editor().row(r); }
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    QAction* action(const char* name) const { return window->action(QString::fromUtf8(name)); }
    GuiProgram& gui;
    std::unique_ptr<AccountItemsWindow> window;
};

struct OpenOpeningBalances {
    // Opens the window the same way OpenAccountItems does, with the same ignored wait.
    explicit OpenOpeningBalances(GuiProgram& gui) : gui(gui) {
        window = std::make_unique<OpeningBalancesWindow>(gui.program);
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        settleAnnouncements();
    }
    // Sheet rows are numbered from 1 up to itemCount, and 0 means not found. The total row comes
    // after the items and is reached through sheet().totalRow().
    int rowOf(std::string_view name) const {
        for (int r = 1; r <= window->sheet().itemCount(); ++r)
            if (window->sheet().item(r).name == name) return r;
        return 0;
    }
    // Returns the displayed text of a cell. That is grouped with commas ("15,000"), or "" when the
    // amount was cleared.
    std::string cell(int row, int column) const { return window->sheet().cell(row, column); }
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    GuiProgram& gui;
    std::unique_ptr<OpeningBalancesWindow> window;
};

} // namespace

class AccountItemsTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the opening reading and the cursor moves. Up on the first class only announces and
    // stays on 預金. Down then selects the second class, whose second item is 未収金.
    void opensOnTheClassListAndReadsBothControls() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        OpenAccountItems items(gui);
        AccountItemsWindow& window = *items.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("科目設定 - とびらの白色申告"));
        QCOMPARE(QApplication::focusWidget(), window.classList());
        QCOMPARE(window.classList()->item(0)->text(), QStringLiteral("預金"));
        QCOMPARE(items.spoken(), std::string("科目分類の 選択 預金"));
        QVERIFY(!window.editMenu()->isEnabled());
        press(Qt::Key_Up);
        QCOMPARE(items.spoken(), std::string("ｳｴﾊｼ 預金"));
        press(Qt::Key_Down);
        QCOMPARE(window.classList()->currentItem()->text(), QStringLiteral("売掛金・商品等"));
        QCOMPARE(items.rowOf("未収金"), 2);
        // Enter moves into the grid on row 1 and enables the edit menu. The changeable and id
        // columns stay hidden.
        press(Qt::Key_Return);
        QCOMPARE(items.spoken(), std::string("科目1 　科目名 売掛金　表示　ﾁｪｯｸ  アクセスキー U 　状態 既存"));
        QVERIFY(window.editMenu()->isEnabled());
        QVERIFY(window.grid()->isColumnHidden(kItemDisplayChangeable));
        QVERIFY(window.grid()->isColumnHidden(kItemId));
        press(Qt::Key_Down);
        QCOMPARE(items.spoken(), std::string("  アクセスキー M 　状態 既存").substr(1).insert(0, "2 　科目名 未収金　表示　ﾁｪｯｸ "));
        // End lands on the key column. Two Rights then end on the state part, announced with the
        // same ﾐｷﾞﾊｼ prefix.
        press(Qt::Key_End);
        QCOMPARE(window.currentColumn(), int(kItemKey));
        QCOMPARE(items.spoken(), std::string("ﾐｷﾞﾊｼ  アクセスキー M "));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(items.spoken(), std::string("ﾐｷﾞﾊｼ 　状態 既存"));
        // Ctrl+Home returns the cursor to row 1, column 0.
        press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(window.currentRow(), 1);
        QCOMPARE(window.currentColumn(), 0);
        // Esc with nothing changed closes.
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(gui.prompter.shown().size(), size_t(0));
    }

    // Deletes every item with Kamokubun 14 and reloads the cache. The test expects this to leave
    // the class opened below with no items.
    void classWithoutItemsTakesTheFirstAddInItsEmptyRow() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.store.db().run("DELETE FROM KamokuTable WHERE Kamokubun=14");
        gui.program.store.loadCaches();
        OpenAccountItems items(gui);
        items.openClass("事業主借");
        QCOMPARE(items.spoken(), std::string("科目登録なし"));
        // An empty class still shows one row. The first add fills that row instead of appending,
        // so the count stays 1 afterwards.
        QCOMPARE(items.window->model()->rowCount(), 1);
        QVERIFY(!items.action("rename")->isEnabled());
        QVERIFY(!items.action("delete")->isEnabled());
        QVERIFY(items.action("add")->isEnabled());
        QVERIFY(!items.action("register")->isEnabled());

        answerInput(QStringLiteral("事業主借入"));
        press(Qt::Key_F2);
        QCOMPARE(items.window->model()->rowCount(), 1);
        QCOMPARE(items.row(1).name, std::string("事業主借入"));
        QCOMPARE(items.row(1).state, RowState::New);
        QCOMPARE(items.spoken(), std::string("1 　科目名 事業主借入　表示　ﾁｪｯｸ  アクセスキー なし　状態 新規"));
        QVERIFY(items.action("rename")->isEnabled());
        QVERIFY(items.action("register")->isEnabled());
        // While changes are pending the class list is disabled, so no other class can be opened.
        QVERIFY2(!items.window->classList()->isEnabled(), "no class switch with changes pending");

        // The add dialog announced itself as adding; a cancelled add changes nothing.
        answerInput(std::nullopt);
        press(Qt::Key_F2);
        QCOMPARE(items.window->model()->rowCount(), 1);
        // A second add appends: the count goes to 2 and the cursor moves onto the new row.
        answerInput(QStringLiteral("二つ目"));
        press(Qt::Key_F2);
        QCOMPARE(items.window->model()->rowCount(), 2);
        QCOMPARE(items.window->currentRow(), 2);
    }

    // A row that was added but not registered is removed outright by Ctrl+D, which is labelled クリア
    // for it. The class falls back to its 5 stored rows, and the table never sees the item.
    void clearingANewRowRemovesItWithoutTouchingTheTable() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        const std::vector<std::string> before = storedItems(gui.program);
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        answerInput(QStringLiteral("立替金"));
        press(Qt::Key_F2);
        // Without a statement line the new item stands first, where every list will put it.
        QCOMPARE(items.window->currentRow(), 1);
        QCOMPARE(items.rowOf("立替金"), 1);
        QCOMPARE(items.action("delete")->text(), QStringLiteral("クリア(&D)\tCtrl+D"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("立替金 をクリアしますか"));
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("確認"));
        QCOMPARE(items.window->model()->rowCount(), 5);
        QCOMPARE(items.rowOf("立替金"), 0);
        QCOMPARE(items.window->currentRow(), 1);
        QCOMPARE(storedItems(gui.program), before);
    }

    // Traces the row states. A No keeps Stored; a Yes makes Deleted and relabels the action 削除解除.
    // A further Yes gives Changed, not Stored. The row count stays 5 because a deleted row stays
    // listed until register. The item is on row 5 of this class.
    void deleteThenDeleteAgainWithdrawsAsChanged() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        items.window->setCursor(items.rowOf("仮払金"), 0);
        gui.prompter.expect(Answer::No);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("仮払金 を削除しますか"));
        QCOMPARE(items.row(5).state, RowState::Stored);
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(items.row(5).state, RowState::Deleted);
        QCOMPARE(items.action("delete")->text(), QStringLiteral("削除解除(&D)\tCtrl+D"));
        QCOMPARE(items.spoken(), std::string("5 　科目名 仮払金　表示　ﾁｪｯｸ  アクセスキー K 　状態 削除"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("仮払金 を削除待ちを解除しますか"));
        QCOMPARE(items.row(5).state, RowState::Changed);
        QCOMPARE(items.action("delete")->text(), QStringLiteral("削除(&D)\tCtrl+D"));
        QCOMPARE(items.window->model()->rowCount(), 5);
    }

    // Sets up three refusals: 売掛金 is fixed, 未収金 is used by the entry inserted here, and 前払金 has an
    // opening amount of 800. The cache is reloaded after these direct writes.
    void deleteRefusesFixedUsedAndOpeningBalanceItems() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金");
        insertEntry(gui.program.store.db(), {0, 20080305, itemId(gui.program, "未収金"), cash, 100, ""}, 20080305);
        gui.program.store.db().run("UPDATE KamokuTable SET KisyuKingaku1=800 WHERE KamokuName='前払金'");
        gui.program.store.loadCaches();
        const std::vector<std::string> before = storedItems(gui.program);
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        struct Case {
            const char* item;
            QString message;
        };
        const Case cases[] = {
            {"売掛金", QStringLiteral("この科目は固定になっていますので削除できません")},
            {"未収金", QStringLiteral("この科目は登録データがあるため削除できません \r\nこの未収金のデータを削除してからやり直してください")},
            {"前払金", QStringLiteral("この科目は期首金額が設定しているため前払金を削除できません \r\nこの期首金額を訂正してからやり直してください")},
        };
        // Each refusal shows exactly one Ok-only message and leaves the row Stored. The expected
        // texts keep their literal \r\n line breaks.
        for (const Case& c : cases) {
            items.window->setCursor(items.rowOf(c.item), 1);
            gui.prompter.clear();
            press(Qt::Key_D, Qt::ControlModifier);
            QCOMPARE(gui.prompter.shown().size(), size_t(1));
            QCOMPARE(gui.prompter.lastText(), c.message);
            QCOMPARE(gui.prompter.shown().back().buttons, Buttons::Ok);
            QCOMPARE(items.row(items.rowOf(c.item)).state, RowState::Stored);
        }
        // A fixed item cannot be renamed either.
        items.window->setCursor(items.rowOf("売掛金"), 1);
        // F3 on a fixed item refuses as well. Since nothing changed, register stays disabled.
        press(Qt::Key_F3);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("固定科目は変更できません"));
        QVERIFY(!items.action("register")->isEnabled());
        QCOMPARE(storedItems(gui.program), before);
    }

    // Turns on the chart link and rereads the control row, so the store knows about it. That
    // brings 治療費売上 into 収入 as row 2.
    void shownCheckFollowsItsConditions() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        writeChartLink(gui.program.store.db(), true);
        gui.program.store.readControlRow();
        OpenAccountItems items(gui);
        items.openClass("収入");
        QCOMPARE(items.rowOf("治療費売上"), 2);
        // The chart-sales item and an item whose 表示変更 is off keep their box.
        for (const char* fixedBox : {"治療費売上", "売上"}) {
            items.window->setCursor(items.rowOf(fixedBox), kItemShown);
            press(Qt::Key_Space);
            QVERIFY(items.row(items.rowOf(fixedBox)).shown);
            QCOMPARE(items.spoken(), std::string("　表示　ﾁｪｯｸ "));
        }
        QVERIFY(!items.action("register")->isEnabled());
        // On an ordinary item Space unticks the box and marks the row Changed, which enables
        // register.
        const int own = items.rowOf("家事消費");
        items.window->setCursor(own, kItemShown);
        press(Qt::Key_Space);
        QVERIFY(!items.row(own).shown);
        QCOMPARE(items.row(own).state, RowState::Changed);
        QCOMPARE(items.spoken(), std::string("表示 ﾁｪｯｸ ﾅｼ "));
        QVERIFY(items.action("register")->isEnabled());
        // Space elsewhere in the row does nothing.
        items.window->setCursor(own, kItemName);
        press(Qt::Key_Space);
        QVERIFY(!items.row(own).shown);
    }

    // A letter typed on the name column is ignored. On the key column the same "q" is stored
    // upper-case as "Q" and marks the row Changed. Delete then clears the key and disables
    // keyClear.
    void accessKeyByLetterAndDel() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        const int row = items.rowOf("未収金");
        items.window->setCursor(row, kItemName);
        type(QStringLiteral("q"));
        // Letters count only on the KEY column.
        QCOMPARE(items.row(row).key, std::string("M"));
        items.window->setCursor(row, kItemKey);
        type(QStringLiteral("q"));
        QCOMPARE(items.row(row).key, std::string("Q"));
        QCOMPARE(items.row(row).state, RowState::Changed);
        QCOMPARE(items.spoken(), std::string("Q"));
        QVERIFY(items.action("keyClear")->isEnabled());
        press(Qt::Key_Delete);
        QCOMPARE(items.row(row).key, std::string());
        QCOMPARE(items.spoken(), std::string("アクセスキークリア"));
        QVERIFY(!items.action("keyClear")->isEnabled());
    }

    // In 経費 the add and delete actions are hidden. F2 and Ctrl+D change nothing and ask nothing,
    // because the class has a fixed number of lines.
    void expenseClassRenamesAndClearsOnlyUnusedLines() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        OpenAccountItems items(gui);
        items.openClass("経費");
        QVERIFY(!items.action("add")->isVisible());
        QVERIFY(!items.action("delete")->isVisible());
        const int lines = items.window->model()->rowCount();
        press(Qt::Key_F2);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(items.window->model()->rowCount(), lines);
        QCOMPARE(gui.prompter.shown().size(), size_t(0));

        // Name an empty line, show it and register it.
        const int line = items.rowOf("");
        items.window->setCursor(line, kItemName);
        // Starting from "x" means the check below proves the dialog really offered an empty text
        // for an unnamed line.
        QString initial = QStringLiteral("x");
        answerInput(QStringLiteral("研修費"), &initial);
        press(Qt::Key_F3);
        QCOMPARE(initial, QString());
        QCOMPARE(items.row(line).name, std::string("研修費"));
        items.window->setCursor(line, kItemShown);
        press(Qt::Key_Space);
        QVERIFY(items.row(line).shown);
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("科目を登録しますか"));
        // Register reloaded the cache, so the new name can now be looked up there with its shown
        // flag.
        const int id = itemId(gui.program, "研修費");
        QVERIFY(id != 0);
        QVERIFY(gui.program.store.accounts().findItem(id)->shown);

        // Used by an entry, the name cannot be cleared; the field gets it back.
        insertEntry(gui.program.store.db(), {0, 20080305, id, itemId(gui.program, "現金"), 100, ""}, 20080305);
        items.window->setCursor(line, kItemName);
        // An inline handler is needed because the refusal comes while the dialog is still open.
        // The empty Return is refused, the field gets the name back, and Esc closes the dialog.
        whenModal<OneFieldInputDialog>([&](OneFieldInputDialog* input) {
            input->field()->clear();
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("この科目は登録データがあるためクリアできません。"));
            QCOMPARE(input->field()->text(), QStringLiteral("研修費"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F3);
        QCOMPARE(items.row(line).name, std::string("研修費"));
        QVERIFY(!items.action("register")->isEnabled());

        // Unused, it can: an empty name also unticks 表示.
        gui.program.store.db().run("DELETE FROM SiwakeTable WHERE karikata=?", {id});
        answerInput(QString());
        press(Qt::Key_F3);
        QCOMPARE(items.row(line).name, std::string());
        QVERIFY(!items.row(line).shown);
        QCOMPARE(items.row(line).state, RowState::Changed);
    }

    // With two years, period 1 is opened and is not editable. Every editing key is then tried. Row
    // 2 keeps its state, key and tick, no prompt is shown and the table is unchanged.
    void closedPeriodDisablesTheEditMenu() {
        GuiProgram gui;
        openYears(gui.program, {2007, 2008});
        gui.program.store.selectPeriod(1);
        gui.program.store.openSelectedYear();
        gui.program.store.loadCaches();
        QVERIFY(!gui.program.store.period().editable);
        const std::vector<std::string> before = storedItems(gui.program);
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        QVERIFY(!items.window->editMenu()->isEnabled());
        press(Qt::Key_F2);
        press(Qt::Key_D, Qt::ControlModifier);
        items.window->setCursor(2, kItemKey);
        type(QStringLiteral("z"));
        press(Qt::Key_Delete);
        items.window->setCursor(2, kItemShown);
        press(Qt::Key_Space);
        QCOMPARE(items.row(2).state, RowState::Stored);
        QCOMPARE(items.row(2).key, std::string("M"));
        QVERIFY(items.row(2).shown);
        QCOMPARE(gui.prompter.shown().size(), size_t(0));
        QCOMPARE(storedItems(gui.program), before);
    }

    // A rename lives only in the window until register: the row becomes Changed, but the stored
    // rows stay as they were.
    void nothingIsWrittenBeforeRegisterAndEscDiscards() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        const std::vector<std::string> before = storedItems(gui.program);
        OpenAccountItems items(gui);
        items.openClass("売掛金・商品等");
        items.window->setCursor(2, kItemName);
        answerInput(QStringLiteral("未収入金"));
        press(Qt::Key_F3);
        QCOMPARE(items.row(2).state, RowState::Changed);
        QCOMPARE(storedItems(gui.program), before);

        // Esc asks before discarding; No keeps the edit.
        gui.prompter.expect(Answer::No);
        // With changes pending, Esc asks before discarding. A Yes reverts to the stored name,
        // re-enables the class list and leaves the window open. Esc with nothing pending would
        // close it instead.
        press(Qt::Key_Escape);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("編集を破棄して元に戻しますか"));
        QCOMPARE(items.row(2).name, std::string("未収入金"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_Escape);
        QCOMPARE(items.row(2).name, std::string("未収金"));
        QVERIFY(items.window->classList()->isEnabled());
        QVERIFY(!items.action("register")->isEnabled());
        QVERIFY(items.window->isVisible());

        // Closing with changes asks too; No keeps the window open.
        answerInput(QStringLiteral("未収入金"));
        press(Qt::Key_F3);
        // Closing with changes asks under the caption 破棄確認, and No keeps the window. F5 answered
        // No writes nothing; close answered Yes hides the window, again without writing.
        gui.prompter.expect(Answer::No);
        items.window->close();
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("破棄確認"));
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("編集中のデータを登録せずに終了しますか"));
        QVERIFY(items.window->isVisible());
        // A No to the register question writes nothing either.
        gui.prompter.expect(Answer::No);
        press(Qt::Key_F5);
        QCOMPARE(storedItems(gui.program), before);
        gui.prompter.expect(Answer::Yes);
        items.window->close();
        QVERIFY(!items.window->isVisible());
        QCOMPARE(storedItems(gui.program), before);
    }

    // dialogResult is cleared first, so the final check shows that closing this window set it.
    void registerWritesReloadsTheCacheAndTellsTheMainMenu() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.state.dialogResult = false;
        OpenAccountItems items(gui);
        items.openClass("預金");
        answerInput(QStringLiteral("定期預金"));
        press(Qt::Key_F2);
        // Without a statement line the new item comes first, before and after registering.
        QCOMPARE(items.window->currentRow(), 1);
        QCOMPARE(items.rowOf("定期預金"), 1);
        items.window->setCursor(1, kItemKey);
        type(QStringLiteral("t"));
        gui.prompter.expect(Answer::Yes);
        // After register the row is Stored with a real id and stays on row 1. The cache gets the
        // item at once, taking its debit side from the class, and class 2 then holds two items.
        press(Qt::Key_F5);
        QCOMPARE(items.rowOf("定期預金"), 1);
        QCOMPARE(items.window->currentRow(), 1);
        QCOMPARE(items.row(1).state, RowState::Stored);
        QVERIFY(items.row(1).id != 0);
        QVERIFY(!items.action("register")->isEnabled());
        QVERIFY(items.window->classList()->isEnabled());
        QCOMPARE(items.spoken(), std::string(" アクセスキー T 　状態 既存"));
        // The cache has the new item at once, with the class's side.
        const KamokuType* saved = gui.program.store.accounts().findItem(items.row(1).id);
        QVERIFY(saved != nullptr);
        QCOMPARE(saved->name, std::string("定期預金"));
        QCOMPARE(saved->accessKey, std::string("T"));
        QVERIFY(saved->debitSide);
        QCOMPARE(gui.program.store.accounts().classOf(2).items.size(), size_t(2));
        // Another dialog in between clears the result; closing sets it for the main menu.
        answerInput(std::nullopt);
        press(Qt::Key_F2);
        items.window->close();
        QVERIFY(gui.program.state.dialogResult);
    }

    // The selection number and transfer text pick the settings sub menu's contents. Return on its
    // first button opens the account-item window modally, so the whole edit runs inside the
    // whenModal handler.
    void settingsSubMenuOpensItAndTheMainMenuLearnsOfTheRegistration() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        gui.program.state.selectionNumber = 11;
        gui.program.state.transferText = "各種設定";
        gui.program.state.dialogResult = false;
        SubMenuWindow subMenu(gui.program);
        subMenu.show();
        QVERIFY(QTest::qWaitForWindowActive(&subMenu));
        subMenu.buttons()[0]->setFocus();
        bool opened = false;
        whenModal<AccountItemsWindow>([&](AccountItemsWindow* window) {
            opened = true;
            // Opening the window changes the transfer text to 科目設定.
            QCOMPARE(gui.program.state.transferText, std::string("科目設定"));
            window->classList()->setCurrentRow(0);
            window->grid()->setFocus();
            answerInput(QStringLiteral("定期預金"));
            press(Qt::Key_F2);
            gui.prompter.expect(Answer::Yes);
            press(Qt::Key_F5);
            // After register nothing is pending, so Esc closes the window without a question.
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QVERIFY(opened);
        QVERIFY(gui.program.state.dialogResult);
        QCOMPARE(gui.program.store.accounts().classOf(2).items.size(), size_t(2));
    }

    // The window is destroyed at the end of the block, after the 400 ms wait. Only then is the
    // width file read.
    void columnWidthsAreStoredUnderTheirName() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        {
            OpenAccountItems items(gui);
            items.window->grid()->horizontalHeader()->resizeSection(kItemName, 333);
            QTest::qWait(400);
        }
        // Reads the widths kept under "hinmokuset" for the item column keys. Entry 2 holds the
        // resized name column (333) and entry 8 reads 0.
        const std::string widths =
            readGridWidths(gui.program.paths.gridSizeFile(), "hinmokuset", std::string(kItemColumnKeys), 1);
        QCOMPARE(QString::fromStdString(item(widths, 2)), QStringLiteral("333"));
        QCOMPARE(QString::fromStdString(item(widths, 8)), QStringLiteral("0"));
        OpenAccountItems again(gui);
        // A new window reads the stored width back.
        QCOMPARE(again.window->grid()->columnWidth(kItemName), 333);
    }
};

class OpeningBalancesTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the title and the opening reading. change is enabled only on an amount column. A
    // Right past the debit column stays there and gets the ﾐｷﾞﾊｼ prefix.
    void opensOnTheFirstRowAndMovesWithGuidance() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        OpenOpeningBalances balances(gui);
        OpeningBalancesWindow& window = *balances.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("期首金額設定 - とびらの白色申告"));
        QCOMPARE(balances.spoken(), std::string("期首金額設定 科目分類 資産"));
        QCOMPARE(window.currentRow(), 1);
        QVERIFY(!window.action(QStringLiteral("change"))->isEnabled());
        QVERIFY(!window.action(QStringLiteral("register"))->isEnabled());
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(window.currentColumn(), int(kBalanceDebit));
        QCOMPARE(balances.spoken(), std::string("期首残高 0"));
        QVERIFY(window.action(QStringLiteral("change"))->isEnabled());
        press(Qt::Key_Right);
        QCOMPARE(window.currentColumn(), int(kBalanceDebit));
        QCOMPARE(balances.spoken(), std::string("ﾐｷﾞﾊｼ 期首残高 0"));
        // Down onto a credit item moves to its own column.
        window.setCursor(balances.rowOf("買掛金") - 1, kBalanceDebit);
        press(Qt::Key_Down);
        QCOMPARE(window.currentColumn(), int(kBalanceCredit));
        QCOMPARE(balances.spoken(), std::string("買掛金 0"));
        press(Qt::Key_Left);
        QCOMPARE(window.currentColumn(), int(kBalanceName));
        // A click on the other amount column lands on the item's own.
        window.grid()->setCurrentIndex(window.model()->index(balances.rowOf("買掛金") - 1, kBalanceDebit));
        QCOMPARE(window.currentColumn(), int(kBalanceCredit));
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // 普通預金 gets 3000 straight in the table. That makes the debit totals in this test easy to
    // follow.
    void changesShowInCellsAndTotalsAndNothingIsWrittenBeforeRegister() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.store.db().run("UPDATE KamokuTable SET KisyuKingaku1=3000 WHERE KamokuName='普通預金'");
        gui.program.store.loadCaches();
        OpenOpeningBalances balances(gui);
        OpeningBalancesWindow& window = *balances.window;
        const int cash = balances.rowOf("現金"), deposit = balances.rowOf("普通預金");
        const int capital = balances.rowOf("元入金"), total = window.sheet().totalRow();

        // Capital is credit-side: shown as 資本 in the credit column, summed in the credit total.
        QCOMPARE(balances.cell(capital, kBalanceGroup), std::string("資本"));
        window.setCursor(capital, kBalanceCredit);
        QString initial;
        answerInput(QStringLiteral("15000"), &initial);
        press(Qt::Key_F3);
        QCOMPARE(initial, QStringLiteral("0"));
        QCOMPARE(balances.cell(capital, kBalanceCredit), std::string("15,000"));
        QCOMPARE(balances.cell(total, kBalanceCredit), std::string("15,000"));
        QCOMPARE(balances.spoken(), std::string("元入金 15,000"));
        QVERIFY(window.action(QStringLiteral("register"))->isEnabled());

        // A negative amount, then a cleared one.
        window.setCursor(cash, kBalanceDebit);
        answerInput(QStringLiteral("-5000"));
        press(Qt::Key_F3);
        QCOMPARE(balances.cell(cash, kBalanceDebit), std::string("-5,000"));
        // Worked totals: -5,000 cash plus 3,000 deposit gives a debit total of -2,000. Clearing
        // the deposit then leaves -5,000.
        QCOMPARE(balances.cell(total, kBalanceDebit), std::string("-2,000"));
        window.setCursor(deposit, kBalanceDebit);
        answerInput(QString(), &initial);
        press(Qt::Key_F3);
        QCOMPARE(initial, QStringLiteral("3000"));
        QCOMPARE(balances.cell(deposit, kBalanceDebit), std::string());
        QCOMPARE(balances.cell(total, kBalanceDebit), std::string("-5,000"));
        // Down from the row above the total row reads the credit total under its own label.
        window.setCursor(total - 1, kBalanceCredit);
        press(Qt::Key_Down);
        QCOMPARE(balances.spoken(), std::string("合計 負債合計 15,000"));

        // Esc in the dialog keeps the cell; a text that is no whole number is refused.
        window.setCursor(cash, kBalanceDebit);
        answerInput(std::nullopt);
        press(Qt::Key_F3);
        QCOMPARE(balances.cell(cash, kBalanceDebit), std::string("-5,000"));
        // setText puts "12a" in directly. The window refuses it and the cell keeps -5,000.
        whenModal<OneFieldInputDialog>([](OneFieldInputDialog* input) {
            input->field()->setText(QStringLiteral("12a"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F3);
        QVERIFY(gui.prompter.lastText().startsWith(QStringLiteral("「12a」は期首金額になりません。")));
        QCOMPARE(balances.cell(cash, kBalanceDebit), std::string("-5,000"));

        // Nothing has been stored yet: cash is still 0 and the deposit still 3000 in the table.
        QCOMPARE(storedBalance(gui.program, "現金"), std::int64_t(0));
        QCOMPARE(storedBalance(gui.program, "普通預金"), std::int64_t(3000));
        // F3 off an amount column only reads.
        window.setCursor(cash, kBalanceName);
        gui.prompter.clear();
        press(Qt::Key_F3);
        QCOMPARE(balances.spoken(), std::string("科目名 現金 -5,000"));

        // Closing asks; No stays and reads the row.
        gui.prompter.expect(Answer::No);
        press(Qt::Key_Escape);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("変更を破棄して閉じますか"));
        QVERIFY(window.isVisible());
        // Register asks; No reads the row with a blank in front.
        gui.prompter.expect(Answer::No);
        press(Qt::Key_F5);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("期首金額を更新しますか"));
        QCOMPARE(balances.spoken(), std::string(" 科目名 現金 -5,000"));
        QCOMPARE(storedBalance(gui.program, "元入金"), std::int64_t(0));

        // A Yes to register writes all three amounts and closes the window. The cache then has the
        // new capital under class 8.
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QVERIFY(!window.isVisible());
        QCOMPARE(storedBalance(gui.program, "現金"), std::int64_t(-5000));
        QCOMPARE(storedBalance(gui.program, "普通預金"), std::int64_t(0));
        QCOMPARE(storedBalance(gui.program, "元入金"), std::int64_t(15000));
        QCOMPARE(gui.program.store.accounts().openingBalance(8, itemId(gui.program, "元入金")), std::int64_t(15000));
    }

    // In the closed period change is disabled. F3 on an amount opens nothing, the cell still reads
    // "0" and the sheet is not dirty.
    void closedPeriodKeepsItsBalances() {
        GuiProgram gui;
        openYears(gui.program, {2007, 2008});
        gui.program.store.selectPeriod(1);
        gui.program.store.openSelectedYear();
        gui.program.store.loadCaches();
        OpenOpeningBalances balances(gui);
        balances.window->setCursor(1, kBalanceDebit);
        QVERIFY(!balances.window->action(QStringLiteral("change"))->isEnabled());
        press(Qt::Key_F3);
        settleAnnouncements();
        QCOMPARE(balances.cell(1, kBalanceDebit), std::string("0"));
        QVERIFY(!balances.window->sheet().dirty());
    }

    // The cash entry of 500 dated 2008-03-01 falls before the program's date, 2008-03-05. The cash
    // book therefore carries it forward as 500.
    void cashBookCarriesTheNewOpeningBalanceForward() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金");
        insertEntry(gui.program.store.db(), {0, 20080301, cash, itemId(gui.program, "売上"), 500, ""}, 20080301);
        // Builds a fresh cash book on every call, so each call reads the current cache.
        auto carried = [&] {
            gui.program.state.ledgerClass = 1;
            CashBookWindow book(gui.program);
            return book.session().page().carriedForward();
        };
        QCOMPARE(carried(), std::int64_t(500));
        {
            OpenOpeningBalances balances(gui);
            balances.window->setCursor(balances.rowOf("現金"), kBalanceDebit);
            answerInput(QStringLiteral("12000"));
            press(Qt::Key_F3);
            gui.prompter.expect(Answer::Yes);
            press(Qt::Key_F5);
            QVERIFY(!balances.window->isVisible());
        }
        // After register the carry-forward is the new opening amount plus the entry: 12,000 + 500
        // = 12,500.
        QCOMPARE(carried(), std::int64_t(12500));
    }

    // At zoom step 3, three items are each given -9,999,999,999,999, which makes a debit total of
    // -29,999,999,999,997. Every amount and total must still be narrower than its column, and the
    // two amount columns keep one width.
    void amountColumnsFitTheLargestAmountsAndTotals() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.state.setZoomStep(3);
        OpenOpeningBalances balances(gui);
        OpeningBalancesWindow& window = *balances.window;
        for (const char* name : {"現金", "普通預金", "売掛金"}) {
            window.setCursor(balances.rowOf(name), kBalanceDebit);
            answerInput(QStringLiteral("-9999999999999"));
            press(Qt::Key_F3);
        }
        const QFontMetrics metrics(window.grid()->font());
        const int total = window.sheet().totalRow();
        QCOMPARE(balances.cell(total, kBalanceDebit), std::string("-29,999,999,999,997"));
        for (int row = 1; row <= total; ++row)
            for (int column : {int(kBalanceDebit), int(kBalanceCredit)}) {
                const QString text = QString::fromStdString(balances.cell(row, column));
                QVERIFY2(metrics.horizontalAdvance(text) < window.grid()->columnWidth(column),
                         qPrintable(QStringLiteral("%1 in column %2").arg(text).arg(column)));
            }
        QCOMPARE(window.grid()->columnWidth(kBalanceDebit), window.grid()->columnWidth(kBalanceCredit));
        // The edits are unregistered, so closing asks, and Yes discards them.
        gui.prompter.expect(Answer::Yes);
        window.close();
    }

    void amountColumnsKeepOneWidth() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        {
            OpenOpeningBalances balances(gui);
            // Resizing the credit column resizes the debit column to the same 222.
            balances.window->grid()->horizontalHeader()->resizeSection(kBalanceCredit, 222);
            QCOMPARE(balances.window->grid()->columnWidth(kBalanceDebit), 222);
            QTest::qWait(400);
        }
        // Reads the widths kept under "kisyukingaku". Entry 3 holds 222, and a new window opens
        // with both amount columns at 222.
        const std::string widths = readGridWidths(gui.program.paths.gridSizeFile(), "kisyukingaku",
                                                  std::string(kBalanceColumnKeys), 1);
        QCOMPARE(QString::fromStdString(item(widths, 3)), QStringLiteral("222"));
        OpenOpeningBalances again(gui);
        QCOMPARE(again.window->grid()->columnWidth(kBalanceDebit), 222);
        QCOMPARE(again.window->grid()->columnWidth(kBalanceCredit), 222);
    }
};

// These static objects register both test classes under their names during static initialization.
static RegisterGuiTest<AccountItemsTest> registerAccountItemsTest("AccountItemsTest");
static RegisterGuiTest<OpeningBalancesTest> registerOpeningBalancesTest("OpeningBalancesTest");

} // namespace tobira::testing

#include "accounts_test.moc"
