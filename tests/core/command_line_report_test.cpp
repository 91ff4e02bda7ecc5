// tobira-report: its command line, its tables as text and CSV, its figures against the cash
// book's, and what it does with years it cannot read (it never writes one).
#include "cli/report_books.h"
#include "cli/report_request.h"
#include "cli/report_run.h"
#include "foundation/text.h"
#include "store/control_row.h"
#include "support/busy_year.h"
#include "support/child_process.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>
#include <map>

namespace tobira::report {
namespace {

using testing::ChildProcess;
using testing::lockHelperPath;
using testing::readBytes;
using testing::TempFolder;
using testing::YearFixture;
namespace fs = std::filesystem;

// Each case gives the arguments and every field parseArguments must fill, with 0, empty text and
// false where the line sets nothing. Dates are accepted as 20080301, 2008-03-31 or 2008/3/5, and
// options as "--name value" or "--name=value". Options may come before or after the command. With
// "--help" the home given beside it is dropped.
TEST(ReportArguments, CommandLinesThatAreUnderstood) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        std::string item;
        int from, to, date;
        bool csv;
        std::string home;
        int year;
    };
    const Case cases[] = {
        {{"register", "現金"}, Command::Register, "現金", 0, 0, 0, false, "", 0},
        {{"register", "現金:現金", "--from", "20080301", "--to=2008-03-31", "--csv"},
         Command::Register, "現金:現金", 20080301, 20080331, 0, true, "", 0},
        {{"register", "--from", "2008/3/5", "売上", "--home", "/tmp/h", "--year", "2008"},
         Command::Register, "売上", 20080305, 0, 0, false, "/tmp/h", 2008},
        {{"balance"}, Command::Balance, "", 0, 0, 0, false, "", 0},
        {{"balance", "--date", "20090228", "--csv", "--home=/x"}, Command::Balance, "", 0, 0, 20090228, true, "/x", 0},
        {{"--help"}, Command::Help, "", 0, 0, 0, false, "", 0},
        // Options before the command, as most tools take them.
        {{"--home", "/tmp/h", "balance"}, Command::Balance, "", 0, 0, 0, false, "/tmp/h", 0},
        {{"--csv", "--year=2008", "register", "--to", "20080331", "現金"}, Command::Register, "現金", 0,
         20080331, 0, true, "", 2008},
        {{"--home=/x", "--date", "20080331", "balance", "--year", "2008"}, Command::Balance, "", 0, 0,
         20080331, false, "/x", 2008},
        {{"--home", "/h", "--help"}, Command::Help, "", 0, 0, 0, false, "", 0},
        // After "--" a word is never an option.
        {{"register", "--csv", "--", "--現金"}, Command::Register, "--現金", 0, 0, 0, true, "", 0},
    };
    for (const Case& c : cases) {
        const ReportRequest r = parseArguments(c.args);
        // Labels a failure by the first argument and the argument count, so the second case reads
        // "register …6" and a failing row can be found in the table.
        const std::string where = c.args.front() + " …" + std::to_string(c.args.size());
        EXPECT_EQ(r.command, c.command) << where;
        EXPECT_EQ(r.item, c.item) << where;
        EXPECT_EQ(r.from, c.from) << where;
        EXPECT_EQ(r.to, c.to) << where;
        EXPECT_EQ(r.date, c.date) << where;
        EXPECT_EQ(r.csv, c.csv) << where;
        // Compared as paths, so a line without --home must leave the empty path.
        EXPECT_EQ(r.home, fs::path(c.home)) << where;
        EXPECT_EQ(r.year, c.year) << where;
    }
}

// Each line must throw UsageError. The lines cover an unknown or missing command, a missing or
// surplus item, an option without its value, an impossible date such as 20080230, a two-digit
// year, a start after its end, and an option of the other command, even one placed before the
// command.
TEST(ReportArguments, MistakesAreUsageErrors) {
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"journals"},
        {"register"},                                  // no item
        {"register", "現金", "売上"},                   // two items
        {"register", "現金", "--from"},                 // no value
        {"register", "現金", "--from", "20080230"},     // no such day
        {"register", "現金", "--from", "2008-13-01"},
        {"register", "現金", "--from", "08/3/5"},
        {"register", "現金", "--from", "20080310", "--to", "20080301"},
        {"register", "現金", "--date", "20080301"},     // balance's option
        {"balance", "--from", "20080301"},             // register's option
        {"balance", "現金"},
        {"balance", "--year", "08"},
        {"balance", "--csv=yes"},
        {"balance", "--home="},
        {"balance", "--verbose"},
        {"--home", "/h"},                              // no command
        {"--home"},                                    // no value
        {"--from", "20080301", "balance"},             // register's option before the command
        {"--year", "2008", "register"},                // no item
        {"--csv", "journal"},
    };
    for (const auto& args : mistakes) {
        std::string line;
        // The joined words only name the failing case in the message.
        for (const std::string& a : args) line += a + " ";
        EXPECT_THROW(parseArguments(args), UsageError) << line;
    }
}

// Text alignment counts width as the cp932 byte length, so plain ASCII counts one per character
// and the Japanese and symbol characters in these samples count two. Empty text must give zero
// both ways.
TEST(ReportTable, DisplayWidthIsTheCp932Width) {
    for (const std::string text : {"", "abc 123", "現金", "ｹﾞﾝｷﾝ", "タオル クリーニング代", "①～㈱", "é±×", "髙"})
        EXPECT_EQ(displayWidth(text), cp932Length(text)) << text;
}

// Gathers everything a TableWriter emits into one string, feeding each row in turn and calling
// flush last, since the expected tables are only complete once flush has run.
std::string tableOf(Format format, std::string_view title, std::vector<Column> columns,
                    const std::vector<std::vector<Cell>>& rows) {
    std::string out;
    TableWriter writer(format, title, std::move(columns), [&out](std::string_view text) { out += text; });
    for (const auto& row : rows) writer.row(row);
    writer.flush();
    return out;
}

// From the text layout, the third value of a column is a width that cells are padded to, with two
// blanks between columns. For example, 金額 is 4 wide in a 6-wide right-aligned column, so it gets 2
// blanks before it. 1,234 gets 1 blank, and -5 follows "ab" after 2 pad, 2 separator and 4 pad
// blanks.
TEST(ReportTable, TextAlignsByDisplayWidthAndCsvIsSpreadsheetSafe) {
    const std::vector<Column> columns{{"科目", false, 4}, {"金額", true, 6}, {"摘要", false, 0}};
    const std::vector<std::vector<Cell>> rows{
        {Cell::of("現金"), Cell::of(std::int64_t{1234}), Cell::of("売上, 3月")},
        {Cell::of("ab"), Cell::of(std::int64_t{-5}), Cell::of("=1+2")},
        {Cell::of("x"), Cell::empty(), Cell::empty()},
        {Cell::of("\"q\""), Cell::of(std::int64_t{INT64_MIN}), Cell::of("二行\r\nの摘要")},
    };
    // The INT64_MIN row shows an overlong amount is neither cut nor does it widen the column:
    // later rows are not realigned, only that line runs long. Line breaks inside a cell pass
    // through as they are in text.
    EXPECT_EQ(tableOf(Format::Text, "題", columns, rows),
              "題\n"
              "科目    金額  摘要\n"
              "現金   1,234  売上, 3月\n"
              "ab        -5  =1+2\n"
              "x\n"
              "\"q\"   -9,223,372,036,854,775,808  二行\r\nの摘要\n")
        << "cells padded to their column's width, a double-byte character two wide, amounts to the right;"
           " a wider cell pushes the line on; no blanks at a line's end";
    // CSV starts with the UTF-8 byte order mark and ends lines in CR LF. A field holding a comma,
    // quote or line break is quoted, with inner quotes doubled. "=1+2" gets an apostrophe in
    // front, and an empty cell gives an empty field.
    EXPECT_EQ(tableOf(Format::Csv, "題", columns, rows),
              "\xEF\xBB\xBF"
              "科目,金額,摘要\r\n"
              "現金,1234,\"売上, 3月\"\r\n"
              "ab,-5,\"'=1+2\"\r\n"
              "x,,\r\n"
              "\"\"\"q\"\"\",-9223372036854775808,\"二行\r\nの摘要\"\r\n")
        << "no title, plain amounts, quoting, and a formula kept as text";
}

// Runs of blanks as one, so that a comparison does not depend on the chart's longest names.
std::string collapsed(const std::string& text) {
    // Keeps the first blank of each run, so "a   b" becomes "a b". A leading blank survives, as in
    // the carried-forward line " 10,000 繰越金額".
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// Resolves the item by name through findItem, then writes its register into a string. A zero from
// or to leaves that end of the year open.
std::string registerOf(YearFixture& year, std::string_view item, int from, int to, Format format) {
    std::string out;
    writeRegister(year.store, findItem(year.store.accounts(), item), from, to, format,
                  [&out](std::string_view text) { out += text; });
    return out;
}

// The fixture year runs from 2008/01/01 to 2009/02/28, as the text title shows. Traced for cash:
// 10000 carried forward, +3000 gives 13000, -50000 gives -37000, and +700 gives -36300. The first
// data row holds only the balance and 繰越金額.
TEST(ReportBooks, RegisterIsTheLedgerPageOfTheYear) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    year.setOpeningBalance(cash, 10000);
    year.addEntry(20080105, cash, sales, 3000, "現金売上");
    year.addEntry(20080210, rent, cash, 50000, "家賃");
    year.addEntry(20090110, cash, sales, 700, "");
    const std::string csv = registerOf(year, "現金", 0, 0, Format::Csv);
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "日付,相手分類,相手科目,入金,出金,残高,摘要\r\n"
                   ",,,,,10000,繰越金額\r\n"
                   "2008/01/05,収入,売上,3000,,13000,現金売上\r\n"
                   "2008/02/10,経費,地代家賃,,50000,-37000,家賃\r\n"
                   "2009/01/10,収入,売上,700,,-36300,\r\n");
    // A part of the year starts from the balance before it, as a page of the cash book does.
    EXPECT_EQ(registerOf(year, "現金", 20080201, 20081231, Format::Csv),
              "\xEF\xBB\xBF"
              "日付,相手分類,相手科目,入金,出金,残高,摘要\r\n"
              ",,,,,13000,繰越金額\r\n"
              "2008/02/10,経費,地代家賃,,50000,-37000,家賃\r\n");
    // Expenses show one signed amount, as their ledger does.
    EXPECT_EQ(registerOf(year, "経費:地代家賃", 0, 0, Format::Csv),
              "\xEF\xBB\xBF"
              "日付,相手分類,相手科目,金額,残高,摘要\r\n"
              ",,,,0,繰越金額\r\n"
              "2008/02/10,現金,現金,50000,50000,家賃\r\n");
    // As text: the same rows, the amounts right-aligned under their headers.
    const std::string text = registerOf(year, "現金", 0, 0, Format::Text);
    // The title gives the item, the period with month and day padded to two places, and the entry
    // count. The carry-forward line is not counted, so three entries give 3件.
    EXPECT_EQ(collapsed(text), "現金 2008年 1月 1日～2009年 2月28日 3件\n"
                               "日付 相手分類 相手科目 入金 出金 残高 摘要\n"
                               " 10,000 繰越金額\n"
                               "2008/01/05 収入 売上 3,000 13,000 現金売上\n"
                               "2008/02/10 経費 地代家賃 50,000 -37,000 家賃\n"
                               "2009/01/10 収入 売上 700 -36,300\n");
    const std::vector<std::string> lines = splitLines(text);
    for (size_t i = 2; i < lines.size(); ++i) {
        // Where 残高 ends: the header's and every amount's end line up.
        const auto end = [](const std::string& line, std::string_view word) {
            // Measures the display width from the line's start to the end of the word's first
            // occurrence. Equal ends mean the balance is right-aligned under its header whatever
            // the cell widths before it.
            return displayWidth(line.substr(0, line.find(word) + word.size()));
        };
        const std::string balance = i == 2 ? "10,000" : i == 3 ? "13,000" : i == 4 ? "-37,000" : "-36,300";
        EXPECT_EQ(end(lines[i], balance), end(lines[1], "残高")) << lines[i];
    }

    // A start before the year's first day or an end after its last day is a ReportError rather
    // than being clipped to the year.
    EXPECT_THROW(registerOf(year, "現金", 20071231, 0, Format::Text), ReportError);
    EXPECT_THROW(registerOf(year, "現金", 0, 20090301, Format::Text), ReportError);
    EXPECT_THROW(findItem(year.store.accounts(), "存在しない科目"), ReportError);
    // findItem takes "class:item" and rejects an item named under a class it does not belong to.
    EXPECT_THROW(findItem(year.store.accounts(), "収入:地代家賃"), ReportError);
    EXPECT_EQ(findItem(year.store.accounts(), "経費:地代家賃").id, rent);
}

// The raw insert puts a second 買掛金 in class 3, and loadCaches re-reads the chart so findItem sees
// both. The bare name must fail with a message listing each match as class:item. The
// class-qualified name then finds the class 6 one.
TEST(ReportBooks, ItemNamedInTwoClassesMustBeNamedWithItsClass) {
    YearFixture year;
    // 買掛金 is a liability; a user adds an asset of the same name.
    year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, HyoujiChk, PASSWORDCHK)"
                  " VALUES (3, '買掛金', 1, 1, 0)");
    year.store.loadCaches();
    try {
        findItem(year.store.accounts(), "買掛金");
        FAIL() << "an ambiguous name picked one item";
    } catch (const ReportError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("売掛金・商品等:買掛金"), std::string::npos) << message;
        EXPECT_NE(message.find("買掛金・借入金等:買掛金"), std::string::npos) << message;
    }
    EXPECT_EQ(findItem(year.store.accounts(), "買掛金・借入金等:買掛金").classNumber, 6);
}

// Writes the balances as of a date into a string; a date of 0 stands for the year's last day.
std::string balancesOf(YearFixture& year, int date, Format format) {
    std::string out;
    writeBalances(year.store, date, format, [&out](std::string_view text) { out += text; });
    return out;
}

// Worked with the link off: cash is 10000+3000-2000+700 = 11700 and the bank is -50000+2000 =
// -48000. Sales are 3000+700 = 3700 and rent is 50000. The 999 entry on the chart-sales item is
// left out.
TEST(ReportBooks, BalancesAreTheNextDaysCarriedForwardAmounts) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上"), rent = year.item("地代家賃");
    const int bank = year.item("普通預金");
    const int chartSales = year.store.accounts().chartSalesItemId();
    year.setOpeningBalance(cash, 10000);
    year.addEntry(20080105, cash, sales, 3000);
    year.addEntry(20080210, rent, bank, 50000);
    year.addEntry(20080331, bank, cash, 2000);
    year.addEntry(20080401, cash, chartSales, 999);
    year.addEntry(20090110, cash, sales, 700);
    // The chart link is off: the chart-sales entries count nowhere, as in the cash book.
    EXPECT_EQ(balancesOf(year, 20090228, Format::Csv),
              "\xEF\xBB\xBF"
              "分類,科目,残高\r\n"
              "現金,現金,11700\r\n"
              "預金,普通預金,-48000\r\n"
              "収入,売上,3700\r\n"
              "経費,地代家賃,50000\r\n");
    // Without a day, the year's last day: the newest year's books run on into February, the
    // balances do not.
    const std::string yearEnd = balancesOf(year, 0, Format::Text);
    EXPECT_EQ(yearEnd.substr(0, yearEnd.find('\n')), "残高 2008年12月31日現在");
    EXPECT_NE(yearEnd.find("現金  現金       11,000\n"), std::string::npos) << yearEnd;
    EXPECT_NE(yearEnd.find("収入  売上        3,000\n"), std::string::npos) << yearEnd;
    // By 2008/03/31 only the first three entries count, so cash is 10000+3000-2000 = 11000, while
    // bank, sales and rent already hold their final amounts.
    EXPECT_EQ(balancesOf(year, 20080331, Format::Text),
              "残高 2008年 3月31日現在\n"
              "分類  科目         残高\n"
              "現金  現金       11,000\n"
              "預金  普通預金  -48,000\n"
              "収入  売上        3,000\n"
              "経費  地代家賃   50,000\n");
    // Turns the chart link on, and readControlRow reloads the setting into the store. The 999
    // entry then counts for cash: 11700+999 = 12699 on 2009/02/28 and 11000+999 = 11999 at the
    // year's end.
    writeChartLink(year.db(), true);
    year.store.readControlRow();
    const std::string linked = balancesOf(year, 20090228, Format::Csv);
    EXPECT_NE(linked.find("現金,現金,12699\r\n"), std::string::npos) << linked;
    EXPECT_NE(balancesOf(year, 0, Format::Csv).find("現金,現金,11999\r\n"), std::string::npos);
    // A date past the year's last day is refused.
    EXPECT_THROW(balancesOf(year, 20090301, Format::Csv), ReportError);
}

// The exit status and the two streams exactly as runReport wrote them.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the report in-process, with one sink collecting standard output and the other standard
// error.
Outcome run(const std::vector<std::string>& args) {
    Outcome result{};
    result.status = runReport(args, [&](std::string_view t) { result.out += t; },
                              [&](std::string_view t) { result.err += t; });
    return result;
}

// Maps each regular file's path, relative to the folder, to its bytes, so two snapshots are equal
// only if the same files hold the same contents.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = readBytes(entry.path());
    return files;
}

// The exit statuses are 0 for a report or --help, 2 for a usage error with the usage text on the
// error stream, and 1 for a failure such as an unknown item or a year not in the books. The home
// folder's snapshot must not change across the three reports, even with helper tables to rebuild.
TEST(ReportRun, ReadsTheBooksAndWritesNothing) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    year.addEntry(20080105, cash, sales, 3000, "売上");
    // A year whose helper tables are older than the program's: a run makes them in memory only.
    year.db().exec("PRAGMA siwake.user_version = 0");
    const std::string home = year.home.path().string();
    const auto before = snapshot(year.home.path());
    const Outcome listed = run({"register", "現金", "--home", home, "--csv"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // One sale of 3000 from a zero opening gives a balance of 3000 on its row.
    EXPECT_NE(listed.out.find("2008/01/05,収入,売上,3000,,3000,売上\r\n"), std::string::npos) << listed.out;
    const Outcome balances = run({"balance", "--home", home});
    EXPECT_EQ(balances.status, 0) << balances.err;
    EXPECT_NE(balances.out.find("現金  現金  3,000\n"), std::string::npos) << balances.out;
    EXPECT_EQ(balances.out.substr(0, balances.out.find('\n')), "残高 2008年12月31日現在");
    const Outcome homeFirst = run({"--home", home, "balance"});
    EXPECT_EQ(homeFirst.status, 0) << homeFirst.err;
    // Putting --home before the command must not change the output.
    EXPECT_EQ(homeFirst.out, balances.out);
    EXPECT_EQ(snapshot(year.home.path()), before) << "a report wrote to the home folder";

    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kUsage);
    const Outcome wrong = run({"register"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("使いかた"), std::string::npos) << wrong.err;
    const Outcome unknown = run({"register", "ない科目", "--home", home});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("ない科目"), std::string::npos) << unknown.err;
    const Outcome otherYear = run({"balance", "--home", home, "--year", "2010"});
    EXPECT_EQ(otherYear.status, 1);
    EXPECT_NE(otherYear.err.find("2010年度"), std::string::npos) << otherYear.err;
}

// The cases share one fixture. Each breaks one thing, expects status 1 and a message, checks
// nothing was created, then restores what it broke before the next case.
TEST(ReportRun, MissingWrongOrLockedYearsAreReportedWithStatusOne) {
    // No books at all: nothing is created, not even the home folder.
    TempFolder empty;
    // The home folder does not exist, and a failed report must not create it.
    const fs::path nowhere = empty / "no-home";
    const Outcome none = run({"balance", "--home", nowhere.string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("帳簿のデータがありません"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(nowhere));

    YearFixture year;
    const std::string home = year.home.path().string();
    const fs::path folder = year.store.yearFolder();

    // The period names a year whose folder is gone.
    testing::writePeriods(year.paths.dataRoot(), {2008, 2009});
    const Outcome missing = run({"balance", "--home", home});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("年度フォルダ"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("がありません"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "2009")) << "a report made a year folder";
    EXPECT_EQ(run({"balance", "--home", home, "--year", "2008"}).status, 0);
    testing::writePeriods(year.paths.dataRoot(), {2008});

    // A table file gone: reported, not made again.
    const std::string records = readBytes(folder / kRecordTableFile);
    fs::remove(folder / kRecordTableFile);
    const Outcome table = run({"balance", "--home", home});
    EXPECT_EQ(table.status, 1);
    EXPECT_NE(table.err.find(kRecordTableFile), std::string::npos) << table.err;
    EXPECT_FALSE(fs::exists(folder / kRecordTableFile));
    testing::writeBytes(folder / kRecordTableFile, records);

    // Another table password in the settings.
    testing::writeBytes(year.home / "Zuzad.ini", toCp932("[データベース]\r\nテーブルパスワード=another\r\n"));
    const Outcome password = run({"balance", "--home", home});
    EXPECT_EQ(password.status, 1);
    EXPECT_NE(password.err.find("テーブルパスワード"), std::string::npos) << password.err;
    fs::remove(year.home / "Zuzad.ini");

    // Another program holds the entries for writing past the wait.
    ChildProcess other({lockHelperPath(), "hold", (folder / kEntryTableFile).string(), "kqxwnpl"});
    ASSERT_EQ(other.readLine(), "locked");
    const Outcome locked = run({"register", "現金", "--home", home});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("使用中"), std::string::npos) << locked.err;
    EXPECT_TRUE(locked.out.empty()) << locked.out;
    other.send("release");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(run({"register", "現金", "--home", home}).status, 0);
}

// The register of a busy year, byte for byte as the program wrote it before its formatting was
// made faster: every column kind, both layouts, CSV quoting, wide amounts, a part of the year.
TEST(ReportBooks, RegisterOfABusyYearIsWrittenAsBefore) {
    // Each case writes one register and compares it byte for byte with a file under tests/expected
    // in the source folder.
    YearFixture year;
    testing::fillBusyYear(year, 400);
    struct Case {
        std::string_view item;
        int from, to;
        Format format;
        std::string_view expected;
    };
    const Case cases[] = {
        {"現金", 0, 0, Format::Text, "register_cash.txt"},
        {"現金", 0, 0, Format::Csv, "register_cash.csv"},
        {"経費:地代家賃", 0, 0, Format::Text, "register_rent.txt"},
        {"普通預金", 20080401, 20081031, Format::Csv, "register_bank_part.csv"},
    };
    for (const Case& c : cases) {
        const std::string written = registerOf(year, c.item, c.from, c.to, c.format);
        const fs::path expected = testing::sourceFolder() / "tests" / "expected" / c.expected;
        EXPECT_EQ(written, readBytes(expected)) << c.expected;
    }
}

} // namespace
} // namespace tobira::report
