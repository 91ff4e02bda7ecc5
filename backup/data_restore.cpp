#include "backup/data_restore.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/work_folder.h"
#include "store/fiscal_periods.h"
#include "store/store_errors.h"
#include "store/year_folder_lock.h"
#include "ui/error_report.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tobira {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWorkKind = "restore";
// Inside the work folder: the backup's books (after the exchange, the books they replaced), the
// replaced books where the file system has no exchange, and the two word lists.
constexpr const char* kData = "data";
constexpr const char* kOld = "old";
constexpr const char* kNewWordList = "tango-backup.txt";
constexpr const char* kOldWordList = "tango-home.txt";

std::atomic<bool> exchangeAvailable{true};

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

// Where the data root really is: through a link ("sinkokudat" pointing at another disk), the
// folder it names, so that the books are exchanged there and the link stays. Empty for a link
// whose folder is missing.
fs::path realDataRoot(const fs::path& dataRoot) {
    std::error_code ec;
    if (!fs::is_symlink(dataRoot, ec)) return dataRoot;
    const fs::path real = fs::canonical(dataRoot, ec);
    return ec ? fs::path() : real;
}

bool sameDevice(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

std::string value(const WorkJournal& journal, const std::string& name) {
    const auto found = journal.find(name);
    return found == journal.end() ? std::string() : found->second;
}

// Puts the staged books in the data root's place in one step; the old data go where the copy
// was. Without an exchange: the old data aside into the work folder, then the new in.
void exchange(WorkFolder& work, const fs::path& root,
              const std::function<void(RestoreStep)>& step) {
    const fs::path staged = work.path() / kData;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec))) {
        if (!renameNoReplace(staged, root))
            throw FileError("データを置けません: " + root.string() + " (" + std::strerror(EEXIST) +
                            ")");
        return;
    }
    if (exchangeAvailable &&
        ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0)
        return;
    const fs::path old = work.path() / kOld;
    if (::rename(root.c_str(), old.c_str()) != 0)
        throw FileError("データを入れ替えられません: " + root.string() + " (" +
                        std::strerror(errno) + ")");
    try {
        if (step) step(RestoreStep::ExchangeHalfWay);
        if (::rename(staged.c_str(), root.c_str()) != 0)
            throw FileError("データを入れ替えられません: " + root.string() + " (" +
                            std::strerror(errno) + ")");
    } catch (...) {
        if (::rename(old.c_str(), root.c_str()) != 0) {
            // The books must not go with the work folder.
            work.keep();
            throw FileError("データを元に戻せませんでした。これまでのデータはフォルダ「" +
                            old.string() + "」にあります。(" + std::strerror(errno) + ")");
        }
        throw;
    }
}

struct Completion {
    fs::path kept;
    // Empty when everything went where it belongs; otherwise what did not, and the work
    // folder stays for the next start.
    std::string failure;
};

// Completes a restore whose books are in place: the backup's word list goes to the home folder,
// and the books replaced, with the home folder's word list of that moment, become a backup of
// their own. Nothing here may undo the restore.
Completion completeRestore(const fs::path& work, const WorkJournal& journal,
                           const std::function<void(RestoreStep)>& step) {
    Completion done;
    std::error_code ec;
    try {
        if (step) step(RestoreStep::WordList);
        const fs::path wordList = value(journal, "wordList");
        if (fs::is_regular_file(work / kNewWordList, ec) && !wordList.empty()) {
            atomicWriteFile(wordList, readFileBytes(work / kNewWordList));
            fs::remove(work / kNewWordList);
        }

        if (step) step(RestoreStep::Keep);
        const fs::path old = fs::is_directory(work / kOld, ec) ? work / kOld : work / kData;
        if (!fs::is_directory(old, ec)) return done; // there were no books before
        // A word list directly in the data root is not the books (restores of earlier versions
        // left one there); the backup's own word list is the one the home folder had. Done
        // once, also when the next start does this again.
        const fs::path keptList = old / std::string(kBackupWordList);
        if (fs::is_regular_file(work / kOldWordList, ec))
            fs::rename(work / kOldWordList, keptList);
        else if (value(journal, "homeWordList") != "yes")
            fs::remove(keptList, ec);
        const fs::path keepIn = value(journal, "keepIn");
        const std::string stamp = value(journal, "stamp");
        if (!keepIn.empty() && isBackupName(stamp)) {
            fs::create_directories(keepIn, ec);
            try {
                if (renameNoReplace(old, keepIn / stamp)) {
                    syncFolder(keepIn);
                    done.kept = keepIn / stamp;
                    return done;
                }
            } catch (const FileError&) {
                // On another disk than the data root: kept beside the data root instead.
            }
        }
        const fs::path root = value(journal, "root");
        const fs::path beside =
            freeName(root.parent_path(), value(journal, "name") + "_復元前_" + stamp);
        if (!renameNoReplace(old, beside))
            throw FileError("フォルダを置けません: " + beside.string());
        syncFolder(root.parent_path());
        done.kept = beside;
    } catch (...) {
        done.failure = errorReport(std::current_exception()).text;
    }
    return done;
}

std::string unfinishedMessage(const fs::path& work, const std::string& failure) {
    return "復元は終わりましたが、後片付けができませんでした。復元前のデータと単語リストは"
           "フォルダ「" +
           work.string() + "」にあります。次に起動したときにもう一度片付けます。\r\n" + failure;
}

} // namespace

void setFolderExchangeForTesting(bool available) {
    exchangeAvailable = available;
}

RestoreResult restoreBackup(const RestoreRequest& request) {
    std::error_code ec;
    if (!fs::is_directory(request.backup, ec))
        throw BackupError(std::string(backup_words::BackupNotFolder));
    if (!fs::is_regular_file(request.backup / std::string(kPeriodFileName), ec))
        throw BackupError(std::string(backup_words::BackupWithoutPeriods));
    const fs::path root = realDataRoot(request.dataRoot);
    if (root.empty())
        throw BackupError("帳簿のフォルダ「" + request.dataRoot.string() +
                          "」はリンクですが、リンク先のフォルダが見つかりません。"
                          "ディスクがつながっているか確かめてください。");
    const fs::path parent = root.parent_path();
    makeFolders(parent);
    if (fs::exists(root, ec) && !sameDevice(root, parent))
        throw BackupError("帳簿のフォルダ「" + root.string() +
                          "」はそれ自体が別のディスク（マウントポイント）のため、"
                          "復元で入れ替えられません。");
    auto step = [&](RestoreStep s) {
        if (request.beforeStep) request.beforeStep(s);
    };

    RestoreResult result;
    WorkFolder work(parent, kWorkKind);
    const fs::path staged = work.path() / kData;
    step(RestoreStep::Copy);
    if (!copyTree(request.backup, staged, request.progress)) {
        result.outcome = RestoreOutcome::Cancelled;
        return result;
    }
    // The word list goes back to the home folder, not into the data root.
    if (fs::is_regular_file(staged / std::string(kBackupWordList), ec))
        fs::rename(staged / std::string(kBackupWordList), work.path() / kNewWordList);
    step(RestoreStep::Check);
    checkTables(staged, request.password);
    const bool homeWordList =
        !request.wordList.empty() && fs::is_regular_file(request.wordList, ec);
    if (homeWordList) copyOneFile(request.wordList, work.path() / kOldWordList);

    // What a start after a crash needs to finish or undo the rest.
    const WorkJournal journal{{"stage", "exchange"},
                              {"root", root.string()},
                              {"name", request.dataRoot.filename().string()},
                              {"staged", fileIdentity(staged)},
                              {"wordList", request.wordList.string()},
                              {"homeWordList", homeWordList ? "yes" : "no"},
                              {"keepIn", request.keepIn.string()},
                              {"stamp", request.stamp}};
    work.record(journal);
    step(RestoreStep::Exchange);
    {
        const auto locks = lockYears(root);
        exchange(work, root, request.beforeStep);
    }
    syncFolder(parent);

    // The books are restored: what is left cannot fail the restore any more.
    const Completion done = completeRestore(work.path(), journal, request.beforeStep);
    result.keptData = done.kept;
    if (!done.failure.empty()) {
        work.keep();
        result.unfinished = unfinishedMessage(work.path(), done.failure);
    }
    return result;
}

std::vector<std::string> finishInterruptedRestores(const fs::path& dataRoot) {
    std::vector<std::string> messages;
    const fs::path root = realDataRoot(dataRoot);
    if (root.empty()) return messages;
    finishAbandonedWork(
        root.parent_path(), kWorkKind, [&](const fs::path& folder, const WorkJournal& journal) {
            const fs::path journalRoot = value(journal, "root");
            const std::string staged = value(journal, "staged");
            if (value(journal, "stage") != "exchange" || journalRoot.empty() || staged.empty())
                return true; // stopped while copying: nothing had changed
            bool restored = fileIdentity(journalRoot) == staged;
            std::error_code ec;
            if (!restored && !fs::exists(fs::symlink_status(journalRoot, ec)) &&
                fileIdentity(folder / kData) == staged) {
                // Stopped between taking the old books out and putting the new in.
                try {
                    restored = renameNoReplace(folder / kData, journalRoot);
                    syncFolder(journalRoot.parent_path());
                } catch (const FileError& error) {
                    messages.push_back(unfinishedMessage(folder, error.what()));
                    return false;
                }
            }
            if (!restored) {
                messages.push_back("前回の復元は途中で終わったため、行われていません。"
                                   "帳簿のデータは復元前のままです。");
                return true;
            }
            const Completion done = completeRestore(folder, journal, {});
            if (!done.failure.empty()) {
                messages.push_back(unfinishedMessage(folder, done.failure));
                return false;
            }
            messages.push_back(
                "前回の復元は最後の片付けの前に終わっていたため、続きを行いました。"
                "復元したデータが使われます。" +
                (done.kept.empty() ? std::string()
                                   : "復元前のデータは「" + done.kept.string() + "」にあります。"));
            return true;
        });
    return messages;
}

} // namespace tobira
