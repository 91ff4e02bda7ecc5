#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/data_backup.h"
#include "backup/data_restore.h"
#include "store/table_key.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "support/child_process.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <sqlcipher/sqlite3.h>

namespace tobira {
namespace {

using testing::kDefaultTablePassword;
using testing::readBytes;
using testing::shippedChart;
using testing::TempFolder;
using testing::writeBytes;
using testing::YearFixture;
namespace fs = std::filesystem;

// Every file under a folder with its bytes, by relative path.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : std::string("<folder>");
    return files;
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const LocationEntry& entry : locationEntries(folder))
        out.push_back(entry.name);
    return out;
}

std::vector<std::string> everything(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Entries of a year folder as a separate program would read them.
std::int64_t entryCount(const fs::path& yearFolder) {
    YearDatabase year(yearFolder, kDefaultTablePassword, 2008, shippedChart());
    return testing::scalar(year.connection(),
                           "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
}

struct CopyHookGuard {
    explicit CopyHookGuard(std::function<void(const fs::path&)> hook) {
        setCopyHookForTesting(std::move(hook));
    }
    ~CopyHookGuard() { setCopyHookForTesting({}); }
};

// A copy that fails on the n-th file, as a disk that fills up would.
std::function<void(const fs::path&)> failOnFile(int n) {
    auto count = std::make_shared<int>(0);
    return [count, n](const fs::path& file) {
        if (++*count == n)
            throw FileError("ファイルを書き込めません: " + file.string() +
                            " (No space left on device)");
    };
}

class BackupFixture : public ::testing::Test {
  protected:
    BackupFixture() {
        // The earlier year as a year update leaves it.
        YearStore earlier(year.paths, kDefaultTablePassword);
        earlier.selectPeriod(1);
        earlier.openSelectedYear();
        year.addEntry(20080305, year.item("現金"), year.item("売上"), 500, "売上");
        year.addEntry(20080306, year.item("現金"), year.item("売上"), 700, "売上");
    }

    BackupRequest request(const std::string& stamp) {
        BackupRequest r;
        r.location = location;
        r.dataRoot = year.paths.dataRoot();
        r.wordList = year.home / "tango.txt";
        r.password = kDefaultTablePassword;
        r.stamp = stamp;
        return r;
    }

    YearFixture year{2007, 2008};
    fs::path location = year.home / "BackUpPh";
};

TEST(BackupNames, StampsAndReadings) {
    std::tm time{};
    time.tm_year = 2008 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 5;
    EXPECT_EQ(backupStamp(time), "200801050905");
    const struct {
        const char* name;
        bool dateReading;
        const char* reading;
    } cases[] = {
        {"200801050905", true, "2008年 1月 5日 9時 5分"},
        {"200808211530", true, "2008年 8月21日15時30分"},
        {"200812312359", true, "2008年12月31日23時59分"},
        {"200801050905", false, "200801050905"},
        {"2008010509", true, "2008010509"},
        {"BackUpPhBack", true, "BackUpPhBack"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupReading(c.name, c.dateReading), c.reading) << c.name;
}

TEST(BackupNames, LocationsAndTheSiblingForUnnecessaryFiles) {
    EXPECT_EQ(chosenLocation("/media/usb"), "/media/usb/BackUpPh");
    EXPECT_EQ(chosenLocation("/media/usb/"), "/media/usb/BackUpPh");
    EXPECT_EQ(siblingLocation("/home/a/BackUpPh"), "/home/a/BackUpPhBackUpPh");
    EXPECT_EQ(siblingLocation("/home/a/BackUpPh/"), "/home/a/BackUpPhBackUpPh");
    EXPECT_EQ(defaultManualLocation("/home/a"), fs::path("/home/a/BackUpPh"));
    EXPECT_EQ(automaticLocation("/home/a"), fs::path("/home/a/AutoBackUp"));
}

TEST(BackupNames, ListShowsBackupFoldersOldestFirst) {
    TempFolder folder;
    for (const char* name :
         {"200803150910", "200801050905", "12345678", "2008.0105", ".tobira-backup-1-x"})
        fs::create_directories(folder / name);
    writeBytes(folder / "200902010101", "a file, not a backup");
    writeBytes(folder / "memo.txt", "");
    EXPECT_EQ(backupList(folder.path()),
              std::vector<std::string>({"200801050905", "200803150910"}));
    EXPECT_EQ(
        digitEntries(folder.path()),
        std::vector<std::string>({"12345678", "200801050905", "200803150910", "200902010101"}));
    EXPECT_TRUE(holdsUnnecessaryEntries(folder.path()));
    fs::remove(folder / "memo.txt");
    fs::remove_all(folder / "2008.0105");
    // The program's own work folder is no unnecessary file.
    EXPECT_FALSE(holdsUnnecessaryEntries(folder.path()));
    EXPECT_TRUE(backupList(folder / "missing").empty());
}

TEST(BackupNames, RetentionKeepsTheLastThreeEntries) {
    using E = LocationEntry;
    const struct {
        const char* what;
        std::vector<LocationEntry> entries;
        const char* newest;
        std::vector<std::string> victims;
    } cases[] = {
        {"three stay", {{"1", true}, {"2", true}, {"3", true}}, "3", {}},
        {"four: the oldest goes", {{"1", true}, {"2", true}, {"3", true}, {"4", true}}, "4", {"1"}},
        {"five: two go",
         {{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}},
         "5",
         {"1", "2"}},
        {"a file counts but stays",
         {{"1", false}, {"2", true}, {"3", true}, {"4", true}, {"memo.txt", false}},
         "4",
         {"2"}},
        {"never the new backup",
         {{"4", true}, {"a.txt", false}, {"b.txt", false}, {"c.txt", false}},
         "4",
         {}},
        {"never a folder the program did not make",
         {{"!own", true}, {"1", true}, {"2", true}, {"3", true}, {"4", true}},
         "4",
         {"1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(retentionVictims(c.entries, c.newest), c.victims) << c.what;
    (void)sizeof(E);
}

TEST(BackupLocations, MissingDriveUnderARemovableRoot) {
    TempFolder root;
    const fs::path media = root / "media";
    const fs::path disk = media / "user" / "USBDISK";
    MountTable mounts{{"/", root.path()}, {media}};
    // Unplugged: the disk's folder is gone with it.
    EXPECT_TRUE(onMissingDrive(disk / "BackUpPh", mounts));
    // A mount point left behind without its disk.
    fs::create_directories(disk);
    EXPECT_TRUE(onMissingDrive(disk / "BackUpPh", mounts));
    // Plugged in: the folder is there, or will be made on a disk that is.
    mounts.mountPoints.push_back(disk);
    EXPECT_FALSE(onMissingDrive(disk / "BackUpPh", mounts));
    mounts.mountPoints.pop_back();
    fs::create_directories(disk / "BackUpPh");
    EXPECT_FALSE(onMissingDrive(disk / "BackUpPh", mounts));
    // Elsewhere a missing folder is made by the backup; a vanished mount is a missing drive.
    EXPECT_FALSE(onMissingDrive(root / "home/user/BackUpPh", mounts));
    mounts.mountPoints.push_back(root / "net");
    EXPECT_TRUE(onMissingDrive(root / "net/share/BackUpPh", mounts));
}

TEST_F(BackupFixture, BackupIsACheckedCopyOfTheDataRoot) {
    writeBytes(year.paths.dataRoot() / "2008" / "-leftover" / "note.txt", "kept");
    // What the engine and the program leave beside the tables stays behind.
    { YearFolderLock lock(year.paths.dataRoot() / "2008"); }
    writeBytes(year.paths.dataRoot() / "2008" / "SiwakeTable.dat-journal", "stale");
    const BackupResult result = makeBackup(request("200801050905"));
    EXPECT_EQ(result.outcome, BackupOutcome::Made);
    const fs::path copy = location / "200801050905";
    EXPECT_EQ(everything(location), std::vector<std::string>({"200801050905"}));
    EXPECT_EQ(readBytes(copy / "SuitouSet.ini"),
              readBytes(year.paths.dataRoot() / "SuitouSet.ini"));
    EXPECT_EQ(readBytes(copy / "2008" / "-leftover" / "note.txt"), "kept");
    EXPECT_FALSE(fs::exists(copy / "2008" / kYearLockFileName));
    EXPECT_FALSE(fs::exists(copy / "2008" / "SiwakeTable.dat-journal"));
    fs::remove(year.paths.dataRoot() / "2008" / "SiwakeTable.dat-journal");
    for (const char* file : {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile}) {
        EXPECT_TRUE(fs::exists(copy / "2007" / file)) << file;
        EXPECT_NE(readBytes(copy / "2008" / file).substr(0, 15), "SQLite format 3")
            << file << " stays encrypted";
    }
    EXPECT_EQ(entryCount(copy / "2008"), 2);
    // The word list only when the home folder holds one.
    EXPECT_FALSE(fs::exists(copy / "tango.txt"));
    writeBytes(year.home / "tango.txt", "家賃\r\n");
    makeBackup(request("200801050906"));
    EXPECT_EQ(readBytes(location / "200801050906" / "tango.txt"), "家賃\r\n");
}

TEST_F(BackupFixture, FourBackupsLeaveTheThreeNewest) {
    for (const char* stamp : {"200801050901", "200801050902", "200801050903", "200801050904"})
        makeBackup(request(stamp));
    EXPECT_EQ(names(location),
              std::vector<std::string>({"200801050902", "200801050903", "200801050904"}));
    const BackupResult fifth = makeBackup(request("200801050905"));
    EXPECT_EQ(fifth.removed, std::vector<std::string>({"200801050902"}));
    EXPECT_EQ(names(location),
              std::vector<std::string>({"200801050903", "200801050904", "200801050905"}));
}

TEST_F(BackupFixture, SameMinuteAsksBeforeReplacing) {
    makeBackup(request("200801050905"));
    year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
    BackupRequest again = request("200801050905");
    std::string asked;
    again.replaceSameMinute = [&](const std::string& stamp) {
        asked = stamp;
        return false;
    };
    EXPECT_EQ(makeBackup(again).outcome, BackupOutcome::Kept);
    EXPECT_EQ(asked, "200801050905");
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 2);
    again.replaceSameMinute = [](const std::string&) { return true; };
    EXPECT_EQ(makeBackup(again).outcome, BackupOutcome::Made);
    EXPECT_EQ(everything(location), std::vector<std::string>({"200801050905"}));
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 3);
}

TEST_F(BackupFixture, FailedOrCancelledBackupLeavesNothingAndRemovesNothing) {
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeBackup(request(stamp));
    const auto before = contents(location);
    {
        const CopyHookGuard hook(failOnFile(4));
        EXPECT_THROW(makeBackup(request("200801050904")), FileError);
    }
    EXPECT_EQ(contents(location), before);
    BackupRequest cancelled = request("200801050904");
    int calls = 0;
    cancelled.progress = [&](std::uintmax_t, std::uintmax_t) { return ++calls < 3; };
    EXPECT_EQ(makeBackup(cancelled).outcome, BackupOutcome::Cancelled);
    EXPECT_EQ(contents(location), before);
}

TEST_F(BackupFixture, DamagedTableStopsTheBackupBeforeItCounts) {
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeBackup(request(stamp));
    const auto before = contents(location);
    // A table whose middle was overwritten still has its header.
    const fs::path entries = year.paths.dataRoot() / "2007" / kEntryTableFile;
    std::string bytes = readBytes(entries);
    for (size_t i = 1024; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeBytes(entries, bytes);
    try {
        makeBackup(request("200801050904"));
        FAIL() << "a damaged table must not be backed up";
    } catch (const BackupError& error) {
        EXPECT_NE(std::string(error.what()).find(entries.string()), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(contents(location), before);
}

TEST_F(BackupFixture, WriteInProgressIsNotCopied) {
    // Another connection is half-way through a write: the backup copies the data as they were
    // before it, and the write goes on afterwards.
    const fs::path file = year.paths.dataRoot() / "2008" / kEntryTableFile;
    Connection writer;
    writer.run("ATTACH DATABASE ? AS siwake KEY ?",
               {file.string(), rawTableKey(kDefaultTablePassword, *readTableSalt(file))});
    writer.exec("BEGIN IMMEDIATE");
    writer.run("INSERT INTO siwake.SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
               " VALUES (20080401, 2, 3, 100, 0)");
    makeBackup(request("200801050905"));
    writer.exec("COMMIT");
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 2);
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 3);
}

TEST_F(BackupFixture, TableHeldByAnotherProgramIsReportedAsBusy) {
    testing::ChildProcess holder({STORE_LOCK_HELPER, "hold",
                                  (year.paths.dataRoot() / "2007" / kEntryTableFile).string(),
                                  kDefaultTablePassword});
    ASSERT_EQ(holder.readLine(), std::optional<std::string>("locked"));
    try {
        makeBackup(request("200801050905"));
        FAIL() << "a table locked for writing cannot be copied";
    } catch (const BackupError& error) {
        EXPECT_NE(std::string(error.what()).find("使用中"), std::string::npos) << error.what();
    }
    holder.send("");
    EXPECT_TRUE(backupList(location).empty());
    EXPECT_TRUE(everything(location).empty());
}

TEST_F(BackupFixture, LocationInsideTheBooksIsRefused) {
    for (const fs::path& inside : {year.paths.dataRoot() / "BackUpPh", year.paths.dataRoot()}) {
        BackupRequest inner = request("200801050905");
        inner.location = inside;
        try {
            makeBackup(inner);
            FAIL() << inside;
        } catch (const BackupError& error) {
            EXPECT_EQ(std::string(error.what()), backup_words::LocationInsideData);
        }
    }
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "BackUpPh"));
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "200801050905"));
    // A sibling whose name only begins like the data root is outside it.
    BackupRequest beside = request("200801050905");
    beside.location = year.home / "sinkokudatBackUpPh";
    EXPECT_EQ(makeBackup(beside).outcome, BackupOutcome::Made);
}

TEST(Backup, EmptyDataRootIsNoBackup) {
    TempFolder home;
    BackupRequest request;
    request.location = home / "BackUpPh";
    request.dataRoot = home / "sinkokudat";
    request.password = kDefaultTablePassword;
    request.stamp = "200801050905";
    try {
        makeBackup(request);
        FAIL();
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()), backup_words::NoDataToBackUp);
    }
    EXPECT_FALSE(fs::exists(home / "BackUpPh" / "200801050905"));
}

TEST_F(BackupFixture, AutomaticBackupKeepsThreeAndOneAMinute) {
    const fs::path automatic = year.home / "AutoBackUp";
    for (const char* stamp : {"200801050901", "200801050902", "200801050903", "200801050904"})
        EXPECT_EQ(makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp).outcome,
                  BackupOutcome::Made);
    EXPECT_EQ(names(automatic),
              std::vector<std::string>({"200801050902", "200801050903", "200801050904"}));
    // The same minute again: no copy.
    year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
    EXPECT_EQ(makeAutomaticBackup(year.paths, kDefaultTablePassword, "200801050904").outcome,
              BackupOutcome::Kept);
    EXPECT_EQ(entryCount(automatic / "200801050904" / "2008"), 2);
    EXPECT_EQ(names(automatic), std::vector<std::string>({"200801050903", "200801050904"}));
}

TEST_F(BackupFixture, AutomaticBackupCountsAFileWithAnotherName) {
    const fs::path automatic = year.home / "AutoBackUp";
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp);
    writeBytes(automatic / "memo.txt", "mine");
    makeAutomaticBackup(year.paths, kDefaultTablePassword, "200801050904");
    EXPECT_EQ(names(automatic),
              std::vector<std::string>({"200801050903", "200801050904", "memo.txt"}));
    EXPECT_EQ(readBytes(automatic / "memo.txt"), "mine");
}

TEST_F(BackupFixture, FailedAutomaticBackupRemovesNoOldOne) {
    const fs::path automatic = year.home / "AutoBackUp";
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp);
    const CopyHookGuard hook(failOnFile(2));
    EXPECT_THROW(makeAutomaticBackup(year.paths, kDefaultTablePassword, "200801050904"), FileError);
    EXPECT_EQ(everything(automatic),
              std::vector<std::string>({"200801050901", "200801050902", "200801050903"}));
}

class RestoreFixture : public BackupFixture {
  protected:
    RestoreFixture() {
        writeBytes(year.home / "tango.txt", "家賃\r\n");
        makeBackup(request("200801050905"));
        // Later work the restore takes back.
        year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
        fs::remove(year.home / "tango.txt");
    }

    RestoreRequest restoreRequest() {
        RestoreRequest r;
        r.backup = location / "200801050905";
        r.dataRoot = year.paths.dataRoot();
        r.keepIn = year.home / "AutoBackUp";
        r.password = kDefaultTablePassword;
        r.stamp = "200801060800";
        return r;
    }

    void expectUntouched(const std::map<std::string, std::string>& before) {
        EXPECT_EQ(contents(year.paths.dataRoot()), before);
        EXPECT_EQ(everything(year.home.path()),
                  std::vector<std::string>({"BackUpPh", "sinkokudat"}))
            << "no copy left beside the data";
    }
};

TEST_F(RestoreFixture, RestoreBringsTheBackupBackAndKeepsTheDataItReplaced) {
    const auto replaced = contents(year.paths.dataRoot());
    const RestoreResult result = restoreBackup(restoreRequest());
    EXPECT_EQ(result.outcome, RestoreOutcome::Restored);
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 2);
    EXPECT_EQ(readBytes(year.paths.dataRoot() / "SuitouSet.ini"),
              readBytes(location / "200801050905" / "SuitouSet.ini"));
    EXPECT_TRUE(fs::exists(year.paths.dataRoot() / "2007" / kItemTableFile));
    // The word list comes into the data root; the one in the home folder is left as it is.
    EXPECT_EQ(readBytes(year.paths.dataRoot() / "tango.txt"), "家賃\r\n");
    EXPECT_FALSE(fs::exists(year.home / "tango.txt"));
    // The data replaced are one more automatic backup, and restore in turn.
    EXPECT_EQ(result.keptData, year.home / "AutoBackUp" / "200801060800");
    EXPECT_EQ(contents(result.keptData), replaced);
    EXPECT_EQ(entryCount(result.keptData / "2008"), 3);
    EXPECT_EQ(backupList(location), std::vector<std::string>({"200801050905"}));
}

TEST_F(RestoreFixture, DataReplacedGoBesideWhenTheMinuteIsTaken) {
    fs::create_directories(year.home / "AutoBackUp" / "200801060800");
    const RestoreResult result = restoreBackup(restoreRequest());
    EXPECT_EQ(result.keptData, year.home / "sinkokudat_復元前_200801060800");
    EXPECT_EQ(entryCount(result.keptData / "2008"), 3);
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 2);
}

TEST_F(RestoreFixture, FailedCopyLeavesTheCurrentDataByteForByte) {
    const auto before = contents(year.paths.dataRoot());
    for (int failing : {1, 3, 6}) {
        const CopyHookGuard hook(failOnFile(failing));
        EXPECT_THROW(restoreBackup(restoreRequest()), FileError) << failing;
        expectUntouched(before);
    }
}

TEST_F(RestoreFixture, CancelledRestoreLeavesTheCurrentData) {
    const auto before = contents(year.paths.dataRoot());
    RestoreRequest request = restoreRequest();
    int calls = 0;
    request.progress = [&](std::uintmax_t, std::uintmax_t) { return ++calls < 4; };
    EXPECT_EQ(restoreBackup(request).outcome, RestoreOutcome::Cancelled);
    expectUntouched(before);
}

TEST_F(RestoreFixture, BackupThatDoesNotOpenIsNotRestored) {
    const auto before = contents(year.paths.dataRoot());
    const fs::path table = location / "200801050905" / "2007" / kItemTableFile;
    writeBytes(table, readBytes(table).substr(0, 3000));
    try {
        restoreBackup(restoreRequest());
        FAIL() << "a damaged backup must not replace the data";
    } catch (const BackupError& error) {
        EXPECT_NE(std::string(error.what()).find(kItemTableFile), std::string::npos)
            << error.what();
    }
    expectUntouched(before);

    // A backup without the periods file is no set of books.
    fs::remove(location / "200801050905" / "SuitouSet.ini");
    EXPECT_THROW(restoreBackup(restoreRequest()), BackupError);
    expectUntouched(before);
}

} // namespace
} // namespace tobira
