// installer: the setup program on an installation medium. It offers the application folders
// beside it, shows the licence and installs the chosen one for the current user.
#include "foundation/files.h"
#include "foundation/home.h"
#include "installer/installer_windows.h"
#include "ui/accessibility.h"
#include "ui/error_report.h"
#include "ui/guarded_application.h"
#include "ui/qt_translations.h"
#include "ui/screen_reader.h"
#include "ui/speech_policy.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    tobira::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("installer"));
    QApplication::setFont(tobira::programFont(10));
    tobira::installAccessibility();
    if (!tobira::installQtTranslations())
        std::fprintf(stderr,
                     "installer: Qt's Japanese translations are missing (qt6-translations-l10n)\n");
    // The second speech channel is off unless TOBIRA_SECOND_SPEECH=1 asks for it (there are no
    // settings yet on a medium); the window kit's policy decides what the main channel says.
    const char* second = std::getenv("TOBIRA_SECOND_SPEECH");
    std::unique_ptr<tobira::Speech> voice =
        tobira::createSpeech(second != nullptr && std::string(second) == "1");
    tobira::PolicySpeech speech(*voice);
    tobira::ScreenReaderWatch screenReader;
    speech.setScreenReaderActive(screenReader.running());
    QObject::connect(&screenReader, &tobira::ScreenReaderWatch::changed, &app,
                     [&speech](bool running) { speech.setScreenReaderActive(running); });
    tobira::MessageBoxPrompter prompter(speech);
    // The setup program writes nothing beside itself: the medium may be read-only.
    const tobira::ProgramPaths paths = tobira::programPaths({});
    tobira::Program program(paths, speech, prompter, {});
    app.setErrorHandler([&prompter](std::exception_ptr error) {
        const tobira::ErrorReport report = tobira::errorReport(error);
        prompter.ask(QApplication::activeWindow(), QString::fromStdString(report.caption),
                     QString::fromStdString(report.text), tobira::Buttons::Ok, tobira::BoxIcon::Error);
    });
    tobira::installer::LauncherWindow launcher(
        program, tobira::installer::userInstallerEnvironment(tobira::programFolder()));
    launcher.show();
    return app.exec();
}
