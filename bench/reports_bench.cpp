// The reports on a year of 100,000 entries: the aggregation list of the expense class over the
// year and for one month, and the income and expenditure statement of the year; each as the core
// computes it and as the real window opens it on the offscreen platform.
#include "generated_year.h"
#include "reports/aggregation_list.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement.h"
#include "reports/income_statement_window.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace tobira::bench {
namespace {

// Class number of the aggregation, used both as the window's selection and in the computed
// request; the generator takes its expense items from the same class number.
constexpr int kEntries = 100000;
constexpr int kExpenses = 13;

// Opens the generated year once with a prompter that never waits, so the core functions and the
// windows share one open store.
struct Books {
    Books()
        : prompter(speech), program({GeneratedYear::ofSize(kEntries).home(), TOBIRA_SOURCE_DIR "/data"},
                                    speech, prompter, "kqxwnpl") {
        // The same opening sequence the store benchmark's OpenYear times: period, year files,
        // control row, then the caches behind accounts().
        program.store.selectPeriod(1);
        program.store.openSelectedYear();
        program.store.readControlRow();
        program.store.loadCaches();
        // Left in the program state that the windows built from this program below are given.
        program.state.selectionNumber = kExpenses;
        program.state.transferText = "経費・集計";
    }

    SilentSpeech speech;
    struct Quiet : Prompter {
        using Prompter::Prompter;
        // Every question is answered Ok at once, so no message box can hold up a run on the
        // offscreen platform.
        Answer answer(QWidget*, const QString&, const QString&, Buttons, BoxIcon) override { return Answer::Ok; }
    } prompter;
    Program program;
};

Books& books() {
    // Built on first use and kept for the process: the year is opened once, and every benchmark,
    // window ones included, shares the same program and may change it.
    static Books instance;
    return instance;
}

void aggregation(benchmark::State& state, int period) {
    YearStore& store = books().program.store;
    // Period 1 covers the whole year and 7 a single month, as the two registrations below use
    // them.
    const AggregationRequest request{kExpenses, store.period().year(), period, store.excludedItem()};
    std::int64_t total = 0;
    for (auto _ : state) {
        const AggregationTable table = computeAggregation(store.db(), store.accounts(), request);
        // Reads the totals row's last column and passes it to DoNotOptimize so the computation
        // cannot be dropped.
        total = table.amount(table.totalsRow(), table.columnCount() - 1);
        benchmark::DoNotOptimize(total);
    }
    // Reports the last iteration's total, so runs can be checked against each other.
    state.counters["total"] = static_cast<double>(total);
}

void AggregationYear(benchmark::State& state) { aggregation(state, 1); }
BENCHMARK(AggregationYear)->Unit(benchmark::kMillisecond);

void AggregationMonth(benchmark::State& state) { aggregation(state, 7); }
BENCHMARK(AggregationMonth)->Unit(benchmark::kMillisecond);

void StatementYear(benchmark::State& state) {
    YearStore& store = books().program.store;
    const DateSpan year = reportPeriodSpan(store.period().year(), 1);
    std::int64_t balance = 0;
    for (auto _ : state) {
        const IncomeStatement statement =
            computeIncomeStatement(store.db(), store.accounts(), year, store.excludedItem());
        balance = statement.amount(kStatementLines);
        benchmark::DoNotOptimize(balance);
    }
    state.counters["balance"] = static_cast<double>(balance);
}
BENCHMARK(StatementYear)->Unit(benchmark::kMillisecond);

// The window, from the opener's call to the grid shown with its first read-out queued.
void AggregationWindowYear(benchmark::State& state) {
    for (auto _ : state) {
        AggregationListWindow window(books().program);
        window.show();
        // Hiding is left out of the timing. The window is destroyed at the end of the iteration,
        // after timing has resumed, so destruction is timed.
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(AggregationWindowYear)->Unit(benchmark::kMillisecond)->Iterations(10);

void AggregationWindowToAMonth(benchmark::State& state) {
    // Built and shown once outside the loop, so only the period changes are timed. Alternating 7
    // and 8 makes each call move to a month other than the one shown.
    AggregationListWindow window(books().program);
    window.show();
    bool july = false;
    for (auto _ : state) {
        july = !july;
        window.changePeriod(july ? 7 : 8);
    }
}
BENCHMARK(AggregationWindowToAMonth)->Unit(benchmark::kMillisecond)->Iterations(20);

void StatementWindowYear(benchmark::State& state) {
    for (auto _ : state) {
        IncomeStatementWindow window(books().program);
        window.show();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(StatementWindowYear)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace tobira::bench

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, because the platform is chosen then; the
    // windows can then show without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
