/*
 * Works with backup locations: it stamps backups with the minute they were made, reads the stamps
 * aloud, builds location paths, lists a location's entries, picks the old backups to remove, and
 * decides whether a missing location sits on a disconnected disk. Every listing goes through
 * locationEntries, which hides the program's work folders and sorts by name. Because stamps are
 * twelve fixed-width digits, name order is also time order. The mount table comes from
 * /proc/self/mounts, or from a table a test has set, which is guarded by a mutex.
 */
#include "backup/backup_folders.h"

#include "foundation/text.h"

#include <algorithm>
#include <mntent.h>
#include <mutex>

namespace tobira {

namespace fs = std::filesystem;

namespace {

// Guards testMounts. Once a test sets testMounts, it replaces the system's mount table.
std::mutex mountMutex;
std::optional<MountTable> testMounts;

// True when `inner` is `outer` or lies below it, component by component.
bool within(const fs::path& inner, const fs::path& outer) {
    // A purely lexical comparison that never touches the disk. Whole components are compared, so
    // "/media/usbx" is not within "/media/usb".
    const fs::path a = inner.lexically_normal(), b = outer.lexically_normal();
    auto i = a.begin();
    for (auto o = b.begin(); o != b.end(); ++o, ++i) {
        if (o->empty()) continue; // a trailing separator
        if (i == a.end() || *i != *o) return false;
    }
    return true;
}

} // namespace

std::string backupStamp(const std::tm& time) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted. Every field is zero-padded,
    // which gives twelve digits for in-range times.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min);
    return text;
}

bool isBackupName(std::string_view name) {
    return name.size() == 12 && allDigits(name);
}

std::string backupReading(std::string_view name, bool dateReading) {
    if (!dateReading || name.size() != 12 || !allDigits(name)) return std::string(name);
    // The digits were checked above, so stoi cannot fail. "05" becomes " 5", padded with a space
    // to two characters.
    auto two = [&](size_t at) {
        return padLeft(std::stoi(std::string(name.substr(at, 2))), " ", 2);
    };
    return std::string(name.substr(0, 4)) + "年" + two(4) + "月" + two(6) + "日" + two(8) + "時" +
           two(10) + "分";
}

fs::path defaultManualLocation(const fs::path& home) {
    return home / std::string(kManualFolderName);
}

fs::path automaticLocation(const fs::path& home) {
    return home / std::string(kAutomaticFolderName);
}

std::string chosenLocation(std::string_view chosenFolder) {
    std::string out(chosenFolder);
    // A separator is added only when one is missing, so "/x" and "/x/" both give "/x/BackUpPh".
    if (out.empty() || out.back() != '/') out += '/';
    return out + std::string(kManualFolderName);
}

std::string siblingLocation(std::string_view location) {
    std::string out(location);
    // A separator at the end would make it a sub-folder, which the location itself then holds.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out + std::string(kManualFolderName);
}

std::vector<LocationEntry> locationEntries(const fs::path& location) {
    std::vector<LocationEntry> entries;
    std::error_code ec;
    // Any error, including a missing location, ends the listing quietly with whatever was
    // gathered.
    for (fs::directory_iterator it(location, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kWorkFolderPrefix, 0) == 0) continue;
        std::error_code typeError;
        // An entry whose type cannot be read counts as a file, because is_directory returns false
        // when it sets the error.
        entries.push_back({std::move(name), it->is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const LocationEntry& a, const LocationEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<std::string> backupList(const fs::path& location) {
    std::vector<std::string> names;
    for (const LocationEntry& entry : locationEntries(location))
        if (entry.folder && entry.name.size() > 8 && entry.name.find('.') == std::string::npos)
            names.push_back(entry.name);
    return names;
}

std::vector<std::string> digitEntries(const fs::path& location) {
    std::vector<std::string> names;
    for (const LocationEntry& entry : locationEntries(location))
        if (allDigits(entry.name)) names.push_back(entry.name);
    return names;
}

bool holdsUnnecessaryEntries(const fs::path& location) {
    const auto entries = locationEntries(location);
    // Files count as unnecessary too. Work folders were already dropped, so they never count.
    return std::any_of(entries.begin(), entries.end(),
                       [](const LocationEntry& entry) { return !allDigits(entry.name); });
}

std::vector<std::string> retentionVictims(const std::vector<LocationEntry>& entries,
                                          std::string_view newest) {
    std::vector<std::string> backups;
    for (const LocationEntry& entry : entries)
        if (entry.folder && isBackupName(entry.name)) backups.push_back(entry.name);
    std::sort(backups.begin(), backups.end());
    std::vector<std::string> victims;
    // The loop is written as an addition because size() - kKeptBackups would wrap below three
    // entries. With 5 backups, i takes the values 0 and 1, so the two oldest are removed.
    for (size_t i = 0; i + kKeptBackups < backups.size(); ++i)
        if (backups[i] != newest) victims.push_back(backups[i]);
    return victims;
}

MountTable currentMountTable() {
    {
        // The lock is held only while the test table is read.
        const std::lock_guard lock(mountMutex);
        if (testMounts) return *testMounts;
    }
    MountTable table;
    table.removableRoots = {"/media", "/run/media", "/mnt"};
    // If the mount file cannot be opened, mountPoints stays empty and only the removable roots
    // remain.
    if (FILE* mounts = ::setmntent("/proc/self/mounts", "r")) {
        while (const mntent* entry = ::getmntent(mounts))
            table.mountPoints.emplace_back(entry->mnt_dir);
        ::endmntent(mounts);
    }
    return table;
}

void setMountTableForTesting(std::optional<MountTable> table) {
    const std::lock_guard lock(mountMutex);
    testMounts = std::move(table);
}

bool onMissingDrive(const fs::path& location, const MountTable& mounts) {
    std::error_code ec;
    // An empty path or an existing folder is never on a missing drive. An unreadable folder counts
    // as not existing.
    if (location.empty() || fs::is_directory(location, ec)) return false;
    const fs::path place = location.lexically_normal();
    auto strictlyBelow = [](const fs::path& inner, const fs::path& outer) {
        return within(inner, outer) && inner.lexically_normal() != outer.lexically_normal();
    };
    // Below a removable root, only a disk mounted there can hold the folder.
    for (const fs::path& root : mounts.removableRoots) {
        if (!strictlyBelow(place, root)) continue;
        for (const fs::path& point : mounts.mountPoints)
            if (strictlyBelow(point, root) && within(place, point) && fs::is_directory(point, ec))
                return false;
        return true;
    }
    // Elsewhere, the file system that holds it (the longest mount point above it) has gone.
    const fs::path* holder = nullptr;
    // The holder is the mount point with the longest normalised path that contains the location.
    // The answer is true only when that mount point is no longer a folder; if no mount point
    // contains the location, the answer is false.
    for (const fs::path& point : mounts.mountPoints)
        if (within(place, point) &&
            (holder == nullptr ||
             point.lexically_normal().string().size() > holder->lexically_normal().string().size()))
            holder = &point;
    return holder != nullptr && !fs::is_directory(*holder, ec);
}

bool onMissingDrive(const fs::path& location) {
    return onMissingDrive(location, currentMountTable());
}

} // namespace tobira
