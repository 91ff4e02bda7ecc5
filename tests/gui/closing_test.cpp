/*
 * GUI tests that drive the closing windows the way a user does: the proprietor, dependant and rent
 * records, the settlement statement, and the year update. Each slot builds its own GuiProgram and
 * opens one or more years through Books. It then opens a window, types keys or input-method
 * commits into it, and queues answers on the prompter. Finally it checks the spoken text, the grid
 * cells, the prompts shown and the rows stored in the database. The small helpers above the class
 * let every test open windows, read cells by line number and compare folder contents before and
 * after an action.
 */
#include "cashbook/one_field_input_dialog.h"
#include "closing/business_records_window.h"
#include "closing/record_entry_dialogs.h"
#include "closing/settlement_window.h"
#include "closing/year_update_window.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "reports/income_statement.h"
#include "shell/main_menu_window.h"
#include "shell/sub_menu_window.h"
#include "shell/window_registry.h"
#include "store/control_row.h"
#include "support/gui_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <map>

namespace tobira::testing {

namespace {

namespace fs = std::filesystem;

// Builds the QString from the view's pointer and length, because a string_view need not end in a
// null.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// A year with its caches open, and shortcuts for entries and records.
struct Books {
    // Opens the listed years on the program; with no list only 2008 is opened.
    explicit Books(GuiProgram& gui, std::initializer_list<int> years = {2008}) : gui(gui) {
        openYears(gui.program, years);
    }
    Connection& db() { return gui.program.store.db(); }
    // Scans the account classes from 1 to kClassCount and returns the id of the first item whose
    // name matches, or 0 when no item has that name.
    int id(std::string_view name) {
        for (int c = 1; c <= kClassCount; ++c)
            for (const KamokuType& item : gui.program.store.accounts().classOf(c).items)
                if (item.name == name) return item.id;
        return 0;
    }
    void add(int date, std::string_view debit, std::string_view credit, std::int64_t amount) {
        // Posts one journal entry, resolving both account names through id(); it has no memo, and
        // id 0 lets insertEntry assign the number.
        insertEntry(db(), {0, date, id(debit), id(credit), amount, ""}, 20080101);
    }
    // Stores one dependant with id 0. The employee flag defaults to true, so the settlement tests
    // count each added dependant as a family employee.
    void dependant(std::string name, std::string relationship, int birth, int months, bool employee = true) {
        storeDependants(db(), {{{0, std::move(name), std::move(relationship), birth, months, employee}}});
    }
    // Reads the stored months back in read order, so a test can prove that opening or editing the
    // settlement wrote nothing until 登録.
    std::vector<int> storedMonths() {
        std::vector<int> months;
        for (const Dependant& d : readDependants(db())) months.push_back(d.months);
        return months;
    }
    // Held by reference, so a Books must not outlive the GuiProgram it was made from.
    GuiProgram& gui;
};

// Constructs the window on the program, shows it and waits for activation, ignoring whether that
// succeeded. It then calls settleAnnouncements before returning, so a test's first spoken check
// sees the state after that call.
template <typename Window> std::unique_ptr<Window> opened(GuiProgram& gui) {
    auto window = std::make_unique<Window>(gui.program);
    window->show();
    (void)QTest::qWaitForWindowActive(window.get());
    settleAnnouncements();
    return window;
}

// The mode goes into program state before construction. The tests use 1 for the proprietor fields,
// 2 for dependants and 3 for rent.
std::unique_ptr<BusinessRecordsWindow> records(GuiProgram& gui, int mode) {
    gui.program.state.selectionNumber = mode;
    return opened<BusinessRecordsWindow>(gui);
}

// Rows are counted from 1, like the statement's line numbers, and columns from 0. For example,
// cell(grid, 37, 3) reads model index (36, 3).
QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row - 1, column).data().toString();
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder, so two snapshots of the same root compare equal only
    // when no file was added, removed or rewritten.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? readBytes(entry.path()) : "<dir>";
    return files;
}

// What a user types: plain keys for ASCII, Japanese through the input method as a commit.
void typeText(const QString& text) {
    // ASCII characters are gathered and sent in one type() call. Each other character goes as its
    // own input-method commit to the key target.
    QString ascii;
    // Flushing before every commit keeps the order. For "東京都千代田区1-1", seven commits are sent, then
    // "1-1" is typed by the final flush.
    auto flush = [&] {
        if (!ascii.isEmpty()) type(ascii);
        ascii.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            ascii += c;
            continue;
        }
        flush();
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(keyTarget(), &commit);
    }
    flush();
}

// Gives a window the keys back after a modal window closed: the offscreen platform has no
// window manager to do it.
void backTo(QWidget* window) {
    // The window wait's result is ignored; the following key presses show whether the keys
    // arrived.
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
}

// Fills the dependant dialog: name, relationship, birth date (era input, Enter), the check.
void fillDependant(DependantEntryDialog* dialog, const QString& name, const QString& relationship,
                   const QString& birth, bool employee) {
    // Starts in the name field, so the caller must leave the focus there, as a freshly opened
    // dialog does.
    typeText(name);
    press(Qt::Key_Tab);
    // The relationship combo's edit is cleared first, so the typed text replaces any preselected
    // entry instead of being appended to it.
    dialog->relationshipList()->lineEdit()->clear();
    typeText(relationship);
    press(Qt::Key_Tab);
    // An empty birth date skips both the typing and the Return that would validate it, so the
    // field stays empty and 0 is stored.
    if (!birth.isEmpty()) {
        typeText(birth);
        press(Qt::Key_Return);
    }
    press(Qt::Key_Tab);
    // Space toggles the employee check. It starts unchecked in a new dialog, so Space is pressed
    // only when the flag must end up set.
    if (employee) press(Qt::Key_Space);
    // The last Tab lands on the OK button, which is why callers finish with a bare Return.
    press(Qt::Key_Tab);
}

} // namespace

// Each private slot is one test. The class is registered by name at the end of the file, and the
// moc include there is needed because a Q_OBJECT class is declared in a .cpp file.
class ClosingTest : public QObject {
    Q_OBJECT
private slots:
    // ---- business records ----

    void businessFieldsStoreTheProprietorForTheWholeProgram() {
        GuiProgram gui;
        Books books(gui);
        // Mode 1 is the single-record form, so the grid actions for adding, correcting and
        // deleting are hidden.
        auto window = records(gui, 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("事業所設定 - とびらの白色申告"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("事業所設定 住所の　文字入力 "));
        for (const char* hidden : {"add", "correct", "delete"}) QVERIFY(!window->action(hidden)->isVisible());
        // Store stays disabled until the first change, then becomes enabled after typing alone,
        // without any Tab.
        QVERIFY(!window->action(QStringLiteral("store"))->isEnabled());

        typeText(QStringLiteral("東京都千代田区1-1"));
        QVERIFY(window->action(QStringLiteral("store"))->isEnabled());
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("氏名の　文字入力 "));
        typeText(QStringLiteral("山田太郎"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("03-12ab34"));
        QCOMPARE(window->field(2)->text(), QStringLiteral("03-1234")); // digits and - only
        press(Qt::Key_Tab);
        // Two Tabs step over field 3 to reach the business type.
        press(Qt::Key_Tab);
        typeText(QStringLiteral("鍼灸院"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("やまだ鍼灸院"));

        // Leaving with changes asks; No keeps the window.
        press(Qt::Key_Escape);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("変更を破棄して閉じますか"));
        QVERIFY(window->isVisible());
        // The queued Yes answers the next question only, the 登録 confirmation that F5 raises.
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("登録しますか"));
        QVERIFY(!window->isVisible());
        const BusinessRecord stored = readBusinessRecord(books.db());
        QCOMPARE(stored.address, std::string("東京都千代田区1-1"));
        QCOMPARE(stored.homePhone, std::string("03-1234"));
        QCOMPARE(stored.businessType, std::string("鍼灸院"));
        // Name and trade name share one memo, joined by a comma in the syuno=1 row, which is why a
        // name containing a half-width comma is refused below.
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=1 AND memo='山田太郎,やまだ鍼灸院'"), 1);
        QCOMPARE(gui.program.state.userName, std::string("山田太郎"));
        QCOMPARE(gui.program.state.tradeName, std::string("やまだ鍼灸院"));

        // Opened again it shows what is stored; a name with "," is refused in words.
        auto again = records(gui, 1);
        QCOMPARE(again->field(1)->text(), QStringLiteral("山田太郎"));
        QCOMPARE(again->field(5)->text(), QStringLiteral("やまだ鍼灸院"));
        // With the focus in the name field, the comma is typed into the stored name.
        again->field(1)->setFocus();
        typeText(QStringLiteral(",二郎"));
        press(Qt::Key_F5);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("「氏名」には半角の「,」を使えません"));
        // After the refusal the window stays open and the program state keeps the stored name.
        QVERIFY(again->isVisible());
        QCOMPARE(gui.program.state.userName, std::string("山田太郎"));
    }

    void aClosedYearsRecordsAreOnlyShown() {
        GuiProgram gui;
        Books books(gui, {2008, 2009});
        // Year index 1 is the one the assertions treat as closed: fields are read-only and actions
        // disabled.
        gui.program.store.switchToYear(1);
        auto business = records(gui, 1);
        QVERIFY(business->field(0)->isReadOnly());
        typeText(QStringLiteral("abc"));
        // Typing into a read-only field changes nothing, so store has no change to enable it.
        QCOMPARE(business->field(0)->text(), QString());
        QVERIFY(!business->action(QStringLiteral("store"))->isEnabled());
        business->close();
        auto dependants = records(gui, 2);
        QVERIFY(!dependants->action(QStringLiteral("add"))->isEnabled());
        QVERIFY(!dependants->action(QStringLiteral("correct"))->isEnabled());
        // F2, the add shortcut in the dependant tests, raises no prompt in a closed year.
        press(Qt::Key_F2);
        QVERIFY(gui.prompter.shown().empty());
        // The single row is the empty placeholder the dependant grid keeps when nothing is stored.
        QCOMPARE(dependants->grid()->model()->rowCount(), 1);
    }

    void rentWindowStoresBothRowsEvenWhenEmpty() {
        GuiProgram gui;
        Books books(gui);
        // Rent mode always has two fixed rows, so only correction is offered.
        auto window = records(gui, 3);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("地代家賃設定  氏名  住所  賃貸物件  状態 "));
        QCOMPARE(window->grid()->model()->rowCount(), 2);
        QVERIFY(!window->action(QStringLiteral("add"))->isVisible());
        QVERIFY(!window->action(QStringLiteral("delete"))->isVisible());
        QVERIFY(window->action(QStringLiteral("correct"))->isEnabled());
        // Both rows empty: the dialog's OK comes with the first change, even one taken back.
        bool okAtFirst = true;
        auto done = whenModal<RentEntryDialog>([&](RentEntryDialog* dialog) {
            okAtFirst = dialog->okButton()->isEnabled();
            typeText(QStringLiteral("x"));
            press(Qt::Key_Backspace);
            // From the first field, three Tabs reach OK, which the focus check confirms before
            // Return.
            for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->okButton()));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F3);
        // whenModal yields a flag that is set once the callback has run on the dialog.
        QVERIFY(*done);
        QVERIFY(!okAtFirst);
        // Column 3 is the row status, which changes to the correction mark after OK.
        QCOMPARE(cell(window->grid(), 1, 3), QStringLiteral("訂正"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("  氏名  住所  賃貸物件  状態 訂正"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QVERIFY(!window->isVisible());
        // Both rows are written even though all their fields are empty, numbered 1 and 2 in num1.
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3"), 2);
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3 AND num1 IN (1, 2)"), 2);

        // A landlord on row 2, read left to right from the cursor on.
        auto again = records(gui, 3);
        // Stored rows come back with the existing status.
        QCOMPARE(cell(again->grid(), 1, 3), QStringLiteral("既存"));
        // Down moves to row 2, so F3 corrects the second landlord.
        press(Qt::Key_Down);
        auto changed = whenModal<RentEntryDialog>([](RentEntryDialog* dialog) {
            typeText(QStringLiteral("大家次郎"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("横浜市"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("駐車場"));
            // The focus is moved straight to OK instead of tabbing past the remaining fields.
            dialog->okButton()->setFocus();
            press(Qt::Key_Return);
        });
        press(Qt::Key_F3);
        QVERIFY(*changed);
        backTo(again.get());
        // Row 2, column 1, so Right reads the property column and what follows it.
        again->setCursor(2, 1);
        press(Qt::Key_Right);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("  賃貸物件 駐車場 状態 訂正"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        // At the last column, a further Right speaks an edge marker and then the status cell
        // again.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("ﾐｷﾞﾊｼ   状態 訂正"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        // Index 1 is the second row, which the correction filled; the row count stays at two.
        QCOMPARE(readRentRecords(books.db())[1].name, std::string("大家次郎"));
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3"), 2);
    }

    void dependantsWithAndWithoutABirthDate() {
        GuiProgram gui;
        Books books(gui);
        auto window = records(gui, 2);
        QCOMPARE(spokenAfterDelay(gui.speech),
                 std::string("扶養家族設定  氏名  続柄  生年月日  年齢  専従 ﾁｪｯｸ ﾅｼ  状態 "));
        // With no rows, delete is hidden and correct is disabled.
        QVERIFY(!window->action(QStringLiteral("delete"))->isVisible());
        QVERIFY(!window->action(QStringLiteral("correct"))->isEnabled());

        // errorCaption starts non-empty, so the later comparison with an empty string proves that
        // the error prompt was shown and had no caption.
        QString spokenDate, errorCaption = QStringLiteral("unset");
        auto first = whenModal<DependantEntryDialog>([&](DependantEntryDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("扶養家族設定入力 - とびらの白色申告"));
            typeText(QStringLiteral("山田一郎"));
            press(Qt::Key_Tab);
            QCOMPARE(spokenAfterDelay(gui.speech), std::string("続柄の 選択 "));
            typeText(QStringLiteral("長男"));
            press(Qt::Key_Tab);
            // An era date the dialog refuses raises the date error, and the text is left in the
            // field for editing.
            typeText(QStringLiteral("T16/1/1"));
            press(Qt::Key_Return);
            errorCaption = gui.prompter.shown().back().caption;
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("日付入力エラー"));
            QCOMPARE(dialog->birthField()->text(), QStringLiteral("T16/1/1"));
            dialog->birthField()->clear();
            typeText(QStringLiteral("H4/1/1"));
            press(Qt::Key_Return);
            // The speech is captured right after Return, when the accepted date is read out in
            // full era form.
            spokenDate = QString::fromStdString(spokenAfterDelay(gui.speech));
            press(Qt::Key_Tab);
            QCOMPARE(spokenAfterDelay(gui.speech), std::string("事業専従者の切り替え ﾁｪｯｸ ﾅｼ "));
            press(Qt::Key_Space);
            press(Qt::Key_Tab);
            // said().back() is read without the delay helper, so this is the speech produced on
            // reaching OK.
            QCOMPARE(gui.speech.said().back(), std::string("OKの 確認"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(*first);
        QCOMPARE(errorCaption, QString());
        QCOMPARE(spokenDate, QStringLiteral("平成04年01月01日"));
        QCOMPARE(cell(window->grid(), 1, 2), QStringLiteral("平成04年01月01日"));
        // Born on 1 January 1992: 17 on 31 December 2008 (a year older on the eve of a birthday).
        QCOMPARE(cell(window->grid(), 1, 3), QStringLiteral("17才"));
        // The employee column holds a check state, not text, so it is read through CheckStateRole
        // at model row 0.
        QCOMPARE(window->grid()->model()->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell(window->grid(), 1, 5), QStringLiteral("新規"));
        // On a new row the delete action is labelled クリア; on an existing row it asks 削除 instead,
        // as the spouse test shows.
        QCOMPARE(window->action(QStringLiteral("delete"))->text(), QStringLiteral("クリア"));

        // Without a birth date: no date, no age, and 0 is stored.
        auto second = whenModal<DependantEntryDialog>([](DependantEntryDialog* dialog) {
            fillDependant(dialog, QStringLiteral("山田次郎"), QStringLiteral("次男"), QString(), false);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(*second);
        QCOMPARE(window->grid()->model()->rowCount(), 2);
        QCOMPARE(cell(window->grid(), 2, 2), QString());
        QCOMPARE(cell(window->grid(), 2, 3), QString());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("  氏名 山田次郎 続柄 次男 生年月日  年齢  専従 ﾁｪｯｸ ﾅｼ  状態 新規"));
        // Esc in the dialog gives nothing back.
        auto cancelled = whenModal<DependantEntryDialog>([](DependantEntryDialog*) {
            typeText(QStringLiteral("取り消す人"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F2);
        QVERIFY(*cancelled);
        QCOMPARE(window->grid()->model()->rowCount(), 2);

        // Column widths are kept under the grid's name.
        window->grid()->horizontalHeader()->resizeSection(0, 222);
        QVERIFY(waitFor([&] {
            const std::string widths = readGridWidths(gui.program.paths.gridSizeFile(), "fuyokazoku",
                                                      "simei,zoku,birth,nenrei,senjyu,jyotai", 1);
            // rfind with position 0 is used as a starts-with test on the comma-separated widths.
            return widths.rfind("222,", 0) == 0;
        }));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QVERIFY(!window->isVisible());
        // Rows come back in grid order. The first birth date, 19920101, comes from the era input,
        // and the second is 0 because none was given.
        const std::vector<Dependant> stored = readDependants(books.db());
        QCOMPARE(stored.size(), size_t(2));
        QCOMPARE(stored[0].birthDate, 19920101);
        QVERIFY(stored[0].familyEmployee);
        QCOMPARE(stored[1].birthDate, 0);
        // The birth date lives in the hizuke column, so exactly one syuno=2 row has 0 there.
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=2 AND hizuke=0"), 1);
    }

    void clearingTheOnlyNewDependantLeavesOneEmptyRow() {
        GuiProgram gui;
        Books books(gui);
        auto window = records(gui, 2);
        auto added = whenModal<DependantEntryDialog>([](DependantEntryDialog* dialog) {
            fillDependant(dialog, QStringLiteral("山田花子"), QStringLiteral("配偶者"), QString(), true);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(*added);
        gui.prompter.expect(Answer::Yes);
        // Ctrl+D is the delete/clear shortcut; the queued Yes answers the clear question.
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("クリアしますか"));
        // Clearing the only new row leaves one empty row, not zero rows, and hides delete again.
        QCOMPARE(window->grid()->model()->rowCount(), 1);
        QCOMPARE(cell(window->grid(), 1, 0), QString());
        QVERIFY(!window->action(QStringLiteral("delete"))->isVisible());
        // The window stays dirty, so F5 still asks, yet it stores no row for the empty
        // placeholder.
        QVERIFY(window->dirty());
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=2"), 0); // no empty dependant
    }

    void twoSpousesBlockStoringAlsoWithOnePendingDeletion() {
        GuiProgram gui;
        Books books(gui);
        // One spouse is already stored, so adding a second one gives the grid two spouse rows.
        books.dependant("山田花子", "配偶者", 19680405, 12);
        auto window = records(gui, 2);
        QCOMPARE(cell(window->grid(), 1, 5), QStringLiteral("既存"));
        auto added = whenModal<DependantEntryDialog>([](DependantEntryDialog* dialog) {
            fillDependant(dialog, QStringLiteral("山田桜"), QStringLiteral("配偶者"), QString(), false);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(*added);
        backTo(window.get());
        press(Qt::Key_F5);
        // The duplicate check refuses the store before any confirmation, which is why only one
        // prompt was shown.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("配偶者が重複しています、訂正してください"));
        QCOMPARE(gui.prompter.shown().size(), size_t(1)); // no question after the refusal

        window->setCursor(1, 0);
        gui.prompter.expect(Answer::Yes);
        // On an existing row, Ctrl+D asks 削除 and only marks the row for deletion; it does not
        // remove it.
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("削除しますか"));
        QCOMPARE(cell(window->grid(), 1, 5), QStringLiteral("削除"));
        QCOMPARE(window->action(QStringLiteral("delete"))->text(), QStringLiteral("削除取り消し"));
        // Marked rows still count for the spouse check, so the store is refused again and the
        // database keeps its one row.
        press(Qt::Key_F5);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("配偶者が重複しています、訂正してください"));
        QCOMPARE(readDependants(books.db()).size(), size_t(1));

        // The check toggles with Space in its column and says its state.
        window->setCursor(2, DependantGrid::kCheckColumn);
        press(Qt::Key_Space);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("ﾁｪｯｸ "));
        // Moving up reads row 1, which is checked as stored and has the deletion status.
        press(Qt::Key_Up);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("  専従 ﾁｪｯｸ  状態 削除"));
        gui.prompter.expect(Answer::Yes);
        // The queued Yes answers the discard question on Escape, so the window closes and the
        // database is unchanged.
        press(Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(readDependants(books.db()).size(), size_t(1));
    }

    // ---- settlement ----

    void theFamilyEmployeeDeductionFollowsTheIncomeTaxRule() {
        struct Case {
            const char* what;
            std::int64_t sales;
            std::vector<std::tuple<const char*, const char*, int, int>> employees; // name, relationship, birth, months
            const char* deduction;
            const char* income;
            const char* totalMonths;
            const char* message; // a part of the one message, or empty for none
        };
        // The figures fit a limit of 860,000 for a spouse and 500,000 for others, each capped at
        // line ⑲ divided by the employee count plus one. For sales of 2,000,000: 2,000,000/3 =
        // 666,666, so the total is 666,666 + 500,000 = 1,166,666 and the income is 833,334. Six
        // months gives 0; the 7-month son counts.
        const Case cases[] = {
            {"both limits", 4080000, {{"山田花子", "配偶者", 19680405, 12}, {"山田一郎", "長男", 19920101, 7}},
             "1,360,000", "2,720,000", "19", ""},
            {"a third of ⑲", 2000000, {{"山田花子", "配偶者", 19680405, 12}, {"山田一郎", "長男", 19920101, 7}},
             "1,166,666", "833,334", "19", "1,166,666円"},
            {"aged exactly 15", 3000000, {{"山田三郎", "三男", 19931231, 12}}, "500,000", "2,500,000", "12", ""},
            {"six months", 3000000, {{"山田三郎", "三男", 19931231, 6}}, "0", "3,000,000", "6", ""},
            {"a loss year", 0, {{"山田花子", "配偶者", 19680405, 12}, {"山田一郎", "長男", 19920101, 7}},
             "0", "-100,000", "19", "0円以下"},
        };
        for (const Case& c : cases) {
            // Each case builds its own program and books, so no data is shared between cases.
            GuiProgram gui(20090310);
            Books books(gui);
            // The loss case posts an expense of 100,000 instead of sales, giving −100,000 before
            // the deduction and a deduction of 0.
            if (c.sales) books.add(20080320, "現金", "売上", c.sales);
            if (!c.sales) books.add(20080320, "消耗品費", "現金", 100000);
            for (const auto& [name, relationship, birth, months] : c.employees)
                books.dependant(name, relationship, birth, months);
            const std::vector<int> monthsBefore = books.storedMonths();
            auto window = opened<SettlementWindow>(gui);
            QTableView* statement = window->grid(SettlementWindow::Statement);
            QCOMPARE(cell(statement, 37, 3), QString::fromUtf8(c.deduction));
            QCOMPARE(cell(statement, 38, 3), QString::fromUtf8(c.income));
            // Row 4 of the employee grid holds the total months, for example 12 + 7 = 19.
            QCOMPARE(cell(window->grid(SettlementWindow::Employees), 4, 3), QString::fromUtf8(c.totalMonths));
            // An empty message means no prompt may appear; otherwise exactly one prompt contains
            // the case's figure and the fixed months phrase.
            if (*c.message) {
                QCOMPARE(gui.prompter.shown().size(), size_t(1));
                QVERIFY2(gui.prompter.lastText().contains(QString::fromUtf8(c.message)), c.what);
                QVERIFY(gui.prompter.lastText().contains(QStringLiteral("月数はそのまま")));
            } else {
                QVERIFY2(gui.prompter.shown().empty(), c.what);
            }
            // The months stay as stored, whatever the deduction.
            QCOMPARE(books.storedMonths(), monthsBefore);
            // The first employee's months are shown as stored even when they earn no deduction,
            // for example 6 in the six-month case.
            QCOMPARE(cell(window->grid(SettlementWindow::Employees), 1, 3),
                     QString::number(std::get<3>(c.employees.front())));
            window->close();
        }
    }

    void statementLinesGroupsAndReadOuts() {
        GuiProgram gui(20090310);
        Books books(gui);
        // Opening stock 300,000, purchases 1,200,000 and closing stock 200,000 give a cost of
        // sales of 1,300,000 against sales of 3,000,000.
        books.add(20080101, "期首商品棚卸高", "商品", 300000);
        books.add(20080310, "仕入", "現金", 1200000);
        books.add(20080320, "現金", "売上", 3000000);
        books.add(20081231, "商品", "期末商品棚卸高", 200000);
        books.add(20080425, "地代家賃", "現金", 120000);
        books.add(20080426, "地代家賃2", "現金", 30000);
        storeRentRecords(books.db(), {RentRecord{0, "大家一郎", "東京都", "店舗"}, RentRecord{0, "大家二郎", "横浜市", "駐車場"}});
        auto window = opened<SettlementWindow>(gui);
        // The title carries the filing date in era form, read from the program date given to
        // GuiProgram.
        QCOMPARE(window->windowTitle(), QStringLiteral("決算　(申請日:") + q(formatDate(20090310, date_form::Era)) + ")");
        QCOMPARE(spokenAfterDelay(gui.speech),
                 window->windowTitle().toStdString() + " 収支計算書 科目 売上(収入)金額 記号 ① 金額 3,000,000");
        QTableView* statement = window->grid(SettlementWindow::Statement);
        QCOMPARE(statement->model()->rowCount(), 38);
        // Cost of sales as the income and expenditure statement has it.
        const IncomeStatement reference = computeIncomeStatement(
            books.db(), gui.program.store.accounts(), {20080101, 20081231}, gui.program.store.excludedItem());
        for (int line = 5; line <= 10; ++line)
            QCOMPARE(cell(statement, line, 3), q(formatAmount(reference.amount(line), true)));
        QCOMPARE(cell(statement, 9, 3), QStringLiteral("1,300,000"));
        QCOMPARE(cell(statement, 10, 3), QStringLiteral("1,700,000"));
        QCOMPARE(cell(statement, 15, 3), QStringLiteral("150,000"));
        QCOMPARE(cell(statement, 11, 3), QString()); // an expense line of 0 shows nothing
        QCOMPARE(cell(statement, 36, 0), QStringLiteral("専従者控除前の所得金額(⑩-⑱)"));
        // 1,700,000 − 150,000 = 1,550,000 before the family employee deduction.
        QCOMPARE(cell(statement, 36, 3), QStringLiteral("1,550,000"));
        QCOMPARE(statement->columnSpan(36, 0), 2);
        QCOMPARE(statement->rowSpan(10, 0), 25);
        // Two rent items on ⑮ fill two rent rows with their landlords.
        QTableView* rents = window->grid(SettlementWindow::Rents);
        // Each rent item on ⑮ gets its own row, paired in order with the stored landlords.
        QCOMPARE(cell(rents, 1, 0), QStringLiteral("大家一郎"));
        QCOMPARE(cell(rents, 1, 4), QStringLiteral("120,000"));
        QCOMPARE(cell(rents, 2, 2), QStringLiteral("駐車場"));
        QCOMPARE(cell(rents, 2, 5), QStringLiteral("30,000"));
        QVERIFY(gui.prompter.shown().empty());
        QVERIFY(window->action(QStringLiteral("printFront"))->isEnabled());
        QVERIFY(window->action(QStringLiteral("printBack"))->isEnabled());

        // Column 0 jumps by groups and goes on to ⑳ and 21.
        window->setCursor(SettlementWindow::Statement, 11, 0);
        const std::pair<Qt::Key, std::string> jumps[] = {
            {Qt::Key_Down, " 科目 専従者控除前の所得金額(⑩-⑱) 記号 ⑲ 金額 1,550,000"},
            {Qt::Key_Down, " 科目 専従者控除 記号 ⑳ 金額 0"},
            {Qt::Key_Down, " 科目 所得金額(⑲-⑳) 記号 21 金額 1,550,000"},
            {Qt::Key_Down, "ｼﾀﾊｼ  科目 所得金額(⑲-⑳) 記号 21 金額 1,550,000"},
            {Qt::Key_Right, "記号 21"},
            {Qt::Key_Up, " 記号 ⑳ 金額 0"},
        };
        for (const auto& [key, text] : jumps) {
            press(key);
            QCOMPARE(spokenAfterDelay(gui.speech), text);
        }
        // The other grids are named as the focus enters them.
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("事業専従者  氏名  年齢  続柄  月数 "));
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("地代家賃  氏名 大家一郎 住所 東京都 貸借物件 店舗 本年中の権利金  "
                                                           "本年中の家賃 120,000 経費算入額 120,000"));
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("本年度中における特殊事情 "));
    }

    void aYearWithoutEntries() {
        GuiProgram gui(20090310);
        Books books(gui);
        auto window = opened<SettlementWindow>(gui);
        QTableView* statement = window->grid(SettlementWindow::Statement);
        for (int line = 1; line <= 38; ++line) {
            const bool shown = line == 10 || line == 34 || line == 35 || line >= 36;
            QCOMPARE(cell(statement, line, 3), shown ? QStringLiteral("0") : QString());
        }
        QVERIFY(gui.prompter.shown().empty());
        // The employee grid has four rows even with no dependants, and the rent grid has two.
        QCOMPARE(window->grid(SettlementWindow::Employees)->model()->rowCount(), 4);
        QCOMPARE(window->grid(SettlementWindow::Rents)->model()->rowCount(), 2);
    }

    void monthsMemoAndFilingDateAreStored() {
        GuiProgram gui(20090310);
        Books books(gui);
        books.add(20080320, "現金", "売上", 9000000);
        books.dependant("山田花子", "配偶者", 19680405, 12);
        auto window = opened<SettlementWindow>(gui);
        // Opening the window already writes the filing date row (syuno=10), before any store.
        QCOMPARE(scalar(books.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=10 AND koumoku1='20090310'"
                                    " AND koumoku2='申請日'"),
                 1);
        // 9,000,000 / 2 is far above the spouse limit, so the deduction is 860,000.
        QCOMPARE(cell(window->grid(SettlementWindow::Statement), 37, 3), QStringLiteral("860,000"));
        // The months action is enabled only while the cursor is on the months column of the
        // employee grid.
        QVERIFY(!window->action(QStringLiteral("months"))->isEnabled());
        press(Qt::Key_Tab);
        window->setCursor(SettlementWindow::Employees, 1, 3);
        QVERIFY(window->action(QStringLiteral("months"))->isEnabled());
        QString caption;
        auto entered = whenModal<OneFieldInputDialog>([&](OneFieldInputDialog* input) {
            caption = input->windowTitle();
            QCOMPARE(input->field()->text(), QStringLiteral("12"));
            input->field()->clear();
            typeText(QStringLiteral("3"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F3);
        QVERIFY(*entered);
        QCOMPARE(caption, QStringLiteral("専従者月数 - とびらの白色申告"));
        QCOMPARE(cell(window->grid(SettlementWindow::Employees), 1, 3), QStringLiteral("3"));
        // Three months earns no deduction, so all 9,000,000 becomes income.
        QCOMPARE(cell(window->grid(SettlementWindow::Statement), 37, 3), QStringLiteral("0"));
        QCOMPARE(cell(window->grid(SettlementWindow::Statement), 38, 3), QStringLiteral("9,000,000"));
        QVERIFY(window->action(QStringLiteral("store"))->isEnabled());
        QCOMPARE(books.storedMonths(), std::vector<int>{12}); // nothing written before 登録
        window->grid(SettlementWindow::Employees)->horizontalHeader()->resizeSection(0, 210);
        QVERIFY(waitFor([&] {
            const std::string widths = readGridWidths(gui.program.paths.gridSizeFile(), "kessansejyutu",
                                                      "namae,nenrei,zoku,tuki", 1);
            return widths.rfind("210,", 0) == 0;
        }));
        // With no answer queued, the discard question keeps the window open.
        press(Qt::Key_Escape);
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("破棄確認"));
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("編集中のデータを登録せずに終了しますか"));
        QVERIFY(window->isVisible());

        // The memo, then both stored together.
        backTo(window.get());
        window->memo()->setFocus();
        typeText(QStringLiteral("台風で休業"));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_F5);
        // One question names both changed parts, and its Yes stores them together.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("事業専従者と本年度における特殊事情が変更されましたが登録しますか"));
        QCOMPARE(books.storedMonths(), std::vector<int>{3});
        QCOMPARE(readSettlementRecord(books.db()).memo, std::string("台風で休業"));
        QVERIFY(!window->dirty());

        // The filing date is stored at once.
        auto dated = whenModal<OneFieldInputDialog>([](OneFieldInputDialog* input) {
            QCOMPARE(input->field()->text(), QStringLiteral("2009年 3月10日"));
            input->field()->clear();
            typeText(QStringLiteral("2009/3/15"));
            press(Qt::Key_Return);
        });
        // Triggered directly, because the action has no key press in this test.
        window->action(QStringLiteral("filingDate"))->trigger();
        QVERIFY(*dated);
        const QString era = q(formatDate(20090315, date_form::Era));
        // The change is stored at once and confirmed, without 登録, and the title follows it.
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("申請日を") + era + QStringLiteral("に変更しました。"));
        QCOMPARE(window->windowTitle(), QStringLiteral("決算　(申請日:") + era + ")");
        QCOMPARE(readSettlementRecord(books.db()).filingDate, 20090315);
        window->close();
        QVERIFY(!window->isVisible());

        // The print data of the front, from the shipped layout file.
        writeBytes(gui.home / "印刷画像" / "1" / "format.ini",
                   toCp932("[1]\r\n自=T=1\r\n至=T=2\r\n日付=T=3\r\n年=T=4\r\n[END]\r\n[2]\r\n収入=T=5\r\n[END]\r\n"));
        auto again = opened<SettlementWindow>(gui);
        const FormData front = again->formData(1);
        // Section 1's field names, joined by commas in file order.
        QCOMPARE(front.fieldList, std::string("自,至,日付,年"));
        // Each employee line carries name, age at year end (40 for a 1968 birth), relationship and
        // stored months, which are now 3.
        QVERIFY(front.text.find("A=山田花子,40,配偶者,3\r\n") != std::string::npos);
        QVERIFY(front.text.find("1=,9000000\r\n") != std::string::npos);
        // A section-2 field gets its value appended as D=, here the sales of 9,000,000.
        QCOMPARE(again->formData(2).text, std::string("収入=T=5,D=9000000\r\n"));
    }

    void aClosedYearShowsNoEditMenu() {
        GuiProgram gui(20090310);
        Books books(gui, {2008, 2009});
        gui.program.store.switchToYear(1);
        auto window = opened<SettlementWindow>(gui);
        // In a closed year the edit menu is hidden and the memo is read-only, so F5 and F3 raise
        // nothing.
        QVERIFY(!window->editMenu()->menuAction()->isVisible());
        QVERIFY(window->memo()->isReadOnly());
        press(Qt::Key_F5);
        press(Qt::Key_F3);
        QVERIFY(gui.prompter.shown().empty());
    }

    // ---- year update ----

    void yearUpdateOnTheSecondOfMarchCarriesTheBalances() {
        GuiProgram gui(20090302);
        Books books(gui);
        // The cash opening balance is set straight in KamokuTable, so the carried balance is
        // 100,000 + 50,000 − 30,000 = 120,000.
        gui.program.store.db().run("UPDATE KamokuTable SET KisyuKingaku1=100000 WHERE Kamokuid=?", {books.id("現金")});
        books.add(20080310, "現金", "売上", 50000);
        books.add(20080420, "消耗品費", "現金", 30000);
        // An entry dated after the year's end, which must be carried into the new year.
        books.add(20090115, "現金", "売上", 7000);
        writeStoredPassword(books.db(), "pbkdf2-sha256$1$c2FsdA$ZGlnZXN0");
        writeChartLink(books.db(), true);
        // The caches and the control row are reloaded so the store sees the password and chart
        // link written directly.
        gui.program.store.loadCaches();
        gui.program.store.readControlRow();
        gui.program.state.startupPassword = gui.program.store.control().storedPassword;
        writeBusinessRecord(books.db(), {"", "", "", "", {"山田太郎", "山田商店"}});

        auto window = opened<YearUpdateWindow>(gui);
        QCOMPARE(window->windowTitle(), QStringLiteral("年度更新 - とびらの白色申告"));
        QCOMPARE(window->memo()->toPlainText(),
                 QStringLiteral("年度更新\n現在の会計期間\n 2008年 1月 1日～2008年12月31日\n\n"
                                "※実行ボタンをクリックすると、下の期間に更新されます\n\n更新後の会計期間\n"
                                " 2009年 1月 1日～2009年12月31日\n"));
        QCOMPARE(spokenAfterDelay(gui.speech), window->memo()->toPlainText().toStdString() + " 更新の 確認");
        // The focus starts on the run button, so a bare Return starts the update.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->runButton()));
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_Return);
        // The window closes asynchronously after the update, so the test waits for that.
        QVERIFY(waitFor([&] { return !window->isVisible(); }));
        const auto& shown = gui.prompter.shown();
        QCOMPARE(shown.size(), size_t(2)); // no mid-period question in March
        QCOMPARE(shown[0].caption, QStringLiteral("実行確認"));
        QCOMPARE(shown[0].text, QStringLiteral("年度更新を実行しますか"));
        QCOMPARE(shown[1].text, QStringLiteral("年度更新が終わりました。\r\n更新後の会計期間 2009年 1月 1日～2009年12月31日"));
        QVERIFY(gui.program.state.yearListChanged);

        // The program works in 2009 now.
        YearStore& store = gui.program.store;
        QCOMPARE(store.period().yearName, std::string("2009"));
        QVERIFY(store.period().editable);
        QCOMPARE(store.accounts().openingBalance(1, books.id("現金")), std::int64_t(120000));
        // The sales balance is not carried; it starts from 0.
        QCOMPARE(store.accounts().openingBalance(9, books.id("売上")), std::int64_t(0));
        // Only the later entry moves to the new year, as the one PASSWORDCHK=0 row.
        QCOMPARE(scalar(store.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 1);
        QCOMPARE(scalar(store.db(), "SELECT Hizuke FROM SiwakeTable WHERE PASSWORDCHK=0"), 20090115);
        // The password and chart link are cleared in the new year, and so is the password held in
        // program state.
        QCOMPARE(store.control().storedPassword, std::string());
        QVERIFY(!store.control().chartLink);
        QCOMPARE(gui.program.state.startupPassword, std::string());
        QCOMPARE(gui.program.state.userName, std::string("山田太郎"));
        // Both years are listed after the update.
        QCOMPARE(listYears(store.dataRoot(), store.period()).size(), size_t(2));
    }

    void yearUpdateQuestionsAndRefusals() {
        {
            // 20 December: the mid-period question first; No leaves everything and the window.
            GuiProgram gui(20081220);
            Books books(gui);
            const auto before = snapshot(gui.program.paths.dataRoot());
            auto window = opened<YearUpdateWindow>(gui);
            // With no answer queued, the mid-period question ends the attempt and leaves the
            // window open.
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.shown().size(), size_t(1));
            QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("更新確認"));
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("期間途中ですが,年度更新してもいいですか"));
            QVERIFY(window->isVisible());
            // yearListChanged is set even though the answer left everything unchanged.
            QVERIFY(gui.program.state.yearListChanged);
            QCOMPARE(snapshot(gui.program.paths.dataRoot()), before);
            // Yes, then No to running: the window closes and nothing changed.
            gui.prompter.expect(Answer::Yes);
            gui.prompter.expect(Answer::No);
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("年度更新を実行しますか"));
            QVERIFY(!window->isVisible());
            QCOMPARE(snapshot(gui.program.paths.dataRoot()), before);
            QCOMPARE(gui.program.store.period().yearName, std::string("2008"));
        }
        {
            // A folder for the new year is there already.
            GuiProgram gui(20090302);
            Books books(gui);
            // An existing folder for the new year is refused before any question is asked, and the
            // year list is not flagged.
            fs::create_directories(gui.program.paths.dataRoot() / "2009");
            auto window = opened<YearUpdateWindow>(gui);
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.shown().size(), size_t(1));
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("年度更新のフォルダ(2009)がありますので更新が出来ません"));
            QVERIFY(window->isVisible());
            QVERIFY(!gui.program.state.yearListChanged);
        }
    }

    void aFailureHalfWayLeavesTheOldStateUntouched() {
        GuiProgram gui(20090302);
        Books books(gui);
        books.add(20080310, "現金", "売上", 50000);
        const fs::path root = gui.program.paths.dataRoot();
        const auto before = snapshot(root);
        auto window = opened<YearUpdateWindow>(gui);
        // The hook throws at the Check step, in the middle of the update, to prove that nothing is
        // written before the step is done.
        window->setStepHook([](YearUpdateStep step) {
            if (step == YearUpdateStep::Check) throw FileError("ディスクがいっぱいです");
        });
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_Return);
        const auto& last = gui.prompter.shown().back();
        QCOMPARE(last.caption, QStringLiteral("エラー"));
        QVERIFY(last.text.contains(QStringLiteral("元のまま")));
        QVERIFY(last.text.contains(QStringLiteral("ディスクがいっぱいです")));
        QVERIFY(window->isVisible());
        // The data root is byte for byte as before, and the program stays in the old year.
        QCOMPARE(snapshot(root), before);
        QCOMPARE(gui.program.store.period().yearName, std::string("2008"));
        std::vector<std::string> home;
        // Any leftover staging folder in the home folder would show up here by name.
        for (const auto& entry : fs::directory_iterator(gui.home.path())) home.push_back(entry.path().filename().string());
        QVERIFY2(std::find_if(home.begin(), home.end(), [](const std::string& name) {
                     return name.find("nendokousin") != std::string::npos;
                 }) == home.end(),
                 "no staging folder is left");
    }

    void theMainMenuOpensTheNewYearAndItsYearList() {
        GuiProgram gui(20090302);
        {
            Books books(gui);
            writeBusinessRecord(books.db(), {"", "", "", "", {"山田太郎", "山田商店"}});
        }
        // The windows are registered before the menu is built, so its buttons can open them.
        registerWindows(gui.program);
        MainMenuWindow menu(gui.program);
        QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
        menu.show();
        // The menu's startup runs after show(), so the test waits for its signal.
        QVERIFY(waitFor([&] { return !finished.isEmpty(); }));
        // The proprietor is the program's user from the start.
        QCOMPARE(gui.program.state.userName, std::string("山田太郎"));
        QCOMPARE(gui.program.state.tradeName, std::string("山田商店"));
        // With only one year, the year menu is hidden.
        QVERIFY(!menu.yearMenu()->menuAction()->isVisible());

        gui.prompter.expect(Answer::Yes);
        // whenModal calls are nested: the sub menu's callback arms the year update dialog, then
        // presses the second button.
        auto updated = whenModal<SubMenuWindow>([](SubMenuWindow* subMenu) {
            auto ran = whenModal<YearUpdateWindow>([](YearUpdateWindow*) { press(Qt::Key_Return); });
            subMenu->buttons()[1]->setFocus();
            press(Qt::Key_Return);
            QVERIFY(*ran);
            subMenu->close();
        });
        // The menu button named B3 opens the closing sub menu.
        QPushButton* closing = menu.findChild<QPushButton*>(QStringLiteral("B3"));
        closing->setFocus();
        press(Qt::Key_Return);
        QVERIFY(*updated);
        QVERIFY(menu.yearMenu()->menuAction()->isVisible());
        // After the update the year menu lists both years, with the new one checked.
        QCOMPARE(menu.yearMenu()->actions().size(), 2);
        QVERIFY(menu.yearMenu()->actions()[1]->isChecked());
        QCOMPARE(gui.program.store.period().yearName, std::string("2009"));

        // A change of year reads that year's proprietor.
        writeBusinessRecord(gui.program.store.db(), {"", "", "", "", {"山田次郎", "次郎商店"}});
        // The menu is activated first, so the triggered actions work on the active window.
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        menu.yearMenu()->actions()[0]->trigger();
        QCOMPARE(gui.program.store.period().yearName, std::string("2008"));
        QCOMPARE(gui.program.state.userName, std::string("山田太郎"));
        menu.yearMenu()->actions()[1]->trigger();
        QCOMPARE(gui.program.state.tradeName, std::string("次郎商店"));
        menu.close();
    }
};

namespace {
// Registers the test class under its name, so the GUI test runner can find it.
const RegisterGuiTest<ClosingTest> registered("ClosingTest");
} // namespace

} // namespace tobira::testing

#include "closing_test.moc"
