#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("とびらの白色申告 - メイン画面"));
    window.show();
    return app.exec();
}
