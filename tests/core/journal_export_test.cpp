// The books out to other tools and statements in from the command line: the journal ledger
// reads, every entry as a table, and "tobira-report import" / "undo-import".
#include "cli/journal_export.h"
#include "cli/report_request.h"
#include "cli/report_run.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "statements/statement_settings.h"
#include "store/control_row.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>

namespace tobira::report {
namespace {

using testing::scalar;
using testing::YearFixture;

// Appends every piece that writeJournal hands to its callback, so a test can search the whole
// ledger text at once.
std::string journalOf(YearStore& store) {
    std::string text;
    writeJournal(store, [&](std::string_view piece) { text += piece; });
    return text;
}

// Holds the exit status and the text runReport sent to its two callbacks. The two texts are kept
// apart so a failed check on out can print err next to it.
struct Outcome {
    int status;
    std::string out, err;
};

// Both lambdas append to result, so result must live until runReport returns; it is a local
// returned by value only after the call.
Outcome run(const std::vector<std::string>& args) {
    Outcome result{};
    result.status = runReport(args, [&](std::string_view t) { result.out += t; },
                              [&](std::string_view t) { result.err += t; });
    return result;
}

// Each item name is joined to its class name with a colon. Blanks at either end are trimmed,
// including a full-width space and a tab. Runs of blanks collapse to one. A half-width colon
// inside the item becomes full-width, so the account keeps exactly two levels.
TEST(Journal, AccountNamesStayOneAccount) {
    const struct {
        const char* cls;
        const char* item;
        const char* account;
    } cases[] = {
        {"預金", "普通預金", "預金:普通預金"},
        {"経費", "通信費 (携帯)", "経費:通信費 (携帯)"},
        {"経費", "雑費  その他", "経費:雑費 その他"}, // two blanks would end the name
        {"経費", "A:B", "経費:A：B"},                  // a colon would add a level
        {"その他の資産", "　貸付金\t", "その他の資産:貸付金"},
    };
    for (const auto& c : cases) EXPECT_EQ(journalAccount(c.cls, c.item), c.account) << c.item;
}

// The opening-balance transaction comes first, dated at the period start. The entries follow in
// date order, not insertion order: 20080301 is added before 20080105 but printed after it. Debits
// are positive and credits negative, and the capital item's 120000 is written as -120000. The
// leftover is 50000 + 100000 - 120000 = 30000, posted as -30000 so the transaction sums to zero.
// An empty description gets a placeholder.
TEST(Journal, OpeningBalancesFirstThenEveryEntry) {
    YearFixture year;
    const int cash = year.item("現金"), bank = year.item("普通預金"), sales = year.item("売上");
    const int capital = year.item("元入金"), phone = year.item("通信費");
    year.setOpeningBalance(cash, 50000);
    year.setOpeningBalance(bank, 100000);
    year.setOpeningBalance(capital, 120000); // 30,000 short of balancing
    // In the journal the asterisk becomes full-width, the double blank becomes one blank, and the
    // CRLF becomes a single blank.
    year.addEntry(20080301, phone, bank, 5400, "*NTT  電話\r\n3月分");
    year.addEntry(20080105, bank, sales, 120000, "");
    // An entry after the calendar year is still listed, after the 2008 entries.
    year.addEntry(20090215, cash, sales, 100, "翌年2月"); // in the newest year's extra months
    const std::string journal = journalOf(year.store);
    const std::string expected =
        "2008/01/01 期首残高\n"
        "    現金:現金  50000 JPY\n"
        "    預金:普通預金  100000 JPY\n"
        "    資本:元入金  -120000 JPY\n"
        "    期首残高:差額  -30000 JPY\n"
        "\n"
        "2008/01/05 摘要なし\n"
        "    預金:普通預金  120000 JPY\n"
        "    収入:売上  -120000 JPY\n"
        "\n"
        "2008/03/01 ＊NTT 電話 3月分\n"
        "    経費:通信費  5400 JPY\n"
        "    預金:普通預金  -5400 JPY\n"
        "\n"
        "2009/02/15 翌年2月\n"
        "    現金:現金  100 JPY\n"
        "    収入:売上  -100 JPY\n"
        "\n";
    // The check uses find rather than equality, so extra text before the opening block or after
    // the last entry does not fail it.
    EXPECT_NE(journal.find(expected), std::string::npos) << journal;
}

// An entry against the chart sales item is left out while the control row's chartLink is false. An
// ordinary sales entry on the next day stays.
TEST(Journal, ChartTakingsLeftOutWhileTheLinkIsOff) {
    YearFixture year;
    const int cash = year.item("現金");
    const int chartSales = year.store.accounts().chartSalesItemId();
    // Without this check, addEntry would be given item 0, which the ledger tests show it rejects
    // with EntryWithoutItemError.
    ASSERT_NE(chartSales, 0);
    year.addEntry(20080110, cash, chartSales, 7000, "カルテ");
    year.addEntry(20080111, cash, year.item("売上"), 1000, "店頭");
    // The link must be off by default, or the missing entry would prove nothing.
    ASSERT_FALSE(year.store.control().chartLink);
    const std::string journal = journalOf(year.store);
    EXPECT_EQ(journal.find("カルテ"), std::string::npos) << journal;
    EXPECT_NE(journal.find("店頭"), std::string::npos) << journal;
}

// The output starts with the UTF-8 byte order mark. Rows end in CRLF. A description holding a
// comma and quotes is wrapped in quotes, with each inner quote doubled. The first column is the id
// returned by addEntry.
TEST(EntriesTable, EveryEntryAsCsv) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    const std::int64_t id = year.addEntry(20080105, cash, sales, 1234, "売上, \"特\"");
    std::string csv;
    writeEntries(year.store, Format::Csv, [&](std::string_view t) { csv += t; });
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("番号,日付,借方分類,借方科目,貸方分類,貸方科目,金額,摘要\r\n"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(std::to_string(id) + ",2008/01/05,現金,現金,収入,売上,1234,\"売上, \"\"特\"\"\"\r\n"),
              std::string::npos)
        << csv;
}

// Import takes exactly two positional arguments, a file and an item. Each command accepts only its
// own flags. Every misuse listed in mistakes must throw UsageError.
TEST(ReportArguments, JournalEntriesAndImport) {
    EXPECT_EQ(parseArguments({"journal", "--year", "2008"}).command, Command::Journal);
    const ReportRequest entries = parseArguments({"entries", "--csv"});
    EXPECT_EQ(entries.command, Command::Entries);
    EXPECT_TRUE(entries.csv);
    const ReportRequest import = parseArguments({"import", "a.csv", "普通預金", "--apply"});
    EXPECT_EQ(import.command, Command::Import);
    EXPECT_EQ(import.statementFile, "a.csv");
    EXPECT_EQ(import.item, "普通預金");
    EXPECT_TRUE(import.apply);
    EXPECT_EQ(parseArguments({"undo-import"}).command, Command::UndoImport);
    const std::vector<std::vector<std::string>> mistakes = {
        {"import"}, {"import", "a.csv"}, {"import", "a.csv", "x", "y"}, {"journal", "--apply"},
        {"journal", "--csv"}, {"entries", "--date", "20080101"}, {"balance", "--apply"}};
    for (const auto& args : mistakes) EXPECT_THROW(parseArguments(args), UsageError) << args[0];
}

// Without --apply, import only previews and writes nothing. The fourth line has an unreadable
// amount, so it is dropped and reported. Applying writes the two readable rows and compares the
// resulting balance with the statement's. Running the same file again adds nothing, because its
// rows are duplicates. undo-import then removes the two entries, and a second undo finds nothing
// to remove.
TEST(ReportRun, ImportShowsThenAppliesThenUndoes) {
    YearFixture year;
    const int bank = year.item("普通預金");
    year.setOpeningBalance(bank, 10000);
    const std::string home = year.home.path().string();
    const std::filesystem::path file = year.home.path() / "meisai.csv";
    // The statement is written in CP932. It has a header, one deposit of 5000, one withdrawal of
    // 1000 and one row whose amount is not a number.
    testing::writeBytes(file, toCp932("お取引日,お取引内容,出金,入金,残高\r\n"
                             "2008/1/5,ﾌﾘｺﾐ ｶﾌﾞｼｷｶﾞｲｼｬ,,5000,15000\r\n"
                             "2008/1/9,NTT,1000,,14000\r\n"
                             "2008/1/10,???,abc,,14000\r\n"));
    // Each rule maps text found in a row's description to an account, in the same class:item form
    // the journal uses.
    saveRules(year.home.path(), {{"ｶﾌﾞｼｷｶﾞｲｼｬ", "収入:売上"}, {"NTT", "経費:通信費"}});
    // Only rows with PASSWORDCHK=0 are counted, which is the filter the ledger tests use for
    // entries.
    const auto entries = [&] {
        return scalar(year.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
    };

    const Outcome preview = run({"import", file.string(), "普通預金", "--home", home});
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_NE(preview.out.find("4行目は読めないため除きました"), std::string::npos) << preview.out;
    EXPECT_NE(preview.out.find("取り込む行: 2行"), std::string::npos) << preview.out;
    EXPECT_EQ(entries(), 0);

    const Outcome applied = run({"import", file.string(), "普通預金", "--apply", "--home", home});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("2件の仕訳を取り込みました。"), std::string::npos) << applied.out;
    // 10000 opening + 5000 deposit - 1000 withdrawal = 14000, which matches the balance column of
    // the last readable row.
    EXPECT_NE(applied.out.find("2008年 1月 9日の残高は明細と一致しました。14,000円です。"),
              std::string::npos)
        << applied.out;
    EXPECT_EQ(entries(), 2);
    const Outcome again = run({"import", file.string(), "普通預金", "--apply", "--home", home});
    EXPECT_NE(again.out.find("0件の仕訳を取り込みました。"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("重複"), std::string::npos) << again.out;
    EXPECT_EQ(entries(), 2);

    // The undo reports the first import's two entries even though the latest apply added none.
    const Outcome undone = run({"undo-import", "--home", home});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_NE(undone.out.find("2件を取り消しました"), std::string::npos) << undone.out;
    EXPECT_EQ(entries(), 0);
    EXPECT_NE(run({"undo-import", "--home", home}).out.find("取り消す取り込みはありません"),
              std::string::npos);
}

} // namespace
} // namespace tobira::report
