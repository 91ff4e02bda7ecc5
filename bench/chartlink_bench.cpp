// The chart link's import at start: a practice with 20 years of charts (about 200,000 treatments,
// 1,500 patients) and a year of 10,000 other entries. The import reads the year's treatments
// (1 January 2008 to 28 February 2009) grouped by day and patient name and replaces the
// year's chart-sales entries in one transaction. Variants: the chart with and without an index
// on the treatment date, and the reading alone.
#include "chartlink/sample_chart.h"
#include "chartlink/treatment_import.h"
#include "generated_year.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tobira::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "kqxwnpl";

// A copy of the generated 10,000-entry year with the link on, and the charts beside it.
class Practice {
  public:
    static Practice& get() {
        static Practice practice;
        return practice;
    }

    YearStore& store() { return *store_; }
    const fs::path& chart(bool indexed) const { return indexed ? indexedChart_ : plainChart_; }
    const ChartContents& contents() const { return contents_; }
    const fs::path& folder() const { return folder_; }
    size_t treatments() const { return treatments_; }

  private:
    Practice() {
        std::random_device device;
        folder_ =
            fs::temp_directory_path() / ("tobira-chartlink-bench-" + std::to_string(device()));
        const fs::path data = fs::path(TOBIRA_SOURCE_DIR) / "data";
        const fs::path generated = benchYearFolder(10000);
        ensureGeneratedYear({10000}, generated, data);
        fs::create_directories(folder_ / "home");
        fs::copy(generated / "home", folder_ / "home", fs::copy_options::recursive);
        store_ = std::make_unique<YearStore>(ProgramPaths{folder_ / "home", data}, kPassword);
        store_->selectPeriod(1);
        store_->openSelectedYear();
        store_->readControlRow();
        store_->loadCaches();
        store_->control().chartLink = true;

        SampleChartOptions options;
        options.patients = 1500;
        options.days = 7305;
        options.lastDay = 20090228;
        options.visitsPerDay = 32;
        options.seed = 20;
        contents_ = sampleChart(options);
        treatments_ = contents_.treatments.size();
        indexedChart_ = folder_ / "kartedat";
        plainChart_ = folder_ / "kartedat-noindex";
        writeChartDatabase(indexedChart_, kPassword, contents_, true);
        writeChartDatabase(plainChart_, kPassword, contents_, false);
    }
    ~Practice() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
    std::unique_ptr<YearStore> store_;
    fs::path indexedChart_;
    fs::path plainChart_;
    ChartContents contents_;
    size_t treatments_ = 0;
};

// What the start does with the link on: open the chart, read, replace in one transaction. The
// two key derivations of the very first open (one per file) are in the first iteration only.
void ImportAtStart(benchmark::State& state) {
    Practice& practice = Practice::get();
    const ChartSettings settings{practice.chart(state.range(0) == 1), kPassword};
    ChartLinkStart result;
    for (auto _ : state) {
        result = startChartLink(practice.store(), settings, 20090301);
        if (!result.imported) state.SkipWithError(result.failure.c_str());
    }
    state.counters["treatments"] = static_cast<double>(practice.treatments());
    state.counters["entries"] = result.summary.entries;
}
BENCHMARK(ImportAtStart)->ArgName("timelineIndex")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The first start of the program with this chart: both files' keys are derived from the password
// (each file has a salt of its own), as at every real start.
void ImportAtFirstStart(benchmark::State& state) {
    Practice& practice = Practice::get();
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = practice.folder() / ("kartedat-fresh-" + std::to_string(++round));
        writeChartDatabase(folder, kPassword, practice.contents());
        state.ResumeTiming();
        const ChartLinkStart result =
            startChartLink(practice.store(), {folder, kPassword}, 20090301);
        if (!result.imported) state.SkipWithError(result.failure.c_str());
    }
}
BENCHMARK(ImportAtFirstStart)->Iterations(3)->Unit(benchmark::kMillisecond);

// Only the reading of the year's takings from the chart.
void ReadDailyTakings(benchmark::State& state) {
    Practice& practice = Practice::get();
    ChartDatabase chart(practice.chart(state.range(0) == 1), kPassword);
    size_t days = 0;
    for (auto _ : state)
        days = chart.dailyTakings(20080101, 20090228).size();
    state.counters["rows"] = static_cast<double>(days);
}
BENCHMARK(ReadDailyTakings)
    ->ArgName("timelineIndex")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// Opening the chart with the keys known: the check of both files.
void OpenChart(benchmark::State& state) {
    Practice& practice = Practice::get();
    for (auto _ : state) {
        ChartDatabase chart(practice.chart(true), kPassword);
        benchmark::DoNotOptimize(&chart);
    }
}
BENCHMARK(OpenChart)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
