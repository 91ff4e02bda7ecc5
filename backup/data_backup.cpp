#include "backup/data_backup.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/work_folder.h"
#include "foundation/home.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace tobira {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWorkKind = "backup";
// Inside the work folder: the copy, and a same-minute backup while it is being replaced.
constexpr const char* kCopy = "copy";
constexpr const char* kReplaced = "replaced";

// Puts the finished copy in place under its name; an existing backup of that name is swapped
// out in one step where the file system can, and removed with the work folder afterwards.
void publish(WorkFolder& work, const fs::path& finalName, bool replacing) {
    const fs::path copy = work.path() / kCopy;
    if (!replacing) {
        if (!renameNoReplace(copy, finalName))
            throw FileError("バックアップを置けません: " + finalName.string() + " (" +
                            std::strerror(EEXIST) + ")");
    } else if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, finalName.c_str(), RENAME_EXCHANGE) !=
               0) {
        // No exchange on this file system: out of the way, then in. The journal lets a start
        // after a crash between the two put the old one back.
        const fs::path old = work.path() / kReplaced;
        work.record({{"stage", "replacing"}, {"name", finalName.filename().string()}});
        if (::rename(finalName.c_str(), old.c_str()) != 0)
            throw FileError("バックアップを置き換えられません: " + finalName.string() + " (" +
                            std::strerror(errno) + ")");
        if (::rename(copy.c_str(), finalName.c_str()) != 0) {
            const int saved = errno;
            // Left for the next start to put back, should this fail too.
            if (::rename(old.c_str(), finalName.c_str()) != 0) work.keep();
            throw FileError("バックアップを置き換えられません: " + finalName.string() + " (" +
                            std::strerror(saved) + ")");
        }
    }
    syncFolder(finalName.parent_path());
}

bool folderHoldsData(const fs::path& dataRoot) {
    std::error_code ec;
    return fs::is_directory(dataRoot, ec) && !fs::is_empty(dataRoot, ec);
}

} // namespace

void finishInterruptedBackups(const fs::path& location) {
    finishAbandonedWork(
        location, kWorkKind, [&](const fs::path& folder, const WorkJournal& journal) {
            const auto stage = journal.find("stage");
            const auto name = journal.find("name");
            if (stage != journal.end() && stage->second == "replacing" && name != journal.end() &&
                isBackupName(name->second)) {
                std::error_code ec;
                const fs::path finalName = location / name->second;
                try {
                    if (!fs::exists(finalName, ec) && fs::is_directory(folder / kReplaced, ec))
                        renameNoReplace(folder / kReplaced, finalName);
                } catch (const FileError&) {
                    return false; // kept, for a later start to try again
                }
            }
            return true;
        });
}

BackupResult makeBackup(const BackupRequest& request) {
    if (!folderHoldsData(request.dataRoot))
        throw BackupError(std::string(backup_words::NoDataToBackUp));
    // A location inside the books would copy itself into each backup, and be restored with them.
    const fs::path data = fs::weakly_canonical(request.dataRoot);
    const fs::path place = fs::weakly_canonical(request.location);
    if (std::mismatch(data.begin(), data.end(), place.begin(), place.end()).first == data.end())
        throw BackupError(std::string(backup_words::LocationInsideData));
    BackupResult result;
    result.name = request.stamp;
    makeFolders(request.location);
    const fs::path finalName = request.location / request.stamp;
    std::error_code ec;
    const bool replacing = fs::exists(finalName, ec);
    if (replacing && !(request.replaceSameMinute && request.replaceSameMinute(request.stamp))) {
        result.outcome = BackupOutcome::Kept;
        return result;
    }
    finishInterruptedBackups(request.location);
    {
        WorkFolder work(request.location, kWorkKind);
        const fs::path copy = work.path() / kCopy;
        if (!snapshotDataRoot(request.dataRoot, copy, request.password, request.progress)) {
            result.outcome = BackupOutcome::Cancelled;
            return result;
        }
        if (!request.wordList.empty() && fs::is_regular_file(request.wordList, ec))
            copyOneFile(request.wordList, copy / std::string(kBackupWordList));
        // Every page's seal was checked as it was copied: the copy need only open.
        checkTables(copy, request.password, TableCheck::Opens);
        publish(work, finalName, replacing);
    }

    // Only now, with the new backup complete, may older ones go.
    for (const std::string& name :
         retentionVictims(locationEntries(request.location), request.stamp)) {
        fs::remove_all(request.location / name, ec);
        if (ec) {
            result.pruneFailure = "古いバックアップ「" + (request.location / name).string() +
                                  "」を削除できませんでした。(" + ec.message() + ")";
            ec.clear();
            continue;
        }
        result.removed.push_back(name);
    }
    return result;
}

BackupResult makeAutomaticBackup(const ProgramPaths& paths, const std::string& password,
                                 const std::string& stamp, const CopyProgress& progress) {
    BackupRequest request;
    request.location = automaticLocation(paths.home);
    request.dataRoot = paths.dataRoot();
    request.wordList = paths.home / std::string(kBackupWordList);
    request.password = password;
    request.stamp = stamp;
    request.progress = progress;
    // Without a question a backup of this minute stays, and nothing is removed.
    return makeBackup(request);
}

} // namespace tobira
