/*
 * Tests how a year database is built from a chart text file, and how the account cache then reads
 * the classes and items back. The tests cover the shipped chart's classes, statement lines and
 * access keys, and the extra item added after a sales row and after a rent row. They also cover
 * how readChart handles odd file shapes, encodings and line ends, and how bad files are refused.
 * Each test writes a chart into a temporary home, usually as CP932, and constructs a YearDatabase
 * from it. It then checks through AccountCache, SQL on the year's connection or readChart. A
 * refused chart must throw ChartFileError whose message names the file, the reason and, for bad
 * rows, the line. The refusal must also leave no table file in the year folder.
 */
#include "store/default_chart.h"

#include "store/account_cache.h"
#include "store/statements.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tobira {
namespace {

using testing::shippedChart;
using testing::TempFolder;
using testing::writeBytes;
namespace fs = std::filesystem;

// Builds a chart with a first title line, a class section and an item section, each closed by
// [END] and ended with CRLF. The caller's rows must each carry their own CRLF. The title line
// matters, because a section header on the first line is not found.
std::string chartText(const std::string& classes, const std::string& items) {
    return "科目データ\r\n[科目分類]\r\n" + classes + "[END]\r\n[白色申告]\r\n" + items + "[END]\r\n";
}

TEST(DefaultChart, ShippedChartHasTheLinesTheStatementsNeed) {
    TempFolder home;
    // The same folder, fixed string and year are used by every test. Only the chart path changes.
    YearDatabase year(home / "2008", "kqxwnpl", 2008, shippedChart());
    AccountCache accounts;
    accounts.load(year.connection());
    // Classes 1 to 13 each need a name. Classes 6 and 9 are on the credit side, class 1 on the
    // debit side.
    for (int c = 1; c <= 13; ++c) EXPECT_FALSE(accounts.classOf(c).name.empty()) << c;
    EXPECT_TRUE(accounts.classOf(1).debitSide);
    EXPECT_FALSE(accounts.classOf(6).debitSide);
    EXPECT_FALSE(accounts.classOf(9).debitSide);
    int shown = 0;
    // Counts over all kClassCount classes, not just the 13 checked above.
    for (int c = 1; c <= kClassCount; ++c) shown += accounts.classOf(c).shown ? 1 : 0;
    EXPECT_LE(shown, 10) << "at most ten ledger buttons";
    EXPECT_TRUE(accounts.classOf(1).shown);
    EXPECT_TRUE(accounts.classOf(9).shown);
    EXPECT_TRUE(accounts.classOf(13).shown);

    const auto& income = accounts.classOf(9).items;
    // Asserts first, so the fixed indexes below stay in range.
    ASSERT_GE(income.size(), 4u);
    EXPECT_EQ(income[0].statementLine, 1);
    EXPECT_EQ(income[1].name, "治療費売上");
    EXPECT_EQ(income[2].statementLine, 2);
    EXPECT_EQ(income[2].name, "家事消費");
    EXPECT_EQ(income[3].statementLine, 3);

    // Class 13: one item per form line 11–33, the user-named lines hidden and empty.
    std::map<int, std::vector<const KamokuType*>> byLine;
    for (const KamokuType& item : accounts.classOf(13).items) byLine[item.statementLine].push_back(&item);
    // Indexing with [] inserts an empty list for a missing line. The assertion stops the test
    // there, before the [0] lookups below reach an empty list.
    for (int line = 11; line <= 33; ++line) ASSERT_FALSE(byLine[line].empty()) << line;
    EXPECT_EQ(byLine[11][0]->name, "給料賃金");
    EXPECT_EQ(byLine[15][0]->name, "地代家賃");
    EXPECT_TRUE(byLine[15][0]->shown);
    ASSERT_EQ(byLine[15].size(), 2u);
    EXPECT_EQ(byLine[15][1]->name, "地代家賃2");
    EXPECT_FALSE(byLine[15][1]->shown);
    EXPECT_EQ(byLine[16][0]->name, "利子割引料");
    EXPECT_EQ(byLine[17][0]->name, "租税公課");
    EXPECT_EQ(byLine[27][0]->name, "福利厚生費");
    for (int line = 28; line <= 32; ++line) {
        EXPECT_EQ(byLine[line][0]->name, "") << line;
        EXPECT_FALSE(byLine[line][0]->shown) << line;
        EXPECT_FALSE(byLine[line][0]->fixed) << line << ": the user names these lines";
    }
    EXPECT_EQ(byLine[33][0]->name, "雑費");
    EXPECT_EQ(accounts.classOf(10).items.at(0).statementLine, 6);
    EXPECT_EQ(accounts.classOf(11).items.at(0).statementLine, 5);
    EXPECT_EQ(accounts.classOf(12).items.at(0).statementLine, 8);
}

TEST(DefaultChart, ShippedChartGivesTheNamedItemsAKeyUniqueInTheirClass) {
    TempFolder home;
    YearDatabase year(home / "2008", "kqxwnpl", 2008, shippedChart());
    AccountCache accounts;
    accounts.load(year.connection());
    // Keys need only be unique within a class, so a new set is made for each class.
    for (int c = 1; c <= kClassCount; ++c) {
        std::set<std::string> keys;
        for (const KamokuType& item : accounts.classOf(c).items) {
            // The two items the import adds by itself, and the unnamed expense lines, have none.
            const bool ownRow = !item.name.empty() && item.name != "治療費売上" && item.name != "地代家賃2";
            if (!ownRow) {
                EXPECT_EQ(item.accessKey, "") << item.name;
                continue;
            }
            // Asserts the size before indexing the first character.
            ASSERT_EQ(item.accessKey.size(), 1u) << item.name;
            EXPECT_TRUE(item.accessKey[0] >= 'A' && item.accessKey[0] <= 'Z') << item.name;
            EXPECT_TRUE(keys.insert(item.accessKey).second) << item.name << " repeats " << item.accessKey;
        }
    }
    // Item ids start at 2, so this is the first item row, the cash item.
    EXPECT_EQ(accounts.findItem(2)->accessKey, "G");
}

TEST(DefaultChart, AccessKeyIsTheTenthFieldInUpperCase) {
    TempFolder home;
    // The first row's key is a lower-case letter and must be stored in upper case. The third row
    // stops at nine fields.
    writeBytes(home / "k.txt", toCp932(chartText("1,現金,true,true\r\n9,収入,false,true\r\n",
                                                 "1,現金,true,true,true,false,false,0,true,g\r\n"
                                                 "9,売上,false,true,true,false,false,1,true,U\r\n"
                                                 "9,雑収入,false,true,true,false,true,3,true\r\n")));
    YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
    AccountCache accounts;
    accounts.load(year.connection());
    EXPECT_EQ(accounts.findItem(2)->accessKey, "G");
    EXPECT_EQ(accounts.findItem(3)->accessKey, "U");
    // Id 4 is the item added after the sales row at id 3, so the last row moves to id 5.
    EXPECT_EQ(accounts.findItem(4)->name, "治療費売上");
    EXPECT_EQ(accounts.findItem(4)->accessKey, "") << "the added item takes no key of the row";
    EXPECT_EQ(accounts.findItem(5)->accessKey, "") << "a row of nine fields has no key";
}

TEST(DefaultChart, SalesAndRentRowsAddTheirSecondItems) {
    TempFolder home;
    // The blank line inside the class section must be skipped, leaving three classes.
    writeBytes(home / "k.txt", toCp932(chartText(
                                   "1,現金,true,true\r\n\r\n9,収入,false,true\r\n13,経費,true,true\r\n",
                                   "1,現金,true,true,true,false,false,0,true\r\n"
                                   "9,売上,false,true,true,false,false,1,false\r\n"
                                   "13,地代家賃,true,true,true,false,true,15,false\r\n"
                                   "13,雑費,true,true,true,false,false,33,false\r\n")));
    YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
    Connection& db = year.connection();
    // Only rows with PASSWORDCHK 0 are read. The SQL order is by id, so rows come back in the
    // order the chart created them.
    Statement rows = db.prepare("SELECT Kamokuid, KamokuName, HyoujiChk, KarteUriageChk, siyochk,"
                                " sinkokusyo FROM KamokuTable WHERE PASSWORDCHK=0 ORDER BY Kamokuid");
    struct Expected {
        int id;
        const char* name;
        int shown, chartSales, inUse, line;
    };
    const Expected expected[] = {
        {2, "現金", 1, 0, 1, 0},         {3, "売上", 1, 0, 1, 1},     {4, "治療費売上", 1, 1, 0, 1},
        {5, "地代家賃", 1, 0, 1, 15},    {6, "地代家賃2", 0, 0, 0, 15}, {7, "雑費", 1, 0, 0, 33},
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(rows.step()) << e.name;
        EXPECT_EQ(rows.integer(0), e.id) << e.name;
        EXPECT_EQ(rows.text(1), e.name);
        EXPECT_EQ(rows.integer(2), e.shown) << e.name;
        EXPECT_EQ(rows.integer(3), e.chartSales) << e.name;
        EXPECT_EQ(rows.integer(4), e.inUse) << e.name;
        EXPECT_EQ(rows.integer(5), e.line) << e.name;
    }
    // No extra item follows the last row.
    EXPECT_FALSE(rows.step());
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM KamokuBunTable"), 3) << "empty lines are skipped";
    AccountCache accounts;
    accounts.load(db);
    // The cache reports the added item, id 4, as the chart sales item.
    EXPECT_EQ(accounts.chartSalesItemId(), 4);
}

// The table files and anything else but the lock file in the year folder.
std::vector<std::string> leftInFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kYearLockFileName) names.push_back(it->path().filename().string());
    return names;
}

TEST(DefaultChart, FileShapesThatReadNothingOrEverything) {
    struct Case {
        const char* what;
        std::string text;
        size_t classes;
        size_t items;
    };
    // Each shape reads without error but lacks something. A header on the first line is treated as
    // the title and missed. A section without [END] runs to the end of the file. A short row still
    // counts as an item. LF line ends are read like CRLF.
    const Case cases[] = {
        {"header on the first line is not found",
         "[科目分類]\r\n1,現金,true,true\r\n[END]\r\n", 0, 0},
        {"section without [END] is read to the end",
         "x\r\n[白色申告]\r\n1,現金,true,true,true,false,false,0,true\r\n"
         "9,雑収入,false,true,true,false,true,3,true",
         0, 2},
        {"too few fields give empty values", "x\r\n[白色申告]\r\n13,交通費\r\n[END]\r\n", 0, 1},
        {"LF line ends", "x\n[科目分類]\n1,現金,true,true\n[END]\n", 1, 0},
    };
    for (const Case& c : cases) {
        TempFolder home;
        writeBytes(home / "k.txt", toCp932(c.text));
        // readChart parses only. No database is involved at this step.
        const Chart chart = readChart(home / "k.txt");
        EXPECT_EQ(chart.classes.size(), c.classes) << c.what;
        EXPECT_EQ(chart.items.size(), c.items) << c.what;
        // None of them has a cash item, a sales item and class 1 together: no year from them.
        EXPECT_THROW(YearDatabase(home / "2008", "kqxwnpl", 2008, home / "k.txt"), ChartFileError) << c.what;
        EXPECT_TRUE(leftInFolder(home / "2008").empty()) << c.what << ": no table left behind";
    }
    // The too-few-fields row is the item row as far as it goes: empty values for the rest.
    TempFolder home;
    writeBytes(home / "k.txt", toCp932("x\r\n[白色申告]\r\n13,交通費\r\n[END]\r\n"));
    const Chart chart = readChart(home / "k.txt");
    EXPECT_EQ(chart.items.at(0).name, "交通費");
    // A field the row never reached holds no value, not false.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(chart.items.at(0).shown.value));
}

TEST(DefaultChart, ChartsThatMakeNoYearAreRefusedAndLeaveNoTable) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        const char* why;
    };
    const std::string good = chartText("1,現金,true,true\r\n9,収入,false,true\r\n",
                                       "1,現金,true,true,true,false,false,0,true\r\n"
                                       "9,売上,false,true,true,false,false,1,false\r\n");
    // The expected reasons are compared as substrings of the message. The garbage bytes are given
    // with an explicit length of 16 so that the embedded zero bytes are kept.
    const Case cases[] = {
        {"missing", false, "", "ファイルがありません"},
        {"empty", true, "", "科目分類（1）がありません"},
        {"garbage", true, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "科目分類（1）がありません"},
        {"no cash item first", true,
         toCp932(chartText("1,現金,true,true\r\n", "9,売上,false,true,true,false,false,1,false\r\n")),
         "最初の科目が現金"},
        {"no sales item", true,
         toCp932(chartText("1,現金,true,true\r\n", "1,現金,true,true,true,false,false,0,true\r\n")),
         "売上（申告書の 1 行目）の科目がありません"},
        {"UTF-8 without the mark but not a chart", true, "説明だけのファイル\r\n", "科目分類（1）がありません"},
    };
    for (const Case& c : cases) {
        TempFolder home;
        // The missing case writes no file at all.
        if (c.present) writeBytes(home / "k.txt", c.bytes);
        try {
            YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
            // Reached only if construction did not throw.
            FAIL() << c.what << ": a year was made";
        } catch (const ChartFileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("k.txt"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_TRUE(leftInFolder(home / "2008").empty()) << c.what << ": no table at all";
    }
    // A chart saved as UTF-8 (with or without the mark) is read as it was written.
    for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string()}) {
        TempFolder home;
        writeBytes(home / "k.txt", mark + good);
        YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
        // Two classes show that both sections were read as text.
        EXPECT_EQ(testing::scalar(year.connection(), "SELECT count(*) FROM KamokuBunTable"), 2);
        EXPECT_EQ(Statements(year.connection()).fetchValue(
                      "SELECT KamokuName FROM KamokuTable WHERE Kamokuid=3", "KamokuName"),
                  "売上");
    }
    // Only the tables that need the chart need it: a lost record table comes back without one.
    TempFolder home;
    writeBytes(home / "k.txt", toCp932(good));
    { YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt"); }
    fs::remove(home / "2008" / kRecordTableFile);
    fs::remove(home / "k.txt");
    // Rebuilding succeeds without the chart, because only the record table is made again, and it
    // starts empty.
    YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
    EXPECT_EQ(testing::scalar(year.connection(), "SELECT count(*) FROM EtcSetTable"), 0);
}

TEST(DefaultChart, BadRowsNameTheLineAndLeaveNoTableBehind) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* lineText;
        const char* failedFile;
    };
    // Line numbers count from the chart's title line. For a bad item row: 1 title, 2 class header,
    // 3 class row, 4 [END], 5 item header, 6 item row. The failing file is the table for the
    // section that held the bad row.
    const Case cases[] = {
        {"a word other than true or false",
         toCp932(chartText("1,現金,true,true\r\n2,預金,maybe,true\r\n", "")), "4行目", kClassTableFile},
        {"a class number that is no number",
         toCp932(chartText("1,現金,true,true\r\n", "x,現金,true,true,true,false,false,0,true\r\n")),
         "6行目", kItemTableFile},
        {"an eleven-digit class number",
         toCp932(chartText("1,現金,true,true\r\n", "12345678901,現金,true,true,true,false,false,0,true\r\n")),
         "6行目", kItemTableFile},
        {"an access key that is not one letter",
         toCp932(chartText("1,現金,true,true\r\n", "1,現金,true,true,true,false,false,0,true,GK\r\n")),
         "6行目", kItemTableFile},
        {"bytes that are not CP932",
         toCp932("x\r\n[科目分類]\r\n1,現金,true,true\r\n") + "2,\x81\x20,true,true\r\n[END]\r\n",
         "4行目", kClassTableFile},
    };
    for (const Case& c : cases) {
        TempFolder home;
        writeBytes(home / "k.txt", c.bytes);
        try {
            YearDatabase year(home / "2008", "kqxwnpl", 2008, home / "k.txt");
            FAIL() << c.what;
        } catch (const ChartFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.lineText), std::string::npos)
                << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("k.txt"), std::string::npos) << c.what;
        }
        // The table of the failing section must not exist at all, not even partly written.
        EXPECT_FALSE(fs::exists(home / "2008" / c.failedFile)) << c.what << ": no half-filled table";
    }
}

} // namespace
} // namespace tobira
