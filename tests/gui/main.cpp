// Runs the window tests named on the command line (all when none is named), offscreen.
#include "gui_tests.h"
#include "ui/accessibility.h"

#include <QApplication>
#include <QTest>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(tobira::programFont(10));
    tobira::installAccessibility();
    int failures = 0;
    const char* only = argc > 1 ? argv[1] : nullptr;
    for (const auto& [name, make] : tobira::testing::guiTests()) {
        if (only && std::strcmp(only, name) != 0) continue;
        std::unique_ptr<QObject> test = make();
        // Further arguments (test functions, -v2 …) go to QtTest.
        std::vector<char*> args{argv[0]};
        for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
        failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
