// Exclusive use of one year folder among every copy of the program: an advisory lock (flock) on
// the file ".tobira.lock" inside the folder, held for the life of the object.
//
// Who takes it: opening a year while it creates missing tables or brings the helper tables up
// to date (YearDatabase), and whatever must see or replace the folder's files as a whole
// (backup, restore). Reading and writing entries does not take it: the engine's own file locks
// serve there. The lock file is never removed, so every holder locks the same file.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace tobira {

inline constexpr const char* kYearLockFileName = ".tobira.lock";

class YearFolderLock {
public:
    // Long enough for another copy to create a year's tables from the chart.
    static constexpr std::chrono::milliseconds kDefaultWait{15000};

    // Waits up to `wait` for the folder. YearBusyError when another holder keeps it longer;
    // FileError when the lock file cannot be made (a folder that is missing or read-only).
    explicit YearFolderLock(const std::filesystem::path& folder,
                            std::chrono::milliseconds wait = kDefaultWait);
    // The lock at once, or nullptr when another holder has it.
    static std::unique_ptr<YearFolderLock> tryLock(const std::filesystem::path& folder);
    ~YearFolderLock();
    YearFolderLock(const YearFolderLock&) = delete;
    YearFolderLock& operator=(const YearFolderLock&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Immediate {};
    YearFolderLock(const std::filesystem::path& folder, Immediate);
    // Opens the lock file; true when the lock was taken within the wait.
    bool acquire(std::chrono::milliseconds wait);

    std::filesystem::path folder_;
    int fd_ = -1;
};

} // namespace tobira
