/*
 * Drives the cash book window through simulated key presses and checks the outcome in three
 * places: what is spoken, what the window's model and ledger page hold, and which rows the
 * database holds afterwards. Each slot builds a GuiProgram on a fixed date, opens fiscal years,
 * seeds items or entries straight into the store, and then opens the window through OpenCashBook.
 * Modal forms and dialogs are driven by callbacks that whenModal installs before the key that
 * opens them is pressed. The prompter is given its answers in advance with expect, in the order
 * the questions will come. The class registers itself with the GUI test runner through a static
 * object.
 */
#include "cashbook/cash_book_window.h"
#include "cashbook/entry_form_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "cashbook/word_list_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "store/control_row.h"
#include "support/as_ordinary_user.h"
#include "support/gui_support.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tobira::testing {

namespace {

// A cash book window on the ledger class, shown and active, its opening read-out spoken.
struct OpenCashBook {
    // The ledger class goes into program state before the window is built, so the window opens on
    // that class. For example, class 6 opens on the payables item in the correction test.
    OpenCashBook(GuiProgram& gui, int classNumber) : gui(gui) {
        gui.program.state.ledgerClass = classNumber;
        window = std::make_unique<CashBookWindow>(gui.program);
        window->show();
        // The assertions on what is spoken fail by themselves if the window never got the keys.
        (void)QTest::qWaitForWindowActive(window.get());
        // Focus goes to the grid so that later press() calls reach the table and not some other
        // widget in the window.
        window->grid()->setFocus();
        // Waits for the opening read-out to finish, so the test's first spoken() call gets that
        // read-out. The first test checks it word for word.
        settleAnnouncements();
    }
    // Each test calls this straight after a key press to get the read-out that key caused.
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    GuiProgram& gui;
    std::unique_ptr<CashBookWindow> window;
};

// Searches the items of every class from 1 to kClassCount and returns the id of the first item
// whose name matches exactly. It returns 0 when no item matches, and callers pass that 0 on
// unchecked.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

std::vector<EntryRecord> entriesOn(Program& program, int date, std::string_view item) {
    // The same date is passed as both ends of the range, so only that one day is returned. Tests
    // index the result as rows[0] and rows[1] in the order the entries were written.
    return entriesOfItem(program.store.db(), date, date, itemId(program, item), 0);
}

// Picks class and item by their captions in the entry form.
void pick(EntryFormWindow* form, const QString& className, const QString& itemName) {
    // setCurrentIndex alone does not emit activated in Qt; that signal normally comes only from
    // user interaction. It is therefore emitted by hand so the form reacts as if the user chose
    // the entry. The class is picked first, because the item list is filled according to the
    // chosen class.
    form->classList()->setFocus();
    form->classList()->setCurrentIndex(form->classList()->findText(className));
    emit form->classList()->activated(form->classList()->currentIndex());
    form->itemList()->setCurrentIndex(form->itemList()->findText(itemName));
    emit form->itemList()->activated(form->itemList()->currentIndex());
}

void fillAndRegister(GuiProgram& gui, int side, const QString& className, const QString& itemName,
                     const QString& amount, const QString& description) {
    // The Yes answers the register question that F5 raises. The caller must still press F2 to open
    // the form; the callback only runs once the form is modal.
    gui.prompter.expect(Answer::Yes);
    whenModal<EntryFormWindow>([=](EntryFormWindow* form) {
        form->kindList()->setFocus();
        // The side index selects the first or second entry of the kind list. The tests pair 0 with
        // an income class and 1 with an expense class.
        form->kindList()->setCurrentIndex(side);
        pick(form, className, itemName);
        form->descriptionField()->setFocus();
        form->descriptionField()->setText(description);
        form->amountField()->setFocus();
        // The amount is typed key by key rather than set, so the field's input filtering and
        // change tracking run as they would for a user.
        type(amount);
        press(Qt::Key_F5);
    });
}

} // namespace

class CashBookTest : public QObject {
    Q_OBJECT
private slots:
    void openingReadsTheCaptionAndTheCarriedForwardRow() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金");
        // Gives the cash item an opening balance of 12000 directly in the table. Without the
        // following loadCaches the window would still see the cached accounts.
        gui.program.store.db().run("UPDATE KamokuTable SET KisyuKingaku1=12000 WHERE Kamokuid=?", {cash});
        gui.program.store.loadCaches();
        OpenCashBook book(gui, 1);
        QCOMPARE(book.spoken(), std::string("2008年 3月 5日 水曜 0件  繰越金額 12,000 現金"));
        QCOMPARE(book.window->windowTitle(), QStringLiteral("2008年 3月 5日 水曜 0件 現金 - とびらの白色申告"));
        // With no entries, the model holds a single row: the carried-forward row.
        QCOMPARE(book.window->model()->rowCount(), 1);
        QVERIFY(!book.window->action(QStringLiteral("print"))->isEnabled());
        press(Qt::Key_Up);
        // Up on the first row does not move; it prefixes the row's read-out with an edge cue.
        QCOMPARE(book.spoken(), std::string("ｳｴﾊｼ  繰越金額 12,000 現金"));
        press(Qt::Key_Escape);
        QVERIFY(!book.window->isVisible());
    }

    void addingOnBothSidesOfTheCashItem() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        OpenCashBook book(gui, 1);
        // Income on the cash item becomes debit cash / credit sales. The later expense becomes
        // debit supplies / credit cash, as the assertions below check.
        fillAndRegister(gui, 0, QStringLiteral("収入"), QStringLiteral("売上"), QStringLiteral("1000"),
                        QStringLiteral("現金売上"));
        // F2 opens the entry form; the installed callback then fills it in and registers.
        press(Qt::Key_F2);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("データを登録しますか"));
        fillAndRegister(gui, 1, QStringLiteral("経費"), QStringLiteral("消耗品費"), QStringLiteral("300"),
                        QStringLiteral("タオル"));
        press(Qt::Key_F2);
        const auto rows = entriesOn(gui.program, 20080305, "現金");
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].debitItem, itemId(gui.program, "現金"));
        QCOMPARE(rows[0].creditItem, itemId(gui.program, "売上"));
        QCOMPARE(rows[0].amount, std::int64_t(1000));
        QCOMPARE(rows[1].debitItem, itemId(gui.program, "消耗品費"));
        QCOMPARE(rows[1].creditItem, itemId(gui.program, "現金"));
        // Four rows: the carried-forward row, the two entries and the totals row. Column 5 of the
        // totals row holds the difference, 1000 − 300 = 700.
        QCOMPARE(book.window->model()->rowCount(), 4);
        QCOMPARE(book.window->session().page().cell(4, 5), std::string("700"));
        Statement dates = gui.program.store.db().prepare("SELECT Tourokubi, Kousinbi FROM SiwakeTable WHERE idNo=?");
        dates.bind(1, rows[0].id).step();
        // The registration date of a new entry is the date the GuiProgram was built with.
        QCOMPARE(dates.integer(0), std::int64_t(20080305));
        // The counter item of the last registration is remembered in program state.
        QCOMPARE(gui.program.state.lastCounterItem, itemId(gui.program, "消耗品費"));
    }

    void creditSideItemKeepsItsItemsWhenCorrectedUnchanged() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int payable = itemId(gui.program, "買掛金"), purchases = itemId(gui.program, "仕入");
        const int cash = itemId(gui.program, "現金");
        // The first entry holds payables on the credit side and the second holds it on the debit
        // side. Correcting each one therefore covers both positions of the shown item.
        insertEntry(gui.program.store.db(), {0, 20080305, purchases, payable, 5000, "仕入"}, 20080301);
        insertEntry(gui.program.store.db(), {0, 20080305, payable, cash, 2000, "支払"}, 20080301);
        OpenCashBook book(gui, 6);
        QCOMPARE(book.window->session().item().name, std::string("買掛金"));
        // setCursor counts rows from 1. Row 1 is the carried-forward row, so rows 2 and 3 are the
        // two entries.
        for (int row : {2, 3}) {
            book.window->setCursor(row, 0);
            gui.prompter.expect(Answer::Yes);
            whenModal<EntryFormWindow>([](EntryFormWindow* form) {
                QCOMPARE(form->windowTitle(), QStringLiteral(" 訂正 日付"));
                form->descriptionField()->setFocus();
                // Touch a field so that something counts as changed, then put it back.
                type(QStringLiteral("x"));
                press(Qt::Key_Backspace);
                press(Qt::Key_F5);
            });
            // F3 opens the selected row in the correction form, which is titled as a correction.
            press(Qt::Key_F3);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("データを更新しますか"));
        }
        const auto rows = entriesOn(gui.program, 20080305, "買掛金");
        QCOMPARE(rows[0].debitItem, purchases);
        QCOMPARE(rows[0].creditItem, payable);
        QCOMPARE(rows[1].debitItem, payable);
        QCOMPARE(rows[1].creditItem, cash);
        // The payables balance after the 5000 purchase is 5,000. It then falls by the 2000 payment
        // to a final 3000, which shows neither entry had its sides swapped.
        QCOMPARE(book.window->session().page().cell(2, 3), std::string("5,000"));
        QCOMPARE(book.window->session().page().finalBalance(), std::int64_t(3000));
    }

    void correctionRebuildsTheRowInPlace() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(gui.program.store.db(), {0, 20080305, cash, sales, 500, "売上"}, 20080301);
        insertEntry(gui.program.store.db(), {0, 20080305, cash, sales, 200, "売上2"}, 20080301);
        OpenCashBook book(gui, 1);
        // Row 2 is the first entry (500). The form must come up holding that entry's amount and
        // counter item.
        book.window->setCursor(2, 0);
        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([](EntryFormWindow* form) {
            QCOMPARE(form->amountField()->text(), QStringLiteral("500"));
            QCOMPARE(form->itemList()->currentText(), QStringLiteral("売上"));
            form->amountField()->setFocus();
            // selectAll makes the typed 800 replace the old 500 instead of being appended to it.
            form->amountField()->selectAll();
            type(QStringLiteral("800"));
            press(Qt::Key_F5);
        });
        press(Qt::Key_F3);
        const LedgerPage& page = book.window->session().page();
        // The corrected row shows 800 in place. The next row's balance becomes 800 + 200 = 1,000,
        // and the totals row agrees.
        QCOMPARE(page.cell(2, 3), std::string("800"));
        QCOMPARE(page.cell(3, 5), std::string("1,000"));
        QCOMPARE(page.cell(4, 3), std::string("1,000"));
        const auto rows = entriesOn(gui.program, 20080305, "現金");
        QCOMPARE(rows[0].amount, std::int64_t(800));
        Statement dates = gui.program.store.db().prepare("SELECT Tourokubi, Kousinbi FROM SiwakeTable WHERE idNo=?");
        dates.bind(1, rows[0].id).step();
        // The registration date is kept from the insert (20080301). Only the update date moves to
        // the program date (20080305).
        QCOMPARE(dates.integer(0), std::int64_t(20080301));
        QCOMPARE(dates.integer(1), std::int64_t(20080305));
    }

    void closingTheEntryFormWithUnsavedChangesAsks() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        OpenCashBook book(gui, 1);
        bool stayed = false;
        // Two answers for two discard questions: No keeps the form open, and Yes lets it close.
        gui.prompter.expect(Answer::No);
        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            form->amountField()->setFocus();
            type(QStringLiteral("12ab3"));
            // The letters are dropped as they are typed, so "12ab3" leaves "123". That amount is
            // enough to enable registering.
            QCOMPARE(form->amountField()->text(), QStringLiteral("123"));
            QVERIFY(form->registerEnabled());
            form->amountField()->selectAll();
            press(Qt::Key_Escape);
            // While text is selected, the first Escape only clears the selection and does not
            // close the form.
            QVERIFY(form->isVisible());
            QVERIFY(!form->amountField()->hasSelectedText());
            press(Qt::Key_Escape);
            // The second Escape raises the discard question. It is answered No, so the form must
            // still be visible.
            stayed = form->isVisible();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F2);
        QVERIFY(stayed);
        // Both questions shown were discard questions. No register question was asked, and no
        // entry was written.
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("破棄確認"));
        QCOMPARE(gui.prompter.shown()[0].text, QStringLiteral("編集中のデータを登録せずにデータ表に戻りますか"));
        QVERIFY(entriesOn(gui.program, 20080305, "現金").empty());
    }

    void amountAndDescriptionRefuseBadInput() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        OpenCashBook book(gui, 1);
        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            QVERIFY(!form->registerEnabled());
            form->amountField()->setFocus();
            // A pasted value with a non-digit is refused whole rather than filtered, and the
            // refusal is spoken.
            QApplication::clipboard()->setText(QStringLiteral("12a"));
            press(Qt::Key_V, Qt::ControlModifier);
            QVERIFY(form->amountField()->text().isEmpty());
            QCOMPARE(spokenAfterDelay(gui.speech), std::string("数値では ありません"));
            QApplication::clipboard()->setText(QStringLiteral("99999999999999999"));
            press(Qt::Key_V, Qt::ControlModifier);
            // A 17-digit paste is cut to 13 characters.
            QCOMPARE(form->amountField()->text().size(), 13);
            form->amountField()->clear();
            type(QStringLiteral("1500"));
            form->descriptionField()->setFocus();
            QString longText;
            // Two hundred full-width characters are stored cut to 100 bytes in CP932. At two bytes
            // each, that is 50 characters.
            for (int i = 0; i < 200; ++i) longText += QStringLiteral("あ");
            form->descriptionField()->setText(longText);
            press(Qt::Key_F5);
        });
        press(Qt::Key_F2);
        const auto rows = entriesOn(gui.program, 20080305, "現金");
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].amount, std::int64_t(1500));
        QCOMPARE(cp932Length(rows[0].description), 100);
    }

    void wordListPutsAWordIntoTheDescription() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        // The word file is written in CP932 with CRLF line ends, the same way the program reads
        // it. For this content the list shows 3 rows.
        writeBytes(gui.home / "tango.txt", toCp932("家賃\r\n電気代\r\n\r\n"));
        OpenCashBook book(gui, 1);
        QString description;
        // Closing with a description typed asks first.
        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            form->descriptionField()->setFocus();
            form->descriptionField()->insert(QStringLiteral("3月"));
            // The word list command is enabled while the description field has focus.
            QVERIFY(form->wordListAction()->isEnabled());
            // Installed inside the form's callback, so it is in place before Ctrl+F4 opens the
            // word list from the form.
            whenModal<WordListWindow>([](WordListWindow* words) {
                QCOMPARE(words->list()->count(), 3);
                QCOMPARE(words->list()->currentRow(), 0);
                // Down then Return takes the second row. Its word is inserted at the cursor after
                // the typed text.
                press(Qt::Key_Down);
                press(Qt::Key_Return);
            });
            press(Qt::Key_F4, Qt::ControlModifier);
            description = form->descriptionField()->text();
            form->close();
        });
        press(Qt::Key_F2);
        QCOMPARE(description, QStringLiteral("3月電気代"));
    }

    void marksAndTheFourEditingCommands() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        Connection& db = gui.program.store.db();
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(db, {0, 20080305, cash, sales, 500, "a"}, 20080301);
        insertEntry(db, {0, 20080305, cash, sales, 700, "b"}, 20080301);
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        window.setCursor(1, 0);
        // A mark on the carried-forward row is ignored, so there is still nothing to copy.
        press(Qt::Key_Space);
        QVERIFY2(!window.action(QStringLiteral("copy"))->isEnabled(), "the carried-forward row has no mark");
        window.setCursor(2, 0);
        press(Qt::Key_Space);
        QCOMPARE(book.spoken(), std::string("ﾁｪｯｸ "));
        // A marked entry shows a C after its number in the first column of the model. Setting the
        // cursor to row 2 marks model row 1.
        QCOMPARE(window.model()->index(1, 0).data().toString(), QStringLiteral("1C"));
        window.setCursor(3, 0);
        press(Qt::Key_Space);
        QVERIFY(window.action(QStringLiteral("copy"))->isEnabled());
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(book.spoken(), std::string("2件のコピー"));
        QVERIFY(window.action(QStringLiteral("paste"))->isEnabled());

        // Another day: paste asks, then writes the two entries dated on that day.
        press(Qt::Key_PageDown);
        // PageDown in the day view moves to the next day.
        QCOMPARE(window.session().page().range().from, 20080306);
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("2件のデータを貼り付けますか"));
        // Both copied entries are written again, dated on the day now shown.
        QCOMPARE(entriesOn(gui.program, 20080306, "現金").size(), size_t(2));
        QVERIFY(book.spoken().rfind("2件の　貼り付け ", 0) == 0);

        // Delete: No keeps everything, Yes deletes without undo.
        window.setCursor(2, 0);
        press(Qt::Key_Space);
        gui.prompter.expect(Answer::No);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("削除確認"));
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("選択された 1件のデータを 削除しますか\r※削除されたデータは　元に戻せなくなります"));
        // Answering No leaves both entries in place.
        QCOMPARE(entriesOn(gui.program, 20080306, "現金").size(), size_t(2));
        gui.prompter.expect(Answer::Yes);
        // Ctrl+Delete deletes just as Ctrl+D does.
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(entriesOn(gui.program, 20080306, "現金").size(), size_t(1));
        QVERIFY(book.spoken().rfind("1件の　削除 ", 0) == 0);

        // Cut asks once, with its own caption.
        window.setCursor(2, 0);
        press(Qt::Key_Space);
        // Clears the list of shown questions, so the count below covers the cut alone.
        gui.prompter.clear();
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("切り取り確認"));
        // The cut removes the last entry left on the 6th. That entry is now what a paste would
        // write.
        QVERIFY(entriesOn(gui.program, 20080306, "現金").empty());
        QCOMPARE(book.spoken(), std::string("1件の 切り取り"));

        // No to paste still reloads: the marks go.
        press(Qt::Key_PageUp);
        window.setCursor(2, 0);
        press(Qt::Key_Space);
        gui.prompter.expect(Answer::No);
        press(Qt::Key_V, Qt::ControlModifier);
        // The paste was declined, but the page is still reloaded, and that reload drops the mark.
        QCOMPARE(window.session().markCount(), 0);

        // In the month view the pasted entry is dated on the first day of the month.
        press(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(window.session().kind(), ViewKind::Month);
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_V, Qt::ControlModifier);
        // The cut entry is pasted again and dated 20080301, the first day of the month being
        // shown.
        QCOMPARE(entriesOn(gui.program, 20080301, "現金").size(), size_t(1));
    }

    void yearViewOfTheNewestPeriodPages() {
        GuiProgram gui(20090601);
        openYears(gui.program, {2008, 2009});
        // The stored view kind "3" makes the window open in the year view, as the next assertion
        // checks.
        writeSetting(gui.program.zuzadIni(), zuzad::ViewKind, "3");
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        QCOMPARE(window.session().kind(), ViewKind::Year);
        QVERIFY(window.dateMenu()->menuAction()->isVisible());
        press(Qt::Key_PageDown);
        // From the 2009 page, the next page runs from 2010-01-01 to 2010-02-28, not over a full
        // year.
        QCOMPARE(window.session().page().range().from, 20100101);
        QCOMPARE(window.session().page().range().to, 20100228);
        QVERIFY(book.spoken().find("2010年 1月 1日 金曜 ～ 2010年 2月28日 日曜 0件 ") != std::string::npos);
        press(Qt::Key_PageDown);
        // A further PageDown is refused with the out-of-period message, and the page does not
        // move.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("期間外になりますので移動できません"));
        press(Qt::Key_PageUp);
        QCOMPARE(window.session().page().range().from, 20090101);
    }

    void dataDatesAndOlderPeriods() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008, 2009});
        // Switches the store to the year that holds the 2008 dates. Editing is refused there
        // further down.
        gui.program.store.switchToYear(1);
        gui.program.store.loadCaches();
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(gui.program.store.db(), {0, 20080310, cash, sales, 100, ""}, 20080301);
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        // Ctrl+Down jumps to the next day that has data, 20080310. When there is none, the page
        // stays and a spoken notice is given instead.
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(window.session().page().range().from, 20080310);
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(book.spoken(), std::string("これより先はありません"));
        QCOMPARE(window.session().page().range().from, 20080310);
        // Ctrl+F1 alternates day and month in a closed period; adding is refused there.
        press(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(window.session().kind(), ViewKind::Month);
        QVERIFY(book.spoken().rfind("月間表示 2008年 3月度 1件 ", 0) == 0);
        press(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(window.session().kind(), ViewKind::Day);
        QVERIFY(book.spoken().rfind("ニッカン表示 ", 0) == 0);
        press(Qt::Key_F2);
        // In the closed year, adding is refused and the correct command is disabled.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("この年度は編集ができません。"));
        QVERIFY(!window.action(QStringLiteral("correct"))->isEnabled());
        window.switchKind(ViewKind::Year);
        // In the closed year's year view the date menu is hidden and paging is refused.
        QVERIFY(!window.dateMenu()->menuAction()->isVisible());
        press(Qt::Key_PageDown);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("期間外になりますので移動できません"));
        press(Qt::Key_F2);
        // In the year view the refusal names the view kind, not the closed year.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("月間、年間表示の時は追加が出来ません"));
        // Switching view kinds is written to the settings file, and the year view is stored as
        // "3".
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::ViewKind), std::string("3"));
    }

    void jumpsCheckTheirDates() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        // Each case gives what is typed into the jump dialog, the message expected (empty when
        // none), and the first date shown afterwards.
        struct Case {
            const char* typed;
            QString message;
            int from;
        };
        const Case cases[] = {
            {"2/30", QStringLiteral("日付入力エラー"), 20080305},
            {"13/1", QStringLiteral("日付入力エラー"), 20080305},
            {"20091301", QStringLiteral("日付入力エラー"), 20080305},
            {"2009/3/5", QString::fromStdString(periodCheckMessage(gui.program.store.period())), 20080305},
            {"315", QString(), 20080315},
        };
        for (const Case& c : cases) {
            // Clearing the prompter first lets a case with no message compare against an empty
            // last text.
            gui.prompter.clear();
            const QString typed = QString::fromUtf8(c.typed);
            whenModal<OneFieldInputDialog>([&](OneFieldInputDialog* input) {
                type(typed);
                press(Qt::Key_Return);
                // After an error the dialog can stay open. Rejecting it closes the dialog before
                // the next case begins.
                if (input->isVisible()) input->reject();
            });
            press(Qt::Key_J, Qt::ControlModifier);
            QCOMPARE(gui.prompter.lastText(), c.message);
            QCOMPARE(window.session().page().range().from, c.from);
        }
        // The relative jump: -5 days from 15 March.
        whenModal<OneFieldInputDialog>([](OneFieldInputDialog* input) {
            QCOMPARE(input->label()->text(), QStringLiteral("日にち指定ジャンプ"));
            type(QStringLiteral("-5"));
            press(Qt::Key_Return);
        });
        // The relative jump takes an offset from the date shown: 15 March − 5 = 10 March.
        window.jumpDialog(true);
        QCOMPARE(window.session().page().range().from, 20080310);
        // Ctrl+Shift+Home goes back to 20080305, the date the GuiProgram was built with.
        press(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window.session().page().range().from, 20080305);
    }

    void zoomWrapsAroundAndIsKept() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        gui.program.state.setZoomStep(8);
        OpenCashBook book(gui, 1);
        // F6 from step 8 wraps to step 1, the normal screen. The new step is saved to the settings
        // file and checked in the menu.
        press(Qt::Key_F6);
        QCOMPARE(gui.program.state.zoomStep, 1);
        QCOMPARE(book.spoken(), std::string("通常画面 2008年 3月 5日 水曜 0件  繰越金額 0 現金"));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::ZoomStep), std::string("1"));
        QVERIFY(book.window->action(QStringLiteral("kakudai1"))->isChecked());
        // Alt+PageUp from step 1 wraps back to step 8, which is read out as 拡大7, one less than the
        // step.
        press(Qt::Key_PageUp, Qt::AltModifier);
        QCOMPARE(gui.program.state.zoomStep, 8);
        QVERIFY(book.spoken().rfind("拡大7 2008年", 0) == 0);
        QCOMPARE(book.window->grid()->font().pointSize(), 100);
        // The scheme already in use writes nothing and only reads the row again.
        const std::string before = readBytes(gui.program.zuzadIni());
        // Choosing the scheme already in use leaves the settings file byte for byte unchanged.
        book.window->setScheme(gui.program.state.colourScheme);
        QCOMPARE(readBytes(gui.program.zuzadIni()), before);
        book.window->setScheme(3);
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::ColourScheme), std::string("3"));
        // Scheme 3 is saved, and the grid's base colour becomes (255, 255, 0).
        QCOMPARE(book.window->grid()->palette().color(QPalette::Base), QColor(255, 255, 0));
    }

    void cursorReadOutsAtTheEdges() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(gui.program.store.db(), {0, 20080305, cash, sales, 500, "売上"}, 20080301);
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        // Down from the carried-forward row reaches the entry. Its read-out gives the number, the
        // counter class and item, the description, the amount and the balance.
        press(Qt::Key_Down);
        QCOMPARE(window.currentRow(), 2);
        QCOMPARE(book.spoken(), std::string(" 1 相手科目 収入\r\n売上 摘要 売上入金 500 残高 500"));
        press(Qt::Key_End);
        QCOMPARE(book.spoken(), std::string("ﾐｷﾞﾊｼ 残高 500"));
        press(Qt::Key_Right);
        // Right at the right edge speaks the same edge cue again and stays put.
        QCOMPARE(book.spoken(), std::string("ﾐｷﾞﾊｼ 残高 500"));
        press(Qt::Key_Home);
        QCOMPARE(book.spoken(), std::string("ﾋﾀﾞﾘﾊｼ No 1"));
        QCOMPARE(window.currentColumn(), 0);
        press(Qt::Key_Down);
        // The row after the last entry is the totals row: 500 in, 0 out, difference 500.
        QCOMPARE(book.spoken(), std::string(" 集計金額 入金合計 500 出金合計 0 差額 500"));
        press(Qt::Key_Down);
        // Down on the last row gives the bottom-edge cue.
        QVERIFY(book.spoken().rfind("ｼﾀﾊｼ ", 0) == 0);
        press(Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Home goes to row 1, the carried-forward row, at column 0.
        QCOMPARE(book.spoken(), std::string("ﾋﾀﾞﾘﾊｼ 繰越金額"));
        QCOMPARE(window.currentRow(), 1);
    }

    void menusFollowTheRowAndEnterWorksOnTheButtons() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(gui.program.store.db(), {0, 20080305, cash, sales, 500, "売上"}, 20080301);
        OpenCashBook book(gui, 1);
        CashBookWindow& window = *book.window;
        // Moved by the grid itself (a click), not by a key.
        window.grid()->setCurrentIndex(window.model()->index(1, 2));
        // Moving the current index through the grid (as a click does) updates the enabled state of
        // the commands too. Model row 1 is the entry, and model row 0 is the carried-forward row.
        QVERIFY(window.action(QStringLiteral("correct"))->isEnabled());
        window.grid()->setCurrentIndex(window.model()->index(0, 0));
        QVERIFY(!window.action(QStringLiteral("correct"))->isEnabled());
        // Row heights at zoom step 1: the 13-pixel font gives 19, entry rows twice that.
        QCOMPARE(window.grid()->rowHeight(0), 19);
        QCOMPARE(window.grid()->rowHeight(1), 38);

        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            // The new form first reads its mode, its first field and the default date.
            QCOMPARE(spokenAfterDelay(gui.speech), std::string("追加  日付の　文字入力 2008年 3月 5日"));
            form->amountField()->setFocus();
            type(QStringLiteral("250"));
            form->registerButton()->setFocus();
            // Return on the focused register button registers, just as F5 does.
            press(Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("データを登録しますか"));
        QCOMPARE(entriesOn(gui.program, 20080305, "現金").size(), size_t(2));
    }

    void readOnlyYearIsViewedAndEveryEditRefusedInWords() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        insertEntry(gui.program.store.db(), {0, 20080305, cash, sales, 500, "a"}, 20080301);
        const auto folder = gui.program.store.yearFolder();
        // Every file in the year folder is made read-only, and the folder itself loses its write
        // bit.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0444);
        ::chmod(folder.c_str(), 0555);
        {
            // Opened the way a user without write permission opens it.
            AsOrdinaryUser ordinary;
            // The year is reopened inside the scope so that the open sees the permissions set
            // above.
            gui.program.store.selectPeriod(1);
            gui.program.store.openSelectedYear();
            gui.program.store.readControlRow();
            gui.program.store.loadCaches();
        }
        QVERIFY(gui.program.store.readOnly());
        OpenCashBook book(gui, 1);
        const QString refusal = QString::fromUtf8(kReadOnlyYearMessage.data(), int(kReadOnlyYearMessage.size()));
        // Should a form open after all, it is closed and counted.
        auto formOpened = whenModal<EntryFormWindow>([](EntryFormWindow* form) { form->close(); }, 200);
        press(Qt::Key_F2);
        QCOMPARE(gui.prompter.lastText(), refusal);
        book.window->setCursor(2, 0);
        press(Qt::Key_F3);
        // The refusal comes at once for both add and correct. No question is asked first.
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(gui.prompter.lastText(), refusal);
        press(Qt::Key_Space);
        press(Qt::Key_C, Qt::ControlModifier);
        // Copying is not an edit, so it still works in a read-only year.
        QCOMPARE(book.spoken(), std::string("1件のコピー"));
        for (Qt::Key key : {Qt::Key_D, Qt::Key_X, Qt::Key_V}) {
            press(key, Qt::ControlModifier);
            QCOMPARE(gui.prompter.lastText(), refusal);
        }
        // Five refusals were shown: add, correct, delete, cut and paste, with no question before
        // any of them.
        QCOMPARE(gui.prompter.shown().size(), size_t(5)); // no question before a refusal
        QVERIFY(!*formOpened);
        QCOMPARE(entriesOn(gui.program, 20080305, "現金").size(), size_t(1));
        ::chmod(folder.c_str(), 0755);
        // The watch for a form ends before the next test opens one.
        QTest::qWait(250);
    }

    void registeringWithoutACounterItemIsRefused() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        // 収入 keeps only the chart-sales item, which the item list never offers.
        gui.program.store.db().run("UPDATE KamokuTable SET HyoujiChk=0 WHERE Kamokubun=9 AND KarteUriageChk=0");
        gui.program.store.loadCaches();
        OpenCashBook book(gui, 1);
        bool offered = false, stayed = false;
        // The answers come in this order: Ok for the refusal when registering, then Yes for the
        // discard question on Escape.
        gui.prompter.expect(Answer::Ok);  // the refusal
        gui.prompter.expect(Answer::Yes); // the discard question when the form is closed
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            offered = form->classList()->findText(QStringLiteral("収入")) >= 0;
            form->classList()->setFocus();
            form->classList()->setCurrentIndex(form->classList()->findText(QStringLiteral("収入")));
            emit form->classList()->activated(form->classList()->currentIndex());
            // With no item to offer for the class, the item list is disabled.
            QVERIFY(!form->itemList()->isEnabled());
            form->amountField()->setFocus();
            type(QStringLiteral("1000"));
            press(Qt::Key_F5);
            // The refused registration leaves the form open.
            stayed = form->isVisible();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F2);
        QVERIFY2(offered, qPrintable(gui.prompter.lastText()));
        QVERIFY(stayed);
        QCOMPARE(gui.prompter.shown().at(0).text,
                 QString::fromUtf8(kEntryWithoutItemMessage.data(), int(kEntryWithoutItemMessage.size())));
        QVERIFY(entriesOn(gui.program, 20080305, "現金").empty());
        // No row with PASSWORDCHK 0 exists in SiwakeTable either.
        QCOMPARE(testing::scalar(gui.program.store.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 0);
    }

    void escapeAfterTypingOnlyADescriptionAsksFirst() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        OpenCashBook book(gui, 1);
        QString kept;
        gui.prompter.expect(Answer::No);
        gui.prompter.expect(Answer::Yes);
        whenModal<EntryFormWindow>([&](EntryFormWindow* form) {
            form->descriptionField()->setFocus();
            type(QStringLiteral("abc"));
            // A description alone does not enable registering; an amount is needed for that.
            QVERIFY(!form->registerEnabled());
            press(Qt::Key_Escape);
            // The first Escape is answered No, so the typed text must survive in the field.
            kept = form->isVisible() ? form->descriptionField()->text() : QString();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F2);
        QCOMPARE(kept, QStringLiteral("abc"));
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("破棄確認"));
        // Opened and closed without a change: nothing to ask.
        whenModal<EntryFormWindow>([&](EntryFormWindow*) { press(Qt::Key_Escape); });
        // A form opened and closed without a change closes without a question, so the count stays
        // at 2.
        press(Qt::Key_F2);
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
    }

    void classWithoutItemsShowsAnEmptyLedger() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        // Deletes every item of class 15, leaving the class empty.
        gui.program.store.db().run("DELETE FROM KamokuTable WHERE Kamokubun=15");
        gui.program.store.loadCaches();
        OpenCashBook book(gui, 15);
        // The ledger has only its first row, and the opening read-out says that the class has no
        // items.
        QCOMPARE(book.window->model()->rowCount(), 1);
        QVERIFY(book.spoken().find("この科目分類には科目がありません") != std::string::npos);
        press(Qt::Key_F2);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("この科目分類には科目がありません"));
        // Ctrl+Down finds no later day with data and says so.
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(book.spoken(), std::string("これより先はありません"));
    }
};

// The static object registers the class with the GUI test runner under this name when the program
// loads.
static RegisterGuiTest<CashBookTest> registerCashBookTest("CashBookTest");

} // namespace tobira::testing

#include "cash_book_test.moc"
