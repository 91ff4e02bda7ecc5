// A fresh folder on another file system than the system's temporary folder (/dev/shm, a memory
// file system), for the books on another disk; its path is empty where this machine has none.
#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tobira::testing {

struct OtherFileSystem {
    OtherFileSystem() {
        struct stat tmp {
        }, shm{};
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        if (::stat(temporary.c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
            tmp.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
            return;
        std::string pattern = "/dev/shm/tobira-test-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~OtherFileSystem() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;

    std::filesystem::path path;
};

} // namespace tobira::testing
