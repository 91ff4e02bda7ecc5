/*
 * Runs one tobira-report command from its arguments to an exit status. Arguments that do not parse
 * print the usage text on err and give 2. Help prints the usage text on out and gives 0. Otherwise
 * the period file must exist under the data root, and the year is opened read-only unless the
 * command writes. The period is then selected and its control row and caches are loaded before one
 * writer is dispatched. Any exception after parsing becomes a single line on err and exit status
 * 1.
 */
#include "cli/report_run.h"

#include "cli/journal_export.h"
#include "cli/report_books.h"
#include "cli/report_request.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/home.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "statements/statement_import.h"
#include "store/sqlite.h"

namespace tobira::report {

namespace {

// The program's messages end lines with CR LF, as its message boxes want; a terminal wants LF.
std::string forTerminal(std::string_view message) {
    // For example, "a\r\nb" becomes "a\nb\n", and an empty message becomes a lone newline.
    std::string text = replaceAll(message, "\r\n", "\n");
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

// The period the year names, or the one the program opens at start.
int periodOf(const std::filesystem::path& dataRoot, int year) {
    // Year 0 means that no year was asked for.
    if (year == 0) return startPeriodNumber(dataRoot);
    // The loop runs from period 1 to the count that period 1 reports, and returns the first period
    // whose year matches.
    const int count = selectPeriod(dataRoot, 1).count;
    for (int n = 1; n <= count; ++n)
        if (selectPeriod(dataRoot, n).year() == year) return n;
    throw ReportError(std::to_string(year) + "年度の帳簿はありません。");
}

// The statement's lines as the import would take them; with apply, the ticked ones written.
void runImport(YearStore& store, const ReportRequest& request,
               const std::function<void(std::string_view)>& out) {
    const ProgramPaths& paths = store.paths();
    const LedgerItem item = findItem(store.accounts(), request.item);
    const std::string source = itemPath(store.accounts(), item.id);
    const BankStatement statement =
        readStatementFor(paths.home, source, readFileBytes(request.statementFile));
    // An unusable column mapping stops the command here, before any plan is made or anything is
    // written.
    if (!statement.mapping.usable())
        throw ReportError(std::string(kUnknownColumnsMessage));
    // The remembered choices are loaded before planning because the proposer reads them, and with
    // apply they are updated and saved afterwards.
    RememberedChoices choices = loadChoices(paths.home);
    const ImportPlan plan =
        planImport(store, item.id, statement,
                   CounterItemProposer(store, item.id, loadRules(paths.home), choices));
    TableWriter writer(Format::Text, "明細 " + request.statementFile.filename().string() + " → " + source,
                       {{"行", true, 5},
                        {"日付", false, 10},
                        {"入金", true, 12},
                        {"出金", true, 12},
                        {"相手科目", false, 24},
                        {"状態", false, 12},
                        {"摘要", false, 0}},
                       out);
    // Counts the lines a dry run reports as ones that would be taken.
    int ticked = 0;
    for (const PlannedLine& line : plan.lines) {
        const int d = line.line.date;
        // The date is not zero-padded, so a day in March shows as, for example, 2024/3/5.
        const std::string date = std::to_string(yearOf(d)) + "/" + std::to_string(monthOf(d)) +
                                 "/" + std::to_string(dayOf(d));
        const std::string counter = itemPath(store.accounts(), line.counterItem);
        // Duplicate takes precedence over outside-year, and outside-year over ticked. A line with
        // none of these is shown as having no item.
        std::string_view state = line.state == LineState::Duplicate     ? bank_statement_words::Duplicate
                                 : line.state == LineState::OutsideYear ? bank_statement_words::OutsideYear
                                 : line.ticked                          ? bank_statement_words::Ticked
                                                                        : bank_statement_words::NoItem;
        ticked += line.ticked ? 1 : 0;
        // A zero deposit or withdrawal is left as an empty cell, not written as 0.
        writer.row({Cell::of(static_cast<std::int64_t>(line.line.lineNumber)), Cell::of(date),
                    line.line.in ? Cell::of(line.line.in) : Cell::empty(),
                    line.line.out ? Cell::of(line.line.out) : Cell::empty(), Cell::of(counter),
                    Cell::of(state), Cell::of(line.line.description)});
    }
    // The writer buffers, so it is flushed first; otherwise the malformed-line notes could reach
    // out before the table.
    writer.flush();
    for (const MalformedLine& line : plan.malformed)
        out(std::to_string(line.lineNumber) + "行目は読めないため除きました: " + line.reason + "\n");
    // Without apply nothing is written, which matches the read-only store runReport opens in that
    // case.
    if (!request.apply) {
        out("取り込む行: " + std::to_string(ticked) + "行（--apply で帳簿に書き込みます）\n");
        return;
    }
    // The ticked lines are written under the statement's file name and today's date. Only then are
    // the choices and the statement's header and mapping profile stored for the next import.
    const int imported =
        importTicked(store, plan, request.statementFile.filename().string(), todayDateInt());
    rememberChoices(choices, store.accounts(), plan);
    saveChoices(paths.home, choices);
    saveProfile(paths.home, source, {statement.header, statement.mapping});
    out(std::to_string(imported) + "件の仕訳を取り込みました。\n");
    // The balance check runs only when the statement carries a balance.
    if (plan.hasBalance) out(balanceCheckText(checkBalance(store, item.id, statement)) + "\n");
}

} // namespace

int runReport(const std::vector<std::string>& args,
              const std::function<void(std::string_view)>& out,
              const std::function<void(std::string_view)>& err) {
    ReportRequest request;
    try {
        // Parse errors alone give exit status 2.
        request = parseArguments(args);
    } catch (const UsageError& error) {
        err("tobira-report: " + forTerminal(error.what()));
        err(kUsage);
        return 2;
    }
    if (request.command == Command::Help) {
        out(kUsage);
        return 0;
    }
    try {
        const ProgramPaths paths = programPaths(request.home);
        std::error_code ec;
        // The error_code overload keeps this test from throwing, so a failed check is reported as
        // missing data.
        if (!std::filesystem::exists(periodFile(paths.dataRoot()), ec))
            throw ReportError("帳簿のデータがありません（" + periodFile(paths.dataRoot()).string() +
                              " が見つかりません）。--home でホームフォルダを指定してください。");
        // Only an import that writes, or its undo, opens the year for writing.
        const bool writes = (request.command == Command::Import && request.apply) ||
                            request.command == Command::UndoImport;
        // The table password comes from the settings file; a wrong one surfaces as an exception
        // handled below.
        YearStore store(paths, readSetting(paths.zuzadIni(), zuzad::TablePassword),
                        writes ? YearAccess::Normal : YearAccess::ReadOnly);
        // Selecting, opening, reading the control row and loading the caches must all precede any
        // writer.
        store.selectPeriod(periodOf(paths.dataRoot(), request.year));
        store.openSelectedYear();
        store.readControlRow();
        store.loadCaches();
        // The csv flag chooses the format for the writers that take one; the journal writer is
        // given none.
        const Format format = request.csv ? Format::Csv : Format::Text;
        if (request.command == Command::Register)
            writeRegister(store, findItem(store.accounts(), request.item), request.from, request.to,
                          format, out);
        else if (request.command == Command::Journal)
            writeJournal(store, out);
        else if (request.command == Command::Entries)
            writeEntries(store, format, out);
        else if (request.command == Command::Import)
            runImport(store, request, out);
        else if (request.command == Command::UndoImport) {
            // A last import numbered 0 means there is nothing to undo.
            const LastImport last = lastImport(store.db());
            if (last.number == 0) {
                out("取り消す取り込みはありません。\n");
            } else {
                const int removed = undoLastImport(store);
                out("最後の取り込み（" + last.fileName + "、" + last.source + "）の仕訳 " +
                    std::to_string(removed) + "件を取り消しました。\n");
            }
        } else
            writeBalances(store, request.date, format, out);
        return 0;
    } catch (const std::exception& error) {
        // A locked, missing or damaged year, a wrong table password, an unknown item: the store's
        // and the report's messages already say what and where.
        err("tobira-report: " + forTerminal(error.what()));
        // Every failure after argument parsing, whatever its kind, exits with 1.
        return 1;
    }
}

} // namespace tobira::report
