// The closing on a year of 100,000 entries: the settlement statement as the window computes it
// on opening, and the whole year update (copy, closing balances, the new year, its check, the
// move and the settings).
#include "closing/settlement.h"
#include "closing/year_update.h"
#include "foundation/ini_file.h"
#include "generated_year.h"
#include "store/default_chart.h"

#include <benchmark/benchmark.h>

namespace tobira::bench {
namespace {

constexpr int kEntries = 100000;

void SettlementYear(benchmark::State& state) {
    YearStore& store = GeneratedYear::ofSize(kEntries).store();
    std::int64_t income = 0;
    for (auto _ : state) {
        const Settlement settlement =
            computeSettlement(store.db(), store.accounts(), store.period().year(), store.excludedItem());
        income = settlement.amount(kIncomeLine);
        benchmark::DoNotOptimize(income);
    }
    state.counters["income"] = static_cast<double>(income);
}
BENCHMARK(SettlementYear)->Unit(benchmark::kMillisecond);

void YearUpdate(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(kEntries);
    const std::filesystem::path root = year.home() / "sinkokudat";
    const std::filesystem::path periods = periodFile(root);
    const std::string settings = readFileBytes(periods);
    YearUpdateRequest request{root, "kqxwnpl", std::filesystem::path(TOBIRA_SOURCE_DIR) / "data" / kChartFileName,
                              planYearUpdate(year.store().period()), {}, {}};
    std::int64_t cash = 0;
    for (auto _ : state) {
        const YearUpdateResult result = runYearUpdate(request);
        cash = result.openingBalances.at(year.cash());
        state.PauseTiming();
        std::filesystem::remove_all(root / request.plan.newYearName);
        atomicWriteFile(periods, settings);
        state.ResumeTiming();
    }
    state.counters["cash"] = static_cast<double>(cash);
}
BENCHMARK(YearUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
