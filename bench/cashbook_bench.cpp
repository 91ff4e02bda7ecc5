// The cash book on a year of 100,000 entries on one cash item: the year view, a month view and
// a page move of the day view, each through the real window on the offscreen platform.
#include "cashbook/cash_book_window.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "generated_year.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <fstream>

namespace tobira::bench {
namespace {

constexpr int kEntries = 100000;

struct Books {
    Books() : prompter(speech), program({GeneratedYear::ofSize(kEntries).home(), TOBIRA_SOURCE_DIR "/data"}, speech,
                                        prompter, "kqxwnpl") {
        program.store.selectPeriod(1);
        program.store.openSelectedYear();
        program.store.readControlRow();
        program.store.loadCaches();
        program.state.ledgerClass = 1;
        setTodayForTesting(20081215);
    }
    void viewKind(int kind) { writeSetting(program.zuzadIni(), zuzad::ViewKind, std::to_string(kind)); }

    SilentSpeech speech;
    struct Quiet : Prompter {
        using Prompter::Prompter;
        Answer answer(QWidget*, const QString&, const QString&, Buttons, BoxIcon) override { return Answer::Ok; }
    } prompter;
    Program program;
};

Books& books() {
    static Books instance;
    return instance;
}

void openView(benchmark::State& state, int kind) {
    Books& b = books();
    b.viewKind(kind);
    int rows = 0;
    for (auto _ : state) {
        // Query, balances, model, grid, caption and the first read-out queued.
        CashBookWindow window(b.program);
        window.show();
        rows = window.model()->rowCount();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void YearView(benchmark::State& state) { openView(state, 3); }
BENCHMARK(YearView)->Unit(benchmark::kMillisecond)->Iterations(5);

void MonthView(benchmark::State& state) { openView(state, 2); }
BENCHMARK(MonthView)->Unit(benchmark::kMillisecond)->Iterations(10);

void DayViewPageMove(benchmark::State& state) {
    Books& b = books();
    b.viewKind(1);
    CashBookWindow window(b.program);
    window.show();
    bool forward = false;
    for (auto _ : state) {
        forward = !forward;
        window.pageMove(forward, false);
    }
}
BENCHMARK(DayViewPageMove)->Unit(benchmark::kMillisecond)->Iterations(50);

long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace
} // namespace tobira::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory of the process: %ld MB\n", tobira::bench::peakMemoryKb() / 1024);
    return 0;
}
