// Statements in and the journal out, on the generated year of 100,000 entries: a 20,000-line
// bank statement (CP932, as banks hand it out) read and its counter items proposed and its
// duplicates marked against the deposit item's year; and the whole year written as a journal.
#include "cli/journal_export.h"
#include "foundation/text.h"
#include "generated_year.h"
#include "statements/statement_import.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tobira::bench {
namespace {

constexpr int kYearEntries = 100000;
constexpr int kStatementLines = 20000;

// A year's statement of the deposit account: payees that repeat, as a real one's do.
const std::string& statementBytes() {
    static const std::string bytes = [] {
        const char* const payees[] = {"ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ", "ｶｰﾄﾞ ｱﾏｿﾞﾝ", "NTT ﾃﾞﾝﾜﾘｮｳ",
                                      "ﾃﾞﾝｷﾀﾞｲ", "ｽｲﾄﾞｳﾀﾞｲ", "ﾔﾁﾝ", "ATM",
                                      "ﾌﾘｺﾐ ｶﾌﾞｼｷｶﾞｲｼｬ ｻﾄｳ", "ﾘｿｸ", "ｶｰﾄﾞ ｺﾝﾋﾞﾆ"};
        std::mt19937 random(2008);
        std::string text = "日付,摘要,お支払金額,お預り金額,残高\r\n";
        std::int64_t balance = 10000000;
        for (int i = 0; i < kStatementLines; ++i) {
            const int day = 1 + i * 365 / kStatementLines;
            const int date = 20080101 + (day / 31) * 100 + day % 28;
            const std::int64_t amount = 100 + random() % 50000;
            const bool in = random() % 4 == 0;
            balance += in ? amount : -amount;
            text += std::to_string(date / 10000) + "/" + std::to_string(date / 100 % 100) + "/" +
                    std::to_string(date % 100) + "," + payees[random() % std::size(payees)] +
                    "," + (in ? "" : "\"" + formatAmount(amount, true) + "\"") + "," +
                    (in ? "\"" + formatAmount(amount, true) + "\"" : "") + ",\"" +
                    formatAmount(balance, true) + "\"\r\n";
        }
        return toCp932(text);
    }();
    return bytes;
}

void BM_ReadStatementAndPropose(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(kYearEntries);
    const std::vector<KeywordRule> rules{{"ｱﾏｿﾞﾝ", "経費:消耗品費"}, {"NTT", "経費:通信費"}};
    const std::string& bytes = statementBytes();
    for (auto _ : state) {
        const BankStatement statement = readStatement(bytes);
        const ImportPlan plan =
            planImport(year.store(), year.bank(), statement,
                       CounterItemProposer(year.store(), year.bank(), rules, {}));
        benchmark::DoNotOptimize(plan.lines.data());
        state.counters["lines"] = static_cast<double>(plan.lines.size());
    }
}
BENCHMARK(BM_ReadStatementAndPropose)->Unit(benchmark::kMillisecond);

void BM_ReadStatementOnly(benchmark::State& state) {
    const std::string& bytes = statementBytes();
    for (auto _ : state) benchmark::DoNotOptimize(readStatement(bytes).lines.size());
}
BENCHMARK(BM_ReadStatementOnly)->Unit(benchmark::kMillisecond);

void BM_ExportJournal(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(kYearEntries);
    for (auto _ : state) {
        size_t bytes = 0;
        report::writeJournal(year.store(), [&](std::string_view piece) { bytes += piece.size(); });
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
}
BENCHMARK(BM_ExportJournal)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
