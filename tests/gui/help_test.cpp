/*
 * Drives the help viewer by keys in an offscreen application and checks three things: what it
 * speaks, where the contents list's cursor stands, and what the reading pane shows. Each test
 * builds a GuiProgram fixture, writes a help file into its home folder with writeHelp, and opens
 * the viewer through OpenHelp. OpenHelp captures the opening sentence before any key is pressed.
 * The sample kHelpText has three majors with uneven minors, so moves across a merged major cell
 * and past a major without rows can be traced. Later tests reach the viewer from the cash book and
 * the main menu, and parse the manual kept in the source tree.
 */
#include "cashbook/cash_book_window.h"
#include "foundation/text.h"
#include "gui_tests.h"
#include "help/help_window.h"
#include "shell/main_menu_window.h"
#include "shell/window_registry.h"
#include "support/gui_support.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>

namespace tobira::testing {

namespace {

// Majors A (two minors), B (none: no row), C (one minor).
constexpr const char* kHelpText =
    "とびらの白色申告 ヘルプ\r\n"
    "■A\r\n"
    "Aの文\r\n"
    "◆a1\r\n"
    "a1の一行目\r\n"
    "a1の二行目\r\n"
    "◆a2\r\n"
    "a2の文\r\n"
    "■B\r\n"
    "Bの文\r\n"
    "■C\r\n"
    "◆c1\r\n"
    "c1の文\r\n";

// Converts the UTF-8 text to CP932 bytes and writes them under the fixture's home folder as
// sinkokuhelp_w.txt, the name the missing-file message also quotes.
void writeHelp(GuiProgram& gui, std::string_view text) {
    writeBytes(gui.home / "sinkokuhelp_w.txt", toCp932(text));
}

// A viewer shown and active, its opening sentence spoken.
struct OpenHelp {
    // The window is owned here and destroyed with the helper at the end of each test.
    explicit OpenHelp(GuiProgram& gui) : gui(gui), window(std::make_unique<HelpWindow>(gui.program)) {
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        // Captured in the constructor so every test can compare the opening sentence before
        // pressing its first key.
        opening = spokenAfterDelay(gui.speech);
    }
    // Each call waits for and returns the next sentence, so calls must follow the key presses in
    // order.
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    GuiProgram& gui;
    std::unique_ptr<HelpWindow> window;
    std::string opening;
};

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheFirstMajorSection() {
        GuiProgram gui;
        writeHelp(gui, kHelpText);
        OpenHelp help(gui);
        HelpWindow& window = *help.window;
        // The opening is the window title, a space, then the focused cell: major A's merged cell
        // in row 0, column 0.
        QCOMPARE(help.opening, std::string("ヘルプ 大目次　A"));
        QCOMPARE(window.windowTitle(), QStringLiteral("ヘルプ"));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        // Three rows: A's two minors share one major cell spanning rows 0 and 1, C's one minor
        // adds row 2, and B has no minors and so no row.
        QCOMPARE(window.contentsList()->model()->rowCount(), 3);
        QCOMPARE(window.contentsList()->rowSpan(0, 0), 2);
        // Row 2 is C, not B, which confirms that a major without minors is skipped.
        QCOMPARE(window.contentsList()->model()->index(2, 0).data().toString(), QStringLiteral("C"));
        // The pane shows the major's own text only, with no heading lines and no trailing line
        // break.
        QCOMPARE(window.readingPane()->toPlainText(), QStringLiteral("Aの文"));
        QVERIFY(window.readingPane()->isReadOnly());
        QVERIFY(window.contentsList()->hasFocus());
        QCOMPARE(window.contentsList()->accessibleName(), QStringLiteral("ヘルプの目次"));
        // Column 1 holds the minors; row 1 is a2, whose accessible text carries the minor label.
        QCOMPARE(window.contentsList()->model()->index(1, 1).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("小目次 a2"));
    }

    void aLargeZoomKeepsBothColumnsAndTheTextInSight() {
        GuiProgram gui;
        // A large zoom step makes the fonts big enough that the long titles below cannot fit on
        // one line in a 1000 pixel window.
        gui.program.state.setZoomStep(6);
        writeHelp(gui, "題\r\n■とても長い大目次の名前です\r\n◆とても長い小目次の題名がここにあります\r\n文\r\n");
        OpenHelp help(gui);
        help.window->showNormal();
        help.window->resize(1000, 700);
        // The short wait lets the resize and the column layout settle before sizes are read.
        QTest::qWait(50);
        const QTableView* list = help.window->contentsList();
        QVERIFY(list->columnWidth(0) + list->columnWidth(1) <= list->viewport()->width());
        QVERIFY(help.window->readingPane()->width() > list->width());
        // A single line is about one font height; a row taller than one and a half heights (for a
        // height of 20, more than 30) means the title wrapped onto a second line.
        QVERIFY2(list->rowHeight(0) > QFontMetrics(list->font()).height() * 3 / 2, "a long title wraps");
    }

    void contentsMovesReadMergedMajorNamesOnce() {
        GuiProgram gui;
        writeHelp(gui, kHelpText);
        OpenHelp help(gui);
        HelpWindow& window = *help.window;
        struct Step {
            Qt::Key key;
            const char* said;
            int row, column;
            const char* pane;
        };
        // Each step gives the key, the sentence expected, the cursor's row and column after it,
        // and the pane text. Up on row 0 cannot move, so the sentence gains a prefix before the
        // cell. Down from A's merged cell goes straight to row 2, since rows 0 and 1 are one cell.
        // C has no text before its first minor, so its pane is empty. Moving up from c1 to a2
        // changes the major, so the major's name is read with the minor. Moving on to a1 stays
        // within A and reads only the minor.
        const Step steps[] = {
            {Qt::Key_Up, "ｳｴﾊｼ 大目次　A", 0, 0, "Aの文"},
            {Qt::Key_Down, "大目次　C", 2, 0, ""},
            {Qt::Key_Down, "ｼﾀﾊｼ 大目次　C", 2, 0, ""},
            {Qt::Key_Right, "小目次 c1", 2, 1, "c1の文"},
            {Qt::Key_Right, "ﾐｷﾞﾊｼ 小目次 c1", 2, 1, "c1の文"},
            {Qt::Key_Up, "大目次　A a2", 1, 1, "a2の文"},
            {Qt::Key_Up, "a1", 0, 1, "a1の一行目\na1の二行目"},
            {Qt::Key_Up, "ｳｴﾊｼ 小目次　a1", 0, 1, "a1の一行目\na1の二行目"},
            {Qt::Key_Left, "大目次 A", 0, 0, "Aの文"},
            {Qt::Key_Left, "ﾋﾀﾞﾘﾊｼ 大目次 A", 0, 0, "Aの文"},
        };
        // The steps run in order from the opening position, so each one depends on where the step
        // before it left the cursor.
        for (const Step& step : steps) {
            press(step.key);
            const QString where = QStringLiteral("after %1").arg(QString::fromUtf8(step.said));
            // On failure the message shows both the step and what was actually heard.
            QVERIFY2(help.spoken() == step.said, qPrintable(where + " heard " + QString::fromStdString(gui.speech.lastSpoken())));
            QVERIFY2(window.currentRow() == step.row && window.currentColumn() == step.column, qPrintable(where));
            QCOMPARE(window.readingPane()->toPlainText(), QString::fromUtf8(step.pane));
        }
        // Keys that would move the list silently do nothing.
        for (Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_C}) {
            // The cursor is at row 0 after the last step, so any move by these keys would show up
            // as a changed row.
            press(key);
            QCOMPARE(window.currentRow(), 0);
        }
    }

    void enterReadsTheTextEscGoesBackAndCloses() {
        GuiProgram gui;
        writeHelp(gui, kHelpText);
        OpenHelp help(gui);
        HelpWindow& window = *help.window;
        // Right moves to a1 so the pane holds a two-line text for the line-by-line check.
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        QVERIFY(window.readingPane()->hasFocus());
        // Return moves focus into the pane and reads its whole text at once.
        QCOMPARE(help.spoken(), std::string("a1の一行目\na1の二行目"));
        // Line by line: Down reads the next line from its start.
        gui.speech.clear();
        press(Qt::Key_Down);
        QCOMPARE(gui.speech.said(), std::vector<std::string>({"行頭 a1の二行目"}));
        // A selection is cleared first; cut and paste say nothing in a text that cannot change.
        press(Qt::Key_Right, Qt::ShiftModifier);
        // A one-character selection is made and then a cut is attempted; the pane is read-only, so
        // the text must stay unchanged.
        press(Qt::Key_X, Qt::ControlModifier);
        QVERIFY(help.spoken() != "切り取り");
        // The first Escape only clears the selection, keeping focus in the pane.
        press(Qt::Key_Escape);
        QCOMPARE(help.spoken(), std::string("範囲　クリア "));
        QVERIFY(window.readingPane()->hasFocus());
        QCOMPARE(window.readingPane()->toPlainText(), QStringLiteral("a1の一行目\na1の二行目"));
        // The second Escape returns to the list and reads the current minor again.
        press(Qt::Key_Escape);
        QVERIFY(window.contentsList()->hasFocus());
        QCOMPARE(help.spoken(), std::string("小目次　a1"));
        QVERIFY(window.isVisible());
        // The third Escape, from the list, closes the viewer.
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void aHeldEnterDoesNotCutTheReadingOff() {
        // Without a screen reader and without the second channel: the key's release comes after
        // the section is being read and must not stop it.
        GuiProgram gui;
        // Turns off the second speech channel so the reading goes through the one channel a stop
        // could cut.
        gui.speech.setChannelUsable(false);
        writeHelp(gui, kHelpText);
        OpenHelp help(gui);
        // Press without release, as a held key would; the wait lets the section start being read.
        QTest::keyPress(keyTarget(), Qt::Key_Return);
        QTest::qWait(150);
        QCOMPARE(gui.speech.lastSpoken(), std::string("Aの文"));
        gui.speech.clear();
        // The release arrives after the reading has begun; no event at all, not even a stop, may
        // follow it.
        QTest::keyRelease(keyTarget(), Qt::Key_Return);
        settleAnnouncements();
        QCOMPARE(gui.speech.events(), std::vector<SpeechEvent>{});
        // Reading line by line still cuts off the line before.
        press(Qt::Key_Down);
        QVERIFY(!gui.speech.events().empty());
        QCOMPARE(gui.speech.events().front().kind, SpeechEvent::Stop);
    }

    void f1InsideTheViewerSaysWhereTheUserIs() {
        GuiProgram gui;
        writeHelp(gui, kHelpText);
        // Registers the program's windows so F1 has a help action to reach from inside the viewer.
        registerWindows(gui.program);
        OpenHelp help(gui);
        press(Qt::Key_Down);
        // F1 in the list repeats the current cell instead of opening anything.
        press(Qt::Key_F1);
        QCOMPARE(help.spoken(), std::string("大目次　C"));
        // In the pane F1 still names the list position, major C, not the pane's text.
        press(Qt::Key_Return);
        press(Qt::Key_F1);
        QCOMPARE(help.spoken(), std::string("大目次　C"));
        // Still the one viewer: no second one opened over it.
        QCOMPARE(QApplication::activeModalWidget(), help.window.get());
        QVERIFY(gui.prompter.shown().empty());
    }

    void withAScreenReaderTheListIsLeftToIt() {
        GuiProgram gui;
        // With a screen reader reported active, the viewer leaves speaking the focused cell to the
        // reader where it can.
        gui.voice.setScreenReaderActive(true);
        writeHelp(gui, kHelpText);
        OpenHelp help(gui);
        // The opening sentence is the same as without a reader.
        QCOMPARE(help.opening, std::string("ヘルプ 大目次　A"));
        press(Qt::Key_Return);
        QCOMPARE(help.spoken(), std::string("Aの文"));
        gui.speech.clear();
        press(Qt::Key_Escape);
        QVERIFY(help.window->contentsList()->hasFocus());
        settleAnnouncements();
        // After Escape back to the list, nothing is spoken by the program for the focused cell.
        QVERIFY2(gui.speech.spoken().empty(), "the reader says the focused cell itself");
        // A move in the list is still spoken, as the expected sentence shows.
        press(Qt::Key_Down);
        QCOMPARE(help.spoken(), std::string("大目次　C"));
    }

    void helpWithoutContentsStillOpensAndCloses() {
        // An empty file, a file whose only major has no minor, and a file of one major and one
        // minor all have to give an empty contents list.
        const char* texts[] = {"", "ヘルプ\r\n■見出しだけ\r\n文\r\n", "■はじめに\r\n◆起動\r\n"};
        for (const char* text : texts) {
            GuiProgram gui;
            writeHelp(gui, text);
            OpenHelp help(gui);
            QCOMPARE(help.opening, std::string("ヘルプ 目次がありません"));
            QCOMPARE(help.window->contentsList()->model()->rowCount(), 0);
            QVERIFY(help.window->readingPane()->toPlainText().isEmpty());
            press(Qt::Key_Down);
            // With no rows, a move reads the same empty-contents sentence as the opening.
            QCOMPARE(help.spoken(), std::string("目次がありません"));
            // Return still moves into the empty pane, so the two Escapes that follow are needed:
            // one back to the list and one to close.
            press(Qt::Key_Return);
            QVERIFY(help.window->readingPane()->hasFocus());
            press(Qt::Key_Escape);
            press(Qt::Key_Escape);
            QVERIFY(!help.window->isVisible());
        }
    }

    void f1InTheCashBookOpensTheViewerAndReadsTheRowAfterwards() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        writeHelp(gui, kHelpText);
        // Chooses the ledger class the cash book opens with.
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        settleAnnouncements();
        std::string heard;
        // The callback runs once the viewer is shown modally over the book. It records the
        // viewer's opening, checks that the book is its parent, and closes it with Escape so that
        // F1 below can return.
        whenModal<HelpWindow>([&](HelpWindow* help) {
            heard = spokenAfterDelay(gui.speech);
            QCOMPARE(help->parentWidget(), &book);
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F1);
        QCOMPARE(heard, std::string("ヘルプ 大目次　A"));
        // After the viewer closes, the book reads its current row again.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string(" 繰越金額 0 現金"));
        QVERIFY(gui.prompter.shown().empty());
    }

    void missingHelpFileIsReported() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        // Points the program folder at a place under home that was never created, and no help file
        // is written, so F1 finds no file.
        gui.program.paths.executableFolder = gui.home / "program";
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        book.grid()->setFocus();
        press(Qt::Key_F1);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("ヘルプファイル(sinkokuhelp_w)がありません"));
        // The message is shown with this caption and the book stays open behind it.
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("確認"));
        QVERIFY(book.isVisible());
    }

    void mainMenuEntryOpensTheViewer() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        writeHelp(gui, kHelpText);
        MainMenuWindow menu(gui.program);
        QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
        menu.show();
        // The menu is searched only after startup has finished, waiting for the startupFinished
        // signal.
        QVERIFY(waitFor([&] { return !finished.isEmpty(); }));
        QAction* entry = nullptr;
        for (QAction* action : menu.menuBar()->findChildren<QAction*>())
            if (action->text() == QStringLiteral("ヘルプを開く(&H)      F1")) entry = action;
        QVERIFY(entry != nullptr);
        // The viewer is closed as soon as it appears; the value returned is checked after the
        // trigger to prove that it did appear.
        auto opened = whenModal<HelpWindow>([](HelpWindow* help) { help->close(); });
        entry->trigger();
        QVERIFY(*opened);
    }

    void shippedManualParsesIntoSections() {
        // The manual beside the program, as the viewer reads it.
        const HelpContents manual = readHelpFile(sourceFolder() / "data" / "sinkokuhelp_w.txt");
        QVERIFY(!manual.hadInvalidBytes);
        QVERIFY(manual.minors.size() > 10);
        QCOMPARE(manual.majors.front().name, std::string("はじめに"));
        QCOMPARE(manual.majors.back().name, std::string("これから使えるようになる機能"));
        const std::string raw = readBytes(sourceFolder() / "data" / "sinkokuhelp_w.txt");
        // Each LF must follow a CR; the check i > 0 keeps raw[i - 1] inside the string when the
        // file starts with a line break.
        for (size_t i = raw.find('\n'); i != std::string::npos; i = raw.find('\n', i + 1))
            QVERIFY2(i > 0 && raw[i - 1] == '\r', "every line ends with CR LF");
    }
};

// Constructed during static initialisation, adding HelpTest under its name to the shared registry.
static RegisterGuiTest<HelpTest> registerHelpTest("HelpTest");

} // namespace tobira::testing

#include "help_test.moc"
