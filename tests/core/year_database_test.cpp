/*
 * Exercises YearDatabase, which opens a year's folder of four SQLCipher-encrypted table files and
 * creates any missing one with its control row while leaving the others alone. The four files
 * share one salt, and the derived key is kept per folder for the life of the process, which
 * tableKeyDerivations counts. A wrong password or a damaged file throws StoreError naming the
 * file, and the folder's bytes stay exactly as they were. Further tests cover transactions, a lock
 * held by another program, the Statements helpers on scratch tables and the per-year control row.
 */
#include "store/year_database.h"

#include "chartlink/chart_database.h"
#include "store/control_row.h"
#include "store/statements.h"
#include "support/year_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sqlcipher/sqlite3.h>

namespace tobira {
namespace {

using testing::readBytes;
using testing::shippedChart;
using testing::TempFolder;
using testing::writeBytes;
using testing::YearFixture;
namespace fs = std::filesystem;

// Every table file a year folder holds.
const char* const kFiles[] = {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile};

// Maps each file name to its raw bytes, so a test can show that a failed open changed or added
// nothing.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

TEST(YearDatabase, NewFolderGetsFourEncryptedTablesWithTheirControlRows) {
    TempFolder home;
    YearDatabase year(home / "sinkokudat/2008", "kqxwnpl", 2008, shippedChart());
    for (const char* file : kFiles) {
        ASSERT_TRUE(fs::exists(home / ("sinkokudat/2008/" + std::string(file)))) << file;
        const std::string bytes = readBytes(home / ("sinkokudat/2008/" + std::string(file)));
        // The first bytes are not the plain SQLite file header, so the file is encrypted.
        EXPECT_NE(bytes.substr(0, 15), "SQLite format 3") << file << " must be encrypted";
    }
    Connection& db = year.connection();
    // The item table's control row is id 1, with no class and no name, and real items start at 2
    // with the chart's first item.
    EXPECT_EQ(testing::scalar(db, "SELECT Kamokuid FROM KamokuTable WHERE PASSWORDCHK=1"), 1);
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=1 AND Kamokubun IS NULL"
                        " AND KamokuName IS NULL"),
              1);
    EXPECT_EQ(testing::scalar(db, "SELECT min(Kamokuid) FROM KamokuTable WHERE PASSWORDCHK=0"), 2);
    EXPECT_EQ(Statements(db).fetchValue("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2",
                                        "KamokuName"),
              "現金");
    // The entry table's control row holds the year in Hizuke and is its only row. The record table
    // starts empty, and the class table is filled from the chart.
    EXPECT_EQ(testing::scalar(db, "SELECT Hizuke FROM SiwakeTable WHERE PASSWORDCHK=1"), 2008);
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM SiwakeTable"), 1);
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM EtcSetTable"), 0);
    EXPECT_GT(testing::scalar(db, "SELECT count(*) FROM KamokuBunTable"), 8);
}

// Creating the folder derives the key once for all four files. Reopening, whether read-write or
// read-only, derives nothing, and a table recreated later reuses the others' salt. Only a
// different password derives again, and it is refused.
TEST(YearDatabase, KeyIsDerivedOncePerFolderAndProcess) {
    TempFolder home;
    const fs::path folder = home / "2008";
    int before = tableKeyDerivations();
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    EXPECT_EQ(tableKeyDerivations() - before, 1) << "four new files share one salt";
    before = tableKeyDerivations();
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly); }
    EXPECT_EQ(tableKeyDerivations(), before) << "opened again: the key is known";
    // A table made again later takes the salt of the others.
    fs::remove(folder / kRecordTableFile);
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    EXPECT_EQ(tableKeyDerivations(), before);
    EXPECT_EQ(readTableSalt(folder / kRecordTableFile), readTableSalt(folder / kEntryTableFile));
    // Another password is another key.
    EXPECT_THROW(YearDatabase(folder, "another", 2008, shippedChart()), StoreError);
    EXPECT_EQ(tableKeyDerivations(), before + 1);
}

TEST(YearDatabase, MissingFileGetsOnlyItsTableBack) {
    TempFolder home;
    const fs::path folder = home / "sinkokudat/2008";
    {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        year.connection().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku,"
                              " PASSWORDCHK) VALUES (20080305, 2, 3, 500, 0)");
        year.connection().run("INSERT INTO EtcSetTable (syuno, koumoku1) VALUES (1, '住所')");
        year.connection().run("UPDATE KamokuTable SET KamokuName='手許現金' WHERE Kamokuid=2");
    }
    // This file holds EtcSetTable, so only that table's row is lost, while the entry and the
    // renamed item in the other files stay.
    fs::remove(folder / kRecordTableFile);
    {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        Connection& db = year.connection();
        EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM EtcSetTable"), 0);
        EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 1);
        EXPECT_EQ(Statements(db).fetchValue("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2",
                                            "KamokuName"),
                  "手許現金")
            << "the item table is never re-imported";
    }
    // A recreated entry table gets a fresh control row; the items stay.
    fs::remove(folder / kEntryTableFile);
    YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
    Connection& db = year.connection();
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM SiwakeTable"), 1);
    EXPECT_EQ(testing::scalar(db, "SELECT Hizuke FROM SiwakeTable WHERE PASSWORDCHK=1"), 2008);
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM KamokuTable WHERE KamokuName='手許現金'"), 1);
}

// The folder already lacks the record table when the wrong password is tried. The message names
// the folder, the class table file and the table password, and the missing file is not created, so
// the password is checked before anything is written.
TEST(YearDatabase, WrongPasswordNamesFolderAndFileAndWritesNothing) {
    TempFolder home;
    const fs::path folder = home / "sinkokudat/2008";
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    fs::remove(folder / kRecordTableFile);
    const auto before = snapshot(folder);
    try {
        YearDatabase year(folder, "another", 2008, shippedChart());
        FAIL() << "opened with the wrong password";
    } catch (const StoreError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
        EXPECT_NE(message.find(kClassTableFile), std::string::npos) << message;
        EXPECT_NE(message.find("テーブルパスワード"), std::string::npos) << message;
    }
    EXPECT_EQ(snapshot(folder), before) << "the missing table must not be created either";
}

// 300 rows of 80 bytes make the entry file many pages long, so halving it cuts real data.
// Truncated, overwritten and empty files all throw StoreError naming the file and are left as
// found; an empty file is not treated as missing and recreated.
TEST(YearDatabase, DamagedFilesAreReportedAndKept) {
    struct Case {
        const char* what;
        std::string (*damage)(const std::string&);
    };
    const Case cases[] = {
        {"truncated", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"garbage", [](const std::string& b) { return std::string(b.size(), 'x'); }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        TempFolder home;
        const fs::path folder = home / "sinkokudat/2008";
        {
            YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
            for (int i = 0; i < 300; ++i)
                year.connection().run("INSERT INTO SiwakeTable (Hizuke, Tekiyou, PASSWORDCHK)"
                                      " VALUES (20080101, ?, 0)",
                                      {std::string(80, 'a')});
        }
        const fs::path file = folder / kEntryTableFile;
        writeBytes(file, c.damage(readBytes(file)));
        const auto before = snapshot(folder);
        try {
            YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
            FAIL() << c.what << " file was opened";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(kEntryTableFile), std::string::npos) << c.what;
        }
        EXPECT_EQ(snapshot(folder), before) << c.what;
    }
}

// Needs the sqlcipher shell on the PATH, and stderr is merged into the output so its refusal can
// be matched. With the key it prints the control row's year; without the key the file does not
// read as a database.
TEST(YearDatabase, SqlcipherToolReadsTheFileOnlyWithTheKey) {
    TempFolder home;
    { YearDatabase year(home / "y", "kqxwnpl", 2008, shippedChart()); }
    const std::string file = (home / "y" / kEntryTableFile).string();
    auto runTool = [&](const std::string& input) {
        const std::string command = "printf '%s' \"" + input + "\" | sqlcipher '" + file + "' 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pipe) ::pclose(pipe);
        return output;
    };
    EXPECT_EQ(runTool("PRAGMA key='kqxwnpl'; SELECT Hizuke FROM SiwakeTable;"), "2008\n");
    EXPECT_NE(runTool("SELECT Hizuke FROM SiwakeTable;").find("not a database"), std::string::npos);
}

// The failing insert throws before commit, and leaving the block rolls back the two entries added
// inside it.
TEST(YearDatabase, TransactionIsAllOrNothing) {
    YearFixture year;
    Connection& db = year.db();
    try {
        Transaction transaction(db);
        year.addEntry(20080301, 2, 3, 100);
        year.addEntry(20080302, 2, 3, 200);
        db.run("INSERT INTO NoSuchTable VALUES (1)");
        transaction.commit();
        FAIL();
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 0);
}

// A second SQLite connection with the same key holds an exclusive transaction on the entry file.
// The write fails with SQLITE_BUSY and a message saying another program is using the file, and
// once that lock is released the same write goes through.
TEST(YearDatabase, LockThatDoesNotClearGivesAClearMessage) {
    YearFixture year;
    // Another program holds the entry file for writing.
    sqlite3* other = nullptr;
    const std::string file = (year.store.yearFolder() / kEntryTableFile).string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The key length is the seven bytes of the password.
    sqlite3_key(other, "kqxwnpl", 7);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        year.addEntry(20080301, 2, 3, 100);
        FAIL() << "wrote through another program's lock";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_BUSY);
        EXPECT_NE(std::string(error.what()).find("他のプログラムで使用中"), std::string::npos);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    year.addEntry(20080301, 2, 3, 100);
}

TEST(ChartDatabase, MissingFolderIsNoError) {
    TempFolder home;
    EXPECT_FALSE(ChartDatabase::presentIn(home / "no-such-folder"));
    EXPECT_FALSE(fs::exists(home / "no-such-folder")) << "looking made nothing";
}

// fetchValue gives "" and countRows gives 0 when there are no rows. selectInto copies rows into
// the memtemp scratch table, and addColumnIfMissing and classifyEntries may each run twice without
// adding a second column. classifyEntries fills karibun and kasibun with each side's item class:
// cash is class 1 and sales is class 9.
TEST(Statements, RoutinesOnEmptyResultsAndScratchTables) {
    YearFixture year;
    Statements statements(year.db());
    EXPECT_EQ(statements.fetchValue("SELECT Tekiyou FROM SiwakeTable WHERE PASSWORDCHK=0", "Tekiyou"), "");
    EXPECT_EQ(statements.countRows("SELECT * FROM SiwakeTable WHERE PASSWORDCHK=0"), 0);
    const int cash = year.item("現金"), sales = year.item("売上");
    year.addEntry(20080301, cash, sales, 100);
    year.addEntry(20080302, cash, 9999, 200);
    statements.selectInto(Scratch::Temp, "SELECT * FROM SiwakeTable WHERE PASSWORDCHK=0");
    statements.addColumnIfMissing(scratchTable(Scratch::Temp), "extra", "Integer");
    statements.addColumnIfMissing(scratchTable(Scratch::Temp), "extra", "Integer");
    statements.classifyEntries(Scratch::Temp);
    statements.classifyEntries(Scratch::Temp);
    {
        Statement rows =
            year.db().prepare("SELECT karibun, kasibun, extra FROM memtemp ORDER BY Hizuke");
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.integer(0), 1);
        EXPECT_EQ(rows.integer(1), 9);
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.integer(0), 1);
        EXPECT_TRUE(rows.isNull(1)) << "an unknown item keeps a null class";
        EXPECT_EQ(rows.columnCount(), 3);
    }
    // Replaced by the next statement that writes it.
    statements.selectInto(Scratch::Temp, "SELECT * FROM SiwakeTable WHERE Hizuke=20080301");
    EXPECT_EQ(statements.countRows("SELECT * FROM memtemp"), 1);
}

// control() holds what readControlRow last read, so each write is followed by a reread. A control
// row with a null Tekiyou and text in etc gives that text as the stored password and sets
// plainPassword.
TEST(ControlRow, ReadsAndWritesThePerYearSettings) {
    YearFixture year;
    EXPECT_EQ(year.store.control().dataYear, 2008);
    EXPECT_FALSE(year.store.control().chartLink);
    EXPECT_EQ(year.store.control().storedPassword, "");
    writeChartLink(year.db(), true);
    writeStoredPassword(year.db(), "pbkdf2$digest");
    year.store.readControlRow();
    EXPECT_TRUE(year.store.control().chartLink);
    EXPECT_EQ(year.store.control().storedPassword, "pbkdf2$digest");
    EXPECT_FALSE(year.store.control().plainPassword);
    year.db().run("UPDATE SiwakeTable SET Tekiyou=NULL, etc='abc' WHERE PASSWORDCHK=1");
    year.store.readControlRow();
    EXPECT_EQ(year.store.control().storedPassword, "abc");
    EXPECT_TRUE(year.store.control().plainPassword);
    clearStoredPassword(year.db());
    year.store.readControlRow();
    EXPECT_EQ(year.store.control().storedPassword, "");
}

} // namespace
} // namespace tobira
