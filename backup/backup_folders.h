// Backup locations and the backups in them: the "yyyymmddhhnn" names and how they are read
// aloud, the lists the windows show, which entries the three-entry rule removes, and whether a
// location lies on a disk that is not connected.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr std::string_view kManualFolderName = "BackUpPh";
inline constexpr std::string_view kAutomaticFolderName = "AutoBackUp";
// The user's own word list, copied with every backup when the home folder holds it.
inline constexpr std::string_view kBackupWordList = "tango.txt";
// Folders the program works in while a copy is made; never shown, counted or pruned.
inline constexpr std::string_view kWorkFolderPrefix = ".tobira-";
// How many backups a backup location keeps.
inline constexpr size_t kKeptBackups = 3;

// "yyyymmddhhnn" of a local time.
std::string backupStamp(const std::tm& time);
// True for a name the program gives a backup: twelve digits, "yyyymmddhhnn".
bool isBackupName(std::string_view name);
// How a backup's name is read: in date reading a twelve-digit name becomes
// "2008年 1月 5日 9時 5分" (month, day, hour and minute two characters wide); otherwise, and for
// any other name, the name itself.
std::string backupReading(std::string_view name, bool dateReading);

// The default manual location, "BackUpPh" in the home folder.
std::filesystem::path defaultManualLocation(const std::filesystem::path& home);
std::filesystem::path automaticLocation(const std::filesystem::path& home);
// The location made in a chosen folder: the folder, a separator and "BackUpPh".
std::string chosenLocation(std::string_view chosenFolder);
// The sibling used when a location holds unnecessary files: the path with "BackUpPh" appended
// directly, so ".../BackUpPh" becomes ".../BackUpPhBackUpPh" beside it.
std::string siblingLocation(std::string_view location);

struct LocationEntry {
    std::string name;
    bool folder = false;
};
// Everything directly in a location, files and folders, in listing (name) order, without the
// program's work folders; empty for a missing location.
std::vector<LocationEntry> locationEntries(const std::filesystem::path& location);
// The backups the windows list: folders whose name is longer than 8 characters and holds no
// ".", oldest (smallest name) first.
std::vector<std::string> backupList(const std::filesystem::path& location);
// The names made of digits only, files and folders, in listing order.
std::vector<std::string> digitEntries(const std::filesystem::path& location);
// True when the location holds an entry whose name is not made of digits only.
bool holdsUnnecessaryEntries(const std::filesystem::path& location);

// The backups the three-backup rule removes once the backup `newest` is complete: all but the
// three newest backup folders (named as backups, isBackupName), oldest first; never `newest`
// itself. Files and folders of other names are neither counted nor removed.
std::vector<std::string> retentionVictims(const std::vector<LocationEntry>& entries,
                                          std::string_view newest);

// The mounted file systems, and the folders under which removable disks are mounted.
struct MountTable {
    std::vector<std::filesystem::path> mountPoints;
    std::vector<std::filesystem::path> removableRoots;
};
// From /proc/self/mounts, with /media, /run/media and /mnt as removable roots; what a test has
// set instead, when it has.
MountTable currentMountTable();
void setMountTableForTesting(std::optional<MountTable> table);
// True when the location is on a disk that is not connected: it does not exist, and the file
// system that should hold it is gone, either a mount point that has vanished or a place under a
// removable root where no disk is mounted (an unplugged USB disk under /media).
bool onMissingDrive(const std::filesystem::path& location, const MountTable& mounts);
bool onMissingDrive(const std::filesystem::path& location);

} // namespace tobira
