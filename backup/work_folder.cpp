#include "backup/work_folder.h"

#include "backup/backup_folders.h"
#include "foundation/files.h"
#include "store/store_errors.h"
#include "store/year_folder_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tobira {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalFile = "journal";
// A work folder is made under this name and gets its own only once its lock is held, so that a
// folder under a kind's name without a holder is always abandoned work.
const std::string kUnnamedPrefix = std::string(kWorkFolderPrefix) + "new-";
constexpr int kNamingAttempts = 20;

std::string prefixOf(std::string_view kind) {
    return std::string(kWorkFolderPrefix) + std::string(kind) + "-";
}

// Journal values are paths and words: a line end or a backslash inside is escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string fileIdentity(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    return std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(status.st_ino));
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: look, then rename. The callers hold the
        // lock that keeps the name theirs meanwhile.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) return false;
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        error = errno;
    }
    if (error == EEXIST || error == ENOTEMPTY) return false;
    throw FileError("名前を変えられません: " + from.string() + " → " + to.string() + " (" +
                    std::strerror(error) + ")");
}

WorkFolder::WorkFolder(const fs::path& parent, std::string_view kind) {
    makeFolders(parent);
    for (int attempt = 0; attempt < kNamingAttempts; ++attempt) {
        std::string pattern = (parent / (kUnnamedPrefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw FileError("作業用のフォルダを作れません: " + parent.string() + " (" +
                            std::strerror(errno) + ")");
        const fs::path unnamed = pattern;
        try {
            // A start cleaning up at this very moment may take the unnamed folder away; the
            // attempt is then made again.
            lock_ = std::make_unique<YearFolderLock>(unnamed, std::chrono::milliseconds(0));
            const fs::path named =
                parent /
                (prefixOf(kind) + unnamed.filename().string().substr(kUnnamedPrefix.size()));
            if (renameNoReplace(unnamed, named)) {
                path_ = named;
                syncFolder(parent);
                return;
            }
        } catch (const YearBusyError&) {
        } catch (const FileError&) {
            if (!fs::is_directory(parent)) throw;
        }
        lock_.reset();
        removeQuietly(unnamed);
    }
    throw FileError("作業用のフォルダを作れません: " + parent.string());
}

WorkFolder::~WorkFolder() {
    // Removed while still held, so no start takes it for abandoned half-way.
    if (!kept_) {
        removeQuietly(path_);
        syncFolder(path_.parent_path());
    }
}

void WorkFolder::record(const WorkJournal& journal) {
    std::string text;
    for (const auto& [name, value] : journal)
        text += name + "=" + escaped(value) + "\n";
    atomicWriteFile(path_ / kJournalFile, text, kOwnerOnlyFilePerms);
}

WorkJournal readWorkJournal(const fs::path& folder) {
    WorkJournal journal;
    std::string text;
    try {
        text = readFileBytes(folder / kJournalFile);
    } catch (const FileError&) {
        return journal;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            journal[line.substr(0, equals)] = unescaped(line.substr(equals + 1));
        start = end + 1;
    }
    return journal;
}

void finishAbandonedWork(
    const fs::path& parent, std::string_view kind,
    const std::function<bool(const fs::path& folder, const WorkJournal& journal)>& finish) {
    const std::string prefix = prefixOf(kind);
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
        if (name.rfind(prefix, 0) == 0 || name.rfind(kUnnamedPrefix, 0) == 0)
            candidates.push_back(it->path());
    }
    for (const fs::path& folder : candidates) {
        std::unique_ptr<YearFolderLock> lock;
        try {
            lock = YearFolderLock::tryLock(folder);
        } catch (const FileError&) {
            continue; // gone meanwhile, or not ours to take
        }
        if (!lock) continue; // its program is still at work
        const bool named = folder.filename().string().rfind(prefix, 0) == 0;
        if (!named || finish(folder, readWorkJournal(folder))) {
            removeQuietly(folder);
            syncFolder(parent);
        }
    }
}

} // namespace tobira
