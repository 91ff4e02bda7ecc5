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
    std::unique_ptr<tobira::Speech> speech;
    try {
        const tobira::ProgramPaths paths = tobira::resolveProgramPaths(argc, argv);
        const auto zuzad = paths.zuzadIni();
        speech = tobira::createSpeech(readSetting(zuzad, tobira::zuzad::SecondSpeech) == "する");
        tobira::MessageBoxPrompter prompter(*speech);
        tobira::Program program(paths, *speech, prompter,
                                readSetting(zuzad, tobira::zuzad::TablePassword));
        tobira::registerWindows(program);
        tobira::MainMenuWindow menu(program);
        menu.show();
        return app.exec();
    } catch (const std::exception& error) {
        // A start that fails before the program's speech exists (the settings cannot be read)
        // still reaches the user: a speech from the environment alone, and a spoken box.
        std::fprintf(stderr, "cashbook: %s\n", error.what());
        if (!speech) speech = tobira::createSpeech(false);
        tobira::MessageBoxPrompter prompter(*speech);
        prompter.ask(nullptr, QStringLiteral("エラー"),
                     QStringLiteral("とびらの白色申告を起動できません。\r\n") + QString::fromUtf8(error.what()),
                     tobira::Buttons::Ok, tobira::BoxIcon::Error);
        return 1;
    }
}
