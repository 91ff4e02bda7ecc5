// The store under other processes' locks and races, read-only years, amounts past the range,
// half-failed year switches and the smaller file and record checks.
#include "chartlink/chart_database.h"
#include "chartlink/sample_chart.h"
#include "foundation/files.h"
#include "shell/password_hash.h"
#include "store/control_row.h"
#include "store/enciphered_copy.h"
#include "store/statements.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "support/as_ordinary_user.h"
#include "support/child_process.h"
#include "support/year_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace tobira {
namespace {

using testing::AsOrdinaryUser;
using testing::ChildProcess;
using testing::lockHelperPath;
using testing::readBytes;
using testing::shippedChart;
using testing::TempFolder;
using testing::writeBytes;
using testing::YearFixture;
namespace fs = std::filesystem;

// Puts the year store through contention, read-only folders, overflowing amounts, failed year
// switches and a few smaller file and password checks, using only the public store calls and
// separate helper processes. Each test builds a year folder with YearDatabase or YearFixture, acts
// on it and then checks both the result and the wording of any error. snapshot captures a folder's
// files byte for byte, so an unchanged snapshot after an action proves that the action wrote
// nothing. The helper processes talk over a line protocol: they answer "locked" or "ready", then
// wait for "release" or "go". That lets a test know for certain that a lock is held, or that every
// racer is poised, before it goes on.
const char* const kTableFiles[] = {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile};

// Maps each file name to its full contents, reading only the top level of the folder. The year
// lock file is left out, so only the tables and their companion files are compared.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != kYearLockFileName)
            files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

// Gives an empty string when the open succeeds and the exception's text when it fails, so the
// tests can compare wordings directly. The YearDatabase goes out of scope inside the try, so the
// year is closed again before this returns.
std::string openError(const fs::path& folder, const std::string& password = "kqxwnpl") {
    try {
        YearDatabase year(folder, password, 2008, shippedChart());
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Three failures must each read as their own kind: a table held by another process, a wrong
// password and a file that is not a database. The busy case must also leave every file as it was.
TEST(StoreLocks, LockedTableIsBusyNotAWrongPasswordOrADamagedFile) {
    TempFolder home;
    const fs::path folder = home / "2008";
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    const auto before = snapshot(folder);
    {
        // Another process holds the entry table with a write lock.
        ChildProcess other({lockHelperPath(), "hold", (folder / kEntryTableFile).string(), "kqxwnpl"});
        // Blocks until the helper reports that it holds the lock, so the open below surely runs
        // against it; ASSERT ends the test if the helper never got it.
        ASSERT_EQ(other.readLine(), "locked");
        try {
            YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
            FAIL() << "opened through another program's lock";
        } catch (const YearBusyError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("使用中"), std::string::npos) << message;
            EXPECT_NE(message.find(kEntryTableFile), std::string::npos) << message;
            EXPECT_EQ(message.find("パスワード"), std::string::npos) << message;
            EXPECT_EQ(message.find("壊れ"), std::string::npos) << message;
        }
        // Releasing and then waiting for a zero exit shows that the helper held and dropped the
        // lock cleanly before the folder is compared.
        other.send("release");
        EXPECT_EQ(other.wait(), 0);
    }
    // The refused open must not have changed any byte in the year.
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(openError(folder), "") << "opens once the lock is gone";

    // The three cases in words of their own: wrong password, damaged file, busy (above).
    const std::string wrong = openError(folder, "another");
    EXPECT_NE(wrong.find("テーブルパスワードが違います"), std::string::npos) << wrong;
    EXPECT_EQ(wrong.find("壊れ"), std::string::npos) << wrong;
    // 8192 bytes of 'x' stand where the item table was. The password is right and the other tables
    // are intact, so the damage wording must point at this one file.
    writeBytes(folder / kItemTableFile, std::string(8192, 'x'));
    const std::string damaged = openError(folder);
    EXPECT_NE(damaged.find("壊れています"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find(kItemTableFile), std::string::npos) << damaged;
    EXPECT_EQ(damaged.find("パスワードが違"), std::string::npos) << damaged;
}

// A writer that has only begun its transaction must not block readers, unlike the exclusive hold
// in the previous test.
TEST(StoreLocks, YearBeingWrittenByAnotherProcessStillOpens) {
    TempFolder home;
    const fs::path folder = home / "2008";
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    // A write transaction under way elsewhere (not yet committing): readers go on.
    ChildProcess other(
        {lockHelperPath(), "hold", (folder / kEntryTableFile).string(), "kqxwnpl", "reserved"});
    ASSERT_EQ(other.readLine(), "locked");
    YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
    // The PASSWORDCHK=1 row carries the data year in Hizuke, so reading 2008 here shows that the
    // read went through while the other process was writing.
    EXPECT_EQ(testing::scalar(year.connection(), "SELECT Hizuke FROM SiwakeTable WHERE PASSWORDCHK=1"), 2008);
    other.send("release");
    EXPECT_EQ(other.wait(), 0);
}

// Starts copies that each open the folder at the same moment; returns what each said.
std::vector<std::string> createTogether(const fs::path& folder, int copies) {
    // One helper per copy, each started and confirmed "ready" before any is released, so all of
    // them are set up before the race begins.
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < copies; ++i) {
        children.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
            lockHelperPath(), "create", folder.string(), shippedChart().string(), "2008"}));
        EXPECT_EQ(children.back()->readLine(), "ready");
    }
    // "go" is sent to every child back to back, so their creations overlap as closely as the test
    // can arrange.
    for (auto& child : children) child->send("go");
    std::vector<std::string> said;
    for (auto& child : children) {
        // A child that ends without a line is recorded as "(silent)", which never matches the
        // expected "ok" line, so the failure shows a readable value. The exit status is not
        // checked; the line is the result.
        said.push_back(child->readLine().value_or("(silent)"));
        child->wait();
    }
    return said;
}

// However three processes race, each must report the same line that a lone creation gives, and the
// folder must end up with exactly one full set of tables.
TEST(StoreLocks, CopiesCreatingTablesTogetherMakeOneSetOfTables) {
    // The shipped chart once, for comparison.
    TempFolder reference;
    YearDatabase alone(reference / "2008", "kqxwnpl", 2008, shippedChart());
    // Built from a lone creation's account count (PASSWORDCHK=0 rows of KamokuTable), so the
    // expectation follows whatever the shipped chart holds.
    const std::string expected =
        "ok " + std::to_string(testing::scalar(alone.connection(),
                                               "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=0")) +
        " 1";
    // Four rounds, because a race may not show itself on every run.
    for (int round = 0; round < 4; ++round) {
        TempFolder home;
        const fs::path folder = home / "2008";
        // A folder without tables, then one that lacks only the item table.
        for (bool onlyItems : {false, true}) {
            // On the second pass the folder from the first pass is reopened and only the item
            // table is removed, so the racers must agree on recreating just that one file.
            if (onlyItems) {
                { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
                fs::remove(folder / kItemTableFile);
            }
            for (const std::string& said : createTogether(folder, 3))
                EXPECT_EQ(said, expected) << "round " << round << (onlyItems ? ", items only" : "");
            for (const char* file : kTableFiles) EXPECT_TRUE(fs::exists(folder / file)) << file;
            // No file with ".new-" or "-journal" in its name may remain once every child has
            // finished.
            for (const auto& [name, bytes] : snapshot(folder))
                EXPECT_TRUE(name.find(".new-") == std::string::npos && name.find("-journal") == std::string::npos)
                    << "left behind: " << name;
        }
    }
}

// A creator that cannot take the folder lock must wait without making anything, then finish once
// the lock is freed.
TEST(StoreLocks, CreationWaitsForTheFolderLockAndSeesTheTablesAgain) {
    TempFolder home;
    const fs::path folder = home / "2008";
    fs::create_directories(folder);
    ChildProcess holder({lockHelperPath(), "folder", folder.string()});
    ASSERT_EQ(holder.readLine(), "locked");
    // A null result means that another holder has the lock and tryLock did not wait.
    EXPECT_EQ(YearFolderLock::tryLock(folder), nullptr);
    ChildProcess creator({lockHelperPath(), "create", folder.string(), shippedChart().string(), "2008"});
    ASSERT_EQ(creator.readLine(), "ready");
    creator.send("go");
    // Whatever the creator has reached, nothing is made while the folder is held.
    for (const char* file : kTableFiles) EXPECT_FALSE(fs::exists(folder / file)) << file;
    holder.send("release");
    EXPECT_EQ(holder.wait(), 0);
    // Once the holder exits, the waiting creator goes on and reports its result line.
    const auto said = creator.readLine();
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->substr(0, 3), "ok ") << *said;
    // After the creator has reported, the folder lock can be taken again, so creation does not
    // keep it.
    EXPECT_NE(YearFolderLock::tryLock(folder), nullptr);
}

TEST(StoreLocks, FolderLockIsExclusiveAndWaitsWithABound) {
    TempFolder home;
    // Held for the whole test by this process.
    const YearFolderLock first(home.path());
    EXPECT_EQ(YearFolderLock::tryLock(home.path()), nullptr);
    try {
        // A zero wait bound makes the constructor give up at once and throw YearBusyError rather
        // than block.
        YearFolderLock second(home.path(), std::chrono::milliseconds(0));
        FAIL() << "two holders";
    } catch (const YearBusyError& error) {
        EXPECT_NE(std::string(error.what()).find("使用中"), std::string::npos);
    }
}

// Makes the year folder and its files read-only, as a user's copy on a read-only medium is.
void makeReadOnly(const fs::path& folder) {
    // Files become 0444 and the folder 0555, so the folder can still be listed and entered but no
    // file can be added, removed or written. Mode bits do not bind a superuser, so the checks that
    // depend on them run inside AsOrdinaryUser.
    for (const auto& entry : fs::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
}

// A read-only year must still answer queries and must refuse edits, at both the store guard and
// the database layer.
TEST(ReadOnlyYear, OpensForViewingAndRefusesEditsInWords) {
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    // Both entries fall before 20081231, so the cash balance asked for below is 100 + 20 = 120.
    year.addEntry(20080105, cash, sales, 100);
    year.addEntry(20080310, cash, sales, 20);
    const fs::path folder = year.store.yearFolder();
    // One folder as written before the helpers had a version: they cannot be rebuilt here.
    year.db().exec("PRAGMA siwake.user_version = 0");
    year.store.selectPeriod(1);
    makeReadOnly(folder);
    const auto before = snapshot(folder);
    {
        AsOrdinaryUser ordinary;
        // A second store on the same paths, opened after the folder became read-only and under an
        // ordinary user.
        YearStore store(year.paths, "kqxwnpl");
        store.selectPeriod(1);
        store.openSelectedYear();
        store.readControlRow();
        store.loadCaches();
        EXPECT_TRUE(store.readOnly());
        const BalanceQuery query{1, cash, true, 20080101, 0};
        EXPECT_EQ(balanceBefore(store.db(), store.accounts(), 20081231, query), 120);
        EXPECT_EQ(entriesOfItem(store.db(), 20080101, 20081231, cash, 0).size(), 2u);
        // No entry lacks its items, so nothing is deleted; a count of 0 comes back without an
        // error even though the year cannot be written.
        EXPECT_EQ(deleteEntriesWithoutItems(store.db()), 0);
        try {
            // The store-level guard throws with the fixed read-only message.
            store.requireWritable();
            FAIL() << "a read-only year let edits through";
        } catch (const ReadOnlyYearError& error) {
            EXPECT_EQ(std::string(error.what()), kReadOnlyYearMessage);
        }
        try {
            // A direct insert gets past the store guard and must still be refused by the database
            // layer, with the read-only wording.
            insertEntry(store.db(), {0, 20080401, cash, sales, 5, ""}, 20080401);
            FAIL() << "wrote to a read-only year";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("読み取り専用のため編集できません"), std::string::npos)
                << error.what();
        }
    }
    ::chmod(folder.c_str(), 0755);
    // The files are still 0444; only the folder's mode was changed back before the comparison.
    EXPECT_EQ(snapshot(folder), before) << "viewing wrote nothing";
    // A writable copy of the same folder is not read-only.
    EXPECT_FALSE(year.store.readOnly());
}

// In a folder that cannot be written, a missing table is reported by name through
// ReadOnlyYearError instead of being created.
TEST(ReadOnlyYear, MissingTableInAReadOnlyFolderIsReportedNotCreated) {
    TempFolder home;
    const fs::path folder = home / "2008";
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    fs::remove(folder / kRecordTableFile);
    makeReadOnly(folder);
    AsOrdinaryUser ordinary;
    try {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        FAIL() << "opened a year without its record table";
    } catch (const ReadOnlyYearError& error) {
        EXPECT_NE(std::string(error.what()).find(kRecordTableFile), std::string::npos) << error.what();
    }
}

// YearAccess::ReadOnly must never create or change anything, even where the folder could be
// written.
TEST(ReadOnlyYear, ReadOnlyAccessCreatesAndWritesNothing) {
    TempFolder home;
    const fs::path folder = home / "2008";
    // With no year folder at all, the open fails with a StoreError whose text carries the
    // "missing" wording.
    try {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly);
        FAIL() << "opened a year that is not there";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("がありません"), std::string::npos) << error.what();
    }
    // The failed read-only open must not have made the folder.
    EXPECT_FALSE(fs::exists(folder)) << "reading made the year folder";

    {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        year.connection().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
                              " VALUES (20080305, 2, 3, 500, 0)");
        // Helpers older than the program's: only a writer may rebuild them.
        year.connection().exec("PRAGMA siwake.user_version = 1");
    }
    const auto before = snapshot(folder);
    {
        // The folder and its files can be written; this access still only reads.
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly);
        EXPECT_TRUE(year.readOnly());
        Connection& db = year.connection();
        // The helpers are marked older (version 1) and are not rebuilt on disk, yet the month
        // total for the 500 entry can still be read.
        EXPECT_EQ(testing::scalar(db, "SELECT Kingaku FROM SiwakeMonthTotal WHERE karikata=2"), 500)
            << "the totals are there for this session";
        // Any write through a read-only connection fails with a DatabaseError.
        EXPECT_THROW(db.run("INSERT INTO SiwakeTable (Hizuke, PASSWORDCHK) VALUES (20080306, 0)"), DatabaseError);
    }
    EXPECT_EQ(snapshot(folder), before) << "a read-only access wrote to the year";

    // Even in a writable folder, read-only access reports a missing table through
    // ReadOnlyYearError and leaves it uncreated, as the next check confirms.
    fs::remove(folder / kRecordTableFile);
    try {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly);
        FAIL() << "opened a year without its record table";
    } catch (const ReadOnlyYearError& error) {
        EXPECT_NE(std::string(error.what()).find(kRecordTableFile), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(folder / kRecordTableFile));
}

TEST(ReadOnlyYear, WriteLeftHalfDoneIsNotCalledDamage) {
    TempFolder home;
    const fs::path folder = home / "2008", copy = home / "copy";
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    {
        // A copy taken while a program was writing: the entry table with its rollback journal.
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        // The transaction is still open when the copy is taken, so the copy holds the entry table
        // together with its journal for the uncommitted insert.
        Transaction transaction(year.connection());
        year.connection().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
                              " VALUES (20080305, 2, 3, 500, 0)");
        fs::copy(folder, copy);
    }
    // As a crash in the middle of the commit leaves it: the journal marked as complete (its
    // header's magic is written just before the table itself is changed).
    const fs::path journal = copy / (std::string(kEntryTableFile) + "-journal");
    // Without a journal in the copy, the rest of the test would prove nothing.
    ASSERT_TRUE(fs::exists(journal));
    {
        // Opening in in|out mode overwrites the first bytes in place; opening with out alone would
        // truncate the journal.
        std::fstream file(journal, std::ios::binary | std::ios::in | std::ios::out);
        const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        file.write(reinterpret_cast<const char*>(magic), sizeof magic);
    }
    const auto before = snapshot(copy);
    // Undoing the write would mean changing files, which read-only access does not do. The error
    // must name the entry table and describe an interrupted write, not damage, and must not
    // suggest a backup.
    try {
        YearDatabase year(copy, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly);
        FAIL() << "read a table whose write was left half done";
    } catch (const StoreError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.find("壊れています"), std::string::npos) << message;
        EXPECT_EQ(message.find("バックアップ"), std::string::npos) << message;
        EXPECT_NE(message.find("書き込みの途中"), std::string::npos) << message;
        EXPECT_NE(message.find(kEntryTableFile), std::string::npos) << message;
    }
    // The refused read left the journal and the tables untouched.
    EXPECT_EQ(snapshot(copy), before);
    // Opened by the program, the engine undoes the half-done write; then reading works.
    { YearDatabase year(copy, "kqxwnpl", 2008, shippedChart()); }
    YearDatabase year(copy, "kqxwnpl", 2008, shippedChart(), YearAccess::ReadOnly);
    // The uncommitted 500 entry was rolled back, so no ordinary entries (PASSWORDCHK=0) remain.
    EXPECT_EQ(testing::scalar(year.connection(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 0);
}

TEST(OpeningReads, CurrentFolderIsNotWrittenAndOldHelpersAreRebuilt) {
    TempFolder home;
    const fs::path folder = home / "2008";
    {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        year.connection().run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
                              " VALUES (20080305, 2, 3, 500, 0)");
    }
    // A year that is already current must be opened without any byte changing.
    const auto before = snapshot(folder);
    { YearDatabase year(folder, "kqxwnpl", 2008, shippedChart()); }
    EXPECT_EQ(snapshot(folder), before) << "opening a current year wrote to it";

    // An older version of the helpers, with a trigger body of its own: rebuilt on open.
    {
        YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
        // Stands in for helpers from an older program: a trigger that does nothing, totals set to
        // 999999 and the version lowered to 1.
        year.connection().exec(
            "DROP TRIGGER siwake.SiwakeMonthTotalInsert;"
            "CREATE TRIGGER siwake.SiwakeMonthTotalInsert AFTER INSERT ON SiwakeTable BEGIN SELECT 1; END;"
            "UPDATE siwake.SiwakeMonthTotal SET Kingaku=999999;"
            "PRAGMA siwake.user_version = 1");
    }
    YearDatabase year(folder, "kqxwnpl", 2008, shippedChart());
    Connection& db = year.connection();
    // The open rebuilds the helpers and raises their version to at least 2.
    EXPECT_GE(testing::scalar(db, "PRAGMA siwake.user_version"), 2);
    // The rebuilt insert trigger is the program's own again, the one containing RAISE, not the
    // do-nothing body.
    EXPECT_EQ(testing::scalar(db, "SELECT count(*) FROM siwake.sqlite_master WHERE"
                                  " name='SiwakeMonthTotalInsert' AND sql LIKE '%RAISE%'"),
              1);
    // The month total is recomputed from the single 500 entry, replacing the 999999.
    EXPECT_EQ(testing::scalar(db, "SELECT Kingaku FROM SiwakeMonthTotal"), 500) << "totals refilled";
}

TEST(AmountRange, TotalsAndEntriesGiveTheSameClearError) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    YearFixture year;
    const int cash = year.item("現金"), sales = year.item("売上");
    // INT64_MAX on its own fits, both as an entry and as a month total.
    year.addEntry(20080105, cash, sales, kMax);
    // A second entry in the same month would push the month's total past the range.
    try {
        // January's total would become INT64_MAX + 1, so the insert is refused with the fixed
        // range message.
        year.addEntry(20080120, cash, sales, 1);
        FAIL() << "the month total overflowed silently";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()), kAmountOutOfRangeMessage);
    }
    // The refused entry is not kept: only the first entry is stored.
    EXPECT_EQ(testing::scalar(year.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 1);
    // February's own total is just 1, so this entry is accepted. It sets up sums that cross
    // months.
    year.addEntry(20080210, cash, sales, 1);
    const BalanceQuery query{1, cash, true, 20080101, 0};
    // Through the monthly totals (whole months) and through the entries of the day's month.
    for (int date : {20080301, 20080215}) {
        try {
            const std::int64_t balance = balanceBefore(year.db(), year.store.accounts(), date, query);
            FAIL() << date << " gave " << balance;
        } catch (const DatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), kAmountOutOfRangeMessage) << date;
        }
    }
    // The engine's own SUM over the entries says the same.
    try {
        // SUM over all entries is INT64_MAX + 1, so the engine raises an integer overflow, which
        // must surface with the same message.
        testing::scalar(year.db(), "SELECT SUM(Kingaku) FROM SiwakeTable");
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()), kAmountOutOfRangeMessage);
    }
}

TEST(YearSwitch, ControlRowThatCannotBeReadLeavesTheOpenYearWhole) {
    // The fixture holds years 2008 and 2009 with 2009 open. Index 1 picks 2008, as the later
    // successful switch shows.
    YearFixture year({2008, 2009});
    year.addEntry(20090105, year.item("現金"), year.item("売上"), 10);
    // 2008's control row asks for a password digest of two thousand million rounds.
    {
        YearDatabase other(year.paths.dataRoot() / "2008", "kqxwnpl", 2008, shippedChart());
        other.connection().run("UPDATE SiwakeTable SET Tekiyou=? WHERE PASSWORDCHK=1",
                               {"pbkdf2-sha256$2147483647$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"});
        // Renaming account 2 in 2008 lets a later switch be seen in the account cache.
        other.connection().run("UPDATE KamokuTable SET KamokuName='別年度の現金' WHERE Kamokuid=2");
    }
    try {
        year.store.switchToYear(1);
        FAIL() << "switched to a year whose control row is damaged";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("管理行が壊れています"), std::string::npos) << error.what();
    }
    // After the failed switch, every part still belongs to 2009: the period, the control row, the
    // connection, the account cache and the entries.
    EXPECT_EQ(year.store.period().yearName, "2009");
    EXPECT_EQ(year.store.control().dataYear, 2009);
    EXPECT_EQ(testing::scalar(year.db(), "SELECT Hizuke FROM SiwakeTable WHERE PASSWORDCHK=1"), 2009);
    EXPECT_EQ(year.store.accounts().findItem(2)->name, "現金");
    EXPECT_EQ(entriesOfItem(year.db(), 20090101, 20091231, year.item("現金"), 0).size(), 1u);

    // A sound switch takes every part over at once.
    {
        YearDatabase other(year.paths.dataRoot() / "2008", "kqxwnpl", 2008, shippedChart());
        // Clearing the stored digest removes the unreadable control row value, so the next switch
        // can go through.
        clearStoredPassword(other.connection());
    }
    year.store.switchToYear(1);
    EXPECT_EQ(year.store.period().yearName, "2008");
    EXPECT_EQ(year.store.control().dataYear, 2008);
    // The account cache now shows 2008's renamed item, so it moved along with the period and
    // control row.
    EXPECT_EQ(year.store.accounts().findItem(2)->name, "別年度の現金");
}

TEST(SmallerChecks, AbsurdPasswordRoundsAreRefusedAtOnce) {
    // The stored form keeps the round count between its first and second '$'. Replacing only that
    // field, for example turning "…$1000$…" into "…$0$…", leaves the salt and digest as they were.
    const std::string stored = hashPassword("abc", 1000);
    const size_t first = stored.find('$'), second = stored.find('$', first + 1);
    // The largest 32-bit value, zero and one more than ten million must each make verification
    // fail.
    for (const char* rounds : {"2147483647", "0", "10000001"}) {
        const std::string absurd = stored.substr(0, first + 1) + rounds + stored.substr(second);
        EXPECT_FALSE(verifyPassword("abc", absurd)) << rounds;
    }
    // The unchanged hash still verifies, so the failures above come from the rounds field alone.
    EXPECT_TRUE(verifyPassword("abc", stored));
}

TEST(SmallerChecks, ChartFolderWithUriCharactersOpens) {
    TempFolder home;
    // Folder names holding '?', '#', '%' and a space, characters that carry meaning inside a file
    // URI.
    for (const char* name : {"kar?te", "kar#te", "kar%20te", "karte ?#%"}) {
        const fs::path folder = home / name;
        writeChartDatabase(folder, "kqxwnpl",
                           {{{1, "佐藤　花子", {}, 0}}, {{1, 20080305, 3000, {}, 500}}});
        const auto before = snapshot(folder);
        {
            ChartDatabase chart(folder, "kqxwnpl");
            // One record of 3000 plus 500 on 20080305 gives that day's takings of 3500 for the one
            // patient.
            EXPECT_EQ(chart.dailyTakings(20080101, 20081231),
                      (std::vector<DailyTakings>{{20080305, "佐藤　花子", 3500}}))
                << name;
        }
        EXPECT_EQ(snapshot(folder), before) << name << ": the chart is only read, no file is added";
    }
    // Space, '?', '#' and '%' become %20, %3F, %23 and %25, while the '/' separators are kept.
    EXPECT_EQ(fileUri("/a b/c?d#e%f"), "file:/a%20b/c%3Fd%23e%25f");
}

TEST(SmallerChecks, EncipheringUsesNamesOfItsOwn) {
    TempFolder home;
    const std::string body(3000, 'q');
    // A source whose name is the old temporary name: enciphered, not deleted.
    writeBytes(home / "a.$$$", body);
    // Passing false keeps no .org original. The source is enciphered in place and reads back
    // unchanged.
    ASSERT_TRUE(encipherFile(home / "a.$$$", "key", false));
    EXPECT_EQ(readEncipheredCopy(home / "a.$$$", "key"), body);
    // An unrelated file with the old temporary name stays as it is.
    writeBytes(home / "b.txt", body);
    writeBytes(home / "b.$$$", "someone else's");
    ASSERT_TRUE(encipherFile(home / "b.txt", "key", false));
    // Enciphering b.txt leaves the unrelated b.$$$ untouched.
    EXPECT_EQ(readBytes(home / "b.$$$"), "someone else's");
    // A source named like the kept original is refused, not overwritten.
    writeBytes(home / "c.org", body);
    // With the original kept, a source already named .org would clash with its own kept copy, so
    // the call returns false and leaves the file as it was.
    EXPECT_FALSE(encipherFile(home / "c.org", "key", true));
    EXPECT_EQ(readBytes(home / "c.org"), body);
    // With the original kept, an existing .org is not replaced either.
    writeBytes(home / "d.txt", body);
    writeBytes(home / "d.org", "older original");
    // An existing d.org blocks the call. Both d.txt and d.org keep their contents.
    EXPECT_FALSE(encipherFile(home / "d.txt", "key", true));
    EXPECT_EQ(readBytes(home / "d.txt"), body);
    EXPECT_EQ(readBytes(home / "d.org"), "older original");
    writeBytes(home / "e.txt", body);
    // The plain bytes are kept in e.org, and e.txt now holds the enciphered copy of the same body.
    ASSERT_TRUE(encipherFile(home / "e.txt", "key", true));
    EXPECT_EQ(readBytes(home / "e.org"), body);
    EXPECT_EQ(readEncipheredCopy(home / "e.txt", "key"), body);
    // No name beginning with '.' may remain in the folder after these calls.
    for (const auto& entry : fs::directory_iterator(home.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "temporary left: " << entry.path();
}

} // namespace
} // namespace tobira
