/*
 * Takes the year folder's lock by opening the lock file and retrying a non-blocking flock every 20
 * ms until it succeeds or the wait runs out. The public constructor throws YearBusyError on a
 * timeout. tryLock builds the object through the private Immediate constructor, which does not
 * lock, makes one attempt with a zero wait and returns nullptr instead of throwing. fd_ stays open
 * for the object's life, and the destructor's close gives the lock up.
 */
#include "store/year_folder_lock.h"

#include "foundation/files.h"
#include "store/store_errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tobira {

namespace {

std::string busyMessage(const std::filesystem::path& folder) {
    return "年度フォルダ「" + folder.string() +
           "」は他のプログラムが使用中です（帳簿の作成、バックアップまたは復元の最中です）。\r\n"
           "しばらく待ってから、もう一度操作してください。";
}

} // namespace

YearFolderLock::YearFolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait)
    : folder_(folder) {
    if (!acquire(wait)) throw YearBusyError(busyMessage(folder_));
}

YearFolderLock::YearFolderLock(const std::filesystem::path& folder, Immediate) : folder_(folder) {}

std::unique_ptr<YearFolderLock> YearFolderLock::tryLock(const std::filesystem::path& folder) {
    std::unique_ptr<YearFolderLock> lock(new YearFolderLock(folder, Immediate{}));
    if (!lock->acquire(std::chrono::milliseconds(0))) return nullptr;
    return lock;
}

bool YearFolderLock::acquire(std::chrono::milliseconds wait) {
    const std::filesystem::path file = folder_ / kYearLockFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw FileError("年度フォルダを使う準備ができません: " + file.string() + " (" +
                        std::strerror(errno) + ")");
    // Polled, so that the wait has a bound the engine's own busy wait also keeps.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        // EWOULDBLOCK means another holder has the lock and EINTR means the call was interrupted;
        // both go on to the deadline check and another try.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // errno is saved before close, which may overwrite it before the message is built.
            const int saved = errno;
            ::close(fd_);
            fd_ = -1;
            throw FileError("年度フォルダを使う準備ができません: " + file.string() + " (" +
                            std::strerror(saved) + ")");
        }
        // With a zero wait the deadline has already passed after the first failed try, so tryLock
        // makes exactly one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

YearFolderLock::~YearFolderLock() {
    // Closing the file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace tobira
