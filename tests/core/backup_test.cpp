/*
 * Tests the backup and restore of a set of books: the naming and listing of backup folders,
 * keeping the three newest, the copy into a location, the restore that swaps the data root and
 * keeps what it replaced, and recovery after a killed backup or restore. TwoYears builds a home
 * folder with a 2007 and a 2008 year, puts entries in the newer year, and fills in requests that
 * point at it. BackupFixture and RestoreFixture give each test a fresh copy of it. The helpers
 * contents, names and everything read folders back, so a test can compare a location or data root
 * before and after a step, hidden work folders included. A copy hook makes the n-th copied file
 * fail, and a helper program holds a table or is killed during a restore, so the failure paths run
 * without a real disk fault.
 */
#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/data_backup.h"
#include "backup/data_restore.h"
#include "backup/work_folder.h"
#include "store/table_key.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "support/child_process.h"
#include "support/other_file_system.h"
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

// Every file under a folder with its size and a digest of its bytes, by relative path.
std::map<std::string, std::string> contents(const fs::path& folder) {
    // Keys are paths relative to the folder, so two folders in different places compare equal when
    // their trees match.
    std::map<std::string, std::string> files;
    // The recursive iterator also lists hidden entries, so a work folder left behind makes two
    // snapshots differ.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // A folder is given a fixed placeholder in place of its bytes. It therefore maps to "8:"
        // and the placeholder's hash, and an empty folder still shows up. An empty file maps to
        // "0:" and the hash of an empty string.
        std::string bytes = entry.is_regular_file() ? readBytes(entry.path()) : "<folder>";
        files[fs::relative(entry.path(), folder).string()] =
            std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    // The std::map sorts by path, so equal trees give equal maps whatever order the iterator used.
    return files;
}

// Names of the location's entries, in the order locationEntries gives them, files and folders
// alike.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    // Each LocationEntry carries a name and a folder flag. Only the name is kept here.
    for (const LocationEntry& entry : locationEntries(folder))
        out.push_back(entry.name);
    return out;
}

// Every entry name directly under a folder, hidden names included, sorted.
std::vector<std::string> everything(const fs::path& folder) {
    std::vector<std::string> out;
    // With an error_code the iterator ends at once on a missing folder, so a location that was
    // never made gives an empty list and does not throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        out.push_back(entry.path().filename().string());
    // The sort makes the result comparable with a literal vector whatever order the file system
    // lists in.
    std::sort(out.begin(), out.end());
    return out;
}

// Entries of a year folder as a separate program would read them.
std::int64_t entryCount(const fs::path& yearFolder) {
    // The year is fixed at 2008 and the shipped chart is passed for any folder. Only the entry
    // table is read, so a backup's 2008 folder or a kept copy can be opened the same way.
    YearDatabase year(yearFolder, kDefaultTablePassword, 2008, shippedChart());
    // Only rows with PASSWORDCHK 0 are counted. The insert in WriteInProgressIsNotCopied sets that
    // column to 0 for that reason.
    return testing::scalar(year.connection(),
                           "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0");
}

// Installs a copy hook for one scope and clears it on the way out, even when the test throws, so
// no later test copies through a failing hook.
struct CopyHookGuard {
    explicit CopyHookGuard(std::function<void(const fs::path&)> hook) {
        setCopyHookForTesting(std::move(hook));
    }
    // An empty function is what setCopyHookForTesting receives to go back to plain copying.
    ~CopyHookGuard() { setCopyHookForTesting({}); }
};

// A copy that fails on the n-th file, as a disk that fills up would.
std::function<void(const fs::path&)> failOnFile(int n) {
    // The counter sits behind a shared_ptr so every copy of the returned function counts the same
    // files.
    auto count = std::make_shared<int>(0);
    // n counts from one. For failOnFile(4), files 1 to 3 pass, the fourth throws, and any later
    // calls pass again.
    return [count, n](const fs::path& file) {
        if (++*count == n)
            throw FileError("ファイルを書き込めません: " + file.string() +
                            " (No space left on device)");
    };
}

// Two years with two entries in the newer one, and a manual backup location in the home.
struct TwoYears {
    // The member year is built before this body runs, so its paths and items can be used here.
    TwoYears() {
        // The earlier year as a year update leaves it.
        YearStore earlier(year.paths, kDefaultTablePassword);
        // Selecting period 1 and opening it gives the earlier year the state a year update leaves
        // it in, before the newer year's entries are added.
        earlier.selectPeriod(1);
        earlier.openSelectedYear();
        // Both entries go to the newer year. entryCount on a 2008 folder gives 2 for this state,
        // and 3 once a test adds one more.
        year.addEntry(20080305, year.item("現金"), year.item("売上"), 500, "売上");
        year.addEntry(20080306, year.item("現金"), year.item("売上"), 700, "売上");
    }

    // A manual backup request into location. The stamp becomes the new backup's folder name, and
    // tests pass it in fixed, so the retention order is known.
    BackupRequest request(const std::string& stamp) {
        BackupRequest r;
        r.location = location;
        r.dataRoot = year.paths.dataRoot();
        // The word list is named in the home folder whether or not it exists.
        // BackupIsACheckedCopyOfTheDataRoot shows that a missing list is simply not copied.
        r.wordList = year.home / "tango.txt";
        r.password = kDefaultTablePassword;
        r.stamp = stamp;
        return r;
    }

    // keepIn is the automatic backup folder, so the data a restore replaces become one more
    // automatic backup named by the stamp.
    RestoreRequest restoreRequest(const fs::path& backup, const std::string& stamp) {
        RestoreRequest r;
        r.backup = backup;
        r.dataRoot = year.paths.dataRoot();
        r.wordList = year.home / "tango.txt";
        r.keepIn = year.home / "AutoBackUp";
        r.password = kDefaultTablePassword;
        r.stamp = stamp;
        return r;
    }

    // Declared before location, whose initializer reads year.home. Moving it below would read an
    // unbuilt member.
    YearFixture year{2007, 2008};
    fs::path location = year.home / "BackUpPh";
};

// Each test gets its own TwoYears, so backups made in one test never reach another.
class BackupFixture : public ::testing::Test, public TwoYears {};

TEST(BackupNames, StampsAndReadings) {
    // The zero-initialized tm leaves seconds at zero. tm_year counts from 1900 and tm_mon from
    // zero, so 2008 and January are written as 108 and 0.
    std::tm time{};
    time.tm_year = 2008 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 5;
    // The stamp is year, month, day, hour and minute as 4+2+2+2+2 digits, zero-padded: 9:05 on 5
    // January gives "0905" at its end.
    EXPECT_EQ(backupStamp(time), "200801050905");
    // In a date reading, one-digit month, day, hour and minute are padded with a space, as the
    // first case shows. A name that is not 12 digits, or a call with dateReading false, comes back
    // unchanged.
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
    // The name is streamed into the failure message so a failing case can be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(backupReading(c.name, c.dateReading), c.reading) << c.name;
}

TEST(BackupNames, LocationsAndTheSiblingForUnnecessaryFiles) {
    // A trailing slash makes no difference: in both calls the backup folder is appended once.
    EXPECT_EQ(chosenLocation("/media/usb"), "/media/usb/BackUpPh");
    EXPECT_EQ(chosenLocation("/media/usb/"), "/media/usb/BackUpPh");
    // The sibling appends to the location's own name rather than adding a child folder, so it lies
    // beside the location.
    EXPECT_EQ(siblingLocation("/home/a/BackUpPh"), "/home/a/BackUpPhBackUpPh");
    EXPECT_EQ(siblingLocation("/home/a/BackUpPh/"), "/home/a/BackUpPhBackUpPh");
    EXPECT_EQ(defaultManualLocation("/home/a"), fs::path("/home/a/BackUpPh"));
    EXPECT_EQ(automaticLocation("/home/a"), fs::path("/home/a/AutoBackUp"));
}

TEST(BackupNames, ListShowsBackupFoldersOldestFirst) {
    // The 12-digit folders are backups. The 8-digit folder, the dotted name, the hidden work
    // folder and the 12-digit file are not.
    TempFolder folder;
    for (const char* name :
         {"200803150910", "200801050905", "12345678", "2008.0105", ".tobira-backup-1-x"})
        fs::create_directories(folder / name);
    // A file with a backup's name must not appear in backupList, which only takes folders.
    writeBytes(folder / "200902010101", "a file, not a backup");
    writeBytes(folder / "memo.txt", "");
    // backupList sorts by name, and because stamps are fixed-width digits, name order is time
    // order.
    EXPECT_EQ(backupList(folder.path()),
              std::vector<std::string>({"200801050905", "200803150910"}));
    // digitEntries takes files and folders alike and keeps every all-digit name, whatever its
    // length, so the 8-digit folder and the 12-digit file are in it.
    EXPECT_EQ(
        digitEntries(folder.path()),
        std::vector<std::string>({"12345678", "200801050905", "200803150910", "200902010101"}));
    // Here memo.txt and the dotted folder are what counts as unnecessary. All-digit names and the
    // hidden work folder do not.
    EXPECT_TRUE(holdsUnnecessaryEntries(folder.path()));
    fs::remove(folder / "memo.txt");
    fs::remove_all(folder / "2008.0105");
    // The program's own work folder is no unnecessary file.
    EXPECT_FALSE(holdsUnnecessaryEntries(folder.path()));
    // A location that does not exist lists as empty and does not throw.
    EXPECT_TRUE(backupList(folder / "missing").empty());
}

TEST(BackupNames, RetentionKeepsTheThreeNewestBackups) {
    // Five stamps one minute apart, so b1 is the oldest and b5 the newest.
    const std::string b1 = "200801050901", b2 = "200801050902", b3 = "200801050903",
                      b4 = "200801050904", b5 = "200801050905";
    // Each case gives the entries of a location, the name of the backup just made, and the names
    // expected to go, oldest first.
    const struct {
        const char* what;
        std::vector<LocationEntry> entries;
        std::string newest;
        std::vector<std::string> victims;
    } cases[] = {
        {"three stay", {{b1, true}, {b2, true}, {b3, true}}, b3, {}},
        {"four: the oldest goes", {{b1, true}, {b2, true}, {b3, true}, {b4, true}}, b4, {b1}},
        {"five: two go",
         {{b1, true}, {b2, true}, {b3, true}, {b4, true}, {b5, true}},
         b5,
         {b1, b2}},
        {"a file neither counts nor goes",
         {{b1, false}, {b2, true}, {b3, true}, {b4, true}, {"memo.txt", false}},
         b4,
         {}},
        {"files of other names do not count",
         {{b2, true}, {b3, true}, {b4, true}, {"a.txt", false}, {"b.txt", false}},
         b4,
         {}},
        {"never a folder the program did not make",
         {{"!own", true},
          {"2008", true},
          {"12345678", true},
          {b1, true},
          {b2, true},
          {b3, true},
          {b4, true}},
         b4,
         {b1}},
        {"never the new backup, even when its name is the oldest",
         {{b1, true}, {b2, true}, {b3, true}, {b4, true}},
         b1,
         {}},
    };
    // Traced for five backups with b5 new: three may stay, so the two oldest, b1 and b2, are the
    // victims. Only folders with 12-digit names count, so "!own", "2008" and "12345678" never
    // count and never go. In the last case the new backup b1 is the oldest name of four, and
    // nothing is removed.
    for (const auto& c : cases)
        EXPECT_EQ(retentionVictims(c.entries, c.newest), c.victims) << c.what;
    // A backup name is exactly 12 digits. Eleven or thirteen digits, a letter in place of a digit,
    // or any other name fails.
    EXPECT_TRUE(isBackupName(b1));
    for (const char* name : {"2008", "20080105090", "2008010509011", "2008010509O1", "a.txt"})
        EXPECT_FALSE(isBackupName(name)) << name;
}

TEST(BackupLocations, MissingDriveUnderARemovableRoot) {
    TempFolder root;
    // The media folder is the place under which a disk's mount point appears. USBDISK stands for
    // the disk itself.
    const fs::path media = root / "media";
    const fs::path disk = media / "user" / "USBDISK";
    // The table starts with the root and the media folder. The disk becomes mounted only when its
    // path is pushed onto mountPoints.
    MountTable mounts{{"/", root.path()}, {media}};
    // Unplugged: the disk's folder is gone with it.
    EXPECT_TRUE(onMissingDrive(disk / "BackUpPh", mounts));
    // A mount point left behind without its disk.
    fs::create_directories(disk);
    // The folder exists now, but it is not a mount point, so it is taken for a mount point left
    // behind by an unplugged disk.
    EXPECT_TRUE(onMissingDrive(disk / "BackUpPh", mounts));
    // Plugged in: the folder is there, or will be made on a disk that is.
    mounts.mountPoints.push_back(disk);
    EXPECT_FALSE(onMissingDrive(disk / "BackUpPh", mounts));
    // Taking the disk out of the table while its BackUpPh folder exists shows that an existing
    // location is never a missing drive.
    mounts.mountPoints.pop_back();
    fs::create_directories(disk / "BackUpPh");
    EXPECT_FALSE(onMissingDrive(disk / "BackUpPh", mounts));
    // Elsewhere a missing folder is made by the backup; a vanished mount is a missing drive.
    EXPECT_FALSE(onMissingDrive(root / "home/user/BackUpPh", mounts));
    mounts.mountPoints.push_back(root / "net");
    // A listed mount point whose folder is absent makes any path below it a missing drive, even
    // outside the removable root.
    EXPECT_TRUE(onMissingDrive(root / "net/share/BackUpPh", mounts));
}

TEST_F(BackupFixture, BackupIsACheckedCopyOfTheDataRoot) {
    // A folder whose name starts with a dash is still user data and must reach the copy.
    writeBytes(year.paths.dataRoot() / "2008" / "-leftover" / "note.txt", "kept");
    // What the engine and the program leave beside the tables stays behind.
    { YearFolderLock lock(year.paths.dataRoot() / "2008"); }
    // A stray journal is left beside the table to show that engine side files are not copied.
    writeBytes(year.paths.dataRoot() / "2008" / "SiwakeTable.dat-journal", "stale");
    // The stamp names the backup folder, so the copy is found under location/200801050905.
    const BackupResult result = makeBackup(request("200801050905"));
    EXPECT_EQ(result.outcome, BackupOutcome::Made);
    const fs::path copy = location / "200801050905";
    // everything lists hidden names, so this also shows that no work folder is left in the
    // location.
    EXPECT_EQ(everything(location), std::vector<std::string>({"200801050905"}));
    EXPECT_EQ(readBytes(copy / "SuitouSet.ini"),
              readBytes(year.paths.dataRoot() / "SuitouSet.ini"));
    EXPECT_EQ(readBytes(copy / "2008" / "-leftover" / "note.txt"), "kept");
    EXPECT_FALSE(fs::exists(copy / "2008" / kYearLockFileName));
    EXPECT_FALSE(fs::exists(copy / "2008" / "SiwakeTable.dat-journal"));
    // The journal is removed before the tables are opened again, so the engine does not take the
    // stale bytes for a journal to play back.
    fs::remove(year.paths.dataRoot() / "2008" / "SiwakeTable.dat-journal");
    for (const char* file : {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile}) {
        EXPECT_TRUE(fs::exists(copy / "2007" / file)) << file;
        // A plain SQLite file starts with the 15 bytes "SQLite format 3". The copy must not,
        // because the tables are copied still enciphered.
        EXPECT_NE(readBytes(copy / "2008" / file).substr(0, 15), "SQLite format 3")
            << file << " stays encrypted";
    }
    // The enciphered copy still opens with the password and holds the newer year's two entries.
    EXPECT_EQ(entryCount(copy / "2008"), 2);
    // The word list only when the home folder holds one.
    EXPECT_FALSE(fs::exists(copy / "tango.txt"));
    // CRLF line ends are written as they are, to show the word list is copied byte for byte.
    writeBytes(year.home / "tango.txt", "家賃\r\n");
    // A second backup a minute later, so it gets its own folder and does not take the same-minute
    // path.
    makeBackup(request("200801050906"));
    EXPECT_EQ(readBytes(location / "200801050906" / "tango.txt"), "家賃\r\n");
}

TEST_F(BackupFixture, FourBackupsLeaveTheThreeNewest) {
    // Four backups, one a minute, with retention after each: after the fourth, the oldest is gone.
    for (const char* stamp : {"200801050901", "200801050902", "200801050903", "200801050904"})
        makeBackup(request(stamp));
    EXPECT_EQ(names(location),
              std::vector<std::string>({"200801050902", "200801050903", "200801050904"}));
    // The result names the backups removed, and here that is exactly the oldest of the three left
    // before.
    const BackupResult fifth = makeBackup(request("200801050905"));
    EXPECT_EQ(fifth.removed, std::vector<std::string>({"200801050902"}));
    EXPECT_EQ(names(location),
              std::vector<std::string>({"200801050903", "200801050904", "200801050905"}));
}

TEST_F(BackupFixture, SameMinuteAsksBeforeReplacing) {
    // A third entry is added after the first backup, so which backup survives can be read from its
    // entry count: 2 or 3.
    makeBackup(request("200801050905"));
    year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
    BackupRequest again = request("200801050905");
    std::string asked;
    // The callback receives the stamp whose folder already exists. Returning false keeps the old
    // backup.
    again.replaceSameMinute = [&](const std::string& stamp) {
        asked = stamp;
        return false;
    };
    EXPECT_EQ(makeBackup(again).outcome, BackupOutcome::Kept);
    EXPECT_EQ(asked, "200801050905");
    // Still two entries: the kept backup was not touched.
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 2);
    again.replaceSameMinute = [](const std::string&) { return true; };
    // Returning true replaces the old folder, which now holds three entries, and no second folder
    // or work folder is left.
    EXPECT_EQ(makeBackup(again).outcome, BackupOutcome::Made);
    EXPECT_EQ(everything(location), std::vector<std::string>({"200801050905"}));
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 3);
}

TEST_F(BackupFixture, FailedOrCancelledBackupLeavesNothingAndRemovesNothing) {
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeBackup(request(stamp));
    // This snapshot covers the three backups and any hidden work folder, so leftovers from the
    // failed attempts would show.
    const auto before = contents(location);
    {
        // The guard is scoped so the failing hook is gone before the cancel half of the test runs.
        const CopyHookGuard hook(failOnFile(4));
        EXPECT_THROW(makeBackup(request("200801050904")), FileError);
    }
    // The fourth file fails part way through the copy, yet nothing is added and none of the three
    // old backups is removed, though a fourth backup would have pushed one out.
    EXPECT_EQ(contents(location), before);
    BackupRequest cancelled = request("200801050904");
    int calls = 0;
    // The callback returns true on calls 1 and 2 and false on call 3, which cancels the copy part
    // way through.
    cancelled.progress = [&](std::uintmax_t, std::uintmax_t) { return ++calls < 3; };
    EXPECT_EQ(makeBackup(cancelled).outcome, BackupOutcome::Cancelled);
    EXPECT_EQ(contents(location), before);
}

TEST_F(BackupFixture, DamagedTableStopsTheBackupBeforeItCounts) {
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeBackup(request(stamp));
    // The snapshot is taken before the damage, so any copy made of the damaged table would show as
    // a difference.
    const auto before = contents(location);
    // A table whose middle was overwritten still has its header.
    const fs::path entries = year.paths.dataRoot() / "2007" / kEntryTableFile;
    std::string bytes = readBytes(entries);
    // The first 1024 bytes stay as they were, so the file still looks like a table at its start
    // while the rest is overwritten with i*7 cut to a byte.
    for (size_t i = 1024; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeBytes(entries, bytes);
    // The older year's table is the damaged one, which shows every year is checked, not only the
    // open one.
    try {
        makeBackup(request("200801050904"));
        FAIL() << "a damaged table must not be backed up";
    } catch (const BackupError& error) {
        // The error names the damaged table's path, so the user can tell which file is at fault.
        EXPECT_NE(std::string(error.what()).find(entries.string()), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(contents(location), before);
}

// The tables go into a backup as they are, enciphered; each page's seal is checked on the way, so
// a page damaged anywhere, not only where the engine reads first, stops the backup.
TEST_F(BackupFixture, TablesAreCopiedAsTheyAreAndADamagedPageAnywhereStopsTheBackup) {
    makeBackup(request("200801050901"));
    // The copy matches the source byte for byte, so no decrypting and re-enciphering happens on
    // the way.
    for (const char* file : {kClassTableFile, kItemTableFile, kEntryTableFile, kRecordTableFile})
        EXPECT_EQ(readBytes(location / "200801050901" / "2008" / file),
                  readBytes(year.paths.dataRoot() / "2008" / file))
            << file;
    const auto before = contents(location);
    const fs::path entries = year.paths.dataRoot() / "2008" / kEntryTableFile;
    const std::string good = readBytes(entries);
    // The test takes the page size to be 1024 bytes. With a 1024-byte page, a 5120-byte file has
    // five pages and each flip lands 300 bytes into a page.
    const size_t pages = good.size() / 1024;
    // At least four pages, so the middle page is not the first page.
    ASSERT_GE(pages, 4u);
    // Pages are counted from one. pages/2 may equal 2 for a small table, and then that page is
    // simply checked twice.
    for (const size_t page : {size_t{1}, size_t{2}, pages / 2, pages}) {
        std::string bytes = good;
        // One bit is flipped at a time, so only one page's seal fails.
        bytes[(page - 1) * 1024 + 300] ^= 0x01;
        writeBytes(entries, bytes);
        try {
            makeBackup(request("200801050902"));
            // ADD_FAILURE rather than FAIL, so the loop goes on to check the other pages.
            ADD_FAILURE() << "page " << page << " of " << pages << " was damaged";
        } catch (const BackupError& error) {
            EXPECT_NE(std::string(error.what()).find(entries.string()), std::string::npos)
                << error.what();
        }
        // Each refused attempt leaves the location exactly as it was.
        EXPECT_EQ(contents(location), before) << "page " << page;
    }
    // With the good bytes back, the same stamp succeeds, which shows the failed attempts left no
    // folder under that name.
    writeBytes(entries, good);
    EXPECT_EQ(makeBackup(request("200801050902")).outcome, BackupOutcome::Made);
}

TEST_F(BackupFixture, WriteInProgressIsNotCopied) {
    // Another connection is half-way through a write: the backup copies the data as they were
    // before it, and the write goes on afterwards.
    const fs::path file = year.paths.dataRoot() / "2008" / kEntryTableFile;
    Connection writer;
    // The writer attaches the entry table itself, keyed by the password and the salt read from
    // that file, as another program would.
    writer.run("ATTACH DATABASE ? AS siwake KEY ?",
               {file.string(), rawTableKey(kDefaultTablePassword, *readTableSalt(file))});
    // BEGIN IMMEDIATE takes the write lock at once, so the insert below stays uncommitted while
    // the backup runs.
    writer.exec("BEGIN IMMEDIATE");
    writer.run("INSERT INTO siwake.SiwakeTable (Hizuke, karikata, kasikata, Kingaku, PASSWORDCHK)"
               " VALUES (20080401, 2, 3, 100, 0)");
    makeBackup(request("200801050905"));
    writer.exec("COMMIT");
    // The backup holds the committed two entries, and the data root has three once the writer
    // commits, so the write was neither lost nor copied half-done.
    EXPECT_EQ(entryCount(location / "200801050905" / "2008"), 2);
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 3);
}

TEST_F(BackupFixture, TableHeldByAnotherProgramIsReportedAsBusy) {
    // The helper program opens the older year's entry table and prints "locked" once it holds it.
    // The test waits for that line before backing up.
    testing::ChildProcess holder({STORE_LOCK_HELPER, "hold",
                                  (year.paths.dataRoot() / "2007" / kEntryTableFile).string(),
                                  kDefaultTablePassword});
    ASSERT_EQ(holder.readLine(), std::optional<std::string>("locked"));
    try {
        makeBackup(request("200801050905"));
        FAIL() << "a table locked for writing cannot be copied";
    } catch (const BackupError& error) {
        // The error text must carry the word for a table in use, which is the busy message the
        // user sees.
        EXPECT_NE(std::string(error.what()).find("使用中"), std::string::npos) << error.what();
    }
    // An empty line is sent to the helper before the location is checked.
    holder.send("");
    // Neither a backup folder nor a work folder may be left behind.
    EXPECT_TRUE(backupList(location).empty());
    EXPECT_TRUE(everything(location).empty());
}

TEST_F(BackupFixture, LocationInsideTheBooksIsRefused) {
    // Both a folder inside the data root and the data root itself are refused.
    for (const fs::path& inside : {year.paths.dataRoot() / "BackUpPh", year.paths.dataRoot()}) {
        BackupRequest inner = request("200801050905");
        inner.location = inside;
        try {
            makeBackup(inner);
            FAIL() << inside;
        } catch (const BackupError& error) {
            // The refusal carries exactly the fixed LocationInsideData text.
            EXPECT_EQ(std::string(error.what()), backup_words::LocationInsideData);
        }
    }
    // The refusal comes before anything is created inside the data root.
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "BackUpPh"));
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "200801050905"));
    // A sibling whose name only begins like the data root is outside it.
    BackupRequest beside = request("200801050905");
    // The sibling's name starts with the data root's name, so a plain string prefix test would
    // wrongly refuse it. Path parts must be compared instead.
    beside.location = year.home / "sinkokudatBackUpPh";
    EXPECT_EQ(makeBackup(beside).outcome, BackupOutcome::Made);
}

TEST(Backup, EmptyDataRootIsNoBackup) {
    // The data root and word list are never made, so the backup has nothing to copy.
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
        // An empty or missing data root is an error with the fixed NoDataToBackUp text, not a
        // backup of nothing.
        EXPECT_EQ(std::string(error.what()), backup_words::NoDataToBackUp);
    }
    EXPECT_FALSE(fs::exists(home / "BackUpPh" / "200801050905"));
}

TEST_F(BackupFixture, AutomaticBackupKeepsThreeAndOneAMinute) {
    // makeAutomaticBackup derives this folder from the program paths. No location is passed.
    const fs::path automatic = year.home / "AutoBackUp";
    for (const char* stamp : {"200801050901", "200801050902", "200801050903", "200801050904"})
        EXPECT_EQ(makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp).outcome,
                  BackupOutcome::Made);
    EXPECT_EQ(names(automatic),
              std::vector<std::string>({"200801050902", "200801050903", "200801050904"}));
    // The same minute again: no copy, and no backup removed, since none was made.
    year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
    // The automatic backup does not ask about the same minute: it keeps the old copy, so the old
    // copy still has two entries though the books now have three.
    const BackupResult again =
        makeAutomaticBackup(year.paths, kDefaultTablePassword, "200801050904");
    EXPECT_EQ(again.outcome, BackupOutcome::Kept);
    EXPECT_TRUE(again.removed.empty());
    EXPECT_EQ(entryCount(automatic / "200801050904" / "2008"), 2);
    EXPECT_EQ(names(automatic),
              std::vector<std::string>({"200801050902", "200801050903", "200801050904"}));
}

// Files and folders of the user's in a backup location are neither counted nor removed: the
// three newest backups stay whatever else lies there, for the automatic and the manual backup.
TEST(Retention, ForeignEntriesNeitherCountNorGo) {
    // Each case lists files and folders of the user's, placed in the location before five backups.
    const struct {
        const char* what;
        std::vector<const char*> files;
        std::vector<const char*> folders;
    } cases[] = {
        {"nothing else", {}, {}},
        {"a memo", {"メモ.txt"}, {}},
        {"three files", {"メモ.txt", "a.txt", "b.txt"}, {}},
        {"a file named like a backup", {"200801050800"}, {}},
        {"folders of the user's", {}, {"古い帳簿", "2008", "12345678"}},
        {"both", {"メモ.txt", "0"}, {"写真"}},
    };
    // Each case runs once for the automatic location and once for the manual one.
    for (const bool automatic : {true, false}) {
        for (const auto& c : cases) {
            const std::string what = std::string(automatic ? "automatic, " : "manual, ") + c.what;
            // Fresh books for each run, so the five stamps can be reused without a same-minute
            // clash.
            TwoYears books;
            const fs::path location = automatic ? books.year.home / "AutoBackUp" : books.location;
            std::map<std::string, std::string> foreign;
            for (const char* file : c.files) {
                // The file's own name goes into its bytes, so a swapped or overwritten file is
                // detected.
                writeBytes(location / file, std::string("mine: ") + file);
                foreign[file] = std::string("mine: ") + file;
            }
            for (const char* folder : c.folders) {
                // writeBytes here also creates the user's folder, so the folder holds one file to
                // check.
                writeBytes(location / folder / "中身.txt", "kept");
                foreign[std::string(folder) + "/中身.txt"] = "kept";
            }
            // Five backups one minute apart, so retention must remove exactly the two oldest.
            for (const char* stamp :
                 {"200801050901", "200801050902", "200801050903", "200801050904", "200801050905"}) {
                const BackupResult result =
                    automatic ? makeAutomaticBackup(books.year.paths, kDefaultTablePassword, stamp)
                              : makeBackup(books.request(stamp));
                EXPECT_EQ(result.outcome, BackupOutcome::Made) << what << " " << stamp;
            }
            std::vector<std::string> backups;
            // Backups are counted as folders with backup names, so the user's file named like a
            // backup is not among them.
            for (const LocationEntry& entry : locationEntries(location))
                if (entry.folder && isBackupName(entry.name)) backups.push_back(entry.name);
            EXPECT_EQ(backups,
                      std::vector<std::string>({"200801050903", "200801050904", "200801050905"}))
                << what;
            // Every foreign file still holds the bytes written before the five backups.
            for (const auto& [name, bytes] : foreign)
                EXPECT_EQ(readBytes(location / name), bytes) << what << ": " << name;
        }
    }
}

TEST_F(BackupFixture, FailedAutomaticBackupRemovesNoOldOne) {
    const fs::path automatic = year.home / "AutoBackUp";
    for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
        makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp);
    // The second copied file fails, so the attempt dies after it has started copying.
    const CopyHookGuard hook(failOnFile(2));
    EXPECT_THROW(makeAutomaticBackup(year.paths, kDefaultTablePassword, "200801050904"), FileError);
    // Still the three earlier backups and nothing else: retention did not run for the failed
    // backup, and the attempt left no work folder.
    EXPECT_EQ(everything(automatic),
              std::vector<std::string>({"200801050901", "200801050902", "200801050903"}));
}

class RestoreFixture : public BackupFixture {
  protected:
    // The fixture backs up two entries and a word list, then adds a third entry and removes the
    // list. Each restore can therefore be told from the current data by its entry count and by the
    // list returning.
    RestoreFixture() {
        writeBytes(year.home / "tango.txt", "家賃\r\n");
        makeBackup(request("200801050905"));
        // Later work the restore takes back.
        year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
        fs::remove(year.home / "tango.txt");
    }

    RestoreRequest restoreRequest() {
        // The restore's stamp is a day later than the backup's, so the kept data never take the
        // backup's name.
        return TwoYears::restoreRequest(location / "200801050905", "200801060800");
    }

    // A restore that did not happen leaves the data root unchanged and adds nothing to the home
    // folder: no AutoBackUp, no word list and no hidden work folder.
    void expectUntouched(const std::map<std::string, std::string>& before) {
        EXPECT_EQ(contents(year.paths.dataRoot()), before);
        EXPECT_EQ(everything(year.home.path()),
                  std::vector<std::string>({"BackUpPh", "sinkokudat"}))
            << "no copy left beside the data";
    }
};

TEST_F(RestoreFixture, RestoreBringsTheBackupBackAndKeepsTheDataItReplaced) {
    // A snapshot of the data as they are before the restore, which the kept copy must match.
    const auto replaced = contents(year.paths.dataRoot());
    const RestoreResult result = restoreBackup(restoreRequest());
    EXPECT_EQ(result.outcome, RestoreOutcome::Restored);
    // An empty unfinished text means the restore finished every step.
    EXPECT_EQ(result.unfinished, "");
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 2);
    EXPECT_EQ(readBytes(year.paths.dataRoot() / "SuitouSet.ini"),
              readBytes(location / "200801050905" / "SuitouSet.ini"));
    EXPECT_TRUE(fs::exists(year.paths.dataRoot() / "2007" / kItemTableFile));
    // The word list goes back to the home folder, where the backup took it from.
    EXPECT_FALSE(fs::exists(year.paths.dataRoot() / "tango.txt"));
    EXPECT_EQ(readBytes(year.home / "tango.txt"), "家賃\r\n");
    // The data replaced are one more automatic backup, and restore in turn.
    EXPECT_EQ(result.keptData, year.home / "AutoBackUp" / "200801060800");
    EXPECT_EQ(contents(result.keptData), replaced);
    // The kept copy opens and holds the three entries the restore replaced.
    EXPECT_EQ(entryCount(result.keptData / "2008"), 3);
    // Restoring reads the backup and does not consume it.
    EXPECT_EQ(backupList(location), std::vector<std::string>({"200801050905"}));
    // The home folder holds only named entries: the kept automatic backup, the location, the data
    // root and the word list.
    EXPECT_EQ(everything(year.home.path()),
              std::vector<std::string>({"AutoBackUp", "BackUpPh", "sinkokudat", "tango.txt"}))
        << "no work folder left";
}

TEST_F(RestoreFixture, DataReplacedGoBesideWhenTheMinuteIsTaken) {
    // A folder under the restore's stamp already exists in AutoBackUp, so the replaced data cannot
    // go there.
    fs::create_directories(year.home / "AutoBackUp" / "200801060800");
    const RestoreResult result = restoreBackup(restoreRequest());
    // They go beside the data root instead, under its name followed by a fixed word and the stamp.
    EXPECT_EQ(result.keptData, year.home / "sinkokudat_復元前_200801060800");
    EXPECT_EQ(entryCount(result.keptData / "2008"), 3);
    EXPECT_EQ(entryCount(year.paths.dataRoot() / "2008"), 2);
}

TEST_F(RestoreFixture, FailedCopyLeavesTheCurrentDataByteForByte) {
    const auto before = contents(year.paths.dataRoot());
    // Failing on the first, third and sixth file covers a copy that failed at its start and one
    // that failed part way through.
    for (int failing : {1, 3, 6}) {
        // The guard is built anew on each pass, so each count starts from zero.
        const CopyHookGuard hook(failOnFile(failing));
        EXPECT_THROW(restoreBackup(restoreRequest()), FileError) << failing;
        expectUntouched(before);
    }
}

TEST_F(RestoreFixture, CancelledRestoreLeavesTheCurrentData) {
    const auto before = contents(year.paths.dataRoot());
    RestoreRequest request = restoreRequest();
    int calls = 0;
    // Calls 1 to 3 return true and the fourth returns false, which cancels the restore.
    request.progress = [&](std::uintmax_t, std::uintmax_t) { return ++calls < 4; };
    EXPECT_EQ(restoreBackup(request).outcome, RestoreOutcome::Cancelled);
    expectUntouched(before);
}

TEST_F(RestoreFixture, BackupThatDoesNotOpenIsNotRestored) {
    const auto before = contents(year.paths.dataRoot());
    const fs::path table = location / "200801050905" / "2007" / kItemTableFile;
    // Cutting the table to 3000 bytes makes it fail to open, while the file is still there.
    writeBytes(table, readBytes(table).substr(0, 3000));
    try {
        restoreBackup(restoreRequest());
        FAIL() << "a damaged backup must not replace the data";
    } catch (const BackupError& error) {
        // The error names the damaged table file.
        EXPECT_NE(std::string(error.what()).find(kItemTableFile), std::string::npos)
            << error.what();
    }
    expectUntouched(before);

    // A backup without the periods file is no set of books.
    fs::remove(location / "200801050905" / "SuitouSet.ini");
    EXPECT_THROW(restoreBackup(restoreRequest()), BackupError);
    expectUntouched(before);
}

// Every file of a folder with its bytes, without the word list at its top.
std::map<std::string, std::string> books(const fs::path& folder) {
    // The key compared is exactly "tango.txt", so only a word list at the top of the folder is
    // dropped.
    auto files = contents(folder);
    files.erase("tango.txt");
    return files;
}

// nullopt for a missing list, so a missing list and an empty one do not compare equal.
std::optional<std::string> wordListOf(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    return readBytes(file);
}

// A null text means the list must be absent, so the file is removed.
void setWordList(const fs::path& file, const char* words) {
    if (words == nullptr)
        fs::remove(file);
    else
        writeBytes(file, words);
}

// Turns a nullable C string from a test table into the optional that wordListOf returns.
std::optional<std::string> maybe(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// A restore gives back exactly what the backup took, each file where it came from (the word
// list to the home folder), keeps what it replaced as a backup of the same kind, and every
// backup after it works: the automatic one at the program's end, in the restore's minute or
// later, and a manual one; and so does a data root where a restore of an earlier version left
// the word list.
TEST(RestoreCycle, BackupsAfterARestoreWorkAndTheWordListGoesHome) {
    // The restore's minute. The exitAt values are either this or the following minute.
    const std::string restoredAt = "200801051000";
    const struct {
        const char* what;
        const char* listAtBackup;  // the home's word list when the backup was made
        const char* listAtRestore; // and when it is restored
        bool leftInDataRoot;       // a word list an earlier version's restore left in the data root
        // Same minute as restoredAt means the end-of-program automatic backup finds its folder
        // taken.
        std::string exitAt;        // when the program ends after the restore
    } cases[] = {
        {"list backed up, none since, end in the same minute", "家賃\r\n", nullptr, false,
         restoredAt},
        {"list backed up, another since, end a minute later", "家賃\r\n", "電気代\r\n", false,
         "200801051001"},
        {"no list backed up, one since, end in the same minute", nullptr, "電気代\r\n", false,
         restoredAt},
        {"no list at all, end a minute later", nullptr, nullptr, false, "200801051001"},
        {"left in the data root, lists both times, same minute", "家賃\r\n", "電気代\r\n", true,
         restoredAt},
        {"left in the data root, no list, a minute later", nullptr, nullptr, true, "200801051001"},
        {"left in the data root, list backed up only, a minute later", "家賃\r\n", nullptr, true,
         "200801051001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh books for each case, so all the stamps can be reused.
        TwoYears books_;
        YearFixture& year = books_.year;
        const fs::path root = year.paths.dataRoot();
        const fs::path home = year.home.path();
        const fs::path automatic = home / "AutoBackUp";
        const fs::path wordList = home / "tango.txt";
        setWordList(wordList, c.listAtBackup);
        // This list in the data root is never the backup's list: the check below expects only the
        // home's list in the backup.
        if (c.leftInDataRoot) writeBytes(root / "tango.txt", "古い単語\r\n");
        // Three automatic backups before the restore, so retention has something to remove when
        // the program ends a minute later.
        for (const char* stamp : {"200801050901", "200801050902", "200801050903"})
            ASSERT_EQ(makeAutomaticBackup(year.paths, kDefaultTablePassword, stamp).outcome,
                      BackupOutcome::Made);
        ASSERT_EQ(makeBackup(books_.request("200801050905")).outcome, BackupOutcome::Made);
        const fs::path backup = books_.location / "200801050905";
        EXPECT_EQ(wordListOf(backup / "tango.txt"), maybe(c.listAtBackup));

        year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
        setWordList(wordList, c.listAtRestore);
        // The books the restore will replace, without any list left in the data root.
        auto replaced = books(root);

        const RestoreResult restored = restoreBackup(books_.restoreRequest(backup, restoredAt));
        EXPECT_EQ(restored.outcome, RestoreOutcome::Restored);
        // The data root becomes the backup's books. Any word list left there by an earlier restore
        // is gone.
        EXPECT_EQ(contents(root), books(backup)) << "the books, and no word list among them";
        // The backup's list returns when it had one. Otherwise the home's list at restore time is
        // left as it was.
        EXPECT_EQ(wordListOf(wordList),
                  c.listAtBackup ? maybe(c.listAtBackup) : maybe(c.listAtRestore));
        // The replaced books and the home's word list of that moment are a backup in turn.
        const fs::path kept = automatic / restoredAt;
        EXPECT_EQ(restored.keptData, kept);
        EXPECT_EQ(books(kept), replaced);
        // The kept copy holds the home's word list as it was at the restore.
        EXPECT_EQ(wordListOf(kept / "tango.txt"), maybe(c.listAtRestore));

        // The program ends.
        const BackupResult atExit =
            makeAutomaticBackup(year.paths, kDefaultTablePassword, c.exitAt);
        // The folder for this minute already exists, so the automatic backup keeps it and removes
        // nothing. Four automatic backups then stand: the three earlier ones and the kept data.
        if (c.exitAt == restoredAt) {
            EXPECT_EQ(atExit.outcome, BackupOutcome::Kept);
            EXPECT_TRUE(atExit.removed.empty()) << "no backup made, none removed";
            EXPECT_EQ(backupList(automatic),
                      std::vector<std::string>(
                          {"200801050901", "200801050902", "200801050903", restoredAt}));
        } else {
            // A new backup makes five, so retention removes 0901 and 0902 and leaves 0903, the
            // kept data and the new one.
            EXPECT_EQ(atExit.outcome, BackupOutcome::Made);
            EXPECT_EQ(backupList(automatic),
                      std::vector<std::string>({"200801050903", restoredAt, c.exitAt}));
            // A snapshot, enciphered anew: the same files, the restored entries.
            auto bookNames = [](const fs::path& folder) {
                std::vector<std::string> out = names(folder);
                out.erase(std::remove(out.begin(), out.end(), "tango.txt"), out.end());
                return out;
            };
            EXPECT_EQ(bookNames(automatic / c.exitAt), bookNames(backup));
            // Two entries show the snapshot was taken from the restored books.
            EXPECT_EQ(entryCount(automatic / c.exitAt / "2008"), 2);
            EXPECT_EQ(wordListOf(automatic / c.exitAt / "tango.txt"), wordListOf(wordList));
        }
        // A manual backup after the restore also succeeds and takes the home's current word list.
        const BackupResult manual = makeBackup(books_.request("200801051002"));
        EXPECT_EQ(manual.outcome, BackupOutcome::Made);
        EXPECT_EQ(wordListOf(books_.location / "200801051002" / "tango.txt"), wordListOf(wordList));

        // Restoring the kept backup gives back the books and the word list it took.
        const std::optional<std::string> listNow = wordListOf(wordList);
        restoreBackup(books_.restoreRequest(kept, "200801051003"));
        // Restoring the kept backup gives back exactly the books the first restore replaced, three
        // entries included.
        EXPECT_EQ(contents(root), replaced);
        EXPECT_EQ(entryCount(root / "2008"), 3);
        EXPECT_EQ(wordListOf(wordList), c.listAtRestore ? maybe(c.listAtRestore) : listNow);
    }
}

// Books kept on another disk, "sinkokudat" a link to them: the restore exchanges the books
// there, the link stays a link, and the replaced books, which cannot move to the home folder's
// disk in one step, stay beside the books they were.
TEST(RestoreThroughALink, BooksOnAnotherDiskAreRestoredThere) {
    testing::OtherFileSystem elsewhere;
    // When no second file system is found, the test is skipped, not failed.
    if (elsewhere.path.empty()) GTEST_SKIP() << "no second file system here";
    TempFolder home;
    const fs::path realRoot = elsewhere.path / "帳簿";
    fs::create_directories(realRoot);
    // The data root is a link to a folder on the other file system.
    fs::create_symlink(realRoot, home / "sinkokudat");
    ProgramPaths paths{home.path(), testing::sourceFolder() / "data"};
    // One period, 2008, is written, and the scope below opens that year so its tables exist before
    // the backup.
    testing::writePeriods(paths.dataRoot(), {2008});
    {
        YearStore store(paths, kDefaultTablePassword);
        store.selectPeriod(1);
        store.openSelectedYear();
    }
    writeBytes(home / "tango.txt", "家賃\r\n");
    ASSERT_EQ(makeAutomaticBackup(paths, kDefaultTablePassword, "200801050905").outcome,
              BackupOutcome::Made);
    // The memo and the changed word list make the books at restore time differ from the backup's.
    writeBytes(realRoot / "2008" / "メモ.txt", "後から");
    writeBytes(home / "tango.txt", "電気代\r\n");
    const auto replaced = contents(realRoot);

    RestoreRequest request;
    request.backup = home / "AutoBackUp" / "200801050905";
    request.dataRoot = paths.dataRoot();
    request.wordList = home / "tango.txt";
    request.keepIn = home / "AutoBackUp";
    request.password = kDefaultTablePassword;
    request.stamp = "200801051000";
    const RestoreResult result = restoreBackup(request);
    EXPECT_EQ(result.unfinished, "");
    // The link itself stays a link and still points at the real folder. The books were exchanged
    // behind it.
    EXPECT_TRUE(fs::is_symlink(paths.dataRoot()));
    EXPECT_EQ(fs::canonical(paths.dataRoot()), fs::canonical(realRoot));
    EXPECT_FALSE(fs::exists(realRoot / "2008" / "メモ.txt"));
    EXPECT_EQ(readBytes(home / "tango.txt"), "家賃\r\n");
    // The replaced books stay on the other file system, beside the real folder under its link's
    // name, a fixed word and the stamp.
    EXPECT_EQ(result.keptData, elsewhere.path / "sinkokudat_復元前_200801051000");
    EXPECT_EQ(books(result.keptData), replaced);
    // The kept copy holds the word list of the moment of the restore.
    EXPECT_EQ(readBytes(result.keptData / "tango.txt"), "電気代\r\n");
    // Only the kept copy and the books remain on the other file system.
    EXPECT_EQ(everything(elsewhere.path),
              std::vector<std::string>({"sinkokudat_復元前_200801051000", "帳簿"}))
        << "no work folder left";
}

// A restore killed at any stage is undone or completed by the next start: the books are wholly
// those before or wholly those after, the word list goes with them, and no work folder stays.
TEST(InterruptedRestore, NextStartLeavesTheBooksWhollyBeforeOrAfter) {
    // Each case names the step at which the helper kills the restore, whether one-step folder
    // exchange is used, and which books the next start must leave.
    const struct {
        const char* step;
        bool exchange; // the file system exchanges two folders in one step
        bool after;    // the books after the next start are the restored ones
    } cases[] = {
        {"Copy", true, false},      {"CopyHalfWay", true, false},     {"Check", true, false},
        {"Exchange", true, false},  {"WordList", true, true},         {"Keep", true, true},
        {"Exchange", false, false}, {"ExchangeHalfWay", false, true}, {"WordList", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.exchange ? "" : ", no exchange"));
        TwoYears books_;
        YearFixture& year = books_.year;
        const fs::path root = year.paths.dataRoot();
        const fs::path wordList = year.home / "tango.txt";
        writeBytes(wordList, "家賃\r\n");
        ASSERT_EQ(makeBackup(books_.request("200801050905")).outcome, BackupOutcome::Made);
        const fs::path backup = books_.location / "200801050905";
        year.addEntry(20080307, year.item("現金"), year.item("売上"), 900, "売上");
        writeBytes(wordList, "電気代\r\n");
        const auto before = contents(root);

        // The helper runs the restore with these arguments and kills itself at the named step.
        std::vector<std::string> args = {STORE_LOCK_HELPER, "restore",
                                         backup.string(),   root.string(),
                                         wordList.string(), (year.home / "AutoBackUp").string(),
                                         "200801051000",    c.step};
        // An extra argument makes the helper restore as on a file system without the one-step
        // exchange.
        if (!c.exchange) args.push_back("noexchange");
        testing::ChildProcess restore(args);
        // No line is read back, because the helper dies before it can answer.
        EXPECT_EQ(restore.readLine(), std::nullopt) << "killed before it could answer";
        restore.wait();

        // The next start's recovery pass returns the messages it would show the user.
        const std::vector<std::string> said = finishInterruptedRestores(root);
        if (c.after) {
            EXPECT_EQ(contents(root), books(backup));
            EXPECT_EQ(readBytes(wordList), "家賃\r\n");
            const fs::path kept = year.home / "AutoBackUp" / "200801051000";
            EXPECT_EQ(books(kept), before);
            EXPECT_EQ(readBytes(kept / "tango.txt"), "電気代\r\n");
            // A finished restore reports exactly one message, whose text says the work was
            // continued.
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("続きを行いました"), std::string::npos) << said[0];
        } else {
            EXPECT_EQ(contents(root), before);
            EXPECT_EQ(readBytes(wordList), "電気代\r\n");
            // Rolled back: the kept automatic backup was never made.
            EXPECT_FALSE(fs::exists(year.home / "AutoBackUp"));
            // Any messages there are must say the books were left as before the restore. There may
            // be none.
            for (const std::string& text : said)
                EXPECT_NE(text.find("復元前のまま"), std::string::npos) << text;
        }
        EXPECT_EQ(entryCount(root / "2008"), c.after ? 2 : 3);
        // rfind with position 0 tests for the prefix only, so no hidden work folder may remain in
        // the home folder.
        for (const std::string& name : everything(year.home.path()))
            EXPECT_NE(name.rfind(".tobira-", 0), 0u) << name << " left in the home folder";
    }
}

// A backup killed while it replaced a backup of the same minute on a file system without the
// one-step exchange (the old one moved out, the new not yet in): the next backup puts the old
// one back under its name, and a killed copy's work goes.
TEST_F(BackupFixture, InterruptedReplacingPutsTheOldBackupBack) {
    ASSERT_EQ(makeBackup(request("200801050905")).outcome, BackupOutcome::Made);
    // The good backup's tree, which the recovery must bring back exactly.
    const auto made = contents(location / "200801050905");
    {
        // A hand-made work folder in the state a killed replacement leaves: the journal names the
        // stage and the backup, the old backup is moved inside, and an empty copy lies beside it.
        WorkFolder killed(location, "backup");
        killed.record({{"stage", "replacing"}, {"name", "200801050905"}});
        fs::rename(location / "200801050905", killed.path() / "replaced");
        fs::create_directories(killed.path() / "copy" / "2008");
        // keep() stops the work folder from being removed when the object goes out of scope, as a
        // killed program would not remove it.
        killed.keep();
    }
    {
        // A second, journal-less work folder stands for a copy killed before it recorded anything.
        WorkFolder halfCopied(location, "backup");
        writeBytes(halfCopied.path() / "copy" / "SuitouSet.ini", "x");
        halfCopied.keep();
    }
    // With the old backup moved away, the location holds no backup at all.
    EXPECT_TRUE(backupList(location).empty());
    finishInterruptedBackups(location);
    // The old backup is back under its name, and both work folders are gone.
    EXPECT_EQ(everything(location), std::vector<std::string>({"200801050905"}));
    EXPECT_EQ(contents(location / "200801050905"), made);
}

// The next start leaves the work of a copy of the program that is still running alone.
TEST(InterruptedRestore, WorkOfARunningCopyIsLeftAlone) {
    TempFolder parent;
    {
        // The work folder is still alive in this scope and unkept, so it stands for a running
        // program's work.
        WorkFolder running(parent.path(), "restore");
        running.record({{"stage", "exchange"}});
        writeBytes(running.path() / "data" / "SuitouSet.ini", "x");
        // The data root named here does not exist, and the pass still returns no message and
        // touches nothing.
        EXPECT_TRUE(finishInterruptedRestores(parent / "sinkokudat").empty());
        EXPECT_TRUE(fs::exists(running.path() / "data" / "SuitouSet.ini"));
        // The journal still reads the stage it was given, so the pass did not rewrite it either.
        EXPECT_EQ(readWorkJournal(running.path()).at("stage"), "exchange");
    }
    // Without keep(), the folder is removed when its object ends.
    EXPECT_TRUE(everything(parent.path()).empty()) << "the work folder goes when its work ends";
}

} // namespace
} // namespace tobira
