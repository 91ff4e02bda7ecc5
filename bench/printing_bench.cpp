// Printouts of large books: one page of a ledger of 100,000 entries laid out, the print preview
// opened on ledgers of 100 and 1,000 pages (the preview records every page when it opens), a
// ledger of 100 pages written as a PDF file, and the settlement's form images decoded.
#include "printing/form_printout.h"
#include "printing/print_preview_window.h"
#include "printing/qt_page_canvas.h"
#include "printing/recording_canvas.h"
#include "printing/table_printouts.h"
#include "speech/speech.h"
#include "support/print_fixture.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace tobira::bench {
namespace {

PrintContext context() {
    PrintContext c;
    c.tradeName = "とびら治療院";
    c.today = 20080315;
    c.shipped = [](std::string_view name) { return std::filesystem::path(TOBIRA_SOURCE_DIR "/data") / std::string(name); };
    return c;
}

PrintRequest ledger(int entries) {
    return testing::tableRequest("元帳", testing::ledgerGrid(entries, true, false), "現金,2008年 1月 1日～2008年12月31日");
}

void LedgerPageOf100000Entries(benchmark::State& state) {
    const auto printout = makePrintout(ledger(100000), context());
    const int middle = printout->pageCount() / 2;
    size_t calls = 0;
    for (auto _ : state) {
        RecordingCanvas canvas;
        printout->drawPage(middle, canvas, PageColours::Normal);
        calls = canvas.calls().size();
    }
    state.counters["pages"] = printout->pageCount();
    state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(LedgerPageOf100000Entries)->Unit(benchmark::kMicrosecond);

struct Preview {
    Preview() : prompter(speech), program({folder.path(), TOBIRA_SOURCE_DIR "/data"}, speech, prompter, "kqxwnpl") {}
    testing::TempFolder folder;
    SilentSpeech speech;
    struct Quiet : Prompter {
        using Prompter::Prompter;
        Answer answer(QWidget*, const QString&, const QString&, Buttons, BoxIcon) override { return Answer::Ok; }
    } prompter;
    Program program;
};

// From the opener's call to the preview on screen with its first page drawn; the time must not
// grow with the number of pages.
void PreviewOpens(benchmark::State& state) {
    Preview preview;
    preview.program.state.printRequest = ledger(static_cast<int>(state.range(0)) * kLedgerEntriesPerPage);
    for (auto _ : state) {
        PrintPreviewWindow window(preview.program, makePrintout(preview.program.state.printRequest, context()));
        window.show();
        QApplication::processEvents();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
}
BENCHMARK(PreviewOpens)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void LedgerPdfOf100Pages(benchmark::State& state) {
    testing::TempFolder folder;
    const auto printout = makePrintout(ledger(100 * kLedgerEntriesPerPage), context());
    for (auto _ : state) writePdf(*printout, folder / "ledger.pdf", QStringLiteral("ledger"));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder / "ledger.pdf"));
}
BENCHMARK(LedgerPdfOf100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void FormImagesDecoded(benchmark::State& state) {
    const PrintRequest request = testing::formRequest(testing::shippedFormLayout(), 1, testing::fullFormValues());
    for (auto _ : state) benchmark::DoNotOptimize(makePrintout(request, context()));
}
BENCHMARK(FormImagesDecoded)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tobira::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
