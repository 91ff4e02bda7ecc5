// ledger_memory ENTRIES [CLASS] [VIEW] [print]: the memory of the program with one ledger open,
// on the offscreen platform: the main menu's year opened as at start, then the cash book of the
// class (1 = 現金 unless given) in the view (3 = the year view unless given), shown and painted.
// Prints the peak and the resident size before and after; nothing else runs in the process.
// With "print": then Ctrl+P, the print preview shown and closed, and the peak while it was
// open and what stays resident after it.
#include "cashbook/cash_book_window.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "printing/print_preview_window.h"
#include "shell/window_registry.h"
#include "year_generator.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

struct Quiet : tobira::Prompter {
    using Prompter::Prompter;
    tobira::Answer answer(QWidget*, const QString&, const QString&, tobira::Buttons,
                          tobira::BoxIcon) override {
        return tobira::Answer::Ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ledger_memory ENTRIES [CLASS] [VIEW]\n");
        return 2;
    }
    const int entries = std::stoi(argv[1]);
    const int classNumber = argc > 2 ? std::stoi(argv[2]) : 1;
    const int view = argc > 3 ? std::stoi(argv[3]) : 3;
    const std::filesystem::path folder = tobira::bench::benchYearFolder(entries);
    tobira::bench::ensureGeneratedYear({entries}, folder, TOBIRA_SOURCE_DIR "/data");

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tobira::SilentSpeech speech;
    Quiet prompter(speech);
    tobira::Program program({folder / "home", TOBIRA_SOURCE_DIR "/data"}, speech, prompter,
                            "kqxwnpl");
    program.store.selectPeriod(1);
    program.store.openSelectedYear();
    program.store.readControlRow();
    program.store.loadCaches();
    tobira::setTodayForTesting(20081215);
    program.state.ledgerClass = classNumber;
    writeSetting(program.zuzadIni(), tobira::zuzad::ViewKind, std::to_string(view));
    const long before = statusKb("VmRSS:");
    {
        tobira::CashBookWindow window(program);
        window.show();
        QApplication::processEvents();
        std::printf("rows %d\n", window.model()->rowCount());
        std::printf("resident before opening: %ld MB\n", before / 1024);
        std::printf("resident with the ledger open: %ld MB\n", statusKb("VmRSS:") / 1024);
        std::printf("peak: %ld MB\n", statusKb("VmHWM:") / 1024);
        if (argc > 4 && std::string(argv[4]) == "print") {
            tobira::registerWindows(program);
            const long open = statusKb("VmRSS:");
            // The peak from here on.
            std::ofstream("/proc/self/clear_refs") << "5";
            QTimer closer;
            closer.setInterval(1);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* preview =
                    dynamic_cast<tobira::PrintPreviewWindow*>(QApplication::activeModalWidget());
                if (preview == nullptr || !preview->isVisible()) return;
                std::printf("pages: %d\n", preview->printout().pageCount());
                std::printf("resident with the preview open: %ld MB\n", statusKb("VmRSS:") / 1024);
                preview->close();
            });
            closer.start();
            window.grid()->setFocus();
            QTest::keyClick(window.grid(), Qt::Key_P, Qt::ControlModifier);
            QApplication::processEvents();
            std::printf("peak while printing: %ld MB (%+ld MB)\n", statusKb("VmHWM:") / 1024,
                        (statusKb("VmHWM:") - open) / 1024);
            std::printf("resident after the preview closed: %ld MB (%+ld MB)\n",
                        statusKb("VmRSS:") / 1024, (statusKb("VmRSS:") - open) / 1024);
        }
    }
    return 0;
}
