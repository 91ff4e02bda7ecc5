// The contact window "開発元に問い合わせ": its keys and words, its refusals, and the mail a real
// SMTP server on 127.0.0.1 receives (python3-aiosmtpd), read back by Python's email package and
// the attachment by cabextract, as the maker would.
#include "backup/data_copy.h"
#include "contact/contact_window.h"
#include "contact/iso2022jp.h"
#include "foundation/files.h"
#include "gui_tests.h"
#include "online/network_wait_dialog.h"
#include "online/online_settings.h"
#include "shell/window_registry.h"
#include "store/enciphered_copy.h"
#include "support/child_process.h"
#include "support/gui_support.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

namespace tobira::testing {

namespace {

// Takes the string_view's length explicitly, so the text need not end in a null byte.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Helper scripts are run from the source tree's tests/tools folder, not from the build folder.
std::string tool(const char* name) {
    return std::string(TOBIRA_SOURCE_DIR) + "/tests/tools/" + name;
}

// The maker's mail server: every message it takes lands in its folder.
struct MailServer {
    // Starts the Python mail server with its folder for received messages, and with
    // --refuse-recipient when asked. The first line the server prints is taken as its port; if
    // readLine yields nothing, port stays empty.
    explicit MailServer(bool refuseRecipient = false) {
        std::vector<std::string> argv{"/usr/bin/python3", tool("mail_server.py"), "--folder",
                                      mails.path().string()};
        if (refuseRecipient) argv.push_back("--refuse-recipient");
        process = std::make_unique<ChildProcess>(argv);
        port = process->readLine(20000).value_or("");
    }
    // Tests read mail(1) as the first message the server took.
    std::filesystem::path mail(int n) const {
        return mails / ("mail-" + std::to_string(n) + ".eml");
    }

    // Declared before process, so the child process is destroyed before the folder holding its
    // mails.
    TempFolder mails;
    std::unique_ptr<ChildProcess> process;
    // Kept as text because prepare writes it unchanged into the MailPort setting.
    std::string port;
};

// The received mail as Python's email package reads it; attachments saved into out.
QJsonObject readMail(const std::filesystem::path& mail, const std::filesystem::path& out) {
    // Waits up to 30 seconds for read_mail.py and parses its standard output as JSON. If the
    // script prints nothing usable, the result is an empty object, so the field checks that follow
    // fail instead of crashing.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {q(tool("read_mail.py")), q(mail.string()), q(out.string())});
    reader.waitForFinished(30000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// A program with one year of books, the mail settings pointing at server.
void prepare(GuiProgram& gui, const MailServer& server) {
    // Registering windows is needed before WindowId::ContactMail can be opened. The user name
    // contains a full-width space, and it comes back as the first line of the sent text.
    openYears(gui.program, {2008});
    registerWindows(gui.program);
    writeSetting(gui.program.zuzadIni(), zuzad::MailServer, "127.0.0.1");
    writeSetting(gui.program.zuzadIni(), zuzad::ContactAddress, "support@example.jp");
    writeSetting(gui.program.zuzadIni(), zuzad::MailPort, server.port);
    gui.program.state.userName = "山田　太郎";
}

// Opens the window from its registration and runs action in it while it is open.
void withContactWindow(GuiProgram& gui, std::function<void(ContactMailWindow*)> action) {
    // whenModal is armed before open so the action is in place when the window appears. done tells
    // whether the action ran, and it is checked only after open returns.
    auto done = whenModal<ContactMailWindow>(std::move(action));
    gui.program.open(WindowId::ContactMail, nullptr);
    QVERIFY(*done);
}

// The last words, spoken or said on the second channel.
std::string lastWords(const RecordingSpeech& speech) {
    // Walks the events from newest to oldest and skips any kind other than Speak or Say. Returns
    // an empty string when there is none.
    const auto& events = speech.events();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == SpeechEvent::Speak || it->kind == SpeechEvent::Say) return it->text;
    return {};
}

// Types text as the user does: ASCII key by key, anything else as the input method commits it.
void typeText(const QString& text) {
    // Each QChar below 0x80 is sent as a key click, and anything else as its own input method
    // commit. Japanese text therefore arrives one committed character at a time.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(keyTarget(), c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(keyTarget(), &commit);
        }
    }
}

// Tabs at most twelve times; the comparison fails the test if focus never reaches target.
void tabTo(QWidget* target) {
    for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
}

} // namespace

class ContactTest : public QObject {
    Q_OBJECT
  private slots:
    // The opening words plus eight Tabs give nine announcements, one for each control in Tab
    // order. The name field opens holding the SenderName setting, and the port field holds the
    // server's port.
    void everyFieldSaysItsLabelAndContent() {
        GuiProgram gui;
        MailServer server;
        prepare(gui, server);
        writeSetting(gui.program.zuzadIni(), zuzad::SenderName, "鈴木");
        std::vector<std::string> heard;
        bool closedByEsc = false;
        withContactWindow(gui, [&](ContactMailWindow* window) {
            QCOMPARE(window->windowTitle(),
                     QStringLiteral("開発元に問い合わせ - とびらの白色申告"));
            heard.push_back(spokenAfterDelay(gui.speech));
            for (int i = 0; i < 8; ++i) {
                press(Qt::Key_Tab);
                settleAnnouncements();
                heard.push_back(lastWords(gui.speech));
            }
            // The list reads the entry it moves to.
            tabTo(window->dataList());
            // Cleared so that the non-empty check below counts only what the Down press caused.
            gui.speech.clear();
            press(Qt::Key_Down);
            QCOMPARE(window->dataList()->currentItem()->text(), QStringLiteral("2008"));
            QVERIFY(!gui.speech.events().empty());
            press(Qt::Key_Escape);
            // Recorded here and checked after the window has gone, because the action runs while
            // it is modal.
            closedByEsc = waitFor([&] { return !window->isVisible(); });
        });
        QVERIFY(closedByEsc);
        const std::vector<std::string> expected = {"名前の　文字入力 鈴木",
                                                   "E_Mailの　文字入力 ",
                                                   "件名の　文字入力 ",
                                                   "本文の　文字入力 ",
                                                   "ポートの　文字入力 " + server.port,
                                                   "ＯＳ種別の　選択 Linux",
                                                   "データの　選択 添付しない",
                                                   "送信の　確認",
                                                   "キャンセルの　確認"};
        QCOMPARE(heard, expected);
    }

    // The first refusal is about name and mail; once those are filled, the refusal is about
    // subject and text, and the window stays open. A refused send leaves both the server folder
    // and the SenderName setting empty.
    void namesAndASubjectAreNeededBeforeAnythingIsSent() {
        GuiProgram gui;
        MailServer server;
        prepare(gui, server);
        withContactWindow(gui, [&](ContactMailWindow* window) {
            tabTo(window->sendButton());
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), q(contact_words::NeedNameAndMail));
            window->nameField()->setFocus();
            typeText(QStringLiteral("鈴木"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("suzuki@example.jp"));
            tabTo(window->sendButton());
            press(Qt::Key_Return);
            QCOMPARE(gui.prompter.lastText(), q(contact_words::NeedSubjectAndText));
            QVERIFY(window->isVisible());
            press(Qt::Key_Escape);
        });
        QVERIFY(std::filesystem::is_empty(server.mails.path()));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::SenderName), std::string());
    }

    void aMessageArrivesInIso2022JpWithItsSixHeadLines() {
        GuiProgram gui;
        MailServer server;
        prepare(gui, server);
        // Answers the first confirmation, which is checked at 196 to be AskMail.
        gui.prompter.expect(Answer::Yes);
        withContactWindow(gui, [&](ContactMailWindow* window) {
            typeText(QStringLiteral("鈴木 ｲﾁﾛｳ"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("suzuki@example.jp"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("印刷の件～ｶﾞｲﾄﾞ①"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("一行目"));
            // Return inside the body makes a new line instead of sending, so the text holds two
            // lines.
            press(Qt::Key_Return);
            typeText(QStringLiteral("二行目"));
            tabTo(window->systemList());
            press(Qt::Key_Up); // "Windows Vista"
            tabTo(window->sendButton());
            press(Qt::Key_Return);
        });
        QCOMPARE(gui.prompter.shown().front().text, q(contact_words::AskMail));
        QCOMPARE(gui.prompter.lastText(), q(contact_words::Sent));
        TempFolder out;
        const QJsonObject mail = readMail(server.mail(1), out.path());
        QCOMPARE(mail["subject"].toString(), QStringLiteral("印刷の件〜ガイド(1)"));
        QCOMPARE(mail["from"].toString(), QStringLiteral("tobirano <support@example.jp>"));
        QCOMPARE(mail["to"].toString(), QStringLiteral("<support@example.jp>"));
        const QJsonArray texts = mail["texts"].toArray();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0].toObject()["charset"].toString(), QStringLiteral("iso-2022-jp"));
        // Six head lines come before the user's text: user name, software name, version, sender
        // name, mail and OS. Every line ends in CRLF.
        QCOMPARE(
            texts[0].toObject()["text"].toString(),
            QStringLiteral("山田　太郎\r\nソフト名 とびらの白色申告\r\nバージョン 1036\r\n"
                           "名前 鈴木 イチロウ\r\nE_Mail suzuki@example.jp\r\nOS Windows Vista\r\n"
                           "一行目\r\n二行目\r\n"));
        QVERIFY(mail["attachments"].toArray().isEmpty());
        const auto zuzad = gui.program.zuzadIni();
        QCOMPARE(readSetting(zuzad, zuzad::SenderName), std::string("鈴木 ｲﾁﾛｳ"));
        QCOMPARE(readSetting(zuzad, zuzad::SenderMail), std::string("suzuki@example.jp"));
        QCOMPARE(readSetting(zuzad, zuzad::MailOs), std::string("7"));
    }

    // Only name and mail are filled in. With a year attached, the empty subject and body are
    // accepted.
    void aYearGoesEncipheredAndComesBackAsTheSameTables() {
        GuiProgram gui;
        MailServer server;
        prepare(gui, server);
        gui.prompter.expect(Answer::Yes);
        withContactWindow(gui, [&](ContactMailWindow* window) {
            window->mailField()->setText(QStringLiteral("suzuki@example.jp"));
            typeText(QStringLiteral("鈴木"));
            tabTo(window->dataList());
            // Down moves the data list from 添付しない to 2008, as the first test showed.
            press(Qt::Key_Down);
            tabTo(window->sendButton());
            press(Qt::Key_Return);
        });
        // With data attached, the confirmation asked is AskWithData instead of AskMail.
        QCOMPARE(gui.prompter.shown().front().text, q(contact_words::AskWithData));
        QCOMPARE(gui.prompter.lastText(), q(contact_words::Sent));
        TempFolder out;
        const QJsonObject mail = readMail(server.mail(1), out.path());
        const QJsonArray attachments = mail["attachments"].toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments[0].toObject()["name"].toString(), QStringLiteral("teat.cab"));
        // Only the head lines: subject and text may be empty with data attached.
        QVERIFY(mail["texts"].toArray()[0].toObject()["text"].toString().endsWith(
            QStringLiteral("OS Linux\r\n")));
        // The maker's side: decipher with the attachment password, unpack with cabextract.
        const std::string cabinet = readEncipheredCopy(
            attachments[0].toObject()["path"].toString().toStdString(), "pwmzcvbsq");
        // The deciphered bytes are written to a file for cabextract to read.
        std::ofstream(out / "plain.cab", std::ios::binary) << cabinet;
        // Unpacked under books/2008, so the checkTables call below sees the same year folder
        // layout as the data root.
        const std::filesystem::path unpacked = out / "books" / "2008";
        std::filesystem::create_directories(unpacked);
        QCOMPARE(QProcess::execute(QStringLiteral("cabextract"),
                                   {QStringLiteral("-q"), QStringLiteral("-d"),
                                    q(unpacked.string()), q((out / "plain.cab").string())}),
                 0);
        // directory_iterator gives no fixed order, so both name lists are sorted before the
        // comparison.
        std::vector<std::string> sent, kept;
        for (const auto& entry : std::filesystem::directory_iterator(unpacked))
            sent.push_back(entry.path().filename().string());
        // Only the .dat files of the year are compared; other files in the data folder are
        // ignored.
        for (const auto& entry :
             std::filesystem::directory_iterator(gui.program.paths.dataRoot() / "2008"))
            if (entry.path().extension() == ".dat")
                kept.push_back(entry.path().filename().string());
        std::sort(sent.begin(), sent.end());
        std::sort(kept.begin(), kept.end());
        QCOMPARE(sent, kept);
        checkTables(out / "books", kDefaultTablePassword, TableCheck::WholeAndTotals);
    }

    // With the recipient refused, the prompt starts with "Error: " and no mail file is written.
    // The window stays open with its subject kept, and the sender name is still saved (unlike the
    // refusal at 173).
    void aRefusedRecipientIsAnErrorAndTheWindowStays() {
        GuiProgram gui;
        MailServer server(true);
        prepare(gui, server);
        gui.prompter.expect(Answer::Yes);
        bool stillOpen = false;
        withContactWindow(gui, [&](ContactMailWindow* window) {
            typeText(QStringLiteral("鈴木"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("suzuki@example.jp"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("件名"));
            press(Qt::Key_Tab);
            typeText(QStringLiteral("本文"));
            tabTo(window->sendButton());
            press(Qt::Key_Return);
            // Checked inside the action, while the window is still open and before Escape closes
            // it.
            stillOpen =
                window->isVisible() && window->subjectField()->text() == QStringLiteral("件名");
            press(Qt::Key_Escape);
        });
        QVERIFY(stillOpen);
        QVERIFY(gui.prompter.lastText().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::SenderName), std::string("鈴木"));
        QVERIFY(std::filesystem::is_empty(server.mails.path()));
    }

    void aLoginPasswordIsAskedAtSendingAndNeverStored() {
        GuiProgram gui;
        MailServer server;
        prepare(gui, server);
        writeSetting(gui.program.zuzadIni(), zuzad::MailUser, "tobira-user");
        gui.prompter.expect(Answer::Yes);
        QString passwordWords;
        // Starts as false, so *asked can be read even if the inner whenModal is never reached.
        auto asked = std::make_shared<bool>(false);
        withContactWindow(gui, [&](ContactMailWindow* window) {
            window->nameField()->setText(QStringLiteral("鈴木"));
            window->mailField()->setText(QStringLiteral("s@example.jp"));
            window->subjectField()->setText(QStringLiteral("件名"));
            window->textField()->setPlainText(QStringLiteral("本文"));
            // Armed inside the contact window before Send is pressed, so the password dialog is
            // handled when sending asks for it.
            asked = whenModal<MailPasswordDialog>([&](MailPasswordDialog* dialog) {
                QCOMPARE(QApplication::focusWidget(), dialog->field());
                passwordWords = QString::fromStdString(spokenAfterDelay(gui.speech));
                typeText(QStringLiteral("secret-4711"));
                press(Qt::Key_Return);
            });
            tabTo(window->sendButton());
            press(Qt::Key_Return);
            // Escape is pressed only if the window is still open, because whether the send closed
            // it depends on the server's answer to the login.
            if (window->isVisible()) press(Qt::Key_Escape);
        });
        QVERIFY(*asked);
        QCOMPARE(passwordWords, QStringLiteral("メールサーバーのパスワードの　文字入力 "));
        // Whatever the server made of the login, the password is in no file of the home, and
        // it was never spoken.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gui.home.path()))
            if (entry.is_regular_file())
                QVERIFY(readFileBytes(entry.path()).find("secret-4711") == std::string::npos);
        for (const SpeechEvent& event : gui.speech.events())
            QVERIFY(event.text.find("secret") == std::string::npos);
    }

    // prepare is not called, so no mail server is set, and sending ends with the NoServer prompt.
    void withoutAServerTheWindowSaysSo() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        withContactWindow(gui, [&](ContactMailWindow* window) {
            window->nameField()->setText(QStringLiteral("鈴木"));
            window->mailField()->setText(QStringLiteral("s@example.jp"));
            window->subjectField()->setText(QStringLiteral("件名"));
            window->textField()->setPlainText(QStringLiteral("本文"));
            tabTo(window->sendButton());
            press(Qt::Key_Return);
            press(Qt::Key_Escape);
        });
        QCOMPARE(gui.prompter.lastText(), q(contact_words::NoServer));
    }
};

// Registers the test class with the GUI test runner under the name "ContactTest".
static RegisterGuiTest<ContactTest> registerContactTest("ContactTest");

} // namespace tobira::testing

#include "contact_test.moc"
