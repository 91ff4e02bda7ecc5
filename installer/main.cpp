#include "ui/qt_translations.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!tobira::installQtTranslations())
        std::fprintf(stderr,
                     "installer: Qt's Japanese translations are missing (qt6-translations-l10n)\n");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("メインメニュー Ver.3.02"));
    window.show();
    return app.exec();
}
