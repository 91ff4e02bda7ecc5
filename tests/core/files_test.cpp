/*
 * Tests the file helpers and the program path resolution. The file helpers cover folder listing,
 * all-or-nothing copying with progress, file dates, deletion, atomic writes (kept mode, followed
 * links, a failed flush), reading a folder as a file, and drive presence. The path tests check
 * that the home comes from the command line, then the environment, then the program folder, and
 * that shipped files are looked up in the home first. fsync is replaced for this test program, so
 * one chosen flush can be made to fail.
 */
#include "foundation/files.h"
#include "foundation/home.h"
#include "support/temp_folder.h"

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The disk's answer to fsync, for the test of a write whose flush fails. The program's own calls
// reach this definition before the C library's.
namespace {
// exchange clears the flag as it reads it, so only the next fsync fails.
std::atomic<bool> failNextFsync{false};
}
extern "C" int fsync(int fd) {
    if (failNextFsync.exchange(false)) {
        errno = EIO;
        return -1;
    }
    // Every other call goes directly to the system call.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace tobira {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

TEST(Files, FolderEntries) {
    TempFolder root;
    EXPECT_EQ(folderEntries(root / "missing"), "");
    EXPECT_EQ(folderEntries(root.path()), "");
    writeBytes(root / "b.txt", "x");
    std::filesystem::create_directories(root / "a");
    // Names are sorted and joined by commas. A missing folder and an empty folder both give an
    // empty string.
    EXPECT_EQ(folderEntries(root.path()), "a,b.txt");
    EXPECT_EQ(withTrailingSeparator("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(withTrailingSeparator("/tmp/x/"), "/tmp/x/");
}

TEST(Files, CopyFolderContentsIsAllOrNothing) {
    TempFolder root;
    writeBytes(root / "src/2008/SiwakeTable.dat", std::string(5000, 'a'));
    writeBytes(root / "src/SuitouSet.ini", "[1]");
    std::vector<std::uintmax_t> seen;
    // The callback receives the bytes done and the total. Here the total is 5000 plus 3, and
    // returning true lets the copy continue.
    EXPECT_TRUE(copyFolderContents(root / "src", root / "dst", [&](auto done, auto total) {
        seen.push_back(done);
        EXPECT_EQ(total, 5003u);
        return true;
    }));
    EXPECT_EQ(readBytes(root / "dst/2008/SiwakeTable.dat"), std::string(5000, 'a'));
    EXPECT_EQ(readBytes(root / "dst/SuitouSet.ini"), "[1]");
    EXPECT_EQ(seen.back(), 5003u);

    // Cancelled half-way: nothing of the copy is left in the target.
    EXPECT_FALSE(copyFolderContents(root / "src", root / "cancelled",
                                    [](auto done, auto) { return done == 0; }));
    EXPECT_EQ(folderEntries(root / "cancelled"), "");
}

TEST(Files, FileDateAndDelete) {
    TempFolder root;
    EXPECT_EQ(fileDate(root / "missing"), 0);
    writeBytes(root / "f", "x");
    // The date is a year-month-day integer, and a missing file gives 0.
    EXPECT_GT(fileDate(root / "f"), 20200101);
    deleteFiles(root / "f");
    EXPECT_FALSE(std::filesystem::exists(root / "f"));
}

TEST(Files, AtomicWriteReplacesTheWholeFile) {
    TempFolder root;
    writeBytes(root / "f", "old content that is longer");
    atomicWriteFile(root / "f", "new");
    EXPECT_EQ(readBytes(root / "f"), "new");
    // Only the file remains, with no temporary beside it.
    EXPECT_EQ(folderEntries(root.path()), "f");
    EXPECT_THROW(atomicWriteFile(root / "missing-folder/f", "x"), FileError);
}

TEST(Files, DriveListNamesTheRootFileSystem) {
    const std::string list = driveList();
    EXPECT_FALSE(list.empty());
    // /proc is a mount point on Linux, so it is reported as present.
    EXPECT_TRUE(drivePresent("/proc"));
    EXPECT_FALSE(drivePresent("/no/such/mount/point/anywhere"));
}

TEST(Home, CommandLineWinsOverEnvironmentWhichWinsOverExecutableFolder) {
    TempFolder root;
    const std::string fromArgs = (root / "args").string(), fromEnv = (root / "env").string();
    ::setenv("TOBIRA_HOME", fromEnv.c_str(), 1);
    const char* withHome[] = {"cashbook", "--home", fromArgs.c_str()};
    // The separate "--home path" form and the "--home=path" form below both take precedence over
    // the environment.
    EXPECT_EQ(resolveProgramPaths(3, withHome).home, root / "args");
    const std::string joined = "--home=" + fromArgs;
    const char* withEquals[] = {"cashbook", joined.c_str()};
    EXPECT_EQ(resolveProgramPaths(2, withEquals).home, root / "args");
    const char* plain[] = {"cashbook"};
    const ProgramPaths fromEnvironment = resolveProgramPaths(1, plain);
    EXPECT_EQ(fromEnvironment.home, root / "env");
    // A home taken from the environment is created if it is missing.
    EXPECT_TRUE(std::filesystem::is_directory(root / "env"));
    ::unsetenv("TOBIRA_HOME");
    // With the variable removed, the home falls back to the program folder.
    EXPECT_EQ(resolveProgramPaths(1, plain).home, programFolder());
}

TEST(Home, ShippedFilesInTheHomeWinOverThoseBesideTheProgram) {
    TempFolder root;
    ProgramPaths paths{root / "home", root / "exe"};
    writeBytes(root / "exe/tango.txt", "exe");
    EXPECT_EQ(paths.shipped("tango.txt"), root / "exe/tango.txt");
    writeBytes(root / "home/tango.txt", "home");
    EXPECT_EQ(paths.shipped("tango.txt"), root / "home/tango.txt");
    // A file found in neither folder still resolves to the home path.
    EXPECT_EQ(paths.shipped("absent.txt"), root / "home/absent.txt");
    EXPECT_EQ(paths.dataRoot(), root / "home/sinkokudat");
}

int openDescriptors() {
    int count = 0;
    // Counts every entry in the descriptor folder, including the one opendir itself holds. Only
    // the difference between two counts is used.
    DIR* folder = ::opendir("/proc/self/fd");
    while (::readdir(folder) != nullptr) ++count;
    ::closedir(folder);
    return count;
}

unsigned modeOf(const std::filesystem::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    // Keeps just the permission bits.
    return status.st_mode & 07777;
}

TEST(Files, AtomicWriteKeepsModeAndLinksAndClosesOnAFailedFlush) {
    TempFolder root;
    // A file the user made owner-only stays so; a new one gets the mode asked for.
    writeBytes(root / "private.ini", "old");
    ::chmod((root / "private.ini").c_str(), 0600);
    atomicWriteFile(root / "private.ini", "new");
    EXPECT_EQ(modeOf(root / "private.ini"), 0600u);
    ::chmod((root / "private.ini").c_str(), 0640);
    atomicWriteFile(root / "private.ini", "newer");
    EXPECT_EQ(modeOf(root / "private.ini"), 0640u);
    // A new file takes the mode passed in, while an existing file keeps its own mode.
    atomicWriteFile(root / "fresh.ini", "x", kOwnerOnlyFilePerms);
    EXPECT_EQ(modeOf(root / "fresh.ini"), 0600u);

    // A symbolic link stays a link; the file it names gets the bytes.
    writeBytes(root / "real/settings.ini", "old");
    // The relative target is resolved from the link's own folder.
    std::filesystem::create_symlink("real/settings.ini", root / "link.ini");
    atomicWriteFile(root / "link.ini", "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(root / "link.ini"));
    EXPECT_EQ(readBytes(root / "real/settings.ini"), "through the link");

    // A flush that fails leaves the old file, no temporary and no open descriptor.
    const int before = openDescriptors();
    failNextFsync = true;
    EXPECT_THROW(atomicWriteFile(root / "private.ini", "lost"), FileError);
    // The same count before and after shows that the failed write closed its descriptor.
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(readBytes(root / "private.ini"), "newer");
    // No temporary file from the failed write is left in the folder.
    EXPECT_EQ(folderEntries(root.path()), "fresh.ini,link.ini,private.ini,real");
}

TEST(Files, ReadingAFolderInTheFilesPlaceIsAnError) {
    TempFolder root;
    std::filesystem::create_directories(root / "Zuzad.ini");
    // A folder standing where a file is expected throws, just as a missing file does.
    EXPECT_THROW(readFileBytes(root / "Zuzad.ini"), FileError);
    EXPECT_THROW(readFileBytes(root / "missing"), FileError);
}

} // namespace
} // namespace tobira
