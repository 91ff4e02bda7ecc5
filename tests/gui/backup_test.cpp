/*
 * GUI tests for backup and restore, driven from the keyboard, by scripted answers to message boxes
 * and by the recorded speech, then checked on disk, in the settings file and by counting entries
 * in the year databases. Each test builds a GuiProgram for a fixed date. Most also fix the time of
 * day, so backup folder names, which are the date followed by HHMM, can be predicted. Copy hooks
 * and mount tables are swapped in through guard objects that put them back when the scope ends,
 * and modal windows are handled by callbacks registered with whenModal before the action that
 * opens them.
 */
#include "accounts/initial_settings_window.h"
#include "backup/backup_folders.h"
#include "backup/backup_window.h"
#include "backup/copy_progress_dialog.h"
#include "backup/data_backup.h"
#include "backup/data_copy.h"
#include "backup/data_restore.h"
#include "backup/restore_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "shell/main_menu_window.h"
#include "shell/window_registry.h"
#include "support/gui_support.h"
#include "ui/file_chooser_dialog.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <map>

namespace tobira::testing {

namespace {

namespace fs = std::filesystem;

// The spy is made before show, so a startupFinished emitted during show is still caught; returns
// whether the signal arrived before waitFor gave up.
bool startMainMenu(MainMenuWindow& menu) {
    QSignalSpy finished(&menu, &MainMenuWindow::startupFinished);
    menu.show();
    return waitFor([&] { return !finished.isEmpty(); });
}

// Maps each path under folder, relative to it, to the file's bytes or to "<folder>" for a
// directory, so two snapshots are equal only when names, nesting and bytes all match. Unlike
// folderNames, a missing folder makes the iterator throw.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : std::string("<folder>");
    return files;
}

// Item texts in the order the list shows them.
QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The error_code form turns a missing folder into an empty list instead of an exception. Sorting
// is needed because directory_iterator gives no fixed order.
QStringList folderNames(const fs::path& folder) {
    QStringList names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

// Opens the year folder with the default password and counts SiwakeTable rows whose PASSWORDCHK is
// 0. Each addEntry call adds one such row.
std::int64_t entryCount(const fs::path& yearFolder) {
    YearDatabase year(yearFolder, kDefaultTablePassword, 2008, shippedChart());
    return scalar(year.connection(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
}

// Inserts one entry with fixed fields and the given date into the program's open store, so tests
// predict entryCount by counting calls.
void addEntry(Program& program, int date) {
    insertEntry(program.store.db(), {0, date, 2, 3, 500, "売上"}, 20080101);
}

// Tab from the first list to the control wanted, as a user would.
void tabTo(QWidget* control) {
    // At most eight presses, so a control that never takes focus ends the loop instead of hanging;
    // callers that depend on the focus check hasFocus afterwards.
    for (int i = 0; i < 8 && QApplication::focusWidget() != control; ++i)
        press(Qt::Key_Tab);
}

// Presses 実行 of the backup window and answers the question.
void runBackup(BackupWindow& window, ScriptedPrompter& prompter) {
    // Back from the boxes and the progress window of an earlier run.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The Yes is queued before Return, so it answers the confirmation box that the press raises.
    prompter.expect(Answer::Yes);
    tabTo(window.runButton());
    QVERIFY(window.runButton()->hasFocus());
    press(Qt::Key_Return);
}

// Installs a hook that the copy calls with each file's path; a hook that throws simulates a failed
// write. The destructor installs an empty function, so later tests copy without it.
struct CopyHookGuard {
    explicit CopyHookGuard(std::function<void(const fs::path&)> hook) {
        setCopyHookForTesting(std::move(hook));
    }
    ~CopyHookGuard() { setCopyHookForTesting({}); }
};

// Replaces the table of mounted drives for the guard's lifetime; nullopt in the destructor drops
// the replacement.
struct MountGuard {
    explicit MountGuard(MountTable table) { setMountTableForTesting(std::move(table)); }
    ~MountGuard() { setMountTableForTesting(std::nullopt); }
};

// True if any recorded utterance equals text exactly; neither order nor count is checked.
bool saidAny(const RecordingSpeech& speech, const std::string& text) {
    for (const SpeechEvent& event : speech.events())
        if (event.text == text) return true;
    return false;
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
  private slots:
    // With no folder stored, building the window, before it is shown, announces and creates
    // home/BackUpPh and writes it to the zuzad settings.
    void firstOpeningMakesTheDefaultLocation() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        BackupWindow window(gui.program);
        const fs::path location = gui.home / "BackUpPh";
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("プログラムのあるフォルダにBackUpPh\r\nというバックアップ先のフォル"
                                "ダを作成します"));
        QVERIFY(fs::is_directory(location));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::BackupFolder), location.string());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("バックアップ - とびらの白色申告"));
        QCOMPARE(window.locationMemo()->toPlainText(), QString::fromStdString(location.string()));
        QCOMPARE(listTexts(window.sourceList()), QStringList({"2008", "SuitouSet.ini"}));
        QVERIFY(window.sourceList()->hasFocus());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("バックアップ元データ 2008"));
        // Return on the source list rereads it with a differently spaced label.
        press(Qt::Key_Return);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("バックアップ元　データ 2008"));
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), "バックアップ先フォルダ " + location.string());
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("バックアップ先データ なし"));
        QCOMPARE(window.backupList()->accessibleName(), QStringLiteral("バックアップ先データ"));
        QCOMPARE(window.sourceList()->accessibleName(), QStringLiteral("バックアップ元データ"));
        // A second opening finds the location stored and says nothing.
        gui.prompter.clear();
        // The stored setting makes the second window skip the creation message.
        BackupWindow again(gui.program);
        QVERIFY(gui.prompter.shown().empty());
        QCOMPARE(again.location(), location.string());
    }

    // Minutes are HHMM, so 901 on 20080105 names the folder 200801050901. Four runs leave only the
    // newest three: 0901 is removed once 0905 is made.
    void backupsAtFourMinutesLeaveThree() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        addEntry(gui.program, 20080105);
        writeBytes(gui.home / "tango.txt", "家賃\r\n");
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int minute : {901, 902, 903, 905}) {
            setTimeOfDayForTesting(minute);
            gui.prompter.clear();
            gui.speech.clear();
            runBackup(window, gui.prompter);
            // Two boxes per run, the confirmation answered Yes and then the completion notice.
            QCOMPARE(gui.prompter.shown().size(), size_t(2));
            QCOMPARE(gui.prompter.shown()[0].text, QStringLiteral("バックアップを実行しますか"));
            QCOMPARE(gui.prompter.shown()[0].caption, QStringLiteral("バックアップ確認"));
            QCOMPARE(gui.prompter.shown()[1].text, QStringLiteral("バックアップが完了しました"));
            QCOMPARE(gui.prompter.shown()[1].caption, QStringLiteral("バックアップ確認"));
            // The copy is spoken at its start; its end once, by the box.
            QVERIFY(saidAny(gui.speech, "バックアップを開始します。エスケープキーで中止できます"));
            QVERIFY(saidAny(gui.speech, "バックアップが完了しました"));
            QVERIFY(!saidAny(gui.speech, "バックアップが終わりました"));
        }
        const fs::path location = gui.home / "BackUpPh";
        QCOMPARE(folderNames(location),
                 QStringList({"200801050902", "200801050903", "200801050905"}));
        QCOMPARE(listTexts(window.backupList()),
                 QStringList({"200801050902", "200801050903", "200801050905"}));
        // The backup takes the word list from the home folder and the 2008 year folder with its
        // one entry.
        QCOMPARE(readBytes(location / "200801050905" / "tango.txt"), std::string("家賃\r\n"));
        QCOMPARE(entryCount(location / "200801050905" / "2008"), std::int64_t(1));

        // The list reads the names as dates, or as they are.
        window.backupList()->setFocus();
        // 200801050902 is read as 2008年 1月 5日 9時 2分.
        QCOMPARE(spokenAfterDelay(gui.speech),
                 std::string("バックアップ先データ 2008年 1月 5日 9時 2分"));
        gui.speech.clear();
        press(Qt::Key_Down);
        QCOMPARE(gui.speech.said(), std::vector<std::string>({"2008年 1月 5日 9時 3分"}));
        // asListed stores reading 2 in the settings and makes the list read raw folder names.
        window.action(QStringLiteral("asListed"))->trigger();
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::BackupListReading), std::string("2"));
        QVERIFY(window.action(QStringLiteral("asListed"))->isChecked());
        press(Qt::Key_Return);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("バックアップ先データ 200801050903"));
    }

    // The first run, at 9:05, copies the books with no entries; the second run in the same minute
    // meets that folder and asks whether to replace it.
    void twoBackupsInOneMinuteAskBeforeReplacing() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        setTimeOfDayForTesting(905);
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        runBackup(window, gui.prompter);
        addEntry(gui.program, 20080105);
        const fs::path backup = gui.home / "BackUpPh" / "200801050905";
        const auto first = contents(backup);
        // Declined: the backup of that minute stays as it was.
        gui.prompter.clear();
        // First Yes confirms the backup, then No declines the replacement.
        gui.prompter.expect(Answer::Yes);
        gui.prompter.expect(Answer::No);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(
            gui.prompter.shown()[1].text,
            QStringLiteral("同じ時刻のバックアップ（2008年 1月 5日 9時 5分）がすでにあります。\r\n"
                           "新しいデータで置き換えますか"));
        // Declining leaves the earlier copy byte for byte.
        QCOMPARE(contents(backup), first);
        // Accepted: replaced by the new copy once it is complete.
        gui.prompter.clear();
        gui.prompter.expect(Answer::Yes);
        gui.prompter.expect(Answer::Yes);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("バックアップが完了しました"));
        // Accepting leaves one folder for that minute, now holding the added entry.
        QCOMPARE(folderNames(gui.home / "BackUpPh"), QStringList({"200801050905"}));
        QCOMPARE(entryCount(backup / "2008"), std::int64_t(1));
    }

    // A stored location that already holds a file that is not a backup, here memo.txt, makes the
    // run create a sibling named location plus BackUpPh and store that instead.
    void unnecessaryFileMovesTheBackupsBeside() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        setTimeOfDayForTesting(905);
        const fs::path location = gui.home / "BackUpPh";
        writeBytes(location / "memo.txt", "mine");
        writeSetting(gui.program.zuzadIni(), zuzad::BackupFolder, location.string());
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        runBackup(window, gui.prompter);
        QCOMPARE(gui.prompter.shown()[1].text,
                 QStringLiteral(
                     "バックアップ先フォルダに不必要なファイルがありますのでフォルダを作成します"));
        const fs::path sibling = gui.home / "BackUpPhBackUpPh";
        QCOMPARE(folderNames(sibling), QStringList({"200801050905"}));
        QCOMPARE(folderNames(location), QStringList({"memo.txt"}));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::BackupFolder), sibling.string());
        // The memo keeps showing the old location after the switch, while the setting holds the
        // sibling.
        QCOMPARE(window.locationMemo()->toPlainText(), QString::fromStdString(location.string()));
        QCOMPARE(listTexts(window.backupList()), QStringList({"200801050905"}));
    }

    // Only "/" and root/media are mounted, and the stored path lies under root/media/user/USBDISK,
    // which does not exist. The window reports a missing drive but keeps the setting.
    void locationOnAMissingDriveIsReported() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        TempFolder root;
        const fs::path stored = root / "media/user/USBDISK/BackUpPh";
        const MountGuard mounts({{"/"}, {root / "media"}});
        writeSetting(gui.program.zuzadIni(), zuzad::BackupFolder, stored.string());
        BackupWindow window(gui.program);
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("指定されたフォルダのドライブが見つかりません\r\n接続されていないか"
                                "も知れませんので確認してください"));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::BackupFolder), stored.string());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // No location is shown, so running the backup only says that no folder is set, and nothing
        // is created at the stored path.
        QVERIFY(window.locationMemo()->toPlainText().isEmpty());
        gui.prompter.clear();
        tabTo(window.runButton());
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.shown().size(), size_t(1));
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("バックアップのフォルダが設定されていません\r\nプルダウンメニューの"
                                "バックアップ先フォルダ設定で\r\n設定をしてください。"));
        QVERIFY(!fs::exists(stored));
    }

    // Picking a folder in the chooser stores chosen/BackUpPh and creates it after a Yes to the
    // prompt that names it.
    void chosenFolderGetsItsBackUpPh() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const fs::path chosen = gui.home / "usb";
        fs::create_directories(chosen);
        gui.prompter.clear();
        gui.prompter.expect(Answer::Yes);
        QString title;
        std::string opening;
        // The callback runs while the chooser is modal; picked reports whether it ran.
        auto picked = whenModal<FileChooserDialog>([&](FileChooserDialog* dialog) {
            title = dialog->windowTitle();
            // It opens beside the location, on its BackUpPh.
            opening = spokenAfterDelay(gui.speech);
            // The user types the folder's path in 場所, goes there and presses 選択.
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromStdString(chosen.string()));
            press(Qt::Key_Return);
            tabTo(dialog->chooseButton());
            press(Qt::Key_Return);
        });
        window.action(QStringLiteral("location"))->trigger();
        QVERIFY(*picked);
        QCOMPARE(title, QStringLiteral("フォルダを選択してください。 - とびらの白色申告"));
        QCOMPARE(opening,
                 std::string("フォルダを選択してください。 フォルダ一覧 BackUpPh　フォルダ"));
        QCOMPARE(gui.prompter.lastText(), QString::fromStdString(chosen.string()) +
                                              QStringLiteral("\r\n(BackUpPhを作成します)"));
        const std::string target = (chosen / "BackUpPh").string();
        QVERIFY(fs::is_directory(target));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::BackupFolder), target);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // After the chooser closes, focus returns to the location memo, which reads out the new
        // target.
        QVERIFY(window.locationMemo()->hasFocus());
        QCOMPARE(spokenAfterDelay(gui.speech), "バックアップ先フォルダ " + target);
    }

    // Escape pressed in the progress dialog during the first copied file leaves no backup folder
    // and keeps the window open.
    void cancelledCopyLeavesNoBackup() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        setTimeOfDayForTesting(905);
        BackupWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool pressed = false;
        // The hook runs inside the copy, while the progress dialog is the active modal widget;
        // pressed keeps Escape to the first file only.
        const CopyHookGuard hook([&](const fs::path&) {
            if (pressed) return;
            auto* progress = qobject_cast<CopyProgressDialog*>(QApplication::activeModalWidget());
            QVERIFY(progress != nullptr);
            QCOMPARE(progress->windowTitle(), QStringLiteral("バックアップ - とびらの白色申告"));
            pressed = true;
            press(Qt::Key_Escape);
            QVERIFY(progress->cancelRequested());
        });
        gui.speech.clear();
        runBackup(window, gui.prompter);
        QVERIFY(pressed);
        QVERIFY(saidAny(gui.speech, "バックアップを中止しました"));
        QCOMPARE(folderNames(gui.home / "BackUpPh"), QStringList());
        QCOMPARE(window.backupList()->count(), 0);
        QVERIFY(window.isVisible());
    }

    // Automatic backup starts checked; switching it off updates the program state and writes しない
    // to the settings.
    void automaticBackupSwitchIsStored() {
        GuiProgram gui(20080105);
        openYears(gui.program, {2008});
        BackupWindow window(gui.program);
        QVERIFY(window.action(QStringLiteral("automaticOn"))->isChecked());
        window.action(QStringLiteral("automaticOff"))->trigger();
        QVERIFY(!gui.program.state.automaticBackup);
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::AutoBackup), std::string("しない"));
        QVERIFY(window.action(QStringLiteral("automaticOff"))->isChecked());
    }

    // Backup 1530 holds one entry and 1600 holds two, and the live books hold three. With
    // selectionNumber 1 the window lists AutoBackUp, and opening it clears transferText.
    void restoreAnAutomaticBackup() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        addEntry(gui.program, 20080105);
        makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200808211530");
        addEntry(gui.program, 20080106);
        makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200808211600");
        addEntry(gui.program, 20080107);
        gui.program.state.selectionNumber = 1;
        gui.program.state.transferText = "old";
        setTimeOfDayForTesting(1700);
        RestoreWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("自動から復元 - とびらの白色申告"));
        QCOMPARE(window.locationMemo()->toPlainText(),
                 QString::fromStdString((gui.home / "AutoBackUp").string()));
        QCOMPARE(listTexts(window.backupList()), QStringList({"200808211530", "200808211600"}));
        QCOMPARE(gui.program.state.transferText, std::string());
        QCOMPARE(spokenAfterDelay(gui.speech),
                 std::string("復元元の日付フォルダの 選択 2008年 8月21日15時30分"));
        press(Qt::Key_Down);
        QCOMPARE(spokenAfterDelay(gui.speech),
                 std::string("復元元のフォルダデータ 2008年 8月21日16時 0分"));
        press(Qt::Key_Up);
        QCOMPARE(spokenAfterDelay(gui.speech),
                 std::string("復元元のフォルダデータ 2008年 8月21日15時30分"));

        // Declined: nothing changes.
        const auto before = contents(gui.program.paths.dataRoot());
        tabTo(window.runButton());
        gui.prompter.expect(Answer::No);
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("データ200808211530から復元しますか"));
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("復元確認"));
        QCOMPARE(contents(gui.program.paths.dataRoot()), before);
        QVERIFY(window.isVisible());
        QCOMPARE(gui.program.state.transferText, std::string());

        // Return is pressed again on the run button; after Yes the window closes and transferText
        // becomes 復元.
        gui.prompter.expect(Answer::Yes);
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("復元が完了しましたのでとびらの申告を終了します"));
        QCOMPARE(gui.prompter.shown().back().caption, QStringLiteral("復元確認"));
        QVERIFY(!window.isVisible());
        QCOMPARE(gui.program.state.transferText, std::string("復元"));
        // The restored books hold the one entry of 1530; the three-entry books they replaced were
        // kept as automatic backup 1700, the time set above.
        QCOMPARE(entryCount(gui.program.paths.dataRoot() / "2008"), std::int64_t(1));
        // The data replaced became one more automatic backup.
        QCOMPARE(folderNames(gui.home / "AutoBackUp"),
                 QStringList({"200808211530", "200808211600", "200808211700"}));
        QCOMPARE(entryCount(gui.home / "AutoBackUp" / "200808211700" / "2008"), std::int64_t(3));
    }

    // selectionNumber 2 opens the manual restore; with no backups, running only says there is
    // nothing to restore, and Escape closes the window.
    void nothingToRestore() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        gui.program.state.selectionNumber = 2;
        RestoreWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("手動から復元 - とびらの白色申告"));
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("復元元のフォルダデータ なし"));
        tabTo(window.runButton());
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("復元するデータがありません"));
        press(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(gui.program.state.transferText, std::string());
    }

    // Copying the third file throws a disk-full error, so the restore stops part way.
    void restoreThatFailsHalfWayLeavesTheData() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        addEntry(gui.program, 20080105);
        makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200808211530");
        addEntry(gui.program, 20080106);
        const auto before = contents(gui.program.paths.dataRoot());
        gui.program.state.selectionNumber = 1;
        RestoreWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int files = 0;
        const CopyHookGuard hook([&](const fs::path& file) {
            if (++files == 3)
                throw FileError("ファイルを書き込めません: " + file.string() +
                                " (No space left on device)");
        });
        tabTo(window.runButton());
        gui.prompter.expect(Answer::Yes);
        gui.speech.clear();
        press(Qt::Key_Return);
        // The message joins the copy error with a note that the current data are untouched.
        const QString text = gui.prompter.lastText();
        QVERIFY2(
            text.startsWith(QStringLiteral("復元できませんでした。\r\nファイルを書き込めません")),
            qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("現在のデータはそのままです。")), qPrintable(text));
        // Said once, by the box.
        QVERIFY(saidAny(gui.speech, text.toStdString()));
        QVERIFY(!saidAny(gui.speech, "復元ができませんでした"));
        QCOMPARE(contents(gui.program.paths.dataRoot()), before);
        // Only AutoBackUp and sinkokudat remain in home, so no work folder is left behind.
        QCOMPARE(folderNames(gui.home.path()), QStringList({"AutoBackUp", "sinkokudat"}));
        QVERIFY(window.isVisible());
        QCOMPARE(gui.program.state.transferText, std::string());
    }

    // A manual backup is taken at 15:30 of years 2007 and 2008, one entry and the 家賃 word list.
    // Then the live data are changed: a second entry, the 2007 table file removed, SuitouSet.ini
    // emptied and the word list rewritten.
    void restoreFromTheMainMenuEndsTheProgram() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2007, 2008});
        addEntry(gui.program, 20080105);
        writeBytes(gui.home / "tango.txt", "家賃\r\n");
        setTimeOfDayForTesting(1530);
        {
            BackupWindow window(gui.program);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            runBackup(window, gui.prompter);
        }
        addEntry(gui.program, 20080106);
        fs::remove(gui.program.paths.dataRoot() / "2007" / kEntryTableFile);
        const std::string periods = readBytes(gui.program.paths.dataRoot() / "SuitouSet.ini");
        writeBytes(gui.program.paths.dataRoot() / "SuitouSet.ini", "");
        writeBytes(gui.home / "tango.txt", "電気代\r\n");

        registerWindows(gui.program);
        // Writes periods for 2007 and 2008 into the data root before the main menu starts.
        writePeriods(gui.program.paths.dataRoot(), {2007, 2008});
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        setTimeOfDayForTesting(1600);
        gui.prompter.expect(Answer::Yes);
        auto restored = whenModal<RestoreWindow>([](RestoreWindow* window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("手動から復元 - とびらの白色申告"));
            QCOMPARE(window->backupList()->count(), 1);
            tabTo(window->runButton());
            press(Qt::Key_Return);
        });
        QAction* manual = nullptr;
        // The action is found by its menu text; this test reaches it in no other way.
        for (QAction* entry : menu.findChildren<QAction*>())
            if (entry->text() == QStringLiteral("手動バックアップから復元 (&M)")) manual = entry;
        QVERIFY(manual != nullptr && manual->isEnabled());
        manual->trigger();
        QVERIFY(*restored);
        // A completed restore ends the program, so the menu closes.
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("復元が完了しましたのでとびらの申告を終了します"));
        // SuitouSet.ini, the 2007 table file and the 2008 entry count all come back as they were
        // at 15:30.
        QCOMPARE(readBytes(gui.program.paths.dataRoot() / "SuitouSet.ini"), periods);
        QVERIFY(fs::exists(gui.program.paths.dataRoot() / "2007" / kEntryTableFile));
        QCOMPARE(entryCount(gui.program.paths.dataRoot() / "2008"), std::int64_t(1));
        // The word list went back to the home folder, where the backup took it from.
        QVERIFY(!fs::exists(gui.program.paths.dataRoot() / "tango.txt"));
        QCOMPARE(readBytes(gui.home / "tango.txt"), std::string("家賃\r\n"));
        // The data replaced, with the word list of that moment, are the automatic backup of that
        // minute: the close made no other and removed none.
        QCOMPARE(folderNames(gui.home / "AutoBackUp"), QStringList({"200808211600"}));
        QCOMPARE(entryCount(gui.home / "AutoBackUp" / "200808211600" / "2008"), std::int64_t(2));
        QCOMPARE(readBytes(gui.home / "AutoBackUp" / "200808211600" / "tango.txt"),
                 std::string("電気代\r\n"));

        // The next start opens the restored years.
        auto program = gui.restart();
        program->store.selectPeriod(startPeriodNumber(program->paths.dataRoot()));
        program->store.openSelectedYear();
        QCOMPARE(program->store.period().yearName, std::string("2008"));
        QCOMPARE(
            scalar(program->store.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"),
            std::int64_t(1));
    }

    // Each closeAt restarts the program at the given HHMM, starts the main menu and exits it,
    // which takes an automatic backup.
    void automaticBackupWhenTheMainMenuCloses() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        const fs::path automatic = gui.home / "AutoBackUp";
        auto closeAt = [&](int hhmm) {
            setTimeOfDayForTesting(hhmm);
            auto program = gui.restart();
            registerWindows(*program);
            MainMenuWindow menu(*program);
            QVERIFY(startMainMenu(menu));
            gui.speech.clear();
            menu.exitAction()->trigger();
            QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        };
        closeAt(901);
        QCOMPARE(folderNames(automatic), QStringList({"200808210901"}));
        QVERIFY(saidAny(gui.speech, "自動バックアップを開始します。エスケープキーで中止できます"));
        QVERIFY(saidAny(gui.speech, "自動バックアップが終わりました"));
        // Twice in one minute: one backup.
        closeAt(901);
        QCOMPARE(folderNames(automatic), QStringList({"200808210901"}));
        for (int hhmm : {902, 903, 904})
            closeAt(hhmm);
        // After 902, 903 and 904 only the newest three remain, so 901 is gone.
        QCOMPARE(folderNames(automatic),
                 QStringList({"200808210902", "200808210903", "200808210904"}));
        // A file of the user's is neither counted nor removed.
        writeBytes(automatic / "memo.txt", "mine");
        // At 905, 902 is dropped while memo.txt stays and is not counted among the three. No
        // entries were added, so the count is 0.
        closeAt(905);
        QCOMPARE(folderNames(automatic),
                 QStringList({"200808210903", "200808210904", "200808210905", "memo.txt"}));
        QCOMPARE(entryCount(automatic / "200808210905" / "2008"), std::int64_t(0));

        // "しない": no folder is made or changed.
        writeSetting(gui.program.zuzadIni(), zuzad::AutoBackup, "しない");
        const auto before = contents(automatic);
        closeAt(906);
        QCOMPARE(contents(automatic), before);
    }

    // With no years opened, starting the menu raises the initial settings window; cancelling it
    // ends the menu before any automatic backup folder exists.
    void noAutomaticBackupAfterCancelledInitialSettings() {
        GuiProgram gui(20080821);
        registerWindows(gui.program);
        whenModal<InitialSettingsWindow>(
            [](InitialSettingsWindow* window) { window->cancelButton()->click(); });
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        QVERIFY(!fs::exists(gui.home / "AutoBackUp"));
    }

    // The restore is stopped at its word-list step, after the books were exchanged. The next start
    // finishes it and reports that first.
    void interruptedRestoreIsFinishedAtTheNextStart() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        addEntry(gui.program, 20080105);
        writeBytes(gui.home / "tango.txt", "家賃\r\n");
        makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200808211530");
        addEntry(gui.program, 20080106);
        writeBytes(gui.home / "tango.txt", "電気代\r\n");
        // A restore that stops right after the books were exchanged, as a power cut would stop
        // it: the word list and the replaced books are still in its work folder.
        RestoreRequest request;
        request.backup = gui.home / "AutoBackUp" / "200808211530";
        request.dataRoot = gui.program.paths.dataRoot();
        request.wordList = gui.home / "tango.txt";
        request.keepIn = gui.home / "AutoBackUp";
        request.password = kDefaultTablePassword;
        request.stamp = "200808211600";
        // Throwing before the WordList step leaves the restore with unfinished work, and the home
        // word list still holds 電気代.
        request.beforeStep = [](RestoreStep step) {
            if (step == RestoreStep::WordList) throw FileError("電源が切れました");
        };
        QVERIFY(!restoreBackup(request).unfinished.empty());
        QCOMPARE(readBytes(gui.home / "tango.txt"), std::string("電気代\r\n"));

        auto program = gui.restart();
        registerWindows(*program);
        gui.prompter.clear();
        MainMenuWindow menu(*program);
        QVERIFY(startMainMenu(menu));
        QVERIFY(!gui.prompter.shown().empty());
        const QString said = gui.prompter.shown().front().text;
        QVERIFY2(said.startsWith(QStringLiteral("前回の復元は最後の片付けの前に終わっていたため、"
                                                "続きを行いました。")),
                 qPrintable(said));
        // Finishing brings back the backup's word list and keeps the replaced data, with 電気代, as
        // backup 1600.
        QCOMPARE(readBytes(gui.home / "tango.txt"), std::string("家賃\r\n"));
        QCOMPARE(folderNames(gui.home / "AutoBackUp"),
                 QStringList({"200808211530", "200808211600"}));
        QCOMPARE(readBytes(gui.home / "AutoBackUp" / "200808211600" / "tango.txt"),
                 std::string("電気代\r\n"));
        // No folder starting with .tobira- is left in home.
        for (const QString& name : folderNames(gui.home.path()))
            QVERIFY2(!name.startsWith(QStringLiteral(".tobira-")), qPrintable(name));
        // The restored books are open.
        QCOMPARE(
            scalar(program->store.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"),
            std::int64_t(1));
    }

    // Every copied file throws a disk-full error, so the automatic backup at exit fails. The
    // failure is shown, the program still ends, and no backup folder is left.
    void failedAutomaticBackupIsSaidAndTheProgramEnds() {
        GuiProgram gui(20080821);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        MainMenuWindow menu(gui.program);
        QVERIFY(startMainMenu(menu));
        const CopyHookGuard hook([](const fs::path& file) {
            throw FileError("ファイルを書き込めません: " + file.string() +
                            " (No space left on device)");
        });
        menu.exitAction()->trigger();
        QVERIFY(waitFor([&] { return !menu.isVisible(); }));
        QVERIFY(gui.prompter.lastText().startsWith(
            QStringLiteral("自動バックアップができませんでした。")));
        QVERIFY(gui.prompter.lastText().endsWith(
            QStringLiteral("これまでのバックアップはそのまま残っています。")));
        QCOMPARE(folderNames(gui.home / "AutoBackUp"), QStringList());
    }
};

// Static object that registers BackupTest under this name when the program starts.
static RegisterGuiTest<BackupTest> registerBackupTest("BackupTest");

} // namespace tobira::testing

#include "backup_test.moc"
