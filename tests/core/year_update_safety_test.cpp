// The year update when the books are shared with another copy of the program, when the data root
// lies on another file system, and when the program is killed half-way.
#include "backup/data_copy.h"
#include "closing/year_update.h"
#include "foundation/text.h"
#include "store/account_cache.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "support/as_ordinary_user.h"
#include "support/child_process.h"
#include "support/other_file_system.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobira {
namespace {

using testing::kDefaultTablePassword;
using testing::readBytes;
using testing::scalar;
using testing::shippedChart;
using testing::TempFolder;
using testing::writeBytes;
using testing::YearFixture;
namespace fs = std::filesystem;

std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The year folder's lock file is made by whoever first takes the lock.
        if (entry.path().filename() == kYearLockFileName) continue;
        std::string bytes = entry.is_regular_file() ? readBytes(entry.path()) : "<folder>";
        files[fs::relative(entry.path(), folder).string()] =
            std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A year of entries in the books of a home, with cash on hand at its start.
struct UpdateBooks {
    explicit UpdateBooks(const fs::path& home, const fs::path& dataRoot = {})
        : paths{home, testing::sourceFolder() / "data"} {
        if (!dataRoot.empty()) {
            fs::create_directories(dataRoot);
            fs::create_symlink(dataRoot, paths.dataRoot());
        }
        testing::writePeriods(paths.dataRoot(), {2008});
        store = std::make_unique<YearStore>(paths, kDefaultTablePassword);
        store->selectPeriod(1);
        store->openSelectedYear();
        store->loadCaches();
        Connection& db = store->db();
        db.run("UPDATE KamokuTable SET KisyuKingaku1=100000 WHERE Kamokuid=?", {id("現金")});
        // Enough entries that the entry table spans many pages, as a real year does.
        Transaction transaction(db);
        for (int i = 0; i < 600; ++i)
            insertEntry(db,
                        {0, 20080101 + 100 * (i % 12) + i % 28, id(i % 3 ? "現金" : "消耗品費"),
                         id(i % 3 ? "売上" : "現金"), 1000 + i, std::string(60, 'a')},
                        20080101);
        // Dated in the next year's first months: it goes along into the new year.
        insertEntry(db, {0, 20090115, id("現金"), id("売上"), 7000, "売上"}, 20080101);
        transaction.commit();
        store->loadCaches();
        cashAtYearEnd =
            closingBalances(db, store->accounts(), 20080101, 20081231, store->excludedItem())
                .at(id("現金"));
    }

    int id(const char* name) const {
        for (int c = 1; c <= kClassCount; ++c)
            for (const KamokuType& item : store->accounts().classOf(c).items)
                if (item.name == name) return item.id;
        throw std::runtime_error(name);
    }

    YearUpdateRequest request() const {
        return {paths.dataRoot(),
                kDefaultTablePassword,
                shippedChart(),
                planYearUpdate(store->period()),
                {},
                {}};
    }

    // What a separate program finds in the new year: "" when it is sound, else what is wrong.
    std::string newYearFault() const {
        const fs::path folder = paths.dataRoot() / "2009";
        YearDatabase year(folder, kDefaultTablePassword, 2009, shippedChart(),
                          YearAccess::ReadOnly);
        Connection& db = year.connection();
        for (const char* schema : {"kbun", "kamoku", "siwake", "etcset"}) {
            Statement check = db.prepare(std::string("PRAGMA ") + schema + ".integrity_check");
            check.step();
            if (check.text(0) != "ok") return std::string(schema) + ": " + check.text(0);
        }
        if (const std::int64_t wrong = monthTotalMismatches(db, "siwake"))
            return std::to_string(wrong) + " monthly totals disagree with the entries";
        Statement cash =
            db.prepare("SELECT IFNULL(KisyuKingaku1,0) FROM KamokuTable WHERE Kamokuid=?");
        cash.bind(1, id("現金"));
        cash.step();
        if (cash.integer(0) != cashAtYearEnd)
            return "cash carried " + std::to_string(cash.integer(0)) + " instead of " +
                   std::to_string(cashAtYearEnd);
        return {};
    }

    // Takes the update back, so that it can run again.
    void undoUpdate(const std::string& periods) const {
        fs::remove_all(paths.dataRoot() / "2009");
        writeBytes(paths.dataRoot() / "SuitouSet.ini", periods);
    }

    ProgramPaths paths;
    std::unique_ptr<YearStore> store;
    std::int64_t cashAtYearEnd = 0;
};

// Another connection saves while the year is copied, between any two pieces of the copy: each
// save moves cash between the opening balance (KamokuTable.dat) and an expense
// (SiwakeTable.dat) so that the year's closing cash stays what it was. A copy taken file by file
// sees one half of a save without the other; the new year must carry the same cash whatever.
TEST(YearUpdateSafety, SaveDuringTheCopyIsWhollyInOrOut) {
    TempFolder home;
    UpdateBooks books(home.path());
    YearDatabase other(books.paths.dataRoot() / "2008", kDefaultTablePassword, 2008,
                       shippedChart());
    Connection& writer = other.connection();
    sqlite3_busy_timeout(writer.handle(), 0);
    int saved = 0, refused = 0;
    YearUpdateRequest request = books.request();
    request.progress = [&](std::uintmax_t, std::uintmax_t) {
        try {
            Transaction transaction(writer);
            writer.run("UPDATE KamokuTable SET KisyuKingaku1=KisyuKingaku1+5000 WHERE Kamokuid=?",
                       {books.id("現金")});
            insertEntry(writer, {0, 20080601, books.id("消耗品費"), books.id("現金"), 5000, "文具"},
                        20080601);
            transaction.commit();
            ++saved;
        } catch (const DatabaseError& error) {
            // The copy holds writers off while it reads the tables.
            EXPECT_TRUE(error.isBusy()) << error.what();
            ++refused;
        }
        return true;
    };
    runYearUpdate(request);
    EXPECT_GT(saved + refused, 2);
    EXPECT_EQ(books.newYearFault(), "");
}

// How many times the concurrent test runs the update; a handful in the suite. A longer run:
//   TOBIRA_YEAR_UPDATE_ROUNDS=300 build/dev/bin/core_tests
//       --gtest_filter=YearUpdateSafety.RepeatedWhileAnotherProgramSaves
int rounds() {
    const char* text = std::getenv("TOBIRA_YEAR_UPDATE_ROUNDS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 6;
}

// The year update runs again and again while another copy of the program saves entries into the
// year, as fast as it can. The update may be refused (the year busy); every update it reports
// done opens in a separate program, passes integrity_check on every table, its monthly totals
// agree with its entries and it carries the year's closing cash.
TEST(YearUpdateSafety, RepeatedWhileAnotherProgramSaves) {
    TempFolder home;
    UpdateBooks books(home.path());
    const std::string periods = readBytes(books.paths.dataRoot() / "SuitouSet.ini");
    testing::ChildProcess writer({STORE_LOCK_HELPER, "write",
                                  (books.paths.dataRoot() / "2008").string(),
                                  shippedChart().string(), "2008"});
    ASSERT_EQ(writer.readLine(), std::optional<std::string>("writing"));
    int done = 0, refused = 0;
    std::vector<std::string> faults;
    const int total = rounds();
    for (int round = 0; round < total; ++round) {
        try {
            runYearUpdate(books.request());
        } catch (const YearUpdateError& error) {
            ++refused;
            std::cerr << "round " << round << " refused: " << error.what() << "\n";
            continue;
        }
        ++done;
        if (std::string fault = books.newYearFault(); !fault.empty())
            faults.push_back("round " + std::to_string(round) + ": " + fault);
        books.undoUpdate(periods);
    }
    writer.send("");
    const std::optional<std::string> wrote = writer.readLine();
    std::cout << "year updates: " << total << " rounds, " << done << " reported done, " << refused
              << " refused, " << faults.size() << " faulty; writer: " << wrote.value_or("?")
              << "\n";
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_GT(done, 0);
    ASSERT_TRUE(wrote.has_value());
    EXPECT_NE(wrote->rfind("wrote 0 ", 0), 0u) << "the other program saved meanwhile";
}

// The update when "sinkokudat" is a link to a folder on another disk, and when the program's
// folder may not be written at all: the new year is made beside the old one, never in the
// program's folder.
TEST(YearUpdateSafety, DataRootOnAnotherDiskOrReadOnlyProgramFolder) {
    for (const bool otherDisk : {true, false}) {
        SCOPED_TRACE(otherDisk ? "data root on another file system" : "program folder read-only");
        testing::OtherFileSystem elsewhere;
        if (otherDisk && elsewhere.path.empty()) {
            std::cerr << "no second file system here: the other-disk case is skipped\n";
            continue;
        }
        TempFolder home;
        TempFolder data;
        const fs::path dataRoot =
            otherDisk ? elsewhere.path / "sinkokudat" : data.path() / "sinkokudat";
        UpdateBooks books(home.path(), dataRoot);
        std::optional<testing::AsOrdinaryUser> ordinary;
        if (!otherDisk) {
            // The data are the user's; the program's folder is not theirs to write.
            if (::geteuid() == 0) {
                for (const auto& entry : fs::recursive_directory_iterator(dataRoot))
                    ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
                ASSERT_EQ(::chown(dataRoot.c_str(), 65534, 65534), 0);
                fs::permissions(home.path(), fs::perms(0755));
                ordinary.emplace();
            } else {
                fs::permissions(home.path(), fs::perms(0555));
            }
        }
        try {
            runYearUpdate(books.request());
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        ordinary.reset();
        fs::permissions(home.path(), fs::perms(0755));
        EXPECT_TRUE(fs::is_symlink(books.paths.dataRoot())) << "the link stays a link";
        EXPECT_EQ(names(dataRoot), std::vector<std::string>({"2008", "2009", "SuitouSet.ini"}))
            << "the new year beside the old, no work folder left";
        EXPECT_EQ(names(home.path()), std::vector<std::string>({"sinkokudat"}));
        EXPECT_EQ(books.newYearFault(), "");
        EXPECT_NE(fromCp932(readBytes(dataRoot / "SuitouSet.ini")).find("データ=2009"),
                  std::string::npos);
    }
}

// The check before the new year is put in place finds monthly totals that disagree with the
// entries, as a damaged copy would leave them, and the update then changes nothing.
TEST(YearUpdateSafety, NewYearWhoseTotalsDisagreeIsNotPutInPlace) {
    TempFolder home;
    UpdateBooks books(home.path());
    const auto before = contents(books.paths.dataRoot());
    YearUpdateRequest request = books.request();
    request.beforeStep = [&](YearUpdateStep step) {
        if (step != YearUpdateStep::Check) return;
        // The staged year, wherever the update keeps it.
        for (const auto& entry : fs::recursive_directory_iterator(books.paths.dataRoot())) {
            if (entry.path().filename() != "2009" || !entry.is_directory()) continue;
            Connection db;
            const fs::path file = entry.path() / kEntryTableFile;
            db.run("ATTACH DATABASE ? AS s KEY ?",
                   {file.string(), rawTableKey(kDefaultTablePassword, *readTableSalt(file))});
            db.exec("UPDATE s.SiwakeMonthTotal SET Kingaku=Kingaku+1 WHERE (karikata, kasikata,"
                    " Tuki) = (SELECT karikata, kasikata, Tuki FROM s.SiwakeMonthTotal LIMIT 1)");
            return;
        }
        ADD_FAILURE() << "no staged year found";
    };
    try {
        runYearUpdate(request);
        ADD_FAILURE() << "a new year whose totals disagree must not be put in place";
    } catch (const YearUpdateError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("元のまま"), std::string::npos) << text;
        EXPECT_NE(text.find("月ごとの合計"), std::string::npos) << text;
    }
    EXPECT_EQ(contents(books.paths.dataRoot()), before);
}

// The update killed at any step: the next start leaves the books as they were before it (the
// settings do not name a new year, and no folder of one is there), no work folder stays, and the
// update then runs.
TEST(YearUpdateSafety, KilledAtAnyStepTheNextStartFindsTheBooksAsBefore) {
    const struct {
        const char* step;
        bool said; // the next start says the update did not happen
    } cases[] = {{"Copy", false},  {"CopyHalfWay", false}, {"Balances", false}, {"NewYear", false},
                 {"Check", false}, {"Move", false},        {"Settings", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TempFolder home;
        UpdateBooks books(home.path());
        const fs::path root = books.paths.dataRoot();
        const auto before = contents(root);
        testing::ChildProcess update(
            {STORE_LOCK_HELPER, "update", root.string(), shippedChart().string(), c.step});
        EXPECT_EQ(update.readLine(), std::nullopt) << "killed before it could answer";
        update.wait();

        const std::vector<std::string> said = finishInterruptedYearUpdates(root);
        EXPECT_EQ(said.size(), c.said ? 1u : 0u);
        for (const std::string& text : said)
            EXPECT_NE(text.find("行われていません"), std::string::npos) << text;
        EXPECT_EQ(contents(root), before);
        EXPECT_NO_THROW(runYearUpdate(books.request()));
        EXPECT_EQ(books.newYearFault(), "");
    }

    // Killed after the settings were written: the update was complete and stays.
    TempFolder home;
    UpdateBooks books(home.path());
    const fs::path root = books.paths.dataRoot();
    testing::ChildProcess update(
        {STORE_LOCK_HELPER, "update", root.string(), shippedChart().string(), "Settings"});
    update.wait();
    // As the write of the settings would have left them.
    testing::writePeriods(root, {2008, 2009});
    EXPECT_TRUE(finishInterruptedYearUpdates(root).empty());
    EXPECT_EQ(names(root), std::vector<std::string>({"2008", "2009", "SuitouSet.ini"}));
    EXPECT_EQ(books.newYearFault(), "");
}

} // namespace
} // namespace tobira
