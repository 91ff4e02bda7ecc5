// The main menu's on-line entries against a real web server on 127.0.0.1, chosen by keys: the
// version up that starts only a signed update program and then ends the program, the help
// update, the off-line message for a site that never answers, and a wait the user stops.
#include "foundation/files.h"
#include "gui_tests.h"
#include "online/cabinet.h"
#include "online/network_wait_dialog.h"
#include "online/online_settings.h"
#include "online/online_words.h"
#include "shell/main_menu_window.h"
#include "shell/window_registry.h"
#include "support/gui_support.h"
#include "support/test_site.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

namespace tobira::testing {

namespace {

// Passes the length explicitly because a string_view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Null when no popup is open or when the open popup is not a QMenu, which the loops in choose rely
// on to stop.
QMenu* popup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A started main menu over one year, its entries registered, the site's address set.
struct OnlineMenu {
    // The year store lives only inside the inner block, so it is gone before the main menu is
    // built over the same year.
    explicit OnlineMenu(GuiProgram& gui, const std::string& address) : gui(gui) {
        writePeriods(gui.program.paths.dataRoot(), {2008});
        {
            YearStore store(gui.program.paths, kDefaultTablePassword);
            store.selectPeriod(1);
            store.openSelectedYear();
        }
        registerWindows(gui.program);
        // An empty address writes nothing, so the entries find no update address, which is the
        // case the first test checks.
        if (!address.empty()) writeSetting(gui.program.zuzadIni(), zuzad::UpdateAddress, address);
        // A network timeout of "1" makes a site that never answers end in the off-line message
        // quickly; the Esc test raises it again after construction.
        writeSetting(gui.program.zuzadIni(), zuzad::NetworkTimeout, "1");
        menu = std::make_unique<MainMenuWindow>(gui.program);
        // The spy is made before show() so a startupFinished emitted while the window is being
        // shown is still caught.
        QSignalSpy finished(menu.get(), &MainMenuWindow::startupFinished);
        menu->show();
        // Records whether start-up finished within 15 seconds instead of failing here; callers
        // check it where it matters.
        started = waitFor([&] { return !finished.isEmpty(); }, 15000);
    }

    // Alt+F, round to ｲﾝﾌｫﾒｰｼｮﾝ, down to オンライン, Right into it, down to the entry, Enter.
    void choose(int tag) {
        // Key presses go to the active window, so the menu is activated and waited for before
        // Alt+F.
        menu->activateWindow();
        (void)QTest::qWaitForWindowActive(menu.get());
        // Alt+F opens the first menu bar popup; a failed check returns from choose only, not from
        // the calling test.
        press(Qt::Key_F, Qt::AltModifier);
        QVERIFY(popup() != nullptr);
        // Left from the first menu goes round to ｲﾝﾌｫﾒｰｼｮﾝ without opening a sub-menu.
        for (int i = 0;
             i < 6 && popup() != nullptr && popup()->title() != QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"); ++i)
            QTest::keyClick(popup(), Qt::Key_Left);
        // After at most six Left presses the active popup should be ｲﾝﾌｫﾒｰｼｮﾝ; the two checks stop
        // here if the bound ran out first.
        QMenu* information = popup();
        QVERIFY(information != nullptr);
        QCOMPARE(information->title(), QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"));
        // Presses Down, at most five times, until the highlighted entry has a sub-menu; the next
        // check proves that first such entry is オンライン(&O).
        for (int i = 0; i < 5 && (information->activeAction() == nullptr ||
                                  information->activeAction()->menu() == nullptr);
             ++i)
            QTest::keyClick(information, Qt::Key_Down);
        QCOMPARE(information->activeAction()->text(), QStringLiteral("オンライン(&O)"));
        // Right opens the sub-menu, which then becomes the active popup in place of its parent.
        QTest::keyClick(information, Qt::Key_Right);
        QMenu* online = popup();
        QVERIFY(online != information);
        // The tag is counted from one: tag 1 takes the entry active when the sub-menu opens, tag 3
        // takes it after two Down presses; the tests use 1 for the home page, 2 for the version up
        // and 3 for the help update.
        for (int i = 1; i < tag; ++i)
            QTest::keyClick(online, Qt::Key_Down);
        QTest::keyClick(online, Qt::Key_Return);
        // Waits until every popup has closed, so the checks that follow see the entry's work with
        // no menu open.
        QVERIFY(waitFor([] { return popup() == nullptr; }));
    }

    // A reference, so the GuiProgram must outlive this object, as it does in each test.
    GuiProgram& gui;
    // Owned here; tests read its visibility to tell whether the program ended.
    std::unique_ptr<MainMenuWindow> menu;
    bool started = false;
};

// The shipped files beside the program, but for the help text.
void withoutShippedHelp(GuiProgram& gui) {
    // Only regular files are copied, so sub-folders of the executable folder do not reach the
    // copy.
    const auto shipped = gui.home / "bin";
    std::filesystem::create_directories(shipped);
    for (const auto& entry :
         std::filesystem::directory_iterator(gui.program.paths.executableFolder))
        if (entry.is_regular_file() && entry.path().filename() != "sinkokuhelp_w.txt")
            std::filesystem::copy_file(entry.path(), shipped / entry.path().filename());
    // Points the program at the copy, so it finds no shipped help file there; tests call this
    // before OnlineMenu is built.
    gui.program.paths.executableFolder = shipped;
}

// A harmless update program: it writes its arguments beside itself.
const std::string kUpdater =
    "#!/bin/sh\nprintf '%s' \"$*\" > \"$(dirname \"$0\")/updater-ran.txt\"\n";

} // namespace

// Receives the address the home page entry hands to the desktop.
class BrowserStandIn : public QObject {
    Q_OBJECT
  public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so no real
    // browser starts.
    void open(const QUrl& url) { opened.push_back(url.toString()); }

  public:
    // Every address handed over, in order.
    std::vector<QString> opened;
};

class OnlineTest : public QObject {
    Q_OBJECT
  private slots:
    // The prompter is cleared each round so lastText belongs to the entry just chosen.
    void withoutAnAddressEachEntrySaysSo() {
        GuiProgram gui;
        OnlineMenu online(gui, "");
        QVERIFY(online.started);
        for (int tag : {1, 2, 3}) {
            gui.prompter.clear();
            online.choose(tag);
            QCOMPARE(gui.prompter.lastText(), q(online_words::NoAddress));
        }
    }

    void homePageOpensInTheBrowserAfterTheWordsOfTheEntry() {
        TestSite site;
        GuiProgram gui;
        OnlineMenu online(gui, site.address());
        BrowserStandIn browser;
        // The handler covers only the http scheme and is removed again after the entry runs.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        online.choose(1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Exactly one address: the site's address with "top.htm" appended.
        QCOMPARE(browser.opened, std::vector<QString>{q(site.address() + "top.htm")});
        QVERIFY(gui.prompter.shown().empty());
        // The entry said what it does before the request went out.
        bool said = false;
        // Passes if any spoken text begins with the entry's start words (find returns position
        // zero).
        for (const std::string& text : gui.speech.spoken())
            said = said || text.find(online_words::HomePageStart) == 0;
        QVERIFY(said);
    }

    void upToDateSaysSoAndStartsNothing() {
        TestSite site;
        // A published Ver=1036 counts as up to date; the updater is published too, to show it is
        // not fetched.
        site.publish("set.ini", "[とびらの白色申告]\r\nVer=1036\r\nHELP=20080101\r\n");
        site.publish("qtzverup_ext.exe", kUpdater);
        GuiProgram gui;
        OnlineMenu online(gui, site.address());
        online.choose(2);
        QCOMPARE(gui.prompter.lastText(), q(online_words::UpToDate));
        QCOMPARE(gui.prompter.shown().back().caption, q(online_words::VersionCaption));
        // The update program never reaches the home folder and the menu stays shown.
        QVERIFY(!std::filesystem::exists(gui.home / "qtzverup_ext.exe"));
        QVERIFY(online.menu->isVisible());
        // A site without "set.ini" is no proof of being up to date.
        std::filesystem::remove(site.folder() / "set.ini");
        online.choose(2);
        QVERIFY(gui.prompter.lastText().startsWith(q(online_words::SetIniFailed)));
    }

    // Ver=1037 counts as newer, so the update path runs through to the signature check.
    void aSignedUpdateProgramStartsAndTheProgramEnds() {
        TestSite site;
        SigningKey key;
        site.publish("set.ini", "[とびらの白色申告]\r\nVer=1037\r\n");
        site.publish("qtzverup_ext.exe", kUpdater);
        // The signature is made over the very bytes published as the update program.
        site.publish("qtzverup_ext.exe.sig", key.sign(kUpdater));
        GuiProgram gui;
        OnlineMenu online(gui, site.address());
        // Written after the menu is built but before the entry is chosen, so the key is read when
        // the entry runs.
        writeSetting(gui.program.zuzadIni(), zuzad::UpdateSigningKey, key.publicBase64());
        online.choose(2);
        QVERIFY(gui.prompter.shown().empty());
        // The updater writes its file beside itself, so its presence in the home folder shows it
        // was saved there and run.
        QVERIFY(waitFor([&] { return std::filesystem::exists(gui.home / "updater-ran.txt"); }));
        QVERIFY(waitFor([&] { return !online.menu->isVisible(); }));
        // "$*" joins arguments with spaces; the expected text has none, so the comma-separated
        // line came as one argument.
        QCOMPARE(readFileBytes(gui.home / "updater-ran.txt"),
                 "とびらの白色申告,Tobirano_vediradi_w,sinkoku_w_arc.cab," + site.address());
    }

    // Only the key's own signature should pass; otherKey signs the same bytes to make a
    // valid-looking but wrong signature.
    void aMissingOrBadSignatureStartsNothingAndTheProgramGoesOn() {
        TestSite site;
        SigningKey key, otherKey;
        site.publish("set.ini", "[とびらの白色申告]\r\nVer=1037\r\n");
        site.publish("qtzverup_ext.exe", kUpdater);
        GuiProgram gui;
        OnlineMenu online(gui, site.address());
        writeSetting(gui.program.zuzadIni(), zuzad::UpdateSigningKey, key.publicBase64());
        // Round one has no .sig file; round two publishes one signed by the other key.
        for (const bool signatureThere : {false, true}) {
            if (signatureThere) site.publish("qtzverup_ext.exe.sig", otherKey.sign(kUpdater));
            gui.prompter.clear();
            online.choose(2);
            QVERIFY(gui.prompter.lastText().startsWith(q(online_words::UpdateRefused)));
            QVERIFY(!std::filesystem::exists(gui.home / "qtzverup_ext.exe"));
            // Neither the program nor its partial download is left in the home folder after a
            // refusal.
            QVERIFY(!std::filesystem::exists(gui.home / "qtzverup_ext.exe.download"));
            // Gives a wrongly started updater time to write its file before its absence is
            // checked.
            QTest::qWait(200);
            QVERIFY(!std::filesystem::exists(gui.home / "updater-ran.txt"));
            QVERIFY(online.menu->isVisible());
        }
        // Without a key nothing is downloaded at all.
        writeSetting(gui.program.zuzadIni(), zuzad::UpdateSigningKey, "");
        online.choose(2);
        QCOMPARE(gui.prompter.lastText(), q(online_words::NoSigningKey));
    }

    // HELP=20080901 is newer than anything local, since the shipped help is hidden from the
    // program.
    void withoutALocalHelpFileTheUpdateIsOfferedAndInstalled() {
        TestSite site;
        site.publish("set.ini", "[とびらの白色申告]\r\nVer=1036\r\nHELP=20080901\r\n");
        writeCabinet(site.folder() / "sinkokuhelp_w.cab",
                     {{"sinkokuhelp_w.txt", "新しいヘルプ"}, {"other.txt", "not taken"}});
        GuiProgram gui;
        withoutShippedHelp(gui);
        OnlineMenu online(gui, site.address());
        // The answer is queued before the entry runs, so the help question gets Yes.
        gui.prompter.expect(Answer::Yes);
        online.choose(3);
        const auto& shown = gui.prompter.shown();
        // The question comes second to last and the completion message last; the message shows
        // HELP=20080901 as 2008/9/1.
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown[shown.size() - 2].text, q(online_words::HelpQuestion));
        QCOMPARE(shown[shown.size() - 2].caption, q(online_words::HelpQuestionCaption));
        QCOMPARE(shown.back().text, QStringLiteral("ヘルプの更新が完了しました(2008/9/1)"));
        QCOMPARE(shown.back().caption, q(online_words::HelpDoneCaption));
        // Only sinkokuhelp_w.txt is taken from the cabinet; other.txt and the cabinet itself are
        // not left behind.
        QCOMPARE(readFileBytes(gui.home / "sinkokuhelp_w.txt"), std::string("新しいヘルプ"));
        QVERIFY(!std::filesystem::exists(gui.home / "other.txt"));
        QVERIFY(!std::filesystem::exists(gui.home / "sinkokuhelp_w.cab"));
        // Now the local help is newer: nothing more to do.
        online.choose(3);
        // The help just installed counts as current, so a second run offers nothing.
        QCOMPARE(gui.prompter.lastText(), q(online_words::UpToDate));
    }

    void aHostileHelpArchiveWritesNothingAndKeepsTheOldHelp() {
        TestSite site;
        // HELP=20991231 is later than any local help, so the update is always offered and the
        // archive is opened.
        site.publish("set.ini", "[とびらの白色申告]\r\nHELP=20991231\r\n");
        writeCabinet(site.folder() / "sinkokuhelp_w.cab",
                     {{"../escaped.txt", "x"}, {"sinkokuhelp_w.txt", "bad"}});
        GuiProgram gui;
        withoutShippedHelp(gui);
        // An existing local help text that must survive the failed update unchanged.
        std::ofstream(gui.home / "sinkokuhelp_w.txt") << "old help";
        OnlineMenu online(gui, site.address());
        gui.prompter.expect(Answer::Yes);
        online.choose(3);
        QVERIFY(gui.prompter.lastText().startsWith(q(online_words::HelpFailed)));
        QCOMPARE(readFileBytes(gui.home / "sinkokuhelp_w.txt"), std::string("old help"));
        // The "../" entry must not land one folder above the home folder.
        QVERIFY(!std::filesystem::exists(gui.home.path().parent_path() / "escaped.txt"));
        QVERIFY(!std::filesystem::exists(gui.home / "sinkokuhelp_w.cab"));
    }

    void aSiteThatNeverAnswersIsOfflineAndTheMenuStaysUsable() {
        // A site in Silent mode never answers, so only the one-unit timeout set by OnlineMenu ends
        // the wait.
        TestSite silent(TestSite::Mode::Silent);
        GuiProgram gui;
        OnlineMenu online(gui, silent.address());
        online.choose(2);
        QCOMPARE(gui.prompter.lastText(), q(online_words::Offline));
        QVERIFY(online.menu->isVisible());
        // Still taking keys: the next entry runs as well.
        gui.prompter.clear();
        // A second entry after the off-line message shows the menu still takes keys and reaches
        // the network again.
        online.choose(3);
        QCOMPARE(gui.prompter.lastText(), q(online_words::Offline));
    }

    void escStopsTheWaitAndSaysSo() {
        TestSite silent(TestSite::Mode::Silent);
        GuiProgram gui;
        OnlineMenu online(gui, silent.address());
        // The longer timeout keeps the wait dialog up until the handler presses Esc.
        writeSetting(gui.program.zuzadIni(), zuzad::NetworkTimeout, "60");
        QString waitWords;
        // The handler runs once the wait dialog is modal: focus must be on its cancel button, and
        // the words read are the last spoken after announcements settle.
        auto stopped = whenModal<NetworkWaitDialog>([&](NetworkWaitDialog* wait) {
            QCOMPARE(QApplication::focusWidget(), wait->cancelButton());
            settleAnnouncements();
            waitWords = QString::fromStdString(gui.speech.lastSpoken());
            press(Qt::Key_Escape);
        });
        online.choose(2);
        // Shows the handler ran, so the dialog did open.
        QVERIFY(*stopped);
        QVERIFY(waitWords.startsWith(q(online_words::VersionStart)));
        QCOMPARE(gui.prompter.lastText(), q(online_words::Cancelled));
        QVERIFY(online.menu->isVisible());
    }
};

// Registers the test class under the name "OnlineTest".
static RegisterGuiTest<OnlineTest> registerOnlineTest("OnlineTest");

} // namespace tobira::testing

#include "online_test.moc"
