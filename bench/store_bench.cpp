// The store's part of each cash book step, on generated years of 10,000, 100,000 and 1,000,000
// entries: the entries of an item over the year (the cash item, in about 84 % of the entries,
// and the bank), the year view's page with its balances, the carried-forward amount, the items
// in use that the item menu asks for, and what opening a year costs.
#include "cashbook/ledger_page.h"
#include "generated_year.h"
#include "store/table_key.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace tobira::bench {
namespace {

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000); }

GeneratedYear& year(const benchmark::State& state) {
    return GeneratedYear::ofSize(static_cast<int>(state.range(0)));
}

void entriesOverTheYear(benchmark::State& state, bool cash) {
    GeneratedYear& y = year(state);
    const int item = cash ? y.cash() : y.bank();
    const FiscalPeriod& period = y.store().period();
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        readEntriesOfItem(y.store().db(), period.start, period.end, item, y.store().excludedItem(),
                          [&rows](const EntryView& entry) {
                              benchmark::DoNotOptimize(entry.amount);
                              ++rows;
                          });
    }
    state.counters["rows"] = static_cast<double>(rows);
}
void CashEntriesOverTheYear(benchmark::State& state) { entriesOverTheYear(state, true); }
BENCHMARK(CashEntriesOverTheYear)->Apply(Sizes)->Unit(benchmark::kMillisecond);
void BankEntriesOverTheYear(benchmark::State& state) { entriesOverTheYear(state, false); }
BENCHMARK(BankEntriesOverTheYear)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The same entries as records, as the tests and older callers take them.
void CashEntryRecordsOverTheYear(benchmark::State& state) {
    GeneratedYear& y = year(state);
    const FiscalPeriod& period = y.store().period();
    size_t rows = 0;
    for (auto _ : state) {
        const auto entries = entriesOfItem(y.store().db(), period.start, period.end, y.cash(),
                                           y.store().excludedItem());
        rows = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(CashEntryRecordsOverTheYear)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The year view's page: entries, carried-forward amount, balances and totals.
void CashYearPage(benchmark::State& state) {
    GeneratedYear& y = year(state);
    const KamokuType& cash = *y.store().accounts().findItem(y.cash());
    const LedgerItem item{1, cash.id, cash.name, cash.debitSide};
    const DisplayRange range = displayRange(y.store().period(), ViewKind::Year, 20081215);
    int rows = 0;
    for (auto _ : state) {
        const LedgerPage page = loadLedgerPage(y.store(), item, ViewKind::Year, range);
        rows = page.entryCount();
        benchmark::DoNotOptimize(page.finalBalance());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(CashYearPage)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BalanceBeforeYearEnd(benchmark::State& state) {
    GeneratedYear& y = year(state);
    const BalanceQuery query{1, y.cash(), true, y.store().period().start, y.store().excludedItem()};
    for (auto _ : state)
        benchmark::DoNotOptimize(balanceBefore(y.store().db(), y.store().accounts(), 20081231, query));
}
BENCHMARK(BalanceBeforeYearEnd)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// What the item menu of a class with several items asks.
void ItemsInUse(benchmark::State& state) {
    GeneratedYear& y = year(state);
    size_t used = 0;
    for (auto _ : state) {
        const std::vector<int> ids = itemsInUse(y.store().db());
        used = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["items"] = static_cast<double>(used);
}
BENCHMARK(ItemsInUse)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Opening the year as the program does at start, the table key already derived (it is derived
// once per year folder and process): attaching and checking the four files, the control row
// and the caches.
void OpenYear(benchmark::State& state) {
    GeneratedYear& y = year(state);
    for (auto _ : state) {
        YearStore store(y.store().paths(), "kqxwnpl");
        store.selectPeriod(1);
        store.openSelectedYear();
        store.readControlRow();
        store.loadCaches();
        benchmark::DoNotOptimize(store.accounts().chartSalesItemId());
    }
}
BENCHMARK(OpenYear)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The one derivation of the table key from the password, the largest cost of a start.
void TableKeyDerivation(benchmark::State& state) {
    static std::uint64_t made = 0;
    for (auto _ : state) {
        // A salt of its own each time: a derived key is kept for the life of the process.
        TableSalt salt{};
        ++made;
        std::memcpy(salt.data(), &made, sizeof made);
        benchmark::DoNotOptimize(rawTableKey("kqxwnpl", salt));
    }
}
BENCHMARK(TableKeyDerivation)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
