#include "backup/data_backup.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "foundation/home.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tobira {

namespace fs = std::filesystem;

namespace {

const std::string kWorkPrefix = std::string(kWorkFolderPrefix) + "backup-";

// A fresh work folder named after this process, so that a later run knows whose it was.
fs::path makeWorkFolder(const fs::path& location) {
    std::string pattern =
        (location / (kWorkPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw FileError("フォルダを作成できません: " + location.string() + " (" +
                        std::strerror(errno) + ")");
    return pattern;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts the finished copy in place under its name; an existing backup of that name is swapped
// out in one step where the file system can, and removed afterwards.
void publish(const fs::path& work, const fs::path& finalName, bool replacing) {
    if (!replacing) {
        if (::rename(work.c_str(), finalName.c_str()) != 0)
            throw FileError("バックアップを置けません: " + finalName.string() + " (" +
                            std::strerror(errno) + ")");
    } else if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, finalName.c_str(), RENAME_EXCHANGE) !=
               0) {
        // No exchange on this file system: out of the way, then in.
        const fs::path old =
            finalName.parent_path() / (kWorkPrefix + std::to_string(::getpid()) + "-replaced-" +
                                       finalName.filename().string());
        if (::rename(finalName.c_str(), old.c_str()) != 0)
            throw FileError("バックアップを置き換えられません: " + finalName.string() + " (" +
                            std::strerror(errno) + ")");
        if (::rename(work.c_str(), finalName.c_str()) != 0) {
            const int saved = errno;
            ::rename(old.c_str(), finalName.c_str());
            throw FileError("バックアップを置き換えられません: " + finalName.string() + " (" +
                            std::strerror(saved) + ")");
        }
        std::error_code ignored;
        fs::remove_all(old, ignored);
    } else {
        // The exchange left the replaced backup in the work folder's place.
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
    syncFolder(finalName.parent_path());
}

bool folderHoldsData(const fs::path& dataRoot) {
    std::error_code ec;
    return fs::is_directory(dataRoot, ec) && !fs::is_empty(dataRoot, ec);
}

} // namespace

void removeStaleWork(const fs::path& location) {
    std::error_code ec;
    for (fs::directory_iterator it(location, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kWorkPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + kWorkPrefix.size(), nullptr, 10);
        // A copy still running in another program keeps its folder.
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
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
    removeStaleWork(request.location);
    const fs::path work = makeWorkFolder(request.location);
    try {
        if (!snapshotDataRoot(request.dataRoot, work, request.password, request.progress)) {
            result.outcome = BackupOutcome::Cancelled;
            return result;
        }
        if (!request.wordList.empty() && fs::is_regular_file(request.wordList, ec))
            copyOneFile(request.wordList, work / request.wordList.filename());
        checkTables(work, request.password);
        publish(work, finalName, replacing);
    } catch (...) {
        fs::remove_all(work, ec);
        throw;
    }

    // Only now, with the new backup complete, may older ones go.
    std::vector<LocationEntry> entries = locationEntries(request.location);
    std::vector<std::string> victims;
    if (request.alsoRemove && *request.alsoRemove != request.stamp) {
        const auto found =
            std::find_if(entries.begin(), entries.end(),
                         [&](const LocationEntry& e) { return e.name == *request.alsoRemove; });
        if (found != entries.end() && found->folder) {
            victims.push_back(found->name);
            entries.erase(found);
        }
    }
    for (std::string& name : retentionVictims(entries, request.stamp))
        victims.push_back(std::move(name));
    for (const std::string& name : victims) {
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
    const fs::path location = automaticLocation(paths.home);
    const std::vector<std::string> before = digitEntries(location);
    std::optional<std::string> oldest;
    if (before.size() > 2) oldest = before.front();
    makeFolders(location);
    if (std::find(before.begin(), before.end(), stamp) != before.end()) {
        // This minute's backup is complete: the oldest may go without a new copy.
        BackupResult result;
        result.outcome = BackupOutcome::Kept;
        result.name = stamp;
        std::error_code ec;
        if (oldest && *oldest != stamp && fs::is_directory(location / *oldest, ec)) {
            fs::remove_all(location / *oldest, ec);
            if (!ec) result.removed.push_back(*oldest);
        }
        return result;
    }
    BackupRequest request;
    request.location = location;
    request.dataRoot = paths.dataRoot();
    request.wordList = paths.home / std::string(kBackupWordList);
    request.password = password;
    request.stamp = stamp;
    request.progress = progress;
    request.alsoRemove = oldest;
    return makeBackup(request);
}

} // namespace tobira
