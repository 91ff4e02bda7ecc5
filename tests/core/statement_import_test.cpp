// Bank and card statements into the books: reading the files banks hand out (encodings, header
// layouts, date and amount forms, lines that cannot be read), the saved column profiles, the
// proposed counter items, duplicates, the import and its undo, and the balance check.
#include "foundation/files.h"
#include "foundation/text.h"
#include "statements/statement_file.h"
#include "statements/statement_import.h"
#include "statements/statement_settings.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::scalar;
using testing::TempFolder;
using testing::YearFixture;

// parseStatementDate gives a yyyymmdd number, or 0 when the text is not a real day. Era years
// count from the era's year 1: R8 is 2018 + 8 = 2026, H31 is 1988 + 31 = 2019, and 元年 is year 1.
// H31.5.1 and R1.4.30 fail while H31.4.30 and R1.5.1 pass, which pins the change of era to the
// day.
TEST(StatementDate, FormsJapaneseBanksUse) {
    const struct {
        const char* text;
        int date;
    } cases[] = {
        {"2026/01/05", 20260105}, {"2026-1-5", 20260105},     {"20260105", 20260105},
        {"2026.1.5", 20260105},   {"2026年1月5日", 20260105}, {"令和8年1月5日", 20260105},
        {"R8.1.5", 20260105},     {"r8/1/5", 20260105},       {"H31.4.30", 20190430},
        {"平成31年4月30日", 20190430}, {"令和元年5月1日", 20190501}, {"R1.5.1", 20190501},
        {"２０２６／０１／０５", 20260105}, {" 2026/1/5 ", 20260105},
        // not days, or days an era never had
        {"H31.5.1", 0}, {"R1.4.30", 0}, {"2026/2/30", 0}, {"2026/13/1", 0}, {"26/1/5", 0},
        {"合計", 0}, {"", 0}, {"2026/1/5 10:30", 0}, {"202615", 0}, {"R8.1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parseStatementDate(c.text), c.date) << c.text;
}

// The sign folds into the value: a minus, △, ▲ or parentheses make it negative, and commas, 円, yen
// signs and full-width digits are dropped. Blank text, including a lone full-width space, is an
// empty optional rather than zero, and any other text that is not an integer throws. Sixteen nines
// throws although it fits in int64, so the accepted range is narrower.
TEST(StatementAmount, FormsAndRefusals) {
    const struct {
        const char* text;
        std::optional<std::int64_t> amount;
        bool error;
    } cases[] = {
        {"1200", 1200, false},       {"1,200", 1200, false},     {"1,200円", 1200, false},
        {"￥1,200", 1200, false},     {"¥1200", 1200, false},     {"１，２００", 1200, false},
        {"１２００円", 1200, false},   {" 300 ", 300, false},      {"-300", -300, false},
        {"△300", -300, false},       {"▲1,000", -1000, false},  {"(500)", -500, false},
        {"+40", 40, false},          {"0", 0, false},           {"", std::nullopt, false},
        {"　", std::nullopt, false},  {"12a", std::nullopt, true}, {"1.5", std::nullopt, true},
        {"-", std::nullopt, true},    {"1-2", std::nullopt, true},
        {"9999999999999999", std::nullopt, true},
    };
    for (const auto& c : cases) {
        if (c.error) {
            EXPECT_THROW(parseStatementAmount(c.text), StatementFileError) << c.text;
            // Without continue, the throwing call would run again in the EXPECT_EQ below, and its
            // exception would fail the test instead of being expected.
            continue;
        }
        EXPECT_EQ(parseStatementAmount(c.text), c.amount) << c.text;
    }
}

// Quotes are removed and doubled quotes collapse to one. A line break inside quotes stays in the
// cell, and each record keeps the 1-based line it began on.
TEST(StatementCsv, QuotedFieldsAndLineNumbers) {
    const std::vector<CsvRecord> records =
        parseCsv("a,\"1,200\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",x\r\n\r\nlast,");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].cells, (std::vector<std::string>{"a", "1,200", "say \"hi\""}));
    EXPECT_EQ(records[1].cells, (std::vector<std::string>{"two\nlines", "x"}));
    // A record after one with a line break inside a quote starts two lines further down.
    EXPECT_EQ(records[2].lineNumber, 4);
    EXPECT_EQ(records[3].lineNumber, 5);
    EXPECT_EQ(records[3].cells, (std::vector<std::string>{"last", ""}));
}

enum class Encoding { Utf8, Utf8Bom, Cp932 };

// CP932 text is made by conversion, and the BOM form is UTF-8 behind the three-byte byte order
// mark; plain UTF-8 passes through as it is.
std::string encoded(const std::string& text, Encoding encoding) {
    if (encoding == Encoding::Cp932) return toCp932(text);
    if (encoding == Encoding::Utf8Bom) return "\xEF\xBB\xBF" + text;
    return text;
}

// lineNumber is the 1-based physical line, counting the bank's notes, blank lines and the header.
// in and out are both non-negative, and balance is empty when the file has no balance column.
struct Expected {
    int lineNumber;
    int date;
    const char* description;
    std::int64_t in;
    std::int64_t out;
    std::optional<std::int64_t> balance;
};

// readStatement must find the encoding, the header row and the columns from the bytes alone. Total
// rows and all-empty rows vanish silently, while an impossible date, an unreadable amount or a
// missing amount puts the line number in malformed. A card file's single amount column splits by
// sign: 1,200 is out, the refund -300 becomes in 300, and there is no balance. A quoted CRLF
// survives in the description as a bare line feed.
TEST(StatementShapes, HeaderLayoutsAndEncodings) {
    const struct {
        const char* name;
        Encoding encoding;
        std::string text;
        std::vector<Expected> lines;
        std::vector<int> malformed;
    } cases[] = {
        {"bank, UTF-8 with BOM, quoted amounts, a total line",
         Encoding::Utf8Bom,
         "日付,摘要,お支払金額,お預り金額,残高\r\n"
         "2026/01/05,ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ,,\"120,000\",\"1,120,000\"\r\n"
         "2026/01/10,NTT ﾃﾞﾝﾜﾘｮｳ,\"5,500\",,\"1,114,500\"\r\n"
         "合計,,\"5,500\",\"120,000\",\r\n",
         {{2, 20260105, "ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ", 120000, 0, 1120000},
          {3, 20260110, "NTT ﾃﾞﾝﾜﾘｮｳ", 0, 5500, 1114500}},
         {}},
        {"bank, CP932, the bank's notes before the header, era dates",
         Encoding::Cp932,
         "口座番号,1234567\r\n照会期間,令和8年1月1日～令和8年1月31日\r\n\r\n"
         "お取引日,お取引内容,出金,入金,残高\r\n"
         "令和8年1月6日,カード　アマゾン,3980,,996020\r\n"
         "令和8年1月25日,振込　売上,,50000,1046020\r\n",
         {{5, 20260106, "カード　アマゾン", 0, 3980, 996020},
          {6, 20260125, "振込　売上", 50000, 0, 1046020}},
         {}},
        {"card, UTF-8 without BOM, 円 and a refund, total at the end",
         Encoding::Utf8,
         "ご利用日,ご利用店名,ご利用金額,支払区分\n"
         "2026/1/5,ＪＲ東日本,\"1,200円\",1回\n"
         "2026/1/8,文具店,-300,1回\n"
         "2026/1/9,コンビニ,450円,1回\n"
         ",ご利用合計,\"1,350円\",\n",
         {{2, 20260105, "ＪＲ東日本", 0, 1200, std::nullopt},
          {3, 20260108, "文具店", 300, 0, std::nullopt},
          {4, 20260109, "コンビニ", 0, 450, std::nullopt}},
         {}},
        {"bank, CP932, R dates, full-width digits, empty cells",
         Encoding::Cp932,
         "年月日,お取引内容,お引出し,お預入れ,残高\r\n"
         "R8.2.1,ＡＴＭ,１０，０００,,９０，０００\r\n"
         "R8.2.3,利息,,１２,９０，０１２\r\n",
         {{2, 20260201, "ＡＴＭ", 0, 10000, 90000}, {3, 20260203, "利息", 12, 0, 90012}},
         {}},
        {"bank, UTF-8, units in the header, broken lines named and left out",
         Encoding::Utf8,
         "取引日,摘要,出金金額（円）,入金金額（円）,残高（円）\r\n"
         "20260301,家賃,80000,,920000\r\n"
         "2026/02/30,日付違い,100,,919900\r\n"
         "20260302,金額違い,12a,,919900\r\n"
         "20260303,金額なし,,,919900\r\n"
         ",,,,\r\n"
         "20260304,\"電気\r\n料金\",7000,,913000\r\n",
         {{2, 20260301, "家賃", 0, 80000, 920000}, {7, 20260304, "電気\n料金", 0, 7000, 913000}},
         {3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BankStatement statement = readStatement(encoded(c.text, c.encoding));
        ASSERT_TRUE(statement.mapping.usable());
        ASSERT_EQ(statement.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const BankStatementLine& got = statement.lines[i];
            const Expected& want = c.lines[i];
            EXPECT_EQ(got.lineNumber, want.lineNumber) << i;
            EXPECT_EQ(got.date, want.date) << i;
            EXPECT_EQ(got.description, want.description) << i;
            EXPECT_EQ(got.in, want.in) << i;
            EXPECT_EQ(got.out, want.out) << i;
            EXPECT_EQ(got.balance, want.balance) << i;
        }
        std::vector<int> malformed;
        for (const MalformedLine& line : statement.malformed) {
            malformed.push_back(line.lineNumber);
            EXPECT_FALSE(line.reason.empty());
        }
        EXPECT_EQ(malformed, c.malformed);
    }
}

// Unknown headers give an unusable mapping and no lines, but the header cells come back so the
// user can choose from them. The chosen 0-based column indices then read the same bytes, and
// headerLine is the 1-based line where the header was found.
TEST(StatementShapes, UnknownHeaderWaitsForTheUsersChoice) {
    const std::string file = toCp932("Date,Memo,Withdrawal,Deposit\r\n2026/4/1,x,100,\r\n");
    const BankStatement unknown = readStatement(file);
    EXPECT_FALSE(unknown.mapping.usable());
    EXPECT_EQ(unknown.header, (std::vector<std::string>{"Date", "Memo", "Withdrawal", "Deposit"}));
    EXPECT_TRUE(unknown.lines.empty());

    ColumnMapping chosen;
    chosen.date = 0;
    chosen.description = 1;
    chosen.out = 2;
    chosen.in = 3;
    const BankStatement read = readStatement(file, chosen);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].out, 100);
    EXPECT_EQ(read.headerLine, 1);
}

// A profile is kept per source account name under the home folder, together with the header it was
// made for, and a source without one loads empty. readStatementFor reads the file with the
// source's profile.
TEST(StatementProfiles, SavedPerSourceAndOfferedNextTime) {
    TempFolder home;
    const std::string file = "Date,Memo,Withdrawal,Deposit\r\n2026/4/1,x,100,\r\n";
    ColumnMapping chosen;
    chosen.date = 0;
    chosen.description = 1;
    chosen.out = 2;
    chosen.in = 3;
    EXPECT_FALSE(loadProfile(home.path(), "預金:普通預金"));
    saveProfile(home.path(), "預金:普通預金", {readStatement(file).header, chosen});
    const auto loaded = loadProfile(home.path(), "預金:普通預金");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->mapping, chosen);
    EXPECT_FALSE(loadProfile(home.path(), "未払金:カード"));

    const BankStatement read = readStatementFor(home.path(), "預金:普通預金", file);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].out, 100);
    // A profile made for this bank's header wins over the names: the user swapped the columns.
    const std::string named = "日付,摘要,出金,入金\r\n2026/4/1,x,100,\r\n";
    ColumnMapping swapped{0, 1, 2, 3, -1};
    // Saving again for a source replaces its profile. This one sends the withdrawal column, index
    // 2, into in, as the check below shows.
    saveProfile(home.path(), "預金:普通預金", {readStatement(named).header, swapped});
    EXPECT_EQ(readStatementFor(home.path(), "預金:普通預金", named).lines.at(0).in, 100);
    // A source without a profile falls back to the header names, which read that column as out.
    EXPECT_EQ(readStatementFor(home.path(), "別の口座", named).lines.at(0).out, 100);
}

// Saving a shorter list replaces the old one rather than merging with it, and the rules load in
// the order they were saved. Remembered choices map a normalised description to a group:item name.
TEST(StatementProfiles, RulesKeepTheirOrderAndShrink) {
    TempFolder home;
    const std::vector<KeywordRule> rules{{"アマゾン", "経費:消耗品費"}, {"JR", "経費:旅費交通費"},
                                         {"NTT", "経費:通信費"}};
    saveRules(home.path(), rules);
    EXPECT_EQ(loadRules(home.path()), rules);
    saveRules(home.path(), {rules[2]});
    EXPECT_EQ(loadRules(home.path()), (std::vector<KeywordRule>{rules[2]}));
    RememberedChoices choices{{"ヤマダショウジ", "収入:売上"}};
    saveChoices(home.path(), choices);
    EXPECT_EQ(loadChoices(home.path()), choices);
}

// Half-width kana become full-width, with a following voiced or semi-voiced mark joined in (ﾃﾞ to
// デ, ﾊﾟ to パ, ｳﾞ to ヴ). Full-width Latin becomes half-width upper case, and spaces of both widths
// and a leading transfer or card prefix are dropped. Two banks' spellings of one payer then give
// the same key.
TEST(StatementProposals, DescriptionsNormalised) {
    const struct {
        const char* text;
        const char* normalised;
    } cases[] = {
        {"ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ", "ヤマダショウジ"},
        {"フリコミ　ヤマダショウジ", "ヤマダショウジ"},
        {"ｶｰﾄﾞ ﾃﾞﾝｷﾔ", "デンキヤ"},
        {"ﾊﾟﾝﾔ", "パンヤ"},
        {"ｳﾞｨﾗ", "ヴィラ"},
        {"ＮＴＴ　ﾃﾞﾝﾜﾘｮｳ", "NTTデンワリョウ"},
        {"ntt denwa", "NTTDENWA"},
        {"カード", "カード"}, // a prefix alone stays: it is all the description says
    };
    for (const auto& c : cases) EXPECT_EQ(normalisedDescription(c.text), c.normalised) << c.text;
}

// A year with an ordinary deposit account and a few entries against it.
class StatementYear : public ::testing::Test {
  protected:
    // The books start at 1,000,000, the balance the January rows run from. One deposit is entered
    // already: 120,000 on 2008-01-05, debit bank and credit sales, with the first January row's
    // text, which makes that row a duplicate.
    void SetUp() override {
        bank = year.item("普通預金");
        sales = year.item("売上");
        phone = year.item("通信費");
        supplies = year.item("消耗品費");
        travel = year.item("旅費交通費");
        rent = year.item("地代家賃");
        year.setOpeningBalance(bank, 1000000);
        year.addEntry(20080105, bank, sales, 120000, "ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ");
    }

    BankStatement statement(const std::string& body) {
        return readStatement("日付,摘要,お支払金額,お預り金額,残高\r\n" + body);
    }
    // A fresh proposer is built for each call, so each plan sees the entries stored by then.
    ImportPlan plan(const BankStatement& read, const std::vector<KeywordRule>& rules = {},
                    const RememberedChoices& choices = {}) {
        return planImport(year.store, bank, read,
                          CounterItemProposer(year.store, bank, rules, choices));
    }
    // PASSWORDCHK=1 marks the entry table's control row, which is not an entry.
    std::int64_t entryCount() {
        return scalar(year.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
    }

    YearFixture year;
    int bank = 0, sales = 0, phone = 0, supplies = 0, travel = 0, rent = 0;
};

// From 1,000,000: +120,000 gives 1,120,000 and +30,000 gives 1,150,000, then -5,000, -2,000,
// -2,000 and -1,000 leave 1,140,000. The first two rows name one payer in half-width and
// full-width kana, and two equal card purchases fall on the same day.
const char* const kJanuary =
    "2008/01/05,ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ,,\"120,000\",\"1,120,000\"\r\n"
    "2008/01/20,フリコミ　ヤマダショウジ,,\"30,000\",\"1,150,000\"\r\n"
    "2008/01/25,NTT ﾃﾞﾝﾜﾘｮｳ,\"5,000\",,\"1,145,000\"\r\n"
    "2008/01/28,ｶｰﾄﾞ ｱﾏｿﾞﾝ,\"2,000\",,\"1,143,000\"\r\n"
    "2008/01/28,ｶｰﾄﾞ ｱﾏｿﾞﾝ,\"2,000\",,\"1,141,000\"\r\n"
    "2008/01/31,ﾅｿﾞﾉｼﾊﾗｲ,\"1,000\",,\"1,140,000\"\r\n";

TEST_F(StatementYear, ProposalsDuplicatesAndTicks) {
    year.addEntry(20071230, phone, bank, 4000, "NTT ﾃﾞﾝﾜﾘｮｳ"); // outside the year: not learned
    year.addEntry(20080110, supplies, bank, 800, "NTT ﾃﾞﾝﾜﾘｮｳ");
    year.addEntry(20080115, phone, bank, 900, "NTT ﾃﾞﾝﾜﾘｮｳ"); // the last use wins
    // Its text differs from the row's, so finding the duplicate does not depend on the
    // description.
    year.addEntry(20080128, supplies, bank, 2000, "手入力");  // answers for one of two lines
    const ImportPlan p = plan(statement(kJanuary), {{"ｱﾏｿﾞﾝ", "経費:消耗品費"}, {"NTT", "経費:旅費交通費"}});
    const struct {
        LineState state;
        int item;
        bool ticked;
    } want[] = {
        {LineState::Duplicate, sales, false}, // in the books already
        {LineState::New, sales, true},        // learned from the books through the normalised text
        {LineState::New, phone, true},        // learned beats the rule
        {LineState::Duplicate, supplies, false}, // by the rule; typed by hand already
        {LineState::New, supplies, true},     // the same purchase twice: the second is new
        {LineState::New, 0, false},           // nothing known: not ticked
    };
    ASSERT_EQ(p.lines.size(), std::size(want));
    for (size_t i = 0; i < p.lines.size(); ++i) {
        EXPECT_EQ(p.lines[i].state, want[i].state) << i;
        EXPECT_EQ(p.lines[i].counterItem, want[i].item) << i;
        EXPECT_EQ(p.lines[i].ticked, want[i].ticked) << i;
    }
    EXPECT_EQ(p.source, "預金:普通預金");
}

// The first import stores every row except the one SetUp entered. The second finds all six in the
// books, including the row the user assigned. Undo then removes just those five and keeps an entry
// typed afterwards.
TEST_F(StatementYear, ReimportAddsNothingAndUndoTakesBackExactlyTheImport) {
    const BankStatement read = statement(kJanuary);
    ImportPlan first = plan(read, {{"ｱﾏｿﾞﾝ", "経費:消耗品費"}, {"NTT", "経費:通信費"}});
    // No rule, entry or choice covers this row, so it stays unticked until the user picks an item.
    first.lines[5].counterItem = rent; // chosen by the user
    first.lines[5].ticked = true;
    const std::int64_t before = entryCount();
    EXPECT_EQ(importTicked(year.store, first, "january.csv", 20080201), 5);
    EXPECT_EQ(entryCount(), before + 5);
    // Both equal card purchases were stored, not merged into one.
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM SiwakeTable WHERE karikata=" +
                                    std::to_string(supplies) + " AND Kingaku=2000"),
              2);
    // The same file again: every line is known now, and so nothing is ticked.
    const ImportPlan second = plan(read, {{"ｱﾏｿﾞﾝ", "経費:消耗品費"}});
    for (const PlannedLine& line : second.lines) {
        EXPECT_EQ(line.state, LineState::Duplicate) << line.line.lineNumber;
        EXPECT_FALSE(line.ticked);
    }
    // Importing nothing gives 0 and records no import, so the last import read below is still the
    // first one, with five entries.
    EXPECT_EQ(importTicked(year.store, second, "january.csv", 20080202), 0);
    EXPECT_EQ(entryCount(), before + 5);

    // An entry typed by hand after the import stays when the import is undone.
    year.addEntry(20080126, phone, bank, 333, "手入力");
    const LastImport last = lastImport(year.db());
    EXPECT_EQ(last.entries, 5);
    EXPECT_EQ(last.fileName, "january.csv");
    EXPECT_EQ(undoLastImport(year.store), 5);
    EXPECT_EQ(entryCount(), before + 1);
    // With no import left, another undo removes nothing.
    EXPECT_EQ(lastImport(year.db()).number, 0);
    EXPECT_EQ(undoLastImport(year.store), 0);
    // Undone, the lines are new again.
    EXPECT_EQ(plan(read).lines[2].state, LineState::New);
}

// The ticked row without an item throws StatementImportError and nothing is kept, even though the
// learned sales row was ticked as well, and no import is recorded. A row dated outside the books'
// year is OutsideYear and stays unticked even when a rule covers it.
TEST_F(StatementYear, NothingStoredWhenALineCannotBeImported) {
    ImportPlan p = plan(statement(kJanuary));
    p.lines[5].ticked = true; // no counter item
    const std::int64_t before = entryCount();
    EXPECT_THROW(importTicked(year.store, p, "x.csv", 20080201), StatementImportError);
    EXPECT_EQ(entryCount(), before);
    EXPECT_EQ(lastImport(year.db()).number, 0);

    const ImportPlan outside = plan(statement("2009/03/01,ｶｰﾄﾞ ｱﾏｿﾞﾝ,100,,\r\n"),
                                    {{"ｱﾏｿﾞﾝ", "経費:消耗品費"}});
    EXPECT_EQ(outside.lines.at(0).state, LineState::OutsideYear);
    EXPECT_FALSE(outside.lines.at(0).ticked);
}

// rememberChoices stores a ticked row's normalised description with its item's group:item name,
// found through the accounts. A later plan given those choices proposes and ticks that item for
// the same text.
TEST_F(StatementYear, ChoicesRememberedForTheNextImport) {
    ImportPlan p = plan(statement(kJanuary));
    p.lines[5].counterItem = rent;
    p.lines[5].ticked = true;
    RememberedChoices choices;
    rememberChoices(choices, year.store.accounts(), p);
    EXPECT_EQ(choices.at("ナゾノシハライ"), "経費:地代家賃");
    // Next time (the books may not hold the entry: another year) the choice is proposed.
    const ImportPlan next = plan(statement("2008/02/29,ﾅｿﾞﾉｼﾊﾗｲ,500,,\r\n"), {}, choices);
    EXPECT_EQ(next.lines.at(0).counterItem, rent);
    EXPECT_TRUE(next.lines.at(0).ticked);
}

// checkBalance compares the books with the statement balance on the latest date, and difference()
// is books minus statement. In the newest-first case the books reach 1,000,000 + 120,000 - 1,000 =
// 1,119,000, the balance on 01/31, although the file's last row says 1,120,000. The unticked ATM
// row leaves the books at 1,140,000 against 1,139,500, a difference of 500. Without balances
// nothing is checked.
TEST_F(StatementYear, BalanceCheckAfterImport) {
    const struct {
        const char* name;
        std::string body;
        bool available;
        std::int64_t difference;
    } cases[] = {
        {"matches", kJanuary, true, 0},
        {"newest first", "2008/01/31,ﾅｿﾞﾉｼﾊﾗｲ,\"1,000\",,\"1,119,000\"\r\n"
                         "2008/01/05,ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ,,\"120,000\",\"1,120,000\"\r\n",
         true, 0},
        {"a payment the books lack", kJanuary + std::string("2008/01/31,ATM,500,,\"1,139,500\"\r\n"),
         true, 500},
        {"no balances", "2008/01/31,x,100,,\r\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new year for each case, without the SetUp entry, so no row is a duplicate and nothing
        // carries over between cases.
        YearFixture fresh;
        const int freshBank = fresh.item("普通預金");
        fresh.setOpeningBalance(freshBank, 1000000);
        const BankStatement read = statement(c.body);
        ImportPlan p = planImport(fresh.store, freshBank, read,
                                  CounterItemProposer(fresh.store, freshBank, {}, {}));
        // The ATM row stays unticked, so the books miss exactly its 500.
        for (PlannedLine& line : p.lines)
            if (line.state == LineState::New && line.line.description != "ATM") {
                line.counterItem = fresh.item(line.line.in > 0 ? "売上" : "雑費");
                line.ticked = true;
            }
        importTicked(fresh.store, p, "b.csv", 20080201);
        const BalanceCheck check = checkBalance(fresh.store, freshBank, read);
        EXPECT_EQ(check.available, c.available);
        EXPECT_EQ(check.difference(), c.difference);
        const std::string text = balanceCheckText(check);
        EXPECT_NE(text.find(c.available ? (c.difference == 0 ? "一致しました" : "差額は500円")
                                        : "確かめていません"),
                  std::string::npos)
            << text;
    }
}

} // namespace
} // namespace tobira
