// What tobira-report is asked for, read from its command line.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira::report {

enum class Command { Help, Register, Balance, Journal, Entries, Import, UndoImport };

struct ReportRequest {
    Command command = Command::Help;
    // register: the item, by name or as "class:item".
    std::string item;
    // register: the first and last day; 0 = where the year's books begin and end.
    int from = 0;
    int to = 0;
    // balance: the day the balances are taken at the end of; 0 = the year's last day.
    int date = 0;
    bool csv = false;
    // import: the statement file; --apply writes the lines it would take.
    std::filesystem::path statementFile;
    bool apply = false;
    // --home; empty = TOBIRA_HOME or the program's folder, as for cashbook.
    std::filesystem::path home;
    // --year; 0 = the year the program opens at start.
    int year = 0;
};

// A command line that asks for nothing the program knows; the message says what was wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
ReportRequest parseArguments(const std::vector<std::string>& args);
// "20080305", "2008-03-05" or "2008/3/5"; UsageError for anything that is no calendar day.
int parseDateArgument(std::string_view text);

inline constexpr std::string_view kUsage =
    "使いかた:\n"
    "  tobira-report register 科目 [--from 日付] [--to 日付] [--csv]\n"
    "  tobira-report balance [--date 日付] [--csv]\n"
    "  tobira-report journal              （ledger / hledger の仕訳帳）\n"
    "  tobira-report entries [--csv]       （すべての仕訳）\n"
    "  tobira-report import 明細.csv 科目 [--apply]\n"
    "  tobira-report undo-import          （最後の取り込みを取り消す）\n"
    "共通のオプション: --home フォルダ（ホームフォルダ） --year 年度（例 2008）\n"
    "科目は科目名か「分類:科目」、日付は 20080305、2008-03-05 または 2008/3/5 の形で書きます。\n"
    "--csv は表を CSV（UTF-8、BOM 付き）で書きます。\n"
    "import は銀行やカードの明細（CSV）を読んで取り込む行を示し、--apply で帳簿に書き込みます。\n";

} // namespace tobira::report
