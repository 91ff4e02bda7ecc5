// The setup program's windows driven by keys: the launcher's buttons, the licence page's
// outcomes, and the wizard's standard and custom installs with their questions and shortcuts.
#include "gui_tests.h"
#include "foundation/text.h"
#include "installer/exclusion_list.h"
#include "installer/installer_windows.h"
#include "support/gui_support.h"
#include "ui/file_chooser_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tobira::testing {

namespace {

namespace fs = std::filesystem;
using namespace tobira::installer;

// Desktop and start menu sections, each ticked, name the shortcut and its program. AppPh gives the
// install folder name, tobira, which the tests find under home. The licence text comes after its
// header and two empty lines, and the licence test expects those empty lines dropped.
const char* const kShortcutIni = "[デスクトップ]\r\nChkBox=1\r\nShortCut=とびらの白色申告,cashbook\r\n\r\n"
                                 "[スタートメニュー]\r\nChkBox=1\r\nShortCut=とびらの白色申告,cashbook\r\n\r\n"
                                 "[AppPh]\r\n1=tobira\r\n[カスタム]\r\nSET=1\r\n[END]\r\n"
                                 "[lisence]\r\n\r\n使用許諾契約\r\n二行目\r\n";

// A medium beside a home: the setup program's folder with the application folders.
struct Medium {
    // Lays out the medium under root, with the user's home beside it.
    explicit Medium(const fs::path& root) : folder(root / "medium"), home(root / "user") {
        fs::create_directories(home);
        writeBytes(folder / "cashbook/Shortcut.ini", toCp932(kShortcutIni));
        writeBytes(folder / "cashbook/Program/cashbook", "program");
        writeBytes(folder / "cashbook/Program/Zuzad.ini", "delivered settings");
        // The exclusion list is enciphered with the default key and names Zuzad.ini. That is why a
        // user's own Zuzad.ini survives the standard install below.
        writeBytes(folder / "setupteigi.dat", blowfishEncipher(kDefaultListKey, "Zuzad.ini,"));
        environment.launcherFolder = folder;
        environment.home = home;
        // Shortcut places live inside the temporary home: its Desktop folder, and .local/share for
        // the start menu.
        environment.places = userShortcutPlaces(home / "Desktop", home, home / ".local/share");
        // Starting a program and trusting a launcher are only recorded, so the tests can check the
        // paths without running anything.
        environment.start = [this](const fs::path& program, const fs::path&) { started.push_back(program); };
        environment.trust = [this](const fs::path& launcher) { trusted.push_back(launcher); };
    }
    fs::path folder;
    fs::path home;
    InstallerEnvironment environment;
    std::vector<fs::path> started;
    std::vector<fs::path> trusted;
};

struct OpenLauncher {
    OpenLauncher(GuiProgram& gui, const Medium& medium) : window(gui.program, medium.environment) {
        window.show();
        (void)QTest::qWaitForWindowActive(&window);
    }
    LauncherWindow window;
};

QStringList captions(const std::vector<QPushButton*>& buttons) {
    QStringList out;
    for (const QPushButton* button : buttons) out << button->text();
    return out;
}

void tabTo(QWidget* control) {
    // Presses Tab at most ten times and stops early once the control has focus. If the control is
    // never reached it returns quietly and the caller's next check fails instead.
    for (int i = 0; i < 10 && QApplication::focusWidget() != control; ++i) press(Qt::Key_Tab);
}

} // namespace

class InstallerTest : public QObject {
    Q_OBJECT
  private slots:
    void launcherOffersTheApplicationsInOrder() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        // Three applications with empty Shortcut.ini files replace cashbook, named so that their
        // order on disk differs from the order the buttons must take.
        for (const char* name : {"b", "A", "c"}) writeBytes(medium.folder / name / "Shortcut.ini", "");
        fs::remove_all(medium.folder / "cashbook");
        OpenLauncher launcher(gui, medium);
        const auto& buttons = launcher.window.buttons();
        // The applications come in the order A, b, c, with the quit button always last.
        QCOMPARE(captions(buttons), (QStringList{"A", "b", "c", "終了"}));
        // Buttons are stacked 60 pixels apart from 20: 20, 80, 140 and 200.
        for (int i = 0; i < 4; ++i) QCOMPARE(buttons[static_cast<size_t>(i)]->y(), 20 + 60 * i);
        // The first button has focus on opening, so its sentence is spoken without a key.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("Aの 確認"));
        press(Qt::Key_Tab);
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("bの 確認"));
        // 終了 closes the launcher.
        tabTo(buttons.back());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("終了の 確認"));
        press(Qt::Key_Return);
        QVERIFY(!launcher.window.isVisible());
    }

    void launcherWithoutApplicationsShowsOnlyQuit() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        fs::remove_all(medium.folder / "cashbook");
        OpenLauncher launcher(gui, medium);
        QCOMPARE(captions(launcher.window.buttons()), QStringList{"終了"});
    }

    void declinedOrEscapedLicenceEndsWithoutWizard() {
        // Runs once declining with the button and once leaving with Escape; both must end the same
        // way.
        for (const bool byEscape : {false, true}) {
            GuiProgram gui;
            Medium medium(gui.home.path());
            OpenLauncher launcher(gui, medium);
            std::string opening;
            auto licence = whenModal<LicenceWindow>([&](LicenceWindow* page) {
                opening = spokenAfterDelay(gui.speech);
                QCOMPARE(page->windowTitle(), QStringLiteral("ライセンス"));
                if (byEscape) {
                    press(Qt::Key_Escape);
                    return;
                }
                // Two Tabs reach the agree button and then the decline button, and Return presses
                // the decline button.
                press(Qt::Key_Tab);
                QCOMPARE(spokenAfterDelay(gui.speech), std::string("同意するの 確認"));
                press(Qt::Key_Tab);
                QCOMPARE(spokenAfterDelay(gui.speech), std::string("同意しないの 確認"));
                press(Qt::Key_Return);
            });
            // Return on the focused cashbook button opens the licence page, which the callback
            // above handles.
            press(Qt::Key_Return);
            QVERIFY(*licence);
            // The caption, a space and the text; the empty lines after the header are gone.
            QCOMPARE(opening, std::string("ライセンス 使用許諾契約\n二行目"));
            // No agreement: the launcher ends without the wizard.
            QVERIFY(!launcher.window.settings().agreed);
            QVERIFY(!launcher.window.isVisible());
            // Nothing was installed: no tobira folder appears in the home.
            QVERIFY(!fs::exists(medium.home / "tobira"));
        }
    }

    void agreeingWithoutProgramFolderStartsItsSetup() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        // With no Program folder the medium carries a setup script instead, made executable.
        fs::remove_all(medium.folder / "cashbook/Program");
        writeBytes(medium.folder / "cashbook/setup.sh", "#!/bin/sh\n");
        fs::permissions(medium.folder / "cashbook/setup.sh", fs::perms(0755));
        OpenLauncher launcher(gui, medium);
        auto licence = whenModal<LicenceWindow>([&](LicenceWindow* page) {
            tabTo(page->agreeButton());
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
        QVERIFY(*licence);
        // Agreeing hands the script to the start callback instead of opening the wizard.
        QCOMPARE(medium.started, std::vector<fs::path>{medium.folder / "cashbook/setup.sh"});
        // The agreed flag is still false afterwards, and the launcher closes.
        QVERIFY(!launcher.window.settings().agreed);
        QVERIFY(!launcher.window.isVisible());
    }

    void standardInstallByKeys() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        // A settings file already in place must not be overwritten by the delivered one.
        writeBytes(medium.home / "tobira/Zuzad.ini", "my settings");
        OpenLauncher launcher(gui, medium);
        std::string wizardOpening, boxSentence, toggled;
        auto licence = whenModal<LicenceWindow>([&](LicenceWindow* page) {
            tabTo(page->agreeButton());
            press(Qt::Key_Return);
        });
        auto wizard = whenModal<InstallWizard>([&](InstallWizard* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("cashbookのインストール"));
            QVERIFY(w->customButton()->isVisible());
            QVERIFY(w->placeBox(Desktop)->isVisible());
            // Only the desktop box is checked as visible here, while the programs place is hidden.
            QVERIFY(!w->placeBox(Programs)->isVisible());
            wizardOpening = spokenAfterDelay(gui.speech);
            tabTo(w->placeBox(Desktop));
            boxSentence = spokenAfterDelay(gui.speech);
            gui.speech.clear();
            // Space unticks the desktop box; the last sentence said is kept to check the new
            // state.
            press(Qt::Key_Space);
            toggled = gui.speech.said().empty() ? std::string() : gui.speech.said().back();
            tabTo(w->standardButton());
            // The answer is queued before Return so the confirmation is answered as soon as it
            // appears.
            gui.prompter.expect(Answer::Yes);
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
        QVERIFY(*licence);
        QVERIFY(*wizard);
        QCOMPARE(wizardOpening, std::string("標準インストールの 確認"));
        QCOMPARE(boxSentence, std::string("デスクトップにショートカットを作成の　切り替え ﾁｪｯｸ"));
        QCOMPARE(toggled, std::string("ﾁｪｯｸ　ﾅｼ"));
        const auto& shown = gui.prompter.shown();
        // Exactly two prompts appear: the question naming the standard folder, home/tobira, and
        // the completion message.
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[0].text, "標準インストール先" + QString::fromStdString((medium.home / "tobira").string()) +
                                    "にインストールしますか");
        QCOMPARE(shown[1].text, QStringLiteral("インストールが完了しました"));
        QCOMPARE(readBytes(medium.home / "tobira/cashbook"), std::string("program"));
        // The user's file kept its contents because the exclusion list names it.
        QCOMPARE(readBytes(medium.home / "tobira/Zuzad.ini"), std::string("my settings"));
        // The desktop was unticked; the start menu and the hidden programs place were not.
        QVERIFY(!fs::exists(medium.home / "Desktop/とびらの白色申告.desktop"));
        const fs::path menu = medium.home / ".local/share/applications/とびらの白色申告.desktop";
        // Only the start menu launcher was written and trusted, and its Path entry points at the
        // install folder.
        QCOMPARE(medium.trusted, std::vector<fs::path>{menu});
        QVERIFY(readBytes(menu).find("Path=" + (medium.home / "tobira").string()) != std::string::npos);
        QVERIFY(!launcher.window.isVisible());
    }

    void customInstallQuestionsAndCancel() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        const fs::path usb = medium.home / "usb";
        fs::create_directories(usb);
        // The wizard is opened directly with settings read from the medium, skipping the launcher
        // and licence.
        InstallSettings settings = readInstallSettings(medium.folder / "cashbook", "cashbook");
        InstallWizard wizard(gui.program, medium.environment, settings);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        tabTo(wizard.customButton());
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("カスタムインストールの 確認"));

        // A cancelled chooser asks nothing and leaves the wizard open.
        auto cancelled = whenModal<FileChooserDialog>([&](FileChooserDialog* chooser) {
            // The chooser's title begins with the folder-choosing word.
            QCOMPARE(chooser->windowTitle().startsWith(words::ChooseFolder), true);
            // Escape cancels the chooser, so nothing is asked and the wizard stays open.
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QVERIFY(*cancelled);
        QVERIFY(gui.prompter.shown().empty());
        QVERIFY(wizard.isVisible());

        // The offscreen platform has no window manager to give the wizard back its activation.
        wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        tabTo(wizard.customButton());
        QCOMPARE(QApplication::focusWidget(), wizard.customButton());

        // A folder typed in 場所 and chosen: make tobira inside it? Yes; decide? No.
        auto chosen = whenModal<FileChooserDialog>([&](FileChooserDialog* chooser) {
            tabTo(chooser->pathField());
            press(Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A selects the existing path so typing replaces it; the first Return confirms
            // the typed path and the choose button then accepts it.
            type(QString::fromStdString(usb.string()));
            press(Qt::Key_Return);
            tabTo(chooser->chooseButton());
            press(Qt::Key_Return);
        });
        gui.prompter.expect(Answer::Yes);
        // Queued in the order asked: Yes to creating tobira inside the chosen folder, then No to
        // settling on it as the install folder.
        gui.prompter.expect(Answer::No);
        press(Qt::Key_Return);
        QVERIFY(*chosen);
        const QString target = QString::fromStdString((usb / "tobira").string());
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QCOMPARE(gui.prompter.shown()[0].text,
                 QString::fromStdString(usb.string()) + "にtobiraを作成し、その中にインストールしますか");
        QCOMPARE(gui.prompter.shown()[1].text, "インストール先を" + target + "に決定しますか");
        // The answer Yes created the folder, but the answer No stopped the install, so no program
        // was copied.
        QVERIFY(fs::is_directory(usb / "tobira"));
        QVERIFY(!fs::exists(usb / "tobira/cashbook"));
        QVERIFY(wizard.isVisible());

        // The standard install now proposes the folder chosen before.
        wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        // Declining here leaves the wizard open for the Escape below; the question already
        // proposes the folder from the custom step.
        gui.prompter.expect(Answer::No);
        tabTo(wizard.standardButton());
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.lastText(), "標準インストール先" + target + "にインストールしますか");
        // Esc closes the wizard without installing.
        press(Qt::Key_Escape);
        QVERIFY(!wizard.isVisible());
        QVERIFY(!wizard.installed());
    }

    void missingExclusionListInstallsNothing() {
        GuiProgram gui;
        Medium medium(gui.home.path());
        // Without the exclusion list the install is stopped after the first confirmation.
        fs::remove(medium.folder / "setupteigi.dat");
        InstallSettings settings = readInstallSettings(medium.folder / "cashbook", "cashbook");
        InstallWizard wizard(gui.program, medium.environment, settings);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        gui.prompter.expect(Answer::Yes);
        // Return on the freshly opened wizard, answered Yes, reaches the second prompt, which
        // names the missing file.
        press(Qt::Key_Return);
        QCOMPARE(gui.prompter.shown().size(), size_t(2));
        QVERIFY(gui.prompter.lastText().contains("setupteigi.dat"));
        QVERIFY(!fs::exists(medium.home / "tobira/cashbook"));
        QVERIFY(wizard.isVisible());
    }
};

namespace {
// Registered under a name in an unnamed namespace, so the object is local to this file while still
// adding InstallerTest to the shared list.
const RegisterGuiTest<InstallerTest> registered("InstallerTest");
}

} // namespace tobira::testing

#include "installer_test.moc"
