/*
 * Drives the one-field input dialog and the word list window by key presses, checking what they
 * speak, what they leave in the program state and what the word list keeps in the form settings.
 * Each input dialog test fills modeText, transferText and either dialogResult or addFlag in
 * gui.program.state before constructing the dialog; on Enter or Escape the dialog writes its
 * answer back into transferText and dialogResult. The word list reads tango.txt from the home
 * folder, reports a missing or empty file through the prompter, restores its last geometry, and
 * clears transferText on Escape.
 */
#include "cashbook/one_field_input_dialog.h"
#include "cashbook/word_list_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "support/gui_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace tobira::testing {

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    // The title and the spoken label come from modeText, and the field opens holding transferText.
    // Typing "-5a0b00" leaves "-5000", so letters are dropped and digits and the minus sign are
    // kept.
    void openingBalanceTakesDigitsAndMinusOnly() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.state.modeText = "期首金額";
        gui.program.state.transferText = "100";
        gui.program.state.dialogResult = false;
        OneFieldInputDialog input(gui.program);
        input.show();
        QVERIFY(QTest::qWaitForWindowActive(&input));
        QCOMPARE(input.windowTitle(), QStringLiteral("期首金額 - とびらの白色申告"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("期首金額の　文字入力 100"));
        input.field()->clear();
        type(QStringLiteral("-5a0b00"));
        QCOMPARE(input.field()->text(), QStringLiteral("-5000"));
        // Esc with a selection only clears it; Enter confirms the text.
        input.field()->selectAll();
        press(Qt::Key_Escape);
        QVERIFY(input.isVisible());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("範囲　クリア "));
        // Ctrl+A selects the whole text again, so Enter confirms "-5000" as a whole; the dialog
        // closes with dialogResult true and that text in transferText.
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("全て選択"));
        press(Qt::Key_Return);
        QVERIFY(!input.isVisible());
        QVERIFY(gui.program.state.dialogResult);
        QCOMPARE(gui.program.state.transferText, std::string("-5000"));
    }

    // With addFlag false the spoken label is prefixed with 訂正 before the mode text. The field is
    // capped at 16 characters, and an empty field is refused by a prompt while the dialog stays
    // open. Escape then closes it with dialogResult left false.
    void accountNameSaysAddOrCorrect() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        gui.program.state.modeText = "科目設定";
        gui.program.state.transferText = "通信費";
        gui.program.state.addFlag = false;
        OneFieldInputDialog input(gui.program);
        input.show();
        QVERIFY(QTest::qWaitForWindowActive(&input));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("訂正科目設定の　文字入力 通信費"));
        QCOMPARE(input.field()->maxLength(), 16);
        input.field()->clear();
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("空欄(何も入力していない状態)及び空白は登録できません"));
        QVERIFY(input.isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!input.isVisible());
        QVERIFY(!gui.program.state.dialogResult);
    }

    void wordListRemembersItsPlaceAndReportsMissingFiles() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        // No word file beside the program either.
        gui.program.paths.executableFolder = gui.home / "program";
        {
            WordListWindow words(gui.program);
            words.show();
            QVERIFY(QTest::qWaitForWindowActive(&words));
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("単語ファイルがありません"));
            QCOMPARE(words.list()->count(), 0);
            // setGeometry(x 50, y 30, width 300, height 200) followed by a short wait; once the
            // scope ends and the window is gone, the "select" entry reads left 50 and top 30.
            words.setGeometry(50, 30, 300, 200);
            QTest::qWait(20);
        }
        const WindowMemory memory = readWindowMemory(gui.program.paths.formIni(), "select", {});
        QCOMPARE(memory.top, 30);
        QCOMPARE(memory.left, 50);
        QCOMPARE(memory.width, 300);
        QCOMPARE(memory.height, 200);

        // An empty tango.txt in the home folder gives 単語データがありません instead of the missing-file
        // prompt, and the window comes back at the geometry remembered above.
        writeBytes(gui.home / "tango.txt", "");
        {
            WordListWindow words(gui.program);
            words.show();
            QVERIFY(QTest::qWaitForWindowActive(&words));
            QCOMPARE(gui.prompter.lastText(), QStringLiteral("単語データがありません"));
            QCOMPARE(words.geometry(), QRect(50, 30, 300, 200));
            // Enter on an empty list does not close the window.
            press(Qt::Key_Return);
            QVERIFY(words.isVisible());
        }
        // Three CP932 lines with CRLF endings give three entries; transferText starts as "old" so
        // that clearing it on Escape can be seen.
        writeBytes(gui.home / "tango.txt", toCp932("家賃\r\n電気代\r\nｶﾞｽ代\r\n"));
        gui.program.state.transferText = "old";
        WordListWindow words(gui.program);
        words.show();
        QVERIFY(QTest::qWaitForWindowActive(&words));
        QCOMPARE(words.windowTitle(), QStringLiteral("単語リスト - とびらの白色申告"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("単語リスト - とびらの白色申告の 選択"));
        QCOMPARE(words.list()->count(), 3);
        gui.speech.clear();
        press(Qt::Key_Down);
        // Down moves from the first entry, 家賃, to 電気代, and only that entry is said.
        QCOMPARE(gui.speech.said(), std::vector<std::string>({"電気代"}));
        press(Qt::Key_Escape);
        QCOMPARE(gui.program.state.transferText, std::string());
        QVERIFY(!words.isVisible());
    }

    void wordListOpensMaximisedWhenLeftSo() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        // A remembered entry whose last value is true makes the window open maximised.
        writeWindowMemory(gui.program.paths.formIni(), "select", {10, 10, 200, 200, true});
        WordListWindow words(gui.program);
        words.show();
        QVERIFY(QTest::qWaitForWindowActive(&words));
        QVERIFY(words.isMaximized());
    }
};

// Registers the test class with the GUI test runner under the name "DialogsTest".
static RegisterGuiTest<DialogsTest> registerDialogsTest("DialogsTest");

} // namespace tobira::testing

#include "dialogs_test.moc"
