// cashbook: the bookkeeping program. Options: --home DIR (or TOBIRA_HOME) for the home folder.
#include "foundation/home.h"
#include "foundation/settings.h"
#include "shell/main_menu_window.h"
#include "shell/window_registry.h"
#include "ui/accessibility.h"
#include "ui/error_report.h"
#include "ui/guarded_application.h"
#include "ui/qt_translations.h"
#include "ui/screen_reader.h"
#include "ui/speech_policy.h"

#include <cstdio>

// Starts the program. The guarded application gets its name, font, accessibility and Qt's
// translations. The paths and the zuzad settings then choose the speech, and decide whether that
// speech treats a screen reader as running: either fixed by the setting, or followed live through
// the watch's changed signal. The prompter, the Program and the error handler are built in that
// order, since each uses the one before; the handler shows every later error in a box over the
// active window. The windows are registered before the main menu is shown. Any std::exception
// reaching the catch, including one out of exec, is printed and spoken through a speech made from
// the environment if none exists yet, and main returns 1.
int main(int argc, char** argv) {
    tobira::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cashbook"));
    QApplication::setFont(tobira::programFont(10));
    tobira::installAccessibility();
    if (!tobira::installQtTranslations())
        std::fprintf(stderr,
                     "cashbook: Qt's Japanese translations are missing (qt6-translations-l10n)\n");
    std::unique_ptr<tobira::Speech> voice;
    try {
        const tobira::ProgramPaths paths = tobira::resolveProgramPaths(argc, argv);
        const auto zuzad = paths.zuzadIni();
        voice = tobira::createSpeech(readSetting(zuzad, tobira::zuzad::SecondSpeech) == "する");
        tobira::PolicySpeech speech(*voice);
        tobira::ScreenReaderWatch screenReader;
        switch (tobira::screenReaderSetting(readSetting(zuzad, tobira::zuzad::ScreenReader))) {
        case tobira::ScreenReaderSetting::Automatic:
            speech.setScreenReaderActive(screenReader.running());
            QObject::connect(&screenReader, &tobira::ScreenReaderWatch::changed, &app,
                             [&speech](bool running) { speech.setScreenReaderActive(running); });
            break;
        case tobira::ScreenReaderSetting::Running: speech.setScreenReaderActive(true); break;
        case tobira::ScreenReaderSetting::NotRunning: speech.setScreenReaderActive(false); break;
        }
        tobira::MessageBoxPrompter prompter(speech);
        tobira::Program program(paths, speech, prompter,
                                readSetting(zuzad, tobira::zuzad::TablePassword));
        app.setErrorHandler([&prompter](std::exception_ptr error) {
            const tobira::ErrorReport report = tobira::errorReport(error);
            prompter.ask(QApplication::activeWindow(), QString::fromStdString(report.caption),
                         QString::fromStdString(report.text), tobira::Buttons::Ok,
                         tobira::BoxIcon::Error);
        });
        tobira::registerWindows(program);
        tobira::MainMenuWindow menu(program);
        menu.show();
        return app.exec();
    } catch (const std::exception& error) {
        // A start that fails before the program's speech exists (the settings cannot be read)
        // still reaches the user: a speech from the environment alone, and a spoken box.
        std::fprintf(stderr, "cashbook: %s\n", error.what());
        if (!voice) voice = tobira::createSpeech(false);
        tobira::MessageBoxPrompter prompter(*voice);
        const tobira::ErrorReport report = tobira::errorReport(std::current_exception());
        prompter.ask(nullptr, QString::fromStdString(report.caption),
                     QStringLiteral("とびらの白色申告を起動できません。\r\n") + QString::fromStdString(report.text),
                     tobira::Buttons::Ok, tobira::BoxIcon::Error);
        return 1;
    }
}
