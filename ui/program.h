// What every window of the running program reaches: the paths, the shared state, the open
// year, the speech and the prompter.
#pragma once

#include "foundation/home.h"
#include "speech/speech.h"
#include "store/year_store.h"
#include "ui/program_state.h"
#include "ui/prompter.h"

#include <functional>
#include <map>

class QWidget;

namespace tobira {

// Windows a menu or button opens that come with their own subsystems.
enum class WindowId {
    CashBook,
    AccountItems,
    OpeningBalances,
    Records,
    AggregationList,
    IncomeStatement,
    SettlementStatement,
    YearUpdate,
    Backup,
    Restore,
    Online,
    ContactMail,
    Help,
    PrintPreview,
};

struct Program {
    Program(ProgramPaths programPaths, Speech& programSpeech, Prompter& programPrompter,
            std::string tablePassword)
        : paths(std::move(programPaths)), store(paths, tablePassword), speech(programSpeech),
          prompter(programPrompter) {
        state.tablePassword = std::move(tablePassword);
    }

    ProgramPaths paths;
    ProgramState state;
    YearStore store;
    Speech& speech;
    Prompter& prompter;
    // Made when the main menu closes, unless the initial settings were cancelled.
    std::function<void(QWidget* parent)> automaticBackup;
    // Opens one of the windows above modally; each subsystem registers its own.
    std::map<WindowId, std::function<void(QWidget* parent)>> windows;

    std::filesystem::path zuzadIni() const { return paths.zuzadIni(); }
    // Opens a registered window; false when none is registered under the id.
    bool open(WindowId id, QWidget* parent) const {
        const auto window = windows.find(id);
        if (window == windows.end()) return false;
        window->second(parent);
        return true;
    }
};

} // namespace tobira
