/*
 * GUI tests for the aggregation list window, which totals one class's items by period, and the
 * income statement window. Each test opens the 2008 year through Books and writes entries, then
 * opens a window through Opened. For the aggregation list, AggregationList first stores the class
 * number and title in program state. The tests then press keys and compare window titles, spoken
 * text, grid cells, menu check states, print data and stored column widths. Each window reads the
 * store when it is built, so entries and settings are written before the window is constructed.
 */
#include "foundation/settings.h"
#include "gui_tests.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement_window.h"
#include "shell/sub_menu_window.h"
#include "shell/window_registry.h"
#include "store/control_row.h"
#include "support/gui_support.h"

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tobira::testing {

namespace {

// Looks an item up by name across classes 1 to kClassCount in order and returns the first match's
// id. It returns 0 when no item has that name, so a misspelled name in a test quietly becomes id
// 0.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

// A year with its caches open, and a shortcut for writing entries.
struct Books {
    // Every test that makes a Books gets year 2008 opened before any entry is written or any
    // window is built.
    explicit Books(GuiProgram& gui) : gui(gui) { openYears(gui.program, {2008}); }
    int id(std::string_view name) { return itemId(gui.program, name); }
    // Both item names go through itemId, so each entry refers to the ids of the items loaded for
    // the open year.
    void add(int date, std::string_view debit, std::string_view credit, std::int64_t amount) {
        insertEntry(gui.program.store.db(), {0, date, id(debit), id(credit), amount, ""}, 20080101);
    }
    // Writes the chart-link flag and then re-reads the control row, so that store.control() and
    // the windows built afterwards see the new value.
    void chartLink(bool on) {
        writeChartLink(gui.program.store.db(), on);
        gui.program.store.readControlRow();
    }
    GuiProgram& gui;
};

// The window is built and shown inside the constructor, so the store must already hold the test's
// entries. Focus moves to the grid before announcements settle, so key presses in the tests reach
// the grid.
template <typename Window> struct Opened {
    explicit Opened(GuiProgram& gui) : gui(gui) {
        window = std::make_unique<Window>(gui.program);
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        window->grid()->setFocus();
        settleAnnouncements();
    }
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    // What the grid shows at a grid row (1 = the first data row) and column.
    QString shown(int row, int column) const {
        // Grid rows are 1-based here and model rows are 0-based, so shown(1, c) reads model row 0.
        // Columns pass through unchanged, and column 0 is the label column.
        return window->grid()->model()->index(row - 1, column).data().toString();
    }
    GuiProgram& gui;
    std::unique_ptr<Window> window;
};

// prepare runs as the argument to the base constructor, so the class number and title are in
// program state before the window is constructed and reads them.
struct AggregationList : Opened<AggregationListWindow> {
    AggregationList(GuiProgram& gui, int classNumber, std::string title)
        : Opened(prepare(gui, classNumber, std::move(title))) {}
    static GuiProgram& prepare(GuiProgram& gui, int classNumber, std::string title) {
        gui.program.state.selectionNumber = classNumber;
        gui.program.state.transferText = std::move(title);
        return gui;
    }
    // The search starts at column 1 to skip the label column. It returns -1 when no header
    // matches, which the chart-link test relies on to show that a column is absent.
    int column(std::string_view name) const {
        const AggregationTable& table = window->table();
        for (int c = 1; c < table.columnCount(); ++c)
            if (table.header(c) == name) return c;
        return -1;
    }
    // Steps to a period with Page Down from where the list stands.
    void pageTo(int period) {
        while (window->period() < period) press(Qt::Key_PageDown);
        while (window->period() > period) press(Qt::Key_PageUp);
    }
};

using Statement = Opened<IncomeStatementWindow>;

} // namespace

// Each slot builds its own GuiProgram and Books, so no test sees another's entries, settings or
// width file.
class ReportsTest : public QObject {
    Q_OBJECT
private slots:
    void aggregationOpensOnTheYearAndReadsTheCaptionAndTheFirstRow() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "給料賃金", "現金", 200000);
        books.add(20080320, "雑費", "現金", 1500);
        AggregationList list(gui, 13, "経費・集計");
        AggregationListWindow& window = *list.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("経費・集計 年間 2008年 1月～2008年12月 - とびらの白色申告"));
        // Only the January row has amounts in the opening row, so the first row is read with its
        // one nonzero item and the row total. The caption comes first.
        QCOMPARE(list.spoken(), std::string("経費・集計 年間 2008年 1月～2008年12月 1月 給料賃金 200,000 合計 200,000 "));
        // A screen reader hears the grid by its title and each cell as the program reads it.
        QCOMPARE(QAccessible::queryAccessibleInterface(window.grid())->text(QAccessible::Name),
                 QStringLiteral("経費・集計"));
        QCOMPARE(window.grid()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("1月 給料賃金 200,000 合計 200,000 "));
        // Period actions are numbered from nengetu1 for the whole year. Entries 2 to 13 are
        // January to December 2008, and 14 and 15 are January and February 2009, which gives 15
        // entries in all.
        QVERIFY(window.action(QStringLiteral("nengetu1"))->isChecked());
        QCOMPARE(window.periodMenu()->actions().size(), 15);
        QCOMPARE(window.action(QStringLiteral("nengetu15"))->text(), QStringLiteral("2009年 2月"));
        QVERIFY(window.action(QStringLiteral("print"))->isEnabled());
        QVERIFY(window.printable());
        QCOMPARE(window.printKind(), std::string("種別集計年間"));
        QCOMPARE(window.printText(), std::string("経費・集計,2008年 1月～2008年12月"));
        // In the year view, rows 1 to 12 are the months and row 13 is the totals row. Its total is
        // 200,000 + 1,500 = 201,500.
        QCOMPARE(list.shown(13, 0), QStringLiteral("月合計"));
        // The last model column is the row-total column. Its index is one less than columnCount.
        const int total = window.table().columnCount() - 1;
        QCOMPARE(window.grid()->model()->headerData(total, Qt::Horizontal).toString(), QStringLiteral("合計"));
        QCOMPARE(list.shown(13, total), QStringLiteral("201,500"));

        // Edges, the label column and the last column.
        press(Qt::Key_Up);
        // Up on the first row does not move the cursor. It reads the top-edge word followed by the
        // current row again.
        QCOMPARE(list.spoken(), std::string("ｳｴﾊｼ 1月 給料賃金 200,000 合計 200,000 "));
        press(Qt::Key_Left);
        QCOMPARE(list.spoken(), std::string("ﾋﾀﾞﾘﾊｼ 1月"));
        press(Qt::Key_Right);
        QCOMPARE(list.spoken(), std::string("給料賃金 200,000"));
        // Starting from column 1, total - 1 presses reach the total column, and the one extra
        // press hits the right edge. That is why the edge word comes before the last cell.
        for (int i = 0; i < total; ++i) press(Qt::Key_Right);
        QCOMPARE(list.spoken(), std::string("ﾐｷﾞﾊｼ 合計 200,000"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(list.spoken(), std::string("3月 合計 1,500 "));
        // From row 3, ten presses reach the totals row 13. The eleventh press hits the bottom edge
        // and reads the edge word.
        for (int i = 0; i < 11; ++i) press(Qt::Key_Down);
        QCOMPARE(list.spoken(), std::string("ｼﾀﾊｼ 月合計 合計 201,500 "));
        QCOMPARE(window.currentRow(), 13);

        // F1: help, then the current row again.
        bool helped = false;
        // The Help window factory is replaced with a recorder, so F1 only proves that the help
        // window was requested. The help file is written first in the home folder.
        gui.program.windows[WindowId::Help] = [&](QWidget*) { helped = true; };
        writeBytes(gui.home / "sinkokuhelp_w.txt", "help");
        press(Qt::Key_F1);
        QVERIFY(helped);
        // After help returns, the current row is read again without any edge word.
        QCOMPARE(list.spoken(), std::string("月合計 合計 201,500 "));
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // The rent item is both debited and later credited within the same class, so the transfer
    // shows as a minus in one column and a plus in another.
    void transferBetweenTwoItemsOfOneClassAndARefund() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080305, "地代家賃", "現金", 50000);
        books.add(20080320, "消耗品費", "地代家賃", 700);
        AggregationList list(gui, 13, "経費・集計");
        // Period 4 is March 2008 in the numbering described above.
        list.pageTo(4);
        AggregationListWindow& window = *list.window;
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("経費・集計 2008年 3月度 2008年 3月 1日～2008年 3月31日 - とびらの白色申告"));
        QVERIFY(window.action(QStringLiteral("nengetu4"))->isChecked());
        const int rent = list.column("地代家賃"), supplies = list.column("消耗品費");
        const int total = window.table().columnCount() - 1;
        QCOMPARE(list.shown(20, 0), QStringLiteral("20日"));
        // 700 moved from rent to supplies shows as -700 and 700. The two cancel within the class,
        // so the day's total cell at row 20 is empty.
        QCOMPARE(list.shown(20, rent), QStringLiteral("-700"));
        QCOMPARE(list.shown(20, supplies), QStringLiteral("700"));
        QCOMPARE(list.shown(20, total), QString());
        // March has 31 day rows, so the day-totals row is row 32. Its total is 50,000 - 700 + 700
        // = 50,000.
        QCOMPARE(list.shown(32, 0), QStringLiteral("日合計"));
        QCOMPARE(list.shown(32, total), QStringLiteral("50,000"));
        // Down from row 19 lands on day 20, and only the nonzero cells of that day are read.
        window.setCursor(19, 0);
        press(Qt::Key_Down);
        QCOMPARE(list.spoken(), std::string("20日 地代家賃 -700 消耗品費 700 "));

        // Sales debited (a refund) on the credit-side sales item show with a leading minus.
        books.add(20080408, "売上", "現金", 500);
        // A new list built after the April entry shows the year view, where row 4 is April.
        AggregationList income(gui, 9, "収入・集計");
        QCOMPARE(income.shown(4, income.column("売上")), QStringLiteral("-500"));
    }

    // Day rows follow the real month length, and paging stops at period 15.
    void leapFebruaryAndTheTwoMonthsOfTheNextYear() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080229, "現金", "売上", 100);
        books.add(20090131, "現金", "売上", 200);
        books.add(20090228, "現金", "売上", 300);
        AggregationList list(gui, 9, "収入・集計");
        list.pageTo(3);
        // Period 3 is February 2008, a leap February, so it has 29 day rows and its day-totals row
        // is row 30.
        QCOMPARE(list.window->table().periodRows(), 29);
        QCOMPARE(list.shown(29, 1), QStringLiteral("100"));
        QCOMPARE(list.shown(30, 0), QStringLiteral("日合計"));
        list.pageTo(14);
        QCOMPARE(list.window->windowTitle(),
                 QStringLiteral("収入・集計 2009年 1月度 2009年 1月 1日～2009年 1月31日 - とびらの白色申告"));
        QCOMPARE(list.shown(31, 1), QStringLiteral("200"));
        press(Qt::Key_PageDown);
        // PageDown from period 14 (January 2009) moves to 15 (February 2009), which has 28 day
        // rows.
        QCOMPARE(list.window->period(), 15);
        QCOMPARE(list.window->table().periodRows(), 28);
        QCOMPARE(list.shown(28, 1), QStringLiteral("300"));
        QVERIFY(list.window->action(QStringLiteral("nengetu15"))->isChecked());
        // Not beyond the last period: the list stays and says where it stands.
        list.window->setCursor(1, 0);
        // The prompter is cleared so that the empty check below covers only the PageDown at the
        // last period.
        gui.prompter.clear();
        press(Qt::Key_PageDown);
        QCOMPARE(list.window->period(), 15);
        // At the last period, PageDown neither moves nor shows a message. It reads the caption
        // again together with the current row, which is day 1.
        QCOMPARE(list.spoken(), std::string("収入・集計 2009年 2月度 2009年 2月 1日～2009年 2月28日 1日 "));
        QVERIFY(gui.prompter.shown().empty());
    }

    // Only March has an entry. Every other month opens with a message, but the period still
    // changes.
    void aMonthWithoutEntriesSaysSoAndShowsItsEmptyTable() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080305, "雑費", "現金", 100);
        AggregationList list(gui, 13, "経費・集計");
        // Opening on the year view, which has an entry, shows no message.
        QVERIFY2(gui.prompter.shown().empty(), "the year without a message");
        press(Qt::Key_PageDown);
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        QCOMPARE(gui.prompter.shown()[0].text, QStringLiteral("データがありませんでした"));
        QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("確認"));
        // Even with the message shown, the window moved to period 2 (January) and built its 31
        // empty day rows.
        QCOMPARE(list.window->period(), 2);
        QCOMPARE(list.window->table().periodRows(), 31);
        QCOMPARE(list.spoken(), std::string("経費・集計 2008年 1月度 2008年 1月 1日～2008年 1月31日 1日 "));
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        // January and February each show the message once. March has the entry and adds none.
        QCOMPARE(gui.prompter.shown().size(), size_t(2)); // February said it too, March has data
    }

    void aClassOfUnnamedItemsHasNoColumns() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "現金", "事業主借", 1000);
        // Blanking every item name of class 14 and reloading the caches leaves the class with no
        // named items to make columns from.
        gui.program.store.db().run("UPDATE KamokuTable SET KamokuName='' WHERE Kamokubun=14");
        gui.program.store.loadCaches();
        AggregationList list(gui, 14, "事業主借・集計");
        // Only the label column remains. Printing is turned off and the no-data words replace the
        // row reading.
        QCOMPARE(list.window->grid()->model()->columnCount(), 1);
        QVERIFY(!list.window->printable());
        QVERIFY(!list.window->action(QStringLiteral("print"))->isEnabled());
        QCOMPARE(list.spoken(), std::string("事業主借・集計 年間 2008年 1月～2008年12月 データがありません"));
        press(Qt::Key_Down);
        QCOMPARE(list.spoken(), std::string("データがありません"));
    }

    // With the chart link off, the chart sales item gets no column and its amounts count nowhere.
    // With the link on, its balance shows in both windows.
    void theChartLinkDecidesOnTheChartSalesItemInBothWindows() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "現金", "治療費売上", 9000);
        books.add(20080106, "治療費売上", "売上", 400);
        books.add(20080107, "現金", "売上", 100);
        books.chartLink(false);
        {
            AggregationList list(gui, 9, "収入・集計");
            QCOMPARE(list.column("治療費売上"), -1);
            // With the link off, sales shows only the direct 100. The 400 moved from the chart
            // sales item is not added.
            QCOMPARE(list.shown(1, list.column("売上")), QStringLiteral("100"));
            Statement statement(gui);
            QCOMPARE(statement.shown(1, 3), QStringLiteral("100"));
        }
        books.chartLink(true);
        {
            AggregationList list(gui, 9, "収入・集計");
            // With the link on, the chart sales item holds 9,000 - 400 = 8,600 and sales holds 400
            // + 100 = 500. The statement's first line is their sum, 9,100.
            QCOMPARE(list.shown(1, list.column("治療費売上")), QStringLiteral("8,600"));
            QCOMPARE(list.shown(1, list.column("売上")), QStringLiteral("500"));
            Statement statement(gui);
            QCOMPARE(statement.shown(1, 3), QStringLiteral("9,100"));
        }
    }

    // All amount columns share one width. The label column keeps its own width, and the shared
    // width is written to the grid size file.
    void aResizedAmountColumnWidensThemAllAndIsKept() {
        GuiProgram gui;
        Books books(gui);
        AggregationList list(gui, 13, "経費・集計");
        QTableView* grid = list.window->grid();
        const int label = grid->columnWidth(0);
        // The opened amount columns are at least as wide as the item name measured here in the
        // grid's font.
        QVERIFY(grid->columnWidth(1) >= QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("減価償却費")));
        // Resizing one amount column, section 3, sets the width of every amount column from 1 up.
        grid->horizontalHeader()->resizeSection(3, 210);
        for (int c = 1; c < grid->model()->columnCount(); ++c) QCOMPARE(grid->columnWidth(c), 210);
        // Another period at once: the new width stays.
        press(Qt::Key_PageDown);
        for (int c = 1; c < grid->model()->columnCount(); ++c) QCOMPARE(grid->columnWidth(c), 210);
        // The width file is written after the resize, not right away, so the test polls until it
        // holds the label width and 210. The final 1 selects the entry for the zoom step, matching
        // the 6 used with setZoomStep(6) in the next test.
        QVERIFY(waitFor([&] {
            return readGridWidths(gui.program.paths.gridSizeFile(), "Syukei1", "hi,kingaku", 1) ==
                   std::to_string(label) + ",210";
        }));
        list.window->close();
        // A list for a different class opens with the same 210 width, so the stored width is
        // shared across classes.
        AggregationList again(gui, 9, "収入・集計");
        QCOMPARE(again.window->grid()->columnWidth(1), 210);
        QCOMPARE(again.window->columnWidths().size(), size_t(again.window->table().columnCount()));
    }

    // Stored widths of 40 are narrower than ten-digit amounts. The check shows that, at zoom step
    // 6, each amount column is widened until its text fits.
    void amountsFitTheirColumnsAtTheZoomStepEvenUnderNarrowStoredWidths() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "現金", "売上", 1234567890);
        books.add(20080106, "売上", "現金", 9876543210);
        // The zoom step is set before the widths are written, and both happen before any window
        // opens, so each window reads the stored widths at step 6.
        gui.program.state.setZoomStep(6);
        writeGridWidths(gui.program.paths.gridSizeFile(), "Syukei1", "hi,kingaku", "40,40", 6);
        writeGridWidths(gui.program.paths.gridSizeFile(), "syusikeisan", "bun,kamoku,kigou,kingaku",
                        "40,40,40,40", 6);
        auto fits = [](QTableView* grid, int row, int column) {
            const QString text = grid->model()->index(row - 1, column).data().toString();
            return QFontMetrics(grid->font()).horizontalAdvance(text) < grid->columnWidth(column);
        };
        AggregationList list(gui, 9, "収入・集計");
        const AggregationTable& table = list.window->table();
        // Each amount column is checked on every row down to the totals row, including the row
        // total.
        for (int c = 1; c < table.columnCount(); ++c)
            for (int row = 1; row <= table.totalsRow(); ++row) QVERIFY(fits(list.window->grid(), row, c));
        Statement statement(gui);
        for (int row = 1; row <= 36; ++row) QVERIFY(fits(statement.window->grid(), row, 3));
    }

    // A statement for the year. The two rent items are summed into one line, and column 0 holds
    // merged group cells.
    void statementOfTheYearWithItsLinesAndReadOuts() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080110, "現金", "売上", 50000);
        books.add(20080115, "地代家賃", "現金", 8000);
        books.add(20080116, "地代家賃2", "現金", 2000);
        Statement statement(gui);
        IncomeStatementWindow& window = *statement.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書　2008年 1月～2008年12月"));
        QCOMPARE(statement.spoken(), std::string("収支計算書　2008年 1月～2008年12月 科目 売上(収入)金額 記号 ① 金額 50,000"));
        // The year view is shown as cumulative, and the method menu is hidden for it.
        QVERIFY(window.action(QStringLiteral("ruikei"))->isChecked());
        QVERIFY(!window.methodMenu()->menuAction()->isVisible());
        QVERIFY(window.action(QStringLiteral("print"))->isEnabled());
        QCOMPARE(window.grid()->model()->rowCount(), 36);
        QCOMPARE(QAccessible::queryAccessibleInterface(window.grid())->text(QAccessible::Name),
                 QStringLiteral("収支計算書"));
        // Model row 14 is grid row 15. The expense line reads as its label, symbol and amount:
        // 8,000 + 2,000 = 10,000 from both rent items.
        QCOMPARE(window.grid()->model()->index(14, 1).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral(" 科目 地代家賃 記号 ⑮ 金額 10,000"));
        QCOMPARE(statement.shown(15, 1), QStringLiteral("地代家賃"));
        QCOMPARE(statement.shown(15, 2), QStringLiteral("⑮"));
        QCOMPARE(statement.shown(15, 3), QStringLiteral("10,000"));
        QCOMPARE(statement.shown(35, 3), QStringLiteral("10,000"));
        QCOMPARE(statement.shown(36, 0), QStringLiteral("収支合計"));
        // The balance on row 36 is sales 50,000 minus expenses 10,000, which is 40,000. Row 35
        // holds the expense total of 10,000.
        QCOMPARE(statement.shown(36, 3), QStringLiteral("40,000"));
        // Model row 9 (grid row 10, the difference line) spans columns 0 and 1. From model row 10,
        // column 0 spans the 25 expense rows.
        QCOMPARE(window.grid()->columnSpan(9, 0), 2);
        QCOMPARE(window.grid()->rowSpan(10, 0), 25);
        // printText begins with a comma here, because the year view puts nothing before it. The
        // single-month view puts its word there instead.
        QCOMPARE(window.printText(), std::string(",2008年 1月～2008年12月"));

        // Column 0 jumps from group to group, with the edge words at both ends.
        press(Qt::Key_Left);
        // Left moves into column 0, where the group cell is read.
        QCOMPARE(statement.spoken(), std::string("科目 収入金額"));
        press(Qt::Key_Up);
        QCOMPARE(statement.spoken(), std::string("ｳｴﾊｼ  科目 収入金額"));
        const std::pair<Qt::Key, std::string> jumps[] = {
            {Qt::Key_Down, " 科目 売上原価"},
            {Qt::Key_Down, " 科目 差引金額(④-⑨) 記号 ⑩ 金額 50,000"},
            {Qt::Key_Down, " 科目 経費"},
            {Qt::Key_Down, " 科目 収支合計 記号 ⑲ 金額 40,000"},
            {Qt::Key_Down, "ｼﾀﾊｼ  科目 収支合計 記号 ⑲ 金額 40,000"},
            {Qt::Key_Up, " 科目 経費"},
            {Qt::Key_Up, " 科目 差引金額(④-⑨) 記号 ⑩ 金額 50,000"},
        };
        // In column 0, Up and Down jump between groups instead of rows, and the edges add their
        // words.
        for (const auto& [key, text] : jumps) {
            press(key);
            QCOMPARE(statement.spoken(), text);
        }
        // The jumps end on the difference line, grid row 10.
        QCOMPARE(window.currentRow(), 10);
        // The label over columns 0–1 is left as one cell.
        press(Qt::Key_Right);
        QCOMPARE(statement.spoken(), std::string("記号 ⑩"));
        QCOMPARE(window.currentColumn(), 2);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(statement.spoken(), std::string("ﾐｷﾞﾊｼ 金額 50,000"));
        // Outside column 0 one line at a time.
        press(Qt::Key_Down);
        // Outside column 0, Down moves a single row. Row 11 has no amount, so it reads 0.
        QCOMPARE(statement.spoken(), std::string(" 金額 0"));
        QCOMPARE(window.currentRow(), 11);
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        // Two Lefts from column 3 reach column 1 and read the item's name.
        QCOMPARE(statement.spoken(), std::string("科目 給料賃金"));
    }

    // The entries are 1 in January, 10 in March, 100 in April and 1,000 in January 2009, so each
    // period sum can be told apart.
    void cumulativeAndSingleMonthForMarchAndForTheNextJanuary() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080110, "現金", "売上", 1);
        books.add(20080310, "現金", "売上", 10);
        books.add(20080401, "現金", "売上", 100);
        books.add(20090115, "現金", "売上", 1000);
        Statement statement(gui);
        IncomeStatementWindow& window = *statement.window;
        // Three PageDowns from period 1 reach period 4, March 2008. Once a month is chosen, the
        // method menu appears.
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        QCOMPARE(window.period(), 4);
        QVERIFY(window.methodMenu()->menuAction()->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書　累計 2008年 1月～2008年 3月"));
        // Cumulative January to March is 1 + 10 = 11.
        QCOMPARE(statement.shown(1, 3), QStringLiteral("11"));
        QCOMPARE(statement.spoken(), std::string("収支計算書　累計 2008年 1月～2008年 3月 科目 売上(収入)金額 記号 ① 金額 11"));

        window.action(QStringLiteral("tangetu"))->trigger();
        QCOMPARE(window.method(), SummaryMethod::SingleMonth);
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書　単月 2008年 3月度"));
        // The single month of March alone is 10.
        QCOMPARE(statement.shown(1, 3), QStringLiteral("10"));
        QCOMPARE(window.printText(), std::string("単月 ,2008年 3月度"));

        window.action(QStringLiteral("nengetu14"))->trigger();
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書　単月 2009年 1月度"));
        QCOMPARE(statement.shown(1, 3), QStringLiteral("1,000"));
        window.action(QStringLiteral("ruikei"))->trigger();
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書　累計 2008年 1月～2009年 1月"));
        // Cumulative through January 2009 is 1 + 10 + 100 + 1,000 = 1,111. The chosen period stays
        // checked when the method changes.
        QCOMPARE(statement.shown(1, 3), QStringLiteral("1,111"));
        QVERIFY(window.action(QStringLiteral("nengetu14"))->isChecked());

        window.action(QStringLiteral("nengetu1"))->trigger();
        QVERIFY(!window.methodMenu()->menuAction()->isVisible());
        // The year view totals only 2008: 1 + 10 + 100 = 111. The method menu hides again.
        QCOMPARE(statement.shown(1, 3), QStringLiteral("111"));
        // PageUp at period 1 stays at period 1 and reads the caption and first line again.
        press(Qt::Key_PageUp);
        QCOMPARE(window.period(), 1);
        QCOMPARE(statement.spoken(), std::string("収支計算書　2008年 1月～2008年12月 科目 売上(収入)金額 記号 ① 金額 111"));
    }

    // A purchase return lowers purchases. The inventory lines feed the cost of sales.
    void purchaseReturnsLowerPurchases() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "仕入", "現金", 5000);
        books.add(20080106, "現金", "仕入", 800);
        books.add(20080107, "期首商品棚卸高", "商品", 1000);
        books.add(20081231, "商品", "期末商品棚卸高", 300);
        Statement statement(gui);
        QCOMPARE(statement.shown(5, 3), QStringLiteral("1,000"));
        // Purchases are 5,000 - 800 = 4,200. Row 7 is opening stock plus purchases: 1,000 + 4,200
        // = 5,200.
        QCOMPARE(statement.shown(6, 3), QStringLiteral("4,200"));
        QCOMPARE(statement.shown(7, 3), QStringLiteral("5,200"));
        QCOMPARE(statement.shown(8, 3), QStringLiteral("300"));
        // Cost of sales is 5,200 minus closing stock 300, which is 4,900. With no sales, the
        // difference on row 10 is -4,900.
        QCOMPARE(statement.shown(9, 3), QStringLiteral("4,900"));
        QCOMPARE(statement.shown(10, 0), QStringLiteral("差引金額(④-⑨)"));
        QCOMPARE(statement.shown(10, 3), QStringLiteral("-4,900"));
    }

    // Unlike the aggregation list, the statement shows no message for an empty period.
    void aPeriodWithoutEntriesShowsZeroEverywhere() {
        GuiProgram gui;
        Books books(gui);
        books.add(20080105, "現金", "売上", 1000);
        Statement statement(gui);
        // Two PageDowns reach period 3, February 2008. In the single-month view it has no entries.
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        statement.window->action(QStringLiteral("tangetu"))->trigger();
        QCOMPARE(statement.window->windowTitle(), QStringLiteral("収支計算書　単月 2008年 2月度"));
        for (int row = 1; row <= 36; ++row) QCOMPARE(statement.shown(row, 3), QStringLiteral("0"));
        QVERIFY(gui.prompter.shown().empty());
    }

    // Widths for the statement are stored under their own key and column list. They are restored
    // when the window opens and saved again after a resize.
    void statementWidthsAreRestoredAndKept() {
        GuiProgram gui;
        Books books(gui);
        writeGridWidths(gui.program.paths.gridSizeFile(), "syusikeisan", "bun,kamoku,kigou,kingaku",
                        "90,250,50,140", 1);
        Statement statement(gui);
        QTableView* grid = statement.window->grid();
        QCOMPARE(statement.window->columnWidths(), (std::vector<int>{90, 250, 50, 140}));
        // The grid's width follows the sum of its columns plus a margin of at least 15 and under
        // 60.
        QVERIFY(grid->width() >= 90 + 250 + 50 + 140 + 15);
        QVERIFY(grid->width() < 90 + 250 + 50 + 140 + 60);
        grid->horizontalHeader()->resizeSection(1, 300);
        // The save happens after the resize, not right away, so the test polls the file.
        QVERIFY(waitFor([&] {
            return readGridWidths(gui.program.paths.gridSizeFile(), "syusikeisan", "bun,kamoku,kigou,kingaku", 1) ==
                   "90,300,50,140";
        }));
        QVERIFY(grid->width() >= 90 + 300 + 50 + 140 + 15);
    }

    // With the real window factories registered, the totals sub-menu opens both windows modally.
    // Each one is closed with Esc from inside whenModal.
    void theTotalsMenuOpensBothWindows() {
        GuiProgram gui;
        Books books(gui);
        registerWindows(gui.program);
        // Selection number 12 and the title are the state the sub-menu window reads when it is
        // built.
        gui.program.state.selectionNumber = 12;
        gui.program.state.transferText = "集計";
        SubMenuWindow menu(gui.program);
        menu.show();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QString listTitle, statementTitle;
        // The handler is registered before Return opens the modal list. It records the title and
        // then closes the list.
        whenModal<AggregationListWindow>([&](AggregationListWindow* list) {
            listTitle = list->windowTitle();
            press(Qt::Key_Escape);
        });
        // Button 2 opens the expense class's list, as the title checked below shows.
        menu.buttons()[2]->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(listTitle, QStringLiteral("経費・集計 年間 2008年 1月～2008年12月 - とびらの白色申告"));
        whenModal<IncomeStatementWindow>([&](IncomeStatementWindow* statement) {
            statementTitle = statement->windowTitle();
            press(Qt::Key_Escape);
        });
        // The offscreen platform has no window manager to give the menu the keys back.
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        // The last button opens the statement.
        menu.buttons().back()->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(statementTitle, QStringLiteral("収支計算書　2008年 1月～2008年12月"));
    }
};

namespace {
// Registers ReportsTest under its name with the GUI test runner.
const RegisterGuiTest<ReportsTest> registered("ReportsTest");
} // namespace

} // namespace tobira::testing

#include "reports_test.moc"
