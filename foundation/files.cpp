/*
 * Wraps POSIX calls and std::filesystem into file helpers: reading a whole file, replacing one
 * atomically through a temporary file, copying a folder tree through a staging folder, deleting,
 * dating files and listing mounts with a type word. Failures become FileError carrying the action,
 * the path and the system message. Durability rests on syncPath, which fsyncs a written file and
 * then its folder so that a rename survives a crash. drivePresent searches the text that driveList
 * builds.
 */
#include "foundation/files.h"

#include "foundation/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mntent.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tobira {

namespace {

// Reads errno at the moment of the call, so every cleanup step before it must save and restore
// errno.
[[noreturn]] void fail(const std::string& what, const fs::path& path) {
    throw FileError(what + ": " + path.string() + " (" + std::strerror(errno) + ")");
}

// Errors are ignored: a path that cannot be opened is simply not synced. Opening a folder with
// O_DIRECTORY lets its entries, such as a fresh rename, reach the disk.
void syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Disk types count as removable when mounted under /media/, /run/media/ or /mnt/. An unknown type
// gives no word, so driveList prints the mount point alone.
std::string typeWord(const std::string& type, const std::string& mountPoint) {
    static const std::set<std::string> network{"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                               "fuse.sshfs", "9p", "afs"};
    static const std::set<std::string> optical{"iso9660", "udf"};
    static const std::set<std::string> memory{"tmpfs", "ramfs"};
    static const std::set<std::string> disk{"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat",
                                            "exfat", "ntfs", "ntfs3", "fuseblk", "f2fs", "zfs",
                                            "overlay"};
    if (network.count(type)) return "ネットワークデスク";
    if (optical.count(type)) return "ＣＤＲＯＭデスク";
    if (memory.count(type)) return "ラムデスク";
    if (disk.count(type)) {
        const bool removable = mountPoint.rfind("/media/", 0) == 0 ||
                               mountPoint.rfind("/run/media/", 0) == 0 ||
                               mountPoint.rfind("/mnt/", 0) == 0;
        return removable ? "リムーバブルデスク" : "ハードデスク";
    }
    return {};
}

} // namespace

fs::path programFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the working folder is returned instead.
    return ec ? fs::current_path() : exe.parent_path();
}

std::string withTrailingSeparator(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

void makeFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories can report an error for a folder that exists or was made meanwhile, so
    // only a folder still missing afterwards is an error.
    if (ec && !fs::is_directory(folder))
        throw FileError("フォルダを作成できません: " + folder.string() + " (" + ec.message() + ")");
}

std::string folderEntries(const fs::path& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    // A missing or unreadable folder sets ec and ends the loop, giving empty text rather than an
    // error. Names are sorted, so "b.txt" and "a.txt" always give "a.txt,b.txt".
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
    return out;
}

std::string readFileBytes(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("ファイルを開けません", file);
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            // A folder in the file's place, or a read error: never an empty file.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            fail("ファイルを読めません", file);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

static fs::path linkTarget(const fs::path& file) {
    fs::path path = file;
    // A chain of links ends at the file they name; a loop ends the search.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return path;
        // A relative target is resolved against the link's own folder: a link /data/cfg pointing
        // to ../etc/cfg continues at /data/../etc/cfg.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // After 40 hops the chain is treated as a loop and reported with ELOOP.
    errno = ELOOP;
    fail("ファイルを置き換えられません", file);
}

void atomicWriteFile(const fs::path& file, std::string_view bytes, fs::perms newFilePerms) {
    // Through a link to the file it names, so the link stays a link.
    const fs::path target = linkTarget(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary sits in the target's folder so the rename stays within one file system. The
    // leading dot hides it, and mkostemp replaces XXXXXX with a unique suffix.
    std::string pattern = (folder / concat({".", target.filename().string(), ".XXXXXX"})).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) fail("一時ファイルを作成できません", pattern);
    const fs::path temporary = pattern;
    // Closes and deletes the temporary, then fails with the errno of the original error.
    auto abandon = [&](const char* what) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = saved;
        fail(what, file);
    };
    size_t written = 0;
    while (written < bytes.size()) {
        // write may store fewer bytes than asked for; the loop resumes where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("ファイルを書き込めません");
        }
        written += static_cast<size_t>(n);
    }
    // An existing file keeps its mode and owner (a file the user made owner-only stays so).
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
        // Only root can give the file back to its owner; anyone else keeps their own.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        }
    } else {
        ::fchmod(fd, static_cast<mode_t>(newFilePerms) & 07777);
    }
    // Data reaches the disk before the rename, so the name never points at an unflushed file.
    if (::fsync(fd) != 0) abandon("ファイルを書き込めません");
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        fail("ファイルを書き込めません", file);
    }
    // rename swaps the target in one step; readers see either the old file or the new one.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        fail("ファイルを置き換えられません", file);
    }
    // Syncing the folder makes the rename itself durable.
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool copyFolderContents(const fs::path& source, const fs::path& target,
                        const CopyProgress& progress) {
    std::error_code ec;
    std::uintmax_t total = 0;
    std::vector<fs::directory_entry> entries;
    // The whole tree is listed and sized first, so progress can report a fixed total.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
        if (it->is_regular_file()) total += it->file_size();
    }
    if (ec) throw FileError("フォルダを読めません: " + source.string() + " (" + ec.message() + ")");

    makeFolders(target);
    // Staging inside target keeps it on the same file system, so the final moves are renames; a
    // leftover from an interrupted earlier copy is cleared first.
    const fs::path staging = target / ".copying";
    fs::remove_all(staging, ec);
    makeFolders(staging);
    auto abandon = [&] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    std::uintmax_t done = 0;
    try {
        // The callback is asked once with 0 done before anything is copied, so a cancel can come
        // at once.
        if (progress && !progress(done, total)) {
            abandon();
            return false;
        }
        for (const fs::directory_entry& entry : entries) {
            // Each entry keeps its place relative to source: source/a/b.txt goes to
            // staging/a/b.txt.
            const fs::path relative = fs::relative(entry.path(), source);
            const fs::path destination = staging / relative;
            if (entry.is_directory()) {
                makeFolders(destination);
                continue;
            }
            // Links, sockets and other special files are skipped.
            if (!entry.is_regular_file()) continue;
            makeFolders(destination.parent_path());
            fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing);
            syncPath(destination, O_RDONLY);
            // With files of 100 and 200 bytes, progress sees 0/300, then 100/300, then 300/300.
            done += entry.file_size();
            if (progress && !progress(done, total)) {
                abandon();
                return false;
            }
        }
        // Every file arrived: move them into place.
        for (fs::directory_iterator it(staging), end; it != end; ++it) {
            const fs::path destination = target / it->path().filename();
            // An item of the same name in target is removed so the rename can take its place; only
            // top-level staging items move, each carrying its subtree.
            fs::remove_all(destination);
            fs::rename(it->path(), destination);
        }
        fs::remove(staging);
    } catch (const fs::filesystem_error& error) {
        // Any filesystem error removes the staging folder before FileError is raised.
        abandon();
        throw FileError(std::string("コピーできません: ") + error.what());
    }
    syncPath(target, O_RDONLY | O_DIRECTORY);
    return true;
}

void deleteFiles(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // A path that does not exist removes nothing and is not an error.
    if (ec) throw FileError("削除できません: " + path.string() + " (" + ec.message() + ")");
}

int fileDate(const fs::path& file) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(file, ec);
    if (ec) return 0;
    // The file clock is converted to system time and then to the local calendar day: a file
    // written on 5 March 2008 gives 2008*10000 + 3*100 + 5 = 20080305.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string driveList() {
    std::string out;
    FILE* mounts = ::setmntent("/proc/self/mounts", "r");
    if (mounts == nullptr) return out;
    // Lines follow the order of /proc/self/mounts, for example "/media/usb リムーバブルデスク".
    while (const mntent* entry = ::getmntent(mounts)) {
        const std::string word = typeWord(entry->mnt_type, entry->mnt_dir);
        if (!out.empty()) out += "\r\n";
        out += std::string(entry->mnt_dir) + (word.empty() ? "" : " " + word);
    }
    ::endmntent(mounts);
    return out;
}

bool drivePresent(std::string_view text) {
    const std::string list = driveList();
    size_t pos = 0;
    // Lines split at CR LF; after the last line end equals the text's size, so pos moves past it
    // and the loop stops. Each line takes a substring test, so "usb" matches "/media/usb
    // リムーバブルデスク".
    while (pos <= list.size()) {
        const size_t end = std::min(list.find("\r\n", pos), list.size());
        if (std::string_view(list).substr(pos, end - pos).find(text) != std::string_view::npos)
            return true;
        pos = end + 2;
    }
    return false;
}

} // namespace tobira
