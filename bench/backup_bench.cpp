// A backup and a restore of a year of entries: the time the user waits at program end, and how
// long other programs' writes are held off by the snapshot.
#include "backup/data_backup.h"
#include "backup/data_copy.h"
#include "backup/data_restore.h"
#include "generated_year.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace tobira::bench {
namespace {

namespace fs = std::filesystem;

void BackupOfAYear(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    const fs::path location = year.home() / "BackUpPh";
    int minute = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        BackupRequest request;
        request.location = location;
        request.dataRoot = year.home() / "sinkokudat";
        request.password = "kqxwnpl";
        request.stamp = "20080105" + std::to_string(1000 + minute++ % 3000);
        request.replaceSameMinute = [](const std::string&) { return true; };
        request.progress = [&](std::uintmax_t, std::uintmax_t total) {
            bytes = total;
            return true;
        };
        benchmark::DoNotOptimize(makeBackup(request));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    fs::remove_all(location);
}
BENCHMARK(BackupOfAYear)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Only the snapshot, during which the tables are read under one transaction.
void SnapshotOfAYear(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    const fs::path target = year.home() / "snapshot";
    for (auto _ : state) {
        fs::remove_all(target);
        benchmark::DoNotOptimize(snapshotDataRoot(year.home() / "sinkokudat", target, "kqxwnpl"));
    }
    fs::remove_all(target);
}
BENCHMARK(SnapshotOfAYear)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void RestoreOfAYear(benchmark::State& state) {
    GeneratedYear& year = GeneratedYear::ofSize(static_cast<int>(state.range(0)));
    // A copy of the generated home, so that the year the other benchmarks use stays put.
    const fs::path home = year.home().string() + "-restore";
    fs::remove_all(home);
    fs::create_directories(home);
    snapshotDataRoot(year.home() / "sinkokudat", home / "sinkokudat", "kqxwnpl");
    snapshotDataRoot(year.home() / "sinkokudat", home / "BackUpPh" / "200801050905", "kqxwnpl");
    int minute = 0;
    for (auto _ : state) {
        RestoreRequest request;
        request.backup = home / "BackUpPh" / "200801050905";
        request.dataRoot = home / "sinkokudat";
        request.keepIn = home / "AutoBackUp";
        request.password = "kqxwnpl";
        request.stamp = "20080106" + std::to_string(1000 + minute++ % 3000);
        benchmark::DoNotOptimize(restoreBackup(request));
        state.PauseTiming();
        fs::remove_all(home / "AutoBackUp");
        state.ResumeTiming();
    }
    fs::remove_all(home);
}
BENCHMARK(RestoreOfAYear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

BENCHMARK_MAIN();
