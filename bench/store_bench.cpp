#include "generated_year.h"

#include <benchmark/benchmark.h>

namespace tobira::bench {
namespace {

void BalanceBeforeYearEnd(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    const BalanceQuery query{1, year.cash(), true, year.store().period().start,
                             year.store().excludedItem()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            balanceBefore(year.store().db(), year.store().accounts(), 20081231, query));
    }
}
BENCHMARK(BalanceBeforeYearEnd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The cash item, in 85 % of the entries: the worst case.
void EntriesOfOneItemOverTheYear(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        const auto entries = entriesOfItem(year.store().db(), 20080101, 20081231, year.cash(),
                                           year.store().excludedItem());
        rows = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(EntriesOfOneItemOverTheYear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A typical item: the bank account, in about one entry in seven.
void EntriesOfTheBankItemOverTheYear(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    const int bank = year.store().accounts().classOf(2).items.at(0).id;
    size_t rows = 0;
    for (auto _ : state) {
        const auto entries =
            entriesOfItem(year.store().db(), 20080101, 20081231, bank, year.store().excludedItem());
        rows = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(EntriesOfTheBankItemOverTheYear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
