#include "backup/data_restore.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "store/fiscal_periods.h"
#include "store/store_errors.h"
#include "store/year_folder_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace tobira {

namespace fs = std::filesystem;

namespace {

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writable(const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Every year folder of the data root, taken so that no other copy of the program creates
// tables in one of them while it is replaced.
std::vector<std::unique_ptr<YearFolderLock>> lockYears(const fs::path& dataRoot) {
    std::vector<std::unique_ptr<YearFolderLock>> locks;
    std::error_code ec;
    for (fs::directory_iterator it(dataRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || !isYearFolder(it->path())) continue;
        try {
            locks.push_back(std::make_unique<YearFolderLock>(it->path(), kYearLockWait));
        } catch (const YearBusyError& busy) {
            throw BackupError(busy.what());
        } catch (const FileError&) {
            // A read-only year: nobody creates tables in it.
            if (writable(it->path())) throw;
        }
    }
    return locks;
}

// A name beside the data root that is not taken yet.
fs::path freeName(const fs::path& folder, const std::string& base) {
    std::error_code ec;
    fs::path candidate = folder / base;
    for (int n = 2; fs::exists(candidate, ec); ++n)
        candidate = folder / (base + "_" + std::to_string(n));
    return candidate;
}

} // namespace

RestoreResult restoreBackup(const RestoreRequest& request) {
    std::error_code ec;
    if (!fs::is_directory(request.backup, ec))
        throw BackupError(std::string(backup_words::BackupNotFolder));
    if (!fs::is_regular_file(request.backup / std::string(kPeriodFileName), ec))
        throw BackupError(std::string(backup_words::BackupWithoutPeriods));

    RestoreResult result;
    const fs::path parent = request.dataRoot.parent_path();
    makeFolders(parent);
    std::string pattern = (parent / (std::string(kWorkFolderPrefix) + "restore-" +
                                     std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw FileError("フォルダを作成できません: " + parent.string() + " (" +
                        std::strerror(errno) + ")");
    const fs::path staging = pattern;
    fs::path old;
    try {
        if (!copyTree(request.backup, staging, request.progress)) {
            result.outcome = RestoreOutcome::Cancelled;
            return result;
        }
        checkTables(staging, request.password);

        const auto locks = lockYears(request.dataRoot);
        if (!fs::exists(request.dataRoot, ec)) {
            if (::rename(staging.c_str(), request.dataRoot.c_str()) != 0)
                throw FileError("データを置けません: " + request.dataRoot.string() + " (" +
                                std::strerror(errno) + ")");
        } else if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, request.dataRoot.c_str(),
                               RENAME_EXCHANGE) == 0) {
            // One step: the restored data in the data root, the old data where the copy was.
            old = staging;
        } else {
            // No exchange on this file system: the old data aside, the new in, or back again.
            old = staging.string() + "-old";
            if (::rename(request.dataRoot.c_str(), old.c_str()) != 0)
                throw FileError("データを入れ替えられません: " + request.dataRoot.string() + " (" +
                                std::strerror(errno) + ")");
            if (::rename(staging.c_str(), request.dataRoot.c_str()) != 0) {
                const int saved = errno;
                ::rename(old.c_str(), request.dataRoot.c_str());
                throw FileError("データを入れ替えられません: " + request.dataRoot.string() + " (" +
                                std::strerror(saved) + ")");
            }
        }
        syncFolder(parent);
    } catch (...) {
        if (old.empty()) fs::remove_all(staging, ec);
        throw;
    }

    // The data replaced stay as one more backup, to be restored in turn if this was a mistake.
    if (!old.empty()) {
        result.keptData = old;
        // The restore is done: nothing here may fail it any more.
        const fs::path kept = request.keepIn / request.stamp;
        fs::create_directories(request.keepIn, ec);
        if (!request.stamp.empty() && !fs::exists(kept, ec) &&
            ::rename(old.c_str(), kept.c_str()) == 0) {
            result.keptData = kept;
            syncFolder(request.keepIn);
        } else {
            const fs::path beside =
                freeName(parent, request.dataRoot.filename().string() + "_復元前_" + request.stamp);
            if (::rename(old.c_str(), beside.c_str()) == 0) result.keptData = beside;
        }
        syncFolder(parent);
    }
    return result;
}

} // namespace tobira
