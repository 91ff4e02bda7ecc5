#include "cli/report_run.h"

#include "cli/report_books.h"
#include "cli/report_request.h"
#include "foundation/home.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "store/sqlite.h"

namespace tobira::report {

namespace {

// The program's messages end lines with CR LF, as its message boxes want; a terminal wants LF.
std::string forTerminal(std::string_view message) {
    std::string text = replaceAll(message, "\r\n", "\n");
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

// The period the year names, or the one the program opens at start.
int periodOf(const std::filesystem::path& dataRoot, int year) {
    if (year == 0) return startPeriodNumber(dataRoot);
    const int count = selectPeriod(dataRoot, 1).count;
    for (int n = 1; n <= count; ++n)
        if (selectPeriod(dataRoot, n).year() == year) return n;
    throw ReportError(std::to_string(year) + "年度の帳簿はありません。");
}

} // namespace

int runReport(const std::vector<std::string>& args,
              const std::function<void(std::string_view)>& out,
              const std::function<void(std::string_view)>& err) {
    ReportRequest request;
    try {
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
        if (!std::filesystem::exists(periodFile(paths.dataRoot()), ec))
            throw ReportError("帳簿のデータがありません（" + periodFile(paths.dataRoot()).string() +
                              " が見つかりません）。--home でホームフォルダを指定してください。");
        YearStore store(paths, readSetting(paths.zuzadIni(), zuzad::TablePassword),
                        YearAccess::ReadOnly);
        store.selectPeriod(periodOf(paths.dataRoot(), request.year));
        store.openSelectedYear();
        store.readControlRow();
        store.loadCaches();
        const Format format = request.csv ? Format::Csv : Format::Text;
        if (request.command == Command::Register)
            writeRegister(store, findItem(store.accounts(), request.item), request.from, request.to,
                          format, out);
        else
            writeBalances(store, request.date, format, out);
        return 0;
    } catch (const std::exception& error) {
        // A locked, missing or damaged year, a wrong table password, an unknown item: the store's
        // and the report's messages already say what and where.
        err("tobira-report: " + forTerminal(error.what()));
        return 1;
    }
}

} // namespace tobira::report
