// cashbook: the bookkeeping program. Options: --home DIR (or TOBIRA_HOME) for the home folder.
#include "foundation/home.h"
#include "foundation/settings.h"
#include "shell/main_menu_window.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cashbook"));
    QApplication::setFont(tobira::programFont(10));
    try {
        const tobira::ProgramPaths paths = tobira::resolveProgramPaths(argc, argv);
        const auto zuzad = paths.zuzadIni();
        auto speech = tobira::createSpeech(readSetting(zuzad, tobira::zuzad::SecondSpeech) == "する");
        tobira::MessageBoxPrompter prompter(*speech);
        tobira::Program program(paths, *speech, prompter,
                                readSetting(zuzad, tobira::zuzad::TablePassword));
        tobira::registerWindows(program);
        tobira::MainMenuWindow menu(program);
        menu.show();
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cashbook: %s\n", error.what());
        return 1;
    }
}
