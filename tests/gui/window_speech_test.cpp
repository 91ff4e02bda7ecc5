// What the kit makes every window say: menus read aloud without a screen reader, a command's
// result heard whole before the focus sentence, the buttons of a message box, key releases that
// belong to another key, and help opened where the user is.
#include "accounts/account_items_window.h"
#include "backup/backup_window.h"
#include "cashbook/cash_book_window.h"
#include "cashbook/entry_form_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "gui_tests.h"
#include "help/help_window.h"
#include "printing/pdf_file_dialog.h"
#include "printing/print_preview_window.h"
#include "printing/printout.h"
#include "shell/window_registry.h"
#include "support/gui_support.h"
#include "support/print_fixture.h"

#include <algorithm>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace tobira::testing {

namespace {

// The user's own setup: no screen reader and no second channel, so the program says everything
// on the one voice.
void selfVoicing(GuiProgram& gui) {
    // No second channel and no screen reader; a test that wants either turns it back on after this
    // call.
    gui.speech.setChannelUsable(false);
    gui.voice.setScreenReaderActive(false);
}

// A key goes down on the focused control and comes up wherever the focus is by then, as on a
// keyboard; a window opened by the press gets the release.
void keyDown(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // keyTarget() is asked at each call, so a release sent after a press opened a window goes to
    // that window's focus.
    QTest::keyPress(keyTarget(), key, modifiers);
}
void keyUp(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyRelease(keyTarget(), key, modifiers);
}

// Copies the recorded events from index mark on; a mark taken before an action makes this what the
// action caused.
std::vector<SpeechEvent> eventsSince(const RecordingSpeech& speech, size_t mark) {
    return {speech.events().begin() + static_cast<std::ptrdiff_t>(mark), speech.events().end()};
}

// Keeps the texts of Speak events only, dropping stops and pauses.
std::vector<std::string> spokenSince(const RecordingSpeech& speech, size_t mark) {
    std::vector<std::string> texts;
    for (const SpeechEvent& event : eventsSince(speech, mark))
        if (event.kind == SpeechEvent::Speak) texts.push_back(event.text);
    return texts;
}

// Wraps each text in brackets, so {"a", "b"} becomes "[a][b]" and an empty list "", letting a
// whole sequence be compared as one string.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += "[" + text + "]";
    return all;
}

// The text was spoken whole: no stop came after it; and every later text came after it.
bool heardWholeAndFirst(const RecordingSpeech& speech, size_t mark, const std::string& text) {
    // Finds the first Speak starting with text, so a longer sentence that begins with it matches,
    // and fails if any Stop follows it; a Pause after it does not count.
    const std::vector<SpeechEvent> events = eventsSince(speech, mark);
    const auto spoken = std::find_if(events.begin(), events.end(), [&](const SpeechEvent& event) {
        return event.kind == SpeechEvent::Speak && event.text.starts_with(text);
    });
    if (spoken == events.end()) return false;
    for (auto later = std::next(spoken); later != events.end(); ++later)
        if (later->kind == SpeechEvent::Stop) return false;
    return true;
}

// Opens 2008 and a cash book on ledger class 1, focused on its grid and settled, so each test
// starts from an active, quiet window that lives as long as this object.
struct OpenBook {
    explicit OpenBook(GuiProgram& gui) {
        openYears(gui.program, {2008});
        gui.program.state.ledgerClass = 1;
        window = std::make_unique<CashBookWindow>(gui.program);
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        window->grid()->setFocus();
        settleAnnouncements();
    }
    std::unique_ptr<CashBookWindow> window;
};

std::unique_ptr<PrintPreviewWindow> openPreview(Program& program) {
    // A 30-row ledger table to print. The shipped-file lookup keeps a reference to program, so the
    // program must outlive the preview.
    program.state.printRequest = tableRequest("元帳", ledgerGrid(30, true, false), "現金,2008年 3月度");
    PrintContext context;
    context.today = todayDateInt();
    context.shipped = [&program](std::string_view name) { return program.paths.shipped(name); };
    auto window = std::make_unique<PrintPreviewWindow>(program, makePrintout(program.state.printRequest, context));
    window->show();
    (void)QTest::qWaitForWindowActive(window.get());
    settleAnnouncements();
    return window;
}

// The offscreen platform does not give a window back its activation when a dialog it opened
// closes, as a desktop does at once.
void backFrom(QWidget* window) {
    // The wait's result is not checked; a window that stays inactive shows up in the test's later
    // checks.
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
}

} // namespace

class WindowSpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Each step's key and the exact words it must bring. One pass without a screen reader, where
    // each step says just its words, and one with a reader, where nothing may be spoken; either
    // way no pop-up is left open.
    void menusSpeakWithoutAScreenReaderAndLeaveItToOne() {
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* heard;
        };
        // The cash book on an empty day: 一覧表印刷 is off.
        const Step steps[] = {
            {Qt::Key_F, Qt::AltModifier, "ファイル(F) メニュー　一覧表印刷(P) Ctrl+P 使用不可"},
            {Qt::Key_Down, Qt::NoModifier, "明細取り込み(I)"},
            {Qt::Key_Right, Qt::NoModifier, "データ編集(E) メニュー　データ追加(A) F2"},
            {Qt::Key_Escape, Qt::NoModifier, "メニュー終了"},
            {Qt::Key_V, Qt::AltModifier, "表示(V) メニュー　表示形式(T) Ctrl+F1 サブメニュー"},
            {Qt::Key_Right, Qt::NoModifier, "表示形式(T) Ctrl+F1 メニュー　日間 表示(D) ﾁｪｯｸ"},
            {Qt::Key_Down, Qt::NoModifier, "月間 表示(M)"},
            {Qt::Key_Escape, Qt::NoModifier, "表示形式(T) Ctrl+F1 サブメニュー"},
            {Qt::Key_Escape, Qt::NoModifier, "メニュー終了"},
        };
        // A fresh program for each pass, so the first pass's menus and speech do not carry over.
        for (const bool reader : {false, true}) {
            GuiProgram gui(20080305);
            selfVoicing(gui);
            gui.voice.setScreenReaderActive(reader);
            OpenBook book(gui);
            for (const Step& step : steps) {
                // The mark is taken before each key, so only that key's speech is compared.
                const size_t mark = gui.speech.events().size();
                press(step.key, step.modifiers);
                settleAnnouncements();
                const std::vector<std::string> heard = spokenSince(gui.speech, mark);
                if (reader)
                    QVERIFY2(heard.empty(), joined(heard).c_str());
                else
                    QCOMPARE(joined(heard), "[" + std::string(step.heard) + "]");
            }
            QVERIFY(QApplication::activePopupWidget() == nullptr);
        }
    }

    // Conventions are attached to the dialog before its menu bar and field exist; the menu must
    // still be read, and the wrapped command's announcement must be what is heard after Return,
    // not the menu's closing.
    void aWindowBuiltLaterGetsItsMenusReadToo() {
        GuiProgram gui;
        selfVoicing(gui);
        QDialog window;
        WindowConventions conventions(&window, gui.program);
        auto* bar = new QMenuBar(&window);
        QMenu* menu = bar->addMenu(QStringLiteral("操作(&O)"));
        QAction* chosen = menu->addAction(QStringLiteral("実行(&R)"));
        int runs = 0;
        QObject::connect(chosen, &QAction::triggered, &window, conventions.command([&] {
            ++runs;
            conventions.announce(QStringLiteral("実行しました"));
        }));
        auto* field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        press(Qt::Key_O, Qt::AltModifier);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("操作(O) メニュー　実行(R)"));
        // The command's own words, not the menu's closing.
        press(Qt::Key_Return);
        QCOMPARE(runs, 1);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("実行しました"));
    }

    void aResultIsHeardWholeBeforeTheFocusSentence() {
        // The desktop hands the focus back before the result was said, or after it.
        for (const bool focusBackLate : {false, true}) {
            GuiProgram gui(20080315);
            selfVoicing(gui);
            auto preview = openPreview(gui.program);
            preview->pdfButton()->setFocus();
            settleAnnouncements();
            const std::string saved = "PDFファイルを保存しました " + (gui.home / "現金_20080315.pdf").string();
            // Return in the dialog saves, and the result is the saved path; Escape cancels, with
            // its own sentence.
            for (const std::string& result : {saved, std::string("保存を取り消しました")}) {
                const size_t mark = gui.speech.events().size();
                // Inside the dialog, the Return that opened it is released first, then Return or
                // Escape goes down; its release is sent only after the preview is active again,
                // where the focus is by then, as with a real key.
                whenModal<PdfFileDialog>([&](PdfFileDialog*) {
                    keyUp(Qt::Key_Return);
                    keyDown(result == saved ? Qt::Key_Return : Qt::Key_Escape);
                });
                keyDown(Qt::Key_Return);
                if (focusBackLate) settleAnnouncements();
                backFrom(preview.get());
                keyUp(result == saved ? Qt::Key_Return : Qt::Key_Escape);
                settleAnnouncements();
                const std::vector<std::string> heard = spokenSince(gui.speech, mark);
                QVERIFY2(heardWholeAndFirst(gui.speech, mark, result), joined(heard).c_str());
                // The focus sentence may follow the result, or be dropped since the window's own
                // words say where the user is back; nothing else may come after the result.
                const std::string all = joined(heard);
                QVERIFY2(all.ends_with("PDF保存の　確認]") || all.ends_with(result + "]"), all.c_str());
            }
        }
    }

    // Saving over an existing PDF brings a box whose buttons are said on Tab, Tab, Right and Left;
    // with a reader each key says nothing, so four empty strings are expected.
    void messageBoxButtonsAreSaidAndTheResultAfterTheBox() {
        for (const bool reader : {false, true}) {
            GuiProgram gui(20080315);
            selfVoicing(gui);
            gui.voice.setScreenReaderActive(reader);
            MessageBoxPrompter boxes(gui.voice);
            // A second program that prompts through real message boxes, on the same paths and
            // voice, so the overwrite question appears as a QMessageBox.
            Program program(gui.program.paths, gui.voice, boxes, kDefaultTablePassword);
            auto preview = openPreview(program);
            const std::filesystem::path file = gui.home / "現金_20080315.pdf";
            // The file exists beforehand, so saving asks whether to overwrite; afterwards its
            // content must differ, showing the yes replaced it.
            writeBytes(file, "earlier");
            preview->pdfButton()->setFocus();
            settleAnnouncements();
            std::vector<std::string> buttons;
            whenModal<PdfFileDialog>([&](PdfFileDialog*) {
                keyUp(Qt::Key_Return);
                keyDown(Qt::Key_Return);
            });
            whenModal<QMessageBox>([&](QMessageBox* box) {
                keyUp(Qt::Key_Return);
                settleAnnouncements();
                for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Right, Qt::Key_Left}) {
                    const size_t mark = gui.speech.events().size();
                    press(key);
                    settleAnnouncements();
                    buttons.push_back(joined(spokenSince(gui.speech, mark)));
                }
                // After the four keys the focus rests on the yes button, and Return then confirms
                // the overwrite.
                QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Yes));
                keyDown(Qt::Key_Return);
            });
            keyDown(Qt::Key_Return);
            // The mark is taken after the modal dialogs have run, so only what follows the box is
            // judged.
            const size_t mark = gui.speech.events().size();
            backFrom(preview.get());
            keyUp(Qt::Key_Return);
            settleAnnouncements();
            const std::vector<std::string> expected =
                reader ? std::vector<std::string>(4)
                       : std::vector<std::string>{"[いいえ(N)の　確認]", "[はい(Y)の　確認]", "[いいえ(N)の　確認]",
                                                  "[はい(Y)の　確認]"};
            QCOMPARE(buttons, expected);
            QVERIFY(readBytes(file) != "earlier");
            // After the box, the result is heard whole (the reader says the focus itself).
            const std::string saved = "PDFファイルを保存しました " + file.string();
            QVERIFY2(heardWholeAndFirst(gui.speech, mark, saved), joined(spokenSince(gui.speech, mark)).c_str());
        }
    }

    // With the caret-reading channel on, Ctrl+A in the one-field input must say 全て選択 and select
    // all of 315, and letting go of Ctrl must neither pause nor stop those words.
    void ctrlASelectsAllInTheOneFieldInput() {
        GuiProgram gui(20080305);
        selfVoicing(gui);
        // With the caret-reading channel on, as with speech-dispatcher: its reading on a key
        // release is what could pause the words.
        gui.speech.setChannelUsable(true);
        OpenBook book(gui);
        std::vector<std::string> heard;
        whenModal<OneFieldInputDialog>([&](OneFieldInputDialog* input) {
            // The Ctrl+J that opened the dialog is released inside it before 315 is typed.
            keyUp(Qt::Key_J, Qt::ControlModifier);
            keyUp(Qt::Key_Control);
            type(QStringLiteral("315"));
            settleAnnouncements();
            const size_t mark = gui.speech.events().size();
            keyDown(Qt::Key_Control);
            keyDown(Qt::Key_A, Qt::ControlModifier);
            keyUp(Qt::Key_A, Qt::ControlModifier);
            // A person lets go of Ctrl after the words have begun: nothing may pause them.
            settleAnnouncements();
            keyUp(Qt::Key_Control, Qt::ControlModifier);
            settleAnnouncements();
            heard = spokenSince(gui.speech, mark);
            const auto& events = gui.speech.events();
            // If 全て選択 was never said, said is the end and cut stays false; the comparison after
            // the dialog closes catches that case.
            const auto said = std::find_if(events.begin() + static_cast<std::ptrdiff_t>(mark), events.end(),
                                           [](const SpeechEvent& e) { return e.text == "全て選択"; });
            const bool cut = std::any_of(said, events.end(), [](const SpeechEvent& e) {
                return e.kind == SpeechEvent::Pause || e.kind == SpeechEvent::Stop;
            });
            QVERIFY2(!cut, "the release of Ctrl paused or stopped 「全て選択」");
            QCOMPARE(input->field()->selectedText(), QStringLiteral("315"));
            press(Qt::Key_Escape);
            press(Qt::Key_Escape);
        });
        // Ctrl then Ctrl+J goes down in the cash book; the handler above runs inside the dialog
        // this opens.
        keyDown(Qt::Key_Control);
        keyDown(Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(joined(heard), std::string("[全て選択]"));
    }

    void aKeyReleasedInAnotherWindowOrControlReadsNothing() {
        // F2 opens the entry form; its release there must not read the date field's last
        // character over the opening sentence.
        {
            GuiProgram gui(20080305);
            selfVoicing(gui);
            OpenBook book(gui);
            std::string opening;
            std::vector<std::string> afterRelease;
            whenModal<EntryFormWindow>([&](EntryFormWindow*) {
                settleAnnouncements();
                // The last sentence once the entry form has settled, which must name its date
                // field.
                opening = gui.speech.lastSpoken();
                const size_t mark = gui.speech.events().size();
                // The release of F2 arrives in the form, as on a keyboard; nothing may be spoken
                // after it.
                keyUp(Qt::Key_F2);
                settleAnnouncements();
                afterRelease = spokenSince(gui.speech, mark);
                press(Qt::Key_Escape);
            });
            keyDown(Qt::Key_F2);
            QVERIFY2(opening.find("日付の　文字入力") != std::string::npos, opening.c_str());
            QVERIFY2(afterRelease.empty(), joined(afterRelease).c_str());
        }
        // 科目設定's class list: each class once, on the arrow that reaches it.
        {
            GuiProgram gui;
            selfVoicing(gui);
            openYears(gui.program, {2008});
            AccountItemsWindow window(gui.program);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.classList()->setFocus();
            // Row 0 is made current and settled first, so the Down alone brings the second class's
            // text, once.
            window.classList()->setCurrentRow(0);
            settleAnnouncements();
            const size_t mark = gui.speech.events().size();
            press(Qt::Key_Down);
            settleAnnouncements();
            const QString second = window.classList()->item(1)->text();
            QCOMPARE(joined(spokenSince(gui.speech, mark)), "[" + second.toStdString() + "]");
        }
    }

    // A backup run from the button must say it completed, must not also say the other ending
    // sentence, and must leave one backup in the list. The time of day is set to 0 again at the
    // end.
    void backupSaysItsEndOnceAndItsListLabelWhole() {
        GuiProgram gui(20080105);
        selfVoicing(gui);
        openYears(gui.program, {2008});
        setTimeOfDayForTesting(905);
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The run asks a question, answered yes.
        gui.prompter.expect(Answer::Yes);
        window.runButton()->setFocus();
        const size_t mark = gui.speech.events().size();
        press(Qt::Key_Return);
        const std::string heard = joined(spokenSince(gui.speech, mark));
        QVERIFY2(heard.find("バックアップが完了しました") != std::string::npos, heard.c_str());
        QVERIFY2(heard.find("バックアップが終わりました") == std::string::npos, heard.c_str());
        QCOMPARE(window.backupList()->count(), 1);

        // Shift+Tab back into the list: its label sentence, not cut by the key coming up there.
        backFrom(&window);
        window.runButton()->setFocus();
        settleAnnouncements();
        const size_t before = gui.speech.events().size();
        // Shift+Tab goes down on the button and moves the focus to the list before its release
        // arrives there; exactly one sentence may be spoken, beginning with the list's label and
        // the year.
        keyDown(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), window.backupList());
        settleAnnouncements();
        keyUp(Qt::Key_Backtab, Qt::ShiftModifier);
        keyUp(Qt::Key_Shift);
        settleAnnouncements();
        const std::vector<std::string> said = spokenSince(gui.speech, before);
        QCOMPARE(said.size(), size_t(1));
        QVERIFY2(said.front().starts_with("バックアップ先データ 2008年"), said.front().c_str());
        setTimeOfDayForTesting(0);
    }

    // For each window, F1 opens help whose first words must match the window's place in the
    // manual; then Up and Down walk column 0, collecting each chapter heard.
    void f1OpensTheManualWhereTheUserIs() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        // The manual is read from the source tree to know every chapter and which have sections.
        const HelpContents manual = readHelpFile(sourceFolder() / "data" / "sinkokuhelp_w.txt");
        struct Case {
            std::function<std::unique_ptr<QWidget>()> open;
            const char* opening;
        };
        const Case cases[] = {
            {[&] {
                 gui.program.state.ledgerClass = 1;
                 return std::make_unique<CashBookWindow>(gui.program);
             },
             "ヘルプ 大目次　現金出納帳"},
            {[&] { return std::make_unique<AccountItemsWindow>(gui.program); }, "ヘルプ 小目次　科目設定"},
            {[&] { return std::make_unique<BackupWindow>(gui.program); }, "ヘルプ 小目次　バックアップの画面"},
        };
        for (const Case& c : cases) {
            std::unique_ptr<QWidget> window = c.open();
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            settleAnnouncements();
            std::string opening;
            std::vector<std::string> majors;
            whenModal<HelpWindow>([&](HelpWindow* help) {
                opening = spokenAfterDelay(gui.speech);
                // Column 0 goes through the chapters: up to the first, down to the last.
                if (help->currentColumn() == 1) press(Qt::Key_Left);
                for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
                    // At most 40 presses each way, stopping once a text starts with either end
                    // marker, which is not counted as a chapter.
                    for (int i = 0; i < 40; ++i) {
                        press(key);
                        const std::string said = spokenAfterDelay(gui.speech);
                        if (said.starts_with("ｳｴﾊｼ") || said.starts_with("ｼﾀﾊｼ")) break;
                        majors.push_back(said);
                    }
                }
                press(Qt::Key_Escape);
            });
            press(Qt::Key_F1);
            QCOMPARE(opening, std::string(c.opening));
            // Every chapter with a section is reached.
            for (const HelpMajorSection& major : manual.majors) {
                bool reached = false;
                for (const std::string& said : majors) reached = reached || said == "大目次　" + major.name;
                bool hasSection = false;
                for (const HelpMinorSection& minor : manual.minors)
                    hasSection = hasSection || manual.majors[static_cast<size_t>(minor.major)].name == major.name;
                QVERIFY2(reached || !hasSection, major.name.c_str());
            }
            window->close();
        }
    }
};

// Registers the class under its name with the GUI test runner.
static RegisterGuiTest<WindowSpeechTest> registerWindowSpeechTest("WindowSpeechTest");

} // namespace tobira::testing

#include "window_speech_test.moc"
