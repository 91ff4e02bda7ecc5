// The file and folder chooser of the kit, driven by keys as a user presses them: going into a
// folder, going up, typing a path, choosing, cancelling, a folder that cannot be read; for a
// folder, a file to open and a file name to save.
#include "gui_tests.h"
#include "printing/pdf_file_dialog.h"
#include "support/as_ordinary_user.h"
#include "support/gui_support.h"
#include "ui/file_chooser_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tobira::testing {

namespace {

namespace fs = std::filesystem;

// A disk of folders and files under the home:
//   disk/ usb/ (a/, b/, 2008.csv, memo.txt), work/ (empty), locked/, readme.txt
struct Disk {
    explicit Disk(const fs::path& home) : root(home / "disk") {
        for (const char* folder : {"usb/a", "usb/b", "work", "locked"})
            fs::create_directories(root / folder);
        for (const char* file : {"usb/2008.csv", "usb/memo.txt", "readme.txt"})
            writeBytes(root / file, "x");
    }
    fs::path root;
};

// A chooser shown and active, its opening words spoken.
struct OpenChooser {
    OpenChooser(GuiProgram& gui, ChooserRequest request)
        : gui(gui), dialog(gui.program, std::move(request)) {
        dialog.show();
        (void)QTest::qWaitForWindowActive(&dialog);
        settleAnnouncements();
    }
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    std::string said() const {
        return gui.speech.said().empty() ? std::string() : gui.speech.said().back();
    }
    QString current() const {
        return dialog.list()->currentItem() ? dialog.list()->currentItem()->text() : QString();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }

    GuiProgram& gui;
    FileChooserDialog dialog;
};

ChooserRequest folderRequest(const fs::path& start, const std::string& selected = {}) {
    ChooserRequest request;
    request.kind = ChooserRequest::Kind::Folder;
    request.prompt = QStringLiteral("フォルダを選択してください。");
    request.start = start;
    request.selected = selected;
    return request;
}

} // namespace

class FileChooserTest : public QObject {
    Q_OBJECT
  private slots:
    void aFolderIsEnteredLeftAndChosenByKeys() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        OpenChooser chooser(gui, folderRequest(disk.root, "work"));
        FileChooserDialog& dialog = chooser.dialog;
        QCOMPARE(dialog.windowTitle(),
                 QStringLiteral("フォルダを選択してください。 - とびらの白色申告"));
        // The prompt, then the list and the entry it starts on; files are not listed.
        QCOMPARE(gui.speech.lastSpoken(),
                 std::string("フォルダを選択してください。 フォルダ一覧 work　フォルダ"));
        QCOMPARE(chooser.focus(), dialog.list());
        QCOMPARE(dialog.list()->count(), 4);
        QCOMPARE(dialog.pathField()->text(), QString::fromStdString(disk.root.string()));
        // Read like any list, one entry at a time.
        press(Qt::Key_Up);
        QCOMPARE(chooser.said(), std::string("usb　フォルダ"));
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(chooser.said(), std::string("上のフォルダ"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(chooser.said(), std::string("usb　フォルダ"));
        // Enter goes in: the folder, what it holds, the entry the list is on.
        press(Qt::Key_Return);
        QCOMPARE(chooser.spoken(), std::string("usb　フォルダ2件　a　フォルダ"));
        QCOMPARE(dialog.folder(), disk.root / "usb");
        QCOMPARE(dialog.pathField()->text(), QString::fromStdString((disk.root / "usb").string()));
        press(Qt::Key_Down);
        QCOMPARE(chooser.said(), std::string("b　フォルダ"));
        press(Qt::Key_Return);
        QCOMPARE(chooser.spoken(), std::string("b　空のフォルダ　上のフォルダ"));
        // Backspace goes up, onto the folder just left.
        press(Qt::Key_Backspace);
        QCOMPARE(chooser.spoken(), std::string("usb　フォルダ2件　b　フォルダ"));
        QCOMPARE(chooser.current(), QStringLiteral("b/"));
        // So does Enter on 上のフォルダ.
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        press(Qt::Key_Return);
        QCOMPARE(chooser.spoken(), std::string("disk　フォルダ3件　usb　フォルダ"));
        QCOMPARE(dialog.folder(), disk.root);
        // Tab goes round: 選択, キャンセル, 場所, the list; each said.
        press(Qt::Key_Tab);
        QCOMPARE(chooser.spoken(), std::string("選択の　確認"));
        press(Qt::Key_Tab);
        QCOMPARE(chooser.spoken(), std::string("キャンセルの　確認"));
        press(Qt::Key_Tab);
        QCOMPARE(chooser.focus(), dialog.pathField());
        QCOMPARE(chooser.spoken(), "場所の　文字入力 " + disk.root.string());
        press(Qt::Key_Tab);
        QCOMPARE(chooser.spoken(), std::string("フォルダ一覧 usb　フォルダ"));
        // 選択 takes the folder the window shows.
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        QVERIFY(dialog.chooseButton()->hasFocus());
        press(Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), disk.root / "usb");
    }

    void aTypedPathIsReadAndGoneTo() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        OpenChooser chooser(gui, folderRequest(disk.root));
        FileChooserDialog& dialog = chooser.dialog;
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(chooser.focus(), dialog.pathField());
        // The caret reads as in every field.
        press(Qt::Key_End);
        press(Qt::Key_Left);
        QCOMPARE(chooser.said(), std::string("k"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromStdString((disk.root / "work").string()));
        QCOMPARE(chooser.said(), std::string("k"));
        press(Qt::Key_Return);
        QCOMPARE(chooser.spoken(), std::string("work　空のフォルダ　上のフォルダ"));
        QCOMPARE(dialog.folder(), disk.root / "work");
        QVERIFY(dialog.pathField()->hasFocus());
        // Relative to the folder shown, and up with "..".
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("../usb/"));
        press(Qt::Key_Return);
        QCOMPARE(dialog.folder(), disk.root / "usb");
        QCOMPARE(dialog.pathField()->text(), QString::fromStdString((disk.root / "usb").string()));
        // A folder that is not there is said, and the window stays where it was.
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("/nowhere/at/all"));
        gui.speech.clear();
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("そのフォルダはありません。\r\n/nowhere/at/all"));
        QCOMPARE(gui.speech.lastSpoken(),
                 std::string("そのフォルダはありません。\r\n/nowhere/at/all"));
        QCOMPARE(dialog.folder(), disk.root / "usb");
        // Esc cancels: nothing chosen.
        press(Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.chosen().empty());
    }

    void aFolderThatCannotBeReadIsSaid() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        fs::permissions(disk.root / "locked", fs::perms::none);
        OpenChooser chooser(gui, folderRequest(disk.root, "usb"));
        // A folder that went away since it was listed (a disk pulled out).
        fs::remove_all(disk.root / "usb");
        gui.speech.clear();
        press(Qt::Key_Return);
        const auto cannotRead = [](const fs::path& folder) {
            return QStringLiteral("このフォルダは開けません。\r\n") +
                   QString::fromStdString(folder.string());
        };
        QCOMPARE(gui.prompter.lastText(), cannotRead(disk.root / "usb"));
        QCOMPARE(QString::fromStdString(gui.speech.lastSpoken()), cannotRead(disk.root / "usb"));
        // Still on the folder it showed, the list as it was.
        QCOMPARE(chooser.dialog.folder(), disk.root);
        QCOMPARE(chooser.current(), QStringLiteral("usb/"));
        QVERIFY(chooser.dialog.isVisible());
        // A folder the user may not read.
        press(Qt::Key_Up);
        QCOMPARE(chooser.current(), QStringLiteral("locked/"));
        {
            AsOrdinaryUser user;
            gui.speech.clear();
            press(Qt::Key_Return);
        }
        QCOMPARE(gui.prompter.lastText(), cannotRead(disk.root / "locked"));
        QCOMPARE(QString::fromStdString(gui.speech.lastSpoken()), cannotRead(disk.root / "locked"));
        QCOMPARE(chooser.dialog.folder(), disk.root);
        QCOMPARE(chooser.current(), QStringLiteral("locked/"));
    }

    void aFileIsOpenedFromTheList() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        ChooserRequest request;
        request.kind = ChooserRequest::Kind::OpenFile;
        request.prompt = QStringLiteral("取り込むファイルを選んでください");
        request.start = disk.root;
        request.extensions = {".csv"};
        OpenChooser chooser(gui, request);
        FileChooserDialog& dialog = chooser.dialog;
        QCOMPARE(gui.speech.lastSpoken(),
                 std::string("取り込むファイルを選んでください ファイル一覧 locked　フォルダ"));
        press(Qt::Key_Down);
        QCOMPARE(chooser.said(), std::string("usb　フォルダ"));
        press(Qt::Key_Return);
        // Only the files of the kind asked for.
        QCOMPARE(chooser.spoken(), std::string("usb　フォルダ2件　ファイル1件　a　フォルダ"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(chooser.said(), std::string("2008.csv"));
        QCOMPARE(dialog.list()->count(), 4);
        press(Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), disk.root / "usb" / "2008.csv");
    }

    void aFileNameIsSavedInTheFolderChosen() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        writeBytes(disk.root / "usb" / "控え.pdf", "%PDF");
        ChooserRequest request;
        request.kind = ChooserRequest::Kind::SaveFile;
        request.prompt = QStringLiteral("PDFファイルの保存先を選んでください");
        request.start = disk.root;
        request.name = "現金_20080315.pdf";
        request.extensions = {".pdf"};
        request.defaultExtension = ".pdf";
        OpenChooser chooser(gui, request);
        FileChooserDialog& dialog = chooser.dialog;
        // The name first, its caret at the end.
        QCOMPARE(
            gui.speech.lastSpoken(),
            std::string(
                "PDFファイルの保存先を選んでください ファイル名の　文字入力 現金_20080315.pdf"));
        QCOMPARE(chooser.focus(), dialog.nameField());
        QVERIFY(!dialog.nameField()->hasSelectedText());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(chooser.spoken(), std::string("ファイル一覧 locked　フォルダ"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(chooser.spoken(), std::string("usb　フォルダ2件　ファイル1件　a　フォルダ"));
        // Enter on a file takes its name into ファイル名.
        press(Qt::Key_End);
        QCOMPARE(chooser.said(), std::string("控え.pdf"));
        press(Qt::Key_Return);
        QCOMPARE(chooser.focus(), dialog.nameField());
        QCOMPARE(chooser.spoken(), std::string("ファイル名の　文字入力 控え.pdf"));
        // An empty name is asked for again; a name without an extension gets ".pdf".
        dialog.nameField()->clear();
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), QStringLiteral("ファイル名を入れてください"));
        QVERIFY(dialog.isVisible());
        // Japanese comes through the input method, not as key presses.
        dialog.nameField()->setText(QStringLiteral("三月分"));
        press(Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), disk.root / "usb" / "三月分.pdf");
    }

    void aNameInAFolderThatIsNotThereIsRefused() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        ChooserRequest request;
        request.kind = ChooserRequest::Kind::SaveFile;
        request.prompt = QStringLiteral("保存先");
        request.start = disk.root;
        request.name = "a.pdf";
        OpenChooser chooser(gui, request);
        chooser.dialog.nameField()->setText(QStringLiteral("ない/a.pdf"));
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(),
                 QStringLiteral("保存先のフォルダがありません。\r\n") +
                     QString::fromStdString((disk.root / "ない").string()));
        QVERIFY(chooser.dialog.isVisible());
        // A folder's name goes into it; 保存 with the name typed there takes it.
        chooser.dialog.nameField()->setText(QStringLiteral("work"));
        press(Qt::Key_Return);
        QCOMPARE(chooser.dialog.folder(), disk.root / "work");
        QVERIFY(chooser.dialog.nameField()->text().isEmpty());
        chooser.dialog.nameField()->setText(QStringLiteral("b.pdf"));
        press(Qt::Key_Tab);
        QVERIFY(chooser.dialog.chooseButton()->hasFocus());
        QCOMPARE(chooser.spoken(), std::string("保存の　確認"));
        press(Qt::Key_Space);
        QCOMPARE(chooser.dialog.chosen(), disk.root / "work" / "b.pdf");
    }

    void pdfSavingChoosesItsFolderAndNameInTheChooser() {
        GuiProgram gui;
        const Disk disk(gui.home.path());
        PdfFileDialog pdf(gui.program, gui.home / "現金_20080315.pdf");
        pdf.show();
        QVERIFY(QTest::qWaitForWindowActive(&pdf));
        settleAnnouncements();
        press(Qt::Key_Tab);
        QVERIFY(pdf.browseButton()->hasFocus());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("参照の　確認"));
        std::string opening;
        fs::path shownFirst;
        auto chosen = whenModal<FileChooserDialog>([&](FileChooserDialog* chooser) {
            opening = spokenAfterDelay(gui.speech);
            shownFirst = chooser->folder();
            // Into disk/usb by the list, then the name as it was offered.
            press(Qt::Key_Tab, Qt::ShiftModifier);
            for (const QString& entry : {QStringLiteral("disk/"), QStringLiteral("usb/")}) {
                press(Qt::Key_Home);
                for (int i = 0; i < 10 && chooser->list()->currentItem()->text() != entry; ++i)
                    press(Qt::Key_Down);
                press(Qt::Key_Return);
            }
            press(Qt::Key_Tab);
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
        QVERIFY(*chosen);
        QCOMPARE(opening, std::string("PDFファイルの保存先を選んでください ファイル名の　文字入力 "
                                      "現金_20080315.pdf"));
        QCOMPARE(shownFirst, gui.home.path());
        // Chosen there is chosen for good: the PDF goes where the chooser said.
        QCOMPARE(pdf.result(), int(QDialog::Accepted));
        QCOMPARE(pdf.chosen(), disk.root / "usb" / "現金_20080315.pdf");
    }
};

static RegisterGuiTest<FileChooserTest> registerFileChooserTest("FileChooserTest");

} // namespace tobira::testing

#include "file_chooser_test.moc"
