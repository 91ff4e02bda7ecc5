#include "chartlink/chart_link_menu.h"

#include "chartlink/treatment_import.h"
#include "foundation/clock.h"
#include "store/control_row.h"
#include "ui/error_report.h"

#include <QAction>
#include <QActionGroup>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <atomic>
#include <thread>

namespace tobira {

namespace {

// How long the import may run before the user hears that it runs.
constexpr int kMomentMs = 700;

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

ChartLinkMenu::ChartLinkMenu(Program& program, WindowConventions& conventions, QMenu* parentMenu,
                             QWidget* window)
    : QObject(window), program_(program), conventions_(conventions), window_(window) {
    menu_ = parentMenu->addMenu(QStringLiteral("カルテ連携"));
    auto* group = new QActionGroup(this);
    on_ = menu_->addAction(QStringLiteral("する"));
    off_ = menu_->addAction(QStringLiteral("しない"));
    on_->setObjectName(QStringLiteral("karterenkei1"));
    off_->setObjectName(QStringLiteral("karterenkei2"));
    for (QAction* action : {on_, off_}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(on_, &QAction::triggered, this, conventions_.command([this] { switchLink(1); }));
    connect(off_, &QAction::triggered, this, conventions_.command([this] { switchLink(2); }));
    hide();
}

void ChartLinkMenu::showMarks() {
    (program_.store.control().chartLink ? on_ : off_)->setChecked(true);
}

void ChartLinkMenu::hide() {
    menu_->menuAction()->setVisible(false);
}

void ChartLinkMenu::atStart() {
    const ChartSettings settings = readChartSettings(program_.paths);
    const int today = todayDateInt();
    ChartLinkStart result;
    if (!program_.store.control().chartLink || !ChartDatabase::presentIn(settings.folder)) {
        // Nothing to read: the entry and, for a link without its chart, the switch-off.
        result = startChartLink(program_.store, settings, today);
    } else {
        result = importWhileSpeaking(settings, today);
    }
    menu_->menuAction()->setVisible(result.entryShown);
    showMarks();
    if (result.switchedOff) conventions_.message(q(chartlink_words::ChartMissing));
    if (result.readOnlySkipped) conventions_.message(q(chartlink_words::ReadOnlyYearNotImported));
    if (!result.failure.empty())
        program_.prompter.ask(window_, QString::fromUtf8(kErrorCaption), q(result.failure),
                              Buttons::Ok, BoxIcon::Error);
}

ChartLinkStart ChartLinkMenu::importWhileSpeaking(const ChartSettings& settings, int today) {
    ChartLinkStart result;
    std::exception_ptr error;
    // The store is the worker's alone until it is done: the loop below takes no user input, and
    // nothing else of the program runs at this point of the start.
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = startChartLink(program_.store, settings, today);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer moment;
    moment.setSingleShot(true);
    connect(&moment, &QTimer::timeout, this,
            [this] { conventions_.announce(q(chartlink_words::Importing)); });
    moment.start(kMomentMs);
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    moment.stop();
    if (error) std::rethrow_exception(error);
    return result;
}

void ChartLinkMenu::yearOpened() {
    menu_->menuAction()->setVisible(
        ChartDatabase::presentIn(readChartSettings(program_.paths).folder));
    showMarks();
}

void ChartLinkMenu::switchLink(int tag) {
    // The mark stays with what is stored, also when the switch is refused or the write fails.
    showMarks();
    try {
        requireLinkSwitchable(program_.store);
    } catch (const StoreError& refusal) {
        conventions_.message(QString::fromUtf8(refusal.what()));
        return;
    }
    conventions_.message(q(tag == 1 ? chartlink_words::SwitchedOn : chartlink_words::SwitchedOff));
    const bool on = tag == 1;
    writeChartLink(program_.store.db(), on);
    program_.store.control().chartLink = on;
    showMarks();
    // Entries of the chart-sales item count again, or no more, from now on.
    program_.store.loadCaches();
}

} // namespace tobira
