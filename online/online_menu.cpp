/*
 * Carries out main-menu entries 1–3 through a short-lived OnlineService built from the zuzad
 * settings. run first probes the base address in a wait window and, for entries 2 and 3, also
 * fetches set.ini on the same worker. Back on the GUI thread it opens the home page or compares
 * the site's version or help date with the local one. Version up downloads and verifies the update
 * program in a second wait, starts it and closes the main window; help update asks first, then
 * installs. Each network step goes through whileWaiting, which turns a cancellation into a message
 * and a false result.
 */
#include "online/online_menu.h"

#include "foundation/dates.h"
#include "foundation/desktop.h"
#include "foundation/files.h"
#include "online/cabinet.h"
#include "online/network_wait_dialog.h"
#include "online/online_services.h"
#include "online/online_words.h"
#include "online/update_signature.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace tobira {

namespace {

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

class OnlineService {
  public:
    // base_ is worked out once; an empty address stays empty, which run checks before any request.
    OnlineService(Program& program, QWidget* parent)
        : program_(program), parent_(parent), settings_(readOnlineSettings(program.zuzadIni())),
          base_(folderAddress(settings_.updateAddress)) {}

    void run(int tag) {
        if (settings_.updateAddress.empty()) {
            say(online_words::NoAddress);
            return;
        }
        // Any tag other than 1 or 2 runs the help update.
        const std::string_view words = tag == 1   ? online_words::HomePageStart
                                       : tag == 2 ? online_words::VersionStart
                                                  : online_words::HelpStart;
        bool online = false;
        std::string siteInfo;
        std::string failure;
        // The probe and the set.ini read share one worker run, so one wait window covers both. The
        // lambda writes these locals on the worker thread, and they are read only after run has
        // joined it.
        const bool finished = whileWaiting(words, [&](const HttpClient& client) {
            online = client.probe(base_);
            if (!online || tag == 1) return;
            try {
                siteInfo = client.fetchText(base_ + std::string(kSiteInfoFile));
            } catch (const NetworkError& error) {
                // A cancellation must keep going so that whileWaiting reports it. Other failures
                // are kept, so an empty text is never read as version 0.
                if (error.kind() == NetworkError::Kind::Cancelled) throw;
                failure = error.what();
            }
        });
        if (!finished) return;
        if (!online) {
            say(online_words::Offline);
            return;
        }
        if (tag == 1) {
            // base_ already ends in "/", so the file name is simply appended.
            QDesktopServices::openUrl(QUrl(q(base_ + std::string(kHomePageFile))));
            return;
        }
        // An unreadable "set.ini" is said as such, never taken for "up to date".
        if (!failure.empty()) {
            say(std::string(online_words::SetIniFailed) + failure);
            return;
        }
        // productTitle chooses the section, so one set.ini can serve several products.
        const SiteInfo info = readSiteInfo(siteInfo, program_.state.productTitle);
        if (tag == 2)
            versionUp(info);
        else
            helpUpdate(info);
    }

  private:
    void say(std::string_view text, std::string_view caption = {}) {
        program_.prompter.message(parent_, q(text), caption.empty() ? kConfirmCaption : q(caption));
    }

    // Runs work against the site while the wait window speaks; false when the user stopped it
    // (and was told so).
    bool whileWaiting(std::string_view words, const std::function<void(const HttpClient&)>& work) {
        NetworkWaitDialog wait(program_, parent_, q(words));
        try {
            wait.run([&](const std::atomic<bool>& cancel) {
                HttpClient client(settings_.network, &cancel);
                work(client);
            });
        } catch (const NetworkError& error) {
            // Any other network failure propagates to the caller of whileWaiting.
            if (error.kind() != NetworkError::Kind::Cancelled) throw;
            say(online_words::Cancelled);
            return false;
        }
        return true;
    }

    void versionUp(const SiteInfo& info) {
        // An equal version counts as up to date, so nothing is downloaded.
        if (program_.state.version >= info.version) {
            say(online_words::UpToDate, online_words::VersionCaption);
            return;
        }
        // Without a key nothing is downloaded, since the update could not be verified.
        if (settings_.signingKey.empty()) {
            say(online_words::NoSigningKey);
            return;
        }
        std::filesystem::path updater;
        try {
            if (!whileWaiting(online_words::VersionStart, [&](const HttpClient& client) {
                    updater = fetchVerifiedUpdate(client, base_, program_.paths.home,
                                                  settings_.signingKey);
                }))
                return;
        } catch (const SigningKeyError& error) {
            say(std::string(online_words::UpdateRefused) + online_words::NoSigningKey.data() +
                "\r\n" + error.what());
            return;
        } catch (const std::exception& error) {
            // Nothing was started and the program goes on as it was.
            say(std::string(online_words::UpdateRefused) + error.what());
            return;
        }
        const ProgramState& state = program_.state;
        const std::string arguments =
            updateArguments(state.productTitle, state.productCode, state.updateArchiveName, base_);
        // All four parts go to the update program as one comma-joined argument.
        if (!startProgram(QString::fromStdString(updater.string()), {q(arguments)},
                          WaitMode::None)) {
            say(std::string(online_words::UpdateNotStarted) + updater.string());
            return;
        }
        // The update program replaces this one: the main menu closes and the program ends.
        QWidget* window = parent_ != nullptr ? parent_->window() : nullptr;
        // The close is deferred to the event loop so that it happens after this call chain has
        // returned, not while the service is still running.
        if (window != nullptr) QTimer::singleShot(0, window, [window] { window->close(); });
    }

    void helpUpdate(const SiteInfo& info) {
        const std::string helpFile = program_.state.helpBaseName + ".txt";
        // Both dates are compared as integers, and an equal date counts as up to date.
        const int localDate = fileDate(program_.paths.shipped(helpFile));
        if (localDate >= info.helpDate) {
            say(online_words::UpToDate, online_words::VersionCaption);
            return;
        }
        // The date is shown at the end: a date the site got wrong stops the update first.
        const std::string remoteDate = formatDate(info.helpDate, date_form::Slash);
        if (program_.prompter.ask(parent_, q(online_words::HelpQuestionCaption),
                                  q(online_words::HelpQuestion), Buttons::YesNo) != Answer::Yes)
            return;
        try {
            if (!whileWaiting(online_words::HelpStart, [&](const HttpClient& client) {
                    installHelpUpdate(client, base_, program_.state.helpBaseName,
                                      program_.paths.home, program_.paths.home / helpFile);
                }))
                return;
        } catch (const ArchiveError& error) {
            say(std::string(online_words::HelpFailed) + error.what());
            return;
        } catch (const NetworkError& error) {
            say(std::string(online_words::HelpFailed) + error.what());
            return;
        }
        // The site's help date formatted earlier closes the message, followed by ")".
        say(std::string(online_words::HelpDone) + remoteDate + ")", online_words::HelpDoneCaption);
    }

    Program& program_;
    QWidget* parent_;
    OnlineSettings settings_;
    std::string base_;
};

} // namespace

void runOnlineService(Program& program, QWidget* parent) {
    // A new service is made for each menu choice, so the settings are read again every time.
    OnlineService(program, parent).run(program.state.selectionNumber);
}

} // namespace tobira
