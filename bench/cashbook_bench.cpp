// Every step a key triggers in the cash book, through the real window on the offscreen platform,
// on generated years of 10,000, 100,000 and 1,000,000 entries: opening a ledger in each view
// (the cash item, 収入 whose item menu asks which items are in use, an expense line), a cursor
// move with its menu update and repaint, a mark, a view switch, a page move and Ctrl+P on the
// year view (the print preview shown with its first page, then closed). Each key goes
// in as a key event on the focused grid and the time runs until the window has repainted; the
// announcement that follows 50 ms later is not part of it.
//
// Run with --benchmark_filter=/100000 (and so on) to take one size; a size is generated the
// first time it is asked for (see year_generator.h).
#include "cashbook/cash_book_window.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "generated_year.h"
#include "printing/print_preview_window.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>

namespace tobira::bench {
namespace {

// The program on a generated year, as the main menu leaves it before opening a ledger.
struct Books {
    explicit Books(int entries)
        : prompter(speech), program({GeneratedYear::ofSize(entries).home(), TOBIRA_SOURCE_DIR "/data"},
                                    speech, prompter, "kqxwnpl") {
        program.store.selectPeriod(1);
        program.store.openSelectedYear();
        program.store.readControlRow();
        program.store.loadCaches();
        setTodayForTesting(20081215);
    }
    void open(int classNumber, ViewKind kind) {
        program.state.ledgerClass = classNumber;
        writeSetting(program.zuzadIni(), zuzad::ViewKind, std::to_string(static_cast<int>(kind)));
    }

    SilentSpeech speech;
    struct Quiet : Prompter {
        using Prompter::Prompter;
        Answer answer(QWidget*, const QString&, const QString&, Buttons, BoxIcon) override { return Answer::Ok; }
    } prompter;
    Program program;
};

Books& books(int entries) {
    static std::map<int, std::unique_ptr<Books>> instances;
    auto& books = instances[entries];
    if (!books) books = std::make_unique<Books>(entries);
    return *books;
}

// A window shown, active, with the grid focused: keys reach it as they reach a user's.
struct OpenWindow {
    OpenWindow(Books& b, int classNumber, ViewKind kind) {
        b.open(classNumber, kind);
        window = std::make_unique<CashBookWindow>(b.program);
        window->show();
        window->activateWindow();
        window->grid()->setFocus();
        QApplication::processEvents();
    }
    // The key and everything it sets off before the event loop is idle again: the command,
    // the menu update and the repaint.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : window->grid(), key, modifiers);
        QApplication::processEvents();
    }
    std::unique_ptr<CashBookWindow> window;
};

void openLedger(benchmark::State& state, int classNumber, ViewKind kind) {
    Books& b = books(static_cast<int>(state.range(0)));
    b.open(classNumber, kind);
    int rows = 0;
    for (auto _ : state) {
        // Item menu, query, balances, model, grid, caption, first paint and read-out queued.
        CashBookWindow window(b.program);
        window.show();
        QApplication::processEvents();
        rows = window.model()->rowCount();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000); }

void OpenCashDayView(benchmark::State& state) { openLedger(state, 1, ViewKind::Day); }
BENCHMARK(OpenCashDayView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);
void OpenCashMonthView(benchmark::State& state) { openLedger(state, 1, ViewKind::Month); }
BENCHMARK(OpenCashMonthView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);
void OpenCashYearView(benchmark::State& state) { openLedger(state, 1, ViewKind::Year); }
BENCHMARK(OpenCashYearView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
// 収入 has several items: opening it first asks which of them are in use.
void OpenIncomeDayView(benchmark::State& state) { openLedger(state, 9, ViewKind::Day); }
BENCHMARK(OpenIncomeDayView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);
// An expense line (the first of 経費) over the year.
void OpenExpensesYearView(benchmark::State& state) { openLedger(state, 13, ViewKind::Year); }
BENCHMARK(OpenExpensesYearView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

void cursorDown(benchmark::State& state, ViewKind kind) {
    OpenWindow open(books(static_cast<int>(state.range(0))), 1, kind);
    const int rows = open.window->model()->rowCount();
    for (auto _ : state) {
        // From the top down, and back to the top unseen when the page runs out.
        if (open.window->currentRow() >= rows - 1) {
            state.PauseTiming();
            open.window->setCursor(1, 0);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        open.press(Qt::Key_Down);
    }
    state.counters["rows"] = rows;
}
void CursorDownDayView(benchmark::State& state) { cursorDown(state, ViewKind::Day); }
BENCHMARK(CursorDownDayView)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Iterations(200);
void CursorDownYearView(benchmark::State& state) { cursorDown(state, ViewKind::Year); }
BENCHMARK(CursorDownYearView)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Iterations(200);

void MarkYearView(benchmark::State& state) {
    OpenWindow open(books(static_cast<int>(state.range(0))), 1, ViewKind::Year);
    open.window->setCursor(2, 0);
    for (auto _ : state) open.press(Qt::Key_Space);
    state.counters["marks"] = open.window->session().markCount();
}
BENCHMARK(MarkYearView)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Ctrl+F1 from the month view to the year view of the cash item; the way back is not timed.
void SwitchMonthToYear(benchmark::State& state) {
    OpenWindow open(books(static_cast<int>(state.range(0))), 1, ViewKind::Month);
    int rows = 0;
    for (auto _ : state) {
        open.press(Qt::Key_F1, Qt::ControlModifier);
        rows = open.window->model()->rowCount();
        state.PauseTiming();
        open.press(Qt::Key_F1, Qt::ControlModifier);
        open.press(Qt::Key_F1, Qt::ControlModifier);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(SwitchMonthToYear)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

void DayViewPageDown(benchmark::State& state) {
    OpenWindow open(books(static_cast<int>(state.range(0))), 1, ViewKind::Day);
    bool forward = false;
    for (auto _ : state) {
        forward = !forward;
        open.press(forward ? Qt::Key_PageDown : Qt::Key_PageUp);
    }
}
BENCHMARK(DayViewPageDown)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(50);

// Ctrl+P on the year view of the cash item: from the key until the print preview is on screen
// with its first page drawn and is closed again. The printout reads the page's rows as it draws,
// so the time must not grow with the year.
void PrintYearView(benchmark::State& state) {
    Books& b = books(static_cast<int>(state.range(0)));
    registerWindows(b.program);
    OpenWindow open(b, 1, ViewKind::Year);
    int pages = 0;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* preview = dynamic_cast<PrintPreviewWindow*>(QApplication::activeModalWidget());
        if (preview == nullptr || !preview->isVisible()) return;
        pages = preview->printout().pageCount();
        preview->close();
    });
    closer.start();
    for (auto _ : state)
        open.press(Qt::Key_P, Qt::ControlModifier);
    state.counters["pages"] = pages;
    state.counters["held after"] = b.program.state.printRequest.table ? 1 : 0;
}
BENCHMARK(PrintYearView)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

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
